/*
 * Provides three independent helpers for grid views. The first builds and wires a vertical dataset
 * navigator. The second shows a context menu at the point where it was requested. The third takes
 * the focus back from an editor open inside a view.
 */
#include "uViewCommands.h"

#include "KV_DBNavigator.h"
#include "KV_GridExport.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMenu>

TKV_DBNavigator *CreateDetailNavigator(QWidget *parent, const QString &name,
                                       TKV_ClientDataSet *list, std::function<void()> insert,
                                       std::function<void()> remove, std::function<void()> edit)
{
    auto *nav = new TKV_DBNavigator(parent);
    nav->setObjectName(name);
    nav->setKind(dbnVertical);
    nav->setVisibleControls({nbPost, nbCancel, nbInsert, nbDelete, nbEdit});
    nav->setHints(TKV_DBNavigator::StandardHints());
    nav->setConfirmDelete(false);
    nav->setDataSource(list);
    // Each handler captures its own std::function by value, so the callbacks do not depend on the
    // caller's arguments staying alive; the navigator pointer the navigator passes in is ignored.
    nav->OnInsertBtnClick = [insert](TKV_DBNavigator *) { insert(); };
    nav->OnDeleteBtnClick = [remove](TKV_DBNavigator *) { remove(); };
    nav->OnEditBtnClick = [edit](TKV_DBNavigator *) { edit(); };
    nav->setFixedWidth(26);
    return nav;
}

void AttachPopupMenu(QAbstractScrollArea *view, QMenu *menu)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the context object, so the connection ends when the menu is destroyed.
    QObject::connect(
        view, &QWidget::customContextMenuRequested, menu,
        [view, menu](const QPoint &pos) {
            // Export commands are added at each request, just before the menu pops up.
            AddExportCommands(menu, view);
            // For a scroll area, pos arrives in viewport coordinates, so it is mapped to global
            // coordinates through the viewport.
            menu->popup(view->viewport()->mapToGlobal(pos));
        });
}

void SettleOpenEditor(QWidget *view)
{
    QWidget *focus = QApplication::focusWidget();
    // Acts only when the focus is on a child of the view, such as an open cell editor; focus on
    // the view itself or outside it is left alone.
    if (focus && focus != view && view->isAncestorOf(focus))
        view->setFocus();
}
