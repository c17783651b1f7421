#pragma once

#include "KV_ExportTable.h"

#include <QList>

class QAction;
class QMenu;
class QWidget;
class TKV_DBGridEh;

enum class KvExportFormat { Xlsx, Csv };

// What the grid shows, as a table for the writers: the visible columns in their order with
// their titles, the rows in the grid's order and filter (all of them, also those of closed
// groups), a group row before each group where the grid groups, the footer as the total row
// while the grid shows it.
KvExportTable GridExportTable(const TKV_DBGridEh *grid);

// Writes the grid's rows to the file: a busy cursor, and for long lists the busy window with
// progress and a stop button. A failure is told to the user. False when not written (failed
// or stopped).
bool ExportGridToFile(const TKV_DBGridEh *grid, KvExportFormat format, const QString &fileName);
// Asks for the file in the program's file dialog, then writes it.
bool ExportGrid(const TKV_DBGridEh *grid, KvExportFormat format);

// The grid's commands "Экспорт в Excel..." (Ctrl+Shift+E) and "Экспорт в CSV..."
// (Ctrl+Shift+T), their keys acting while the focus is in the grid. The grid's context menu
// ends with them: a menu made of the grid's actions, or these alone when the grid has no menu
// of its own; a window that pops a menu of its own for the grid adds them with
// AddExportCommands.
void InstallExportCommands(TKV_DBGridEh *grid);
// The view's export commands (empty for a view without them).
QList<QAction *> ExportCommands(const QWidget *view);
// Ends the menu, about to pop up over the view, with the view's export commands (replacing
// those of another view the menu served before).
void AddExportCommands(QMenu *menu, const QWidget *view);
