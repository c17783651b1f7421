#pragma once

class QMenu;

// Adds the standard edit commands of the pop-up menus (cut, copy, paste, undo, select all);
// each acts on the focused editor (a cell being edited, a box).
void AddClipboardCommands(QMenu *menu);
