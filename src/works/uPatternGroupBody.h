#pragma once

#include <QHash>
#include <QMainWindow>
#include <QVariant>

class KvSession;
class QAction;
class QMenu;
class QToolBar;
class TFormPlacement;
class TKV_ClientDataSet;
class TKV_DBNavigator;
class TKV_DBTreeList;
class TTreePage;
class TdmPatternGroup;

// What the pattern groups window shows (TfrmPatternGroup as a picker, or a child window):
// the tool bar ToolBar1 with the navigator dbNav (post, cancel) and the actions, the tree page
// (search box over the tree of groups, one column "Наименование") and the pop-up menu pmGuide.
//
// Actions: "Поиск" (Ctrl+F), "Добавить запись" (Ins), "Добавить подгруппу" (Shift+Ctrl+Ins,
// only on a top-level group), "Корректировка" (F2), "Удалить запись" (Ctrl+Del, only on a
// group without subgroups), "Развернуть дерево", "Свернуть дерево". Adding and correcting
// open the tree's editor on the group's name. A group dragged onto another takes it as
// parent as long as the groups keep two levels. The windows add choosing and closing.
class TPatternGroupBody : public QMainWindow
{
    Q_OBJECT
public:
    explicit TPatternGroupBody(KvSession &session, QWidget *parent = nullptr);
    ~TPatternGroupBody() override;

    TdmPatternGroup *data() const { return m_data; }
    TKV_ClientDataSet *list() const;
    TTreePage *page() const { return m_page; }
    TKV_DBTreeList *tree() const;
    TKV_DBNavigator *navigator() const { return m_nav; }
    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *popupMenu() const { return m_popup; }
    QAction *action(const QString &name) const { return m_actions.value(name); }

    // Adds a window action to the tool bar, this body's shortcuts and, unless inMenu is
    // false, the pop-up menu.
    void addWindowAction(QAction *action, bool inMenu = true);

    // Opens the groups (read-only unless editable); false when they did not open.
    bool OpenData(bool editable);
    void CloseData();
    // The question about a pending edit; false when its post failed.
    bool ConfirmClose();
    // Moves to the group (exact key); false when it is not listed.
    bool LocateKey(const QVariant &key);
    void FocusSearch();

    void InsertRecord();
    void InsertChildItem();
    void EditRecord();
    void DeleteRecord();

    void SaveSettings(TFormPlacement &placement) const;
    void RestoreSettings(TFormPlacement &placement);

Q_SIGNALS:
    // A double click on a group.
    void nodeActivated();

private:
    QAction *makeAction(const char *name, const char *text, const char *hint,
                        const QKeySequence &shortcut, int image, void (TPatternGroupBody::*run)());
    void updateActions();

    TdmPatternGroup *m_data;
    TTreePage *m_page = nullptr;
    TKV_DBNavigator *m_nav = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_popup = nullptr;
    QHash<QString, QAction *> m_actions;
};
