/*
 * Routes problem reports through one replaceable handler kept in a function-local static. With no
 * handler installed, the report becomes an error prompt and counts as not sent.
 */
#include "BugReport.h"

#include "KV_Prompts.h"

namespace {

std::function<bool(const QString &)> &bugReportWindow()
{
    static std::function<bool(const QString &)> window;
    return window;
}

} // namespace

bool ShowBugReport(const QString &text)
{
    if (bugReportWindow())
        return bugReportWindow()(text);
    Prompts::current().message(Prompts::Kind::Error, text);
    return false;
}

void SetBugReportWindow(std::function<bool(const QString &)> window)
{
    bugReportWindow() = std::move(window);
}
