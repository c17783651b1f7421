#pragma once

#include "KV_ExportTable.h"

#include <QList>

class QAbstractItemView;
class QAction;
class QMenu;
class QWidget;
class TKV_DBGridEh;
class TKV_DBTreeList;

enum class KvExportFormat { Xlsx, Csv };

// What the grid shows, as a table for the writers: the visible columns in their order with
// their titles, the rows in the grid's order and filter (all of them, also those of closed
// groups), a group row before each group where the grid groups, the footer as the total row
// while the grid shows it.
KvExportTable GridExportTable(const TKV_DBGridEh *grid);
// The tree list's nodes in the order the tree shows them (all of them, also under closed
// nodes), each at the outline level of its depth, with the visible columns.
KvExportTable TreeExportTable(const TKV_DBTreeList *tree);

// Writes the rows of a grid or a tree list to the file: a busy cursor, and for long lists the
// busy window with progress and a stop button. A failure is told to the user. False when not
// written (failed or stopped).
bool ExportListToFile(const QAbstractItemView *view, KvExportFormat format,
                      const QString &fileName);
// Asks for the file in the program's file dialog, then writes it.
bool ExportList(const QAbstractItemView *view, KvExportFormat format);

// The view's commands "Экспорт в Excel..." (Ctrl+Shift+E) and "Экспорт в CSV..."
// (Ctrl+Shift+T), their keys acting while the focus is in the view (a grid or a tree list).
// The view's context menu ends with them: a menu made of the view's actions, or these alone
// when the view has no menu of its own; a window that pops a menu of its own for the view
// adds them with AddExportCommands.
void InstallExportCommands(QAbstractItemView *view);
// The view's export commands (empty for a view without them).
QList<QAction *> ExportCommands(const QWidget *view);
// Ends the menu, about to pop up over the view, with the view's export commands (replacing
// those of another view the menu served before).
void AddExportCommands(QMenu *menu, const QWidget *view);
