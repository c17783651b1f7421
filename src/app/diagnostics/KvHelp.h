#pragma once

class QWidget;

// The program's help: the collection HelpFileName opened in the help window on the topic of
// a help context.
namespace KvHelp {

// Shows the topic of the context (0: the contents page) in the help window, beside the main
// window; inside a modal window (owner) the help opens over it, so it can be read there.
// Tells the user when the help collection is missing. False when nothing was shown.
bool ShowHelpContext(int context, QWidget *owner = nullptr);
// The help context of a widget: its own "helpContext" or the nearest parent's; 0 if none.
int HelpContextOf(const QWidget *widget);
// The context of what the user works in now: the active child window of the main window,
// else the main window's own.
int CurrentHelpContext();
// F1 in a modal window shows the topic of its context.
void InstallModalHelpKey();
// Closes the help windows (the main window is going away).
void CloseHelpWindows();

} // namespace KvHelp
