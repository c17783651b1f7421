#pragma once

#include "KV_Actions.h"
#include "KV_ClientDataSet.h"
#include "KV_DBTreeList.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <QVariant>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class TFormPlacement;
class TKV_ClientDataSet;
class TTreePage;

// What a tree guide window shows (the construction objects, the pattern groups), shared by
// its picker and its child window: the tree page (search box over the tree of a list whose
// rows name their parent by key), the tool bar ToolBar1 (small icons) and a pop-up menu over
// the tree. The body adds its own actions with addBodyActions; the windows add choosing and
// closing with addWindowAction.
class TTreeGuideBody : public QMainWindow
{
    Q_OBJECT
public:
    ~TTreeGuideBody() override;

    TKV_ClientDataSet *list() const { return m_list; }
    TTreePage *page() const { return m_page; }
    TKV_DBTreeList *tree() const;
    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *popupMenu() const { return m_popup; }
    QAction *action(const QString &name) const { return m_actions.value(name); }

    // Adds a window action to the tool bar (with its name beside the icon), this body's
    // shortcuts and, unless inMenu is false, the pop-up menu.
    void addWindowAction(QAction *action, bool inMenu = true);

    // The window's close action: on the tool bar and in the menu.
    virtual void setCloseAction(QAction *close);

    // Opens the lists (read-only unless editable); false when they did not open.
    virtual bool OpenData(bool editable) = 0;
    virtual void CloseData() = 0;
    // Settles pending edits ("Данные изменены, записать?"); false when a post failed.
    virtual bool ConfirmClose() = 0;
    // Moves to the row (exact key); false when it is not listed.
    bool LocateKey(const QVariant &key);
    void FocusSearch();

    // The tool bars' state and ToolBar1's position.
    virtual void SaveSettings(TFormPlacement &placement) const;
    virtual void RestoreSettings(TFormPlacement &placement);

Q_SIGNALS:
    // A double click on a node.
    void nodeActivated();

protected:
    explicit TTreeGuideBody(const QString &name, QWidget *parent = nullptr);

    // The tree over the list: its columns and header; a node dragged onto another takes it
    // as parent when acceptMove says yes.
    void setUpTree(TKV_ClientDataSet *list, const QString &keyField, const QString &parentField,
                   const QList<TTreeColumn> &columns,
                   std::function<bool(const QVariant &, const QVariant &)> acceptMove);
    // The tool bar and the pop-up menu (named menuName) over the tree.
    void createBars(const QString &menuName);
    // The body's own actions from their specs, found afterwards by action(name).
    void addBodyActions(const QList<KvActionSpec> &specs);
    // The record actions: "Добавить запись" (Ins), the child record named childCaption
    // (Shift+Ctrl+Ins), "Корректировка" (F2) and "Удалить запись" (Ctrl+Del).
    void makeRecordActions(const char *childCaption, std::function<void()> insert,
                           std::function<void()> insertChild, std::function<void()> edit,
                           std::function<void()> remove);
    // "Поиск" (Ctrl+F, hint "Быстрый поиск") runs RunSearch().
    void makeSearchAction();
    // "Развернуть дерево" and "Свернуть дерево".
    void makeExpandActions();
    virtual void RunSearch();
    // The named actions on the tool bar (a separator after them) and in the menu ("-": a
    // separator).
    void fillBars(std::initializer_list<const char *> onToolBar,
                  std::initializer_list<const char *> inMenu);

private:
    TTreePage *m_page;
    TKV_ClientDataSet *m_list = nullptr;
    QString m_keyField;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_popup = nullptr;
    QHash<QString, QAction *> m_actions;
};

// A hint "short|long" on an action, and back.
void SetActionHint(QAction *action, const QString &hint);
QString ActionHint(const QAction *action);
