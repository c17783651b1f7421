#pragma once

#include "frmuTreeGuide.h"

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
class TfrmPatternGroup : public TfrmTreeGuide
{
    Q_OBJECT
public:
    explicit TfrmPatternGroup(KvSession &session, QWidget *parent = nullptr);

    TPatternGroupBody *body() const { return m_body; }
    TKV_ClientDataSet *list() const;

    QVariant Pick(const QVariant &groupId);

protected:
    bool ChooseKey(QVariant &key) const override;

private:
    TPatternGroupBody *m_body;
};

// The same tree as a child of the main window, opened by its class name "TfrmPatternGroup":
// UM_CHILD_ACTIVATE reloads the groups (a pending edit settled first), read-only unless the
// parameter is 1; "Закрыть" (Ctrl+W) closes it, asking about a pending edit; no choosing.
// The placement and the tool bar are kept as the picker's.
class TfrmPatternGroupChild : public TfrmTreeGuideChild
{
    Q_OBJECT
public:
    explicit TfrmPatternGroupChild(KvSession &session, QWidget *parent = nullptr);

    TPatternGroupBody *body() const { return m_body; }

private:
    TPatternGroupBody *m_body;
};

// Shows the pattern groups modally with "Выбор" enabled and answers the chosen
// PATTERNGROUP_ID, or groupId as handed in when nothing (or a row without key) was chosen.
// Null: no group preselected (the main menu's "Группы шаблонов").
QVariant PickPatternGroup(const QVariant &groupId);
QVariant PickPatternGroup(KvSession &session, const QVariant &groupId);
