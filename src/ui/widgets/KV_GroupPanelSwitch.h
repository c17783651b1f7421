#pragma once

#include <QObject>
#include <QString>

class QAction;
class TKV_DBGridEh;

// The switch of a grid's grouping panel (a checkable action): a click shows or hides the
// panel; the action follows the panel, its hint says what a click does ("Убрать панель
// группировки" / "Показать панель группировки"), and the panel's state is kept under
// "GroupPanel" in the window's settings group. Lives as long as the action.
class KvGroupPanelSwitch : public QObject
{
    Q_OBJECT
public:
    KvGroupPanelSwitch(QAction *action, TKV_DBGridEh *grid, const QString &settingsGroup);

    // Shows the panel as the user left it (shownByDefault before the user chose).
    void restore(bool shownByDefault);

private:
    void follow(bool on);

    QAction *m_action;
    TKV_DBGridEh *m_grid;
    QString m_settingsGroup;
};
