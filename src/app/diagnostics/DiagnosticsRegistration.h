#pragma once

#include <QString>

class KvSession;
class TfrmBugDebug;

// Registers the service and help windows with the main window: the event monitor, the SQL
// console, the system information, the help, About, the problem report and the suggestion
// window. ShowBugReport opens the problem-report window from then on, and F1 in a modal
// window shows its topic.
void RegisterDiagnostics();

// The event monitor, created and shown on the first call, brought to the front later. While
// it is open, every event-log line of the session reaches it when debug mode is on.
TfrmBugDebug *OpenEventMonitor(KvSession &session);
// The open event monitor; null when none.
TfrmBugDebug *EventMonitor();

// The text of the system information box of this machine.
QString SystemInformation();
