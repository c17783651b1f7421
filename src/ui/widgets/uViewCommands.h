#pragma once

#include <QString>

#include <functional>

class QAbstractScrollArea;
class QMenu;
class QWidget;
class TKV_ClientDataSet;
class TKV_DBNavigator;

// The vertical navigator beside a detail grid: post, cancel, insert, delete and edit with the
// standard hints, 26 pixels wide. Insert, delete and edit run the panel's own commands (which
// ask their own questions), so the navigator asks nothing before a delete.
TKV_DBNavigator *CreateDetailNavigator(QWidget *parent, const QString &name,
                                       TKV_ClientDataSet *list, std::function<void()> insert,
                                       std::function<void()> remove, std::function<void()> edit);

// The menu pops up where the view's context menu is asked for, ending with the view's export
// commands when it has them.
void AttachPopupMenu(QAbstractScrollArea *view, QMenu *menu);

// An editor still open inside the view writes what it holds: the view takes the focus back.
void SettleOpenEditor(QWidget *view);
