#pragma once

#include "KvChildWindow.h"
#include "frmuKvModal.h"

#include <QVariant>

class KvSession;
class QAction;
class TKV_ClientDataSet;
class TPatternGroupBody;

// The pattern groups guide "Справочник Групп шаблонов" (help topic 7310), a modal picker:
// the groups' tree (TPatternGroupBody) with "Выбор" (hint "Выбор элемента справочника"; a
// double click chooses too) and "Закрыть" (Ctrl+W, hint "Закрыть справочник").
//
// Pick() opens the groups, switches the keyboard to Russian, moves to the group handed in
// and gives the search box the focus; it answers the chosen group, or the group handed in
// when the window is closed without choosing or the choice has no key. Closing asks about a
// pending edit ("Данные изменены, записать?") and closes the groups; the placement and the
// tool bar are kept under "Settings/frmPatternGroup".
class TfrmPatternGroup : public TfrmKvModal
{
    Q_OBJECT
public:
    explicit TfrmPatternGroup(KvSession &session, QWidget *parent = nullptr);
    ~TfrmPatternGroup() override;

    TPatternGroupBody *body() const { return m_body; }
    TKV_ClientDataSet *list() const;
    QAction *selectAction() const { return m_select; }
    QAction *closeAction() const { return m_close; }
    QVariant key() const { return m_key; }

    QVariant Pick(const QVariant &groupId);

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SelectItem();

    TPatternGroupBody *m_body;
    QAction *m_select = nullptr;
    QAction *m_close = nullptr;
    QVariant m_key;
    bool m_closed = true;
};

// The same tree as a child of the main window, opened by its class name "TfrmPatternGroup":
// UM_CHILD_ACTIVATE reloads the groups (a pending edit settled first), read-only unless the
// parameter is 1; "Закрыть" (Ctrl+W) closes it, asking about a pending edit; no choosing.
// The placement and the tool bar are kept as the picker's.
class TfrmPatternGroupChild : public KvChildWindow
{
    Q_OBJECT
public:
    explicit TfrmPatternGroupChild(KvSession &session, QWidget *parent = nullptr);
    ~TfrmPatternGroupChild() override;

    TPatternGroupBody *body() const { return m_body; }

protected:
    void childActivate(int parameter) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TPatternGroupBody *m_body;
    bool m_placed = false;
    bool m_closed = false;
};

// Shows the pattern groups modally with "Выбор" enabled and answers the chosen
// PATTERNGROUP_ID, or groupId as handed in when nothing (or a row without key) was chosen.
// Null: no group preselected (the main menu's "Группы шаблонов").
QVariant PickPatternGroup(const QVariant &groupId);
QVariant PickPatternGroup(KvSession &session, const QVariant &groupId);
