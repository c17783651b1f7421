#pragma once

#include <QString>

#include <functional>

// Reports a problem to the user: an unhandled exception, a failing statement, the user's own
// report from the Help menu. The program installs the problem-report window at start; until
// then, and in programs without windows, the report is an error box. True when the report
// was sent to the maker.
bool ShowBugReport(const QString &text);

// The window that shows a report and sends it; an empty function restores the error box.
void SetBugReportWindow(std::function<bool(const QString &)> window);
