/*
 * Builds the insert, edit and delete actions of a list panel from specs and keeps their enabled
 * state current. RecordActionSpecs fixes the order insert, edit, remove, and the constructor
 * relies on that order to attach the enabled checks by position. Each action is registered with
 * its check in m_states, and data changes on the list or parent call update() to re-evaluate them.
 */
#include "KV_RecordActions.h"

#include "KV_ClientDataSet.h"
#include "dmuImages.h"

#include <QAction>
#include <QWidget>

QList<KvActionSpec> RecordActionSpecs(const KvRecordActionNames &names,
                                      std::function<void()> insert, std::function<void()> edit,
                                      std::function<void()> remove, bool shortcuts)
{
    // With shortcuts off, every key becomes an empty sequence, so the actions keep their texts and
    // images but get no keys.
    const auto key = [shortcuts](QKeySequence sequence) {
        return shortcuts ? sequence : QKeySequence();
    };
    return {DocActionSpec(names.insert, "Добавить запись", "", TdmImages::imgInsert, 0,
                          std::move(insert), {}, key(QKeySequence(Qt::Key_Insert))),
            DocActionSpec(names.edit, "Корректировка", "", TdmImages::imgEdit, 0, std::move(edit),
                          {}, key(QKeySequence(Qt::Key_F2))),
            DocActionSpec(names.remove, "Удалить запись", "", TdmImages::imgDelete, 0,
                          std::move(remove), {}, key(QKeySequence(Qt::CTRL | Qt::Key_Delete)))};
}

KvRecordActions::KvRecordActions(QWidget *owner, const KvRecordActionNames &names,
                                 TKV_ClientDataSet *list, TKV_ClientDataSet *parent,
                                 std::function<void()> insert, std::function<void()> edit,
                                 std::function<void()> remove, bool shortcuts)
    : QObject(owner)
{
    const auto modify = [list] { return list->Active() && list->CanModify(); };
    const auto row = [list, modify] { return modify() && !list->IsEmpty(); };
    // Without a parent the parent condition always holds, so insert depends only on the list.
    const auto parentRow = [parent] { return !parent || (parent->Active() && !parent->IsEmpty()); };
    QList<KvActionSpec> specs =
        RecordActionSpecs(names, std::move(insert), std::move(edit), std::move(remove), shortcuts);
    // Indexes 0, 1 and 2 are insert, edit and remove, matching the order RecordActionSpecs
    // returns.
    specs[0].enabled = [modify, parentRow] { return modify() && parentRow(); };
    specs[1].enabled = row;
    specs[2].enabled = row;
    for (const KvActionSpec &spec : std::as_const(specs)) {
        m_actions << MakeKvAction(owner, spec);
        // Each action is paired with the same enabled check stored in its spec, so update() can
        // re-run it.
        m_states.add(m_actions.constLast(), spec.enabled);
    }
    for (TKV_ClientDataSet *watched : {list, parent}) {
        // A null parent is skipped, so only given data sets trigger re-checks.
        if (watched)
            OnDataChange(watched, this, [this] { update(); });
    }
    // Sets the initial enabled states before any data change arrives.
    update();
}
