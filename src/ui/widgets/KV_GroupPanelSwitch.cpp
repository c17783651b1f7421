/*
 * Binds a checkable action to a grid's grouping-panel visibility in both directions. The action's
 * trigger shows or hides the panel, and the grid's change signal updates the action's check,
 * tooltip and status tip. follow() also writes the new state to the window's settings each time,
 * so restore() can bring it back.
 */
#include "KV_GroupPanelSwitch.h"

#include "KV_DBGridEh.h"
#include "KV_FormPlacement.h"

#include <QAction>

namespace {

const QString GroupPanelKey = QStringLiteral("GroupPanel");

} // namespace

KvGroupPanelSwitch::KvGroupPanelSwitch(QAction *action, TKV_DBGridEh *grid,
                                       const QString &settingsGroup)
    : QObject(action)
    , m_action(action)
    , m_grid(grid)
    , m_settingsGroup(settingsGroup)
{
    // The action is made checkable here so its checked state can mirror the panel.
    action->setCheckable(true);
    connect(action, &QAction::triggered, grid, &TKV_DBGridEh::setGroupPanelVisible);
    // The action's check follows the grid's signal rather than its own trigger, so changes made
    // elsewhere are also reflected and saved.
    connect(grid, &TKV_DBGridEh::groupPanelVisibleChanged, this, &KvGroupPanelSwitch::follow);
}

void KvGroupPanelSwitch::restore(bool shownByDefault)
{
    // The stored value wins over shownByDefault once any state has been written.
    const bool on =
        TFormPlacement(m_settingsGroup).ReadValue(GroupPanelKey, shownByDefault).toBool();
    m_grid->setGroupPanelVisible(on);
    // Called directly too, so the action and the stored value match what was read without relying
    // on a signal from the grid.
    follow(on);
}

void KvGroupPanelSwitch::follow(bool on)
{
    m_action->setChecked(on);
    m_action->setToolTip(on ? QStringLiteral("Убрать панель группировки")
                            : QStringLiteral("Показать панель группировки"));
    // The status tip repeats the tooltip, so the status bar also says what a click will do.
    m_action->setStatusTip(m_action->toolTip());
    TFormPlacement(m_settingsGroup).WriteValue(GroupPanelKey, on);
}
