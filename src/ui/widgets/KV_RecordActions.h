#pragma once

#include "KV_Actions.h"

#include <QList>
#include <QObject>

class QAction;
class QWidget;
class TKV_ClientDataSet;

// The names of the three record actions of a list ("actInsertSubWareKind", ...).
struct KvRecordActionNames
{
    const char *insert = nullptr;
    const char *edit = nullptr;
    const char *remove = nullptr;
};

// "Добавить запись" (Ins), "Корректировка" (F2) and "Удалить запись" (Ctrl+Del) with their
// images, running insert, edit and remove; without shortcuts when shortcuts is false.
QList<KvActionSpec> RecordActionSpecs(const KvRecordActionNames &names,
                                      std::function<void()> insert, std::function<void()> edit,
                                      std::function<void()> remove, bool shortcuts = true);

// The record actions of a detail panel over list, made on owner (their shortcuts act while the
// focus is within it): enabled while list is open and can be changed, insert also while parent
// (when given) has a row, edit and delete while list has one; re-checked whenever list or
// parent change state, are reopened or move, and by update().
class KvRecordActions : public QObject
{
    Q_OBJECT
public:
    KvRecordActions(QWidget *owner, const KvRecordActionNames &names, TKV_ClientDataSet *list,
                    TKV_ClientDataSet *parent, std::function<void()> insert,
                    std::function<void()> edit, std::function<void()> remove,
                    bool shortcuts = true);

    // In the order insert, edit, delete.
    const QList<QAction *> &actions() const { return m_actions; }
    QAction *insertAction() const { return m_actions.at(0); }
    QAction *editAction() const { return m_actions.at(1); }
    QAction *deleteAction() const { return m_actions.at(2); }
    void update() const { m_states.update(); }

private:
    QList<QAction *> m_actions;
    KvActionStates m_states;
};
