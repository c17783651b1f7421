#pragma once

#include <QObject>

class KvGroupPanelSwitch;
class QAction;
class QWidget;
class TGuideBody;
class TSWPatternItemsPanel;
class TdmSWPattern;

// What the patterns window adds to the guide body around the patterns (TfrmSWPattern as a
// picker, or a child window): the items panel under the patterns behind a splitter, the
// search box on a row of its own, the grouping by group ("Группа", hidden) and the actions
// "Клонировать шаблон" (hint "Копировать шаблон|Создать новый шаблон копированием текущего"),
// "Панель группировки" and "Справочник групп" (hint "Вызвать справочник групп", only while
// the pattern is edited) on the tool bar, before the choosing action when there is one and
// before the closing action, and in the pop-up menu after the guide's own actions.
//
// The grid's layout and the grouping panel's state are kept under "Settings/frmSWPattern".
class TSWPatternTools : public QObject
{
    Q_OBJECT
public:
    // window holds body in its layout; choose may be null.
    TSWPatternTools(TdmSWPattern &data, TGuideBody *body, QWidget *window, QAction *choose,
                    QAction *close);

    TSWPatternItemsPanel *items() const { return m_items; }
    QAction *cloneAction() const { return m_clone; }
    QAction *groupPanelAction() const { return m_groupPanel; }
    QAction *groupGuideAction() const { return m_groupGuide; }

    // "Клонировать шаблон": under the busy cursor, announced to the main window; the copy
    // is left in edit for its new name.
    void ClonePattern();
    // "Справочник групп": the pattern being edited takes the group chosen in the picker.
    void ChoosePatternGroup();

    // The grid's layout and the grouping panel, as the user left them.
    void RestoreGridSettings();
    void SaveGridSettings();
    // The question about a pending item; false when its post failed.
    bool ConfirmClose();

private:
    void createActions(QAction *choose, QAction *close);
    void updateActions();

    TdmSWPattern *m_data;
    TGuideBody *m_body;
    TSWPatternItemsPanel *m_items = nullptr;
    QAction *m_clone = nullptr;
    QAction *m_groupPanel = nullptr;
    KvGroupPanelSwitch *m_groupSwitch = nullptr;
    QAction *m_groupGuide = nullptr;
};
