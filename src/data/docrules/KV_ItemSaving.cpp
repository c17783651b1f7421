/*
 * Saves a document's items together with the recomputations they drive. UseItemSaving installs
 * handlers on the item list, and they share one ItemSavingState. The before-edit and before-delete
 * handlers keep the step fields' values, and the before-post handler reads them again from the
 * edit buffer. The after-post and after-delete handlers pass that pair to ApplyItemChange. There,
 * in one unit of work, each prepare runs, the list's change is applied, and each recompute runs
 * for every key the change touched; the commit happens only when all of them succeed.
 */
#include "KV_ItemSaving.h"

#include "KV_ApplyAndReconcile.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"
#include "KV_DocumentRules.h"
#include "KV_LIB.h"
#include "KV_Lists.h"
#include "KV_db.h"

#include <algorithm>
#include <memory>

namespace {

// What the rules of one item list share: its steps and the item's values around the change.
struct ItemSavingState
{
    // steps is copied once at setup. Each handler overwrites change, so it holds the values of the
    // latest edit, insert or delete.
    QList<KvItemStep> steps;
    KvItemChange change;
};

QVariantHash stepValues(const TKV_ClientDataSet &items, const QList<KvItemStep> &steps)
{
    QVariantHash values;
    // Only the steps' fields are read, keyed by field name, so two steps on one field share one
    // entry.
    for (const KvItemStep &step : steps)
        values.insert(step.field, items.FieldValue(step.field));
    return values;
}

} // namespace

QVariantList KvItemChange::keys(const QString &field) const
{
    QVariantList result;
    // Null values and repeats are skipped. A card moved from 12 to 5 gives 5, 12; an unchanged
    // card 12 gives just 12; a delete gives only the before value.
    for (const QVariant &value : {before.value(field), after.value(field)}) {
        const bool known = std::any_of(result.cbegin(), result.cend(), [&](const QVariant &key) {
            return SameKey(key, value);
        });
        if (!value.isNull() && !known)
            result << value;
    }
    // The ascending sort keeps the same lock order that LockRowsInOrder follows.
    std::sort(result.begin(), result.end(), [](const QVariant &a, const QVariant &b) {
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    });
    return result;
}

bool PrepareItemSteps(KvSession &session, const QList<KvItemStep> &steps,
                      const KvItemChange &change, QString *error)
{
    return std::all_of(steps.cbegin(), steps.cend(), [&](const KvItemStep &step) {
        // A step without prepare counts as passed; all_of stops at the first failure.
        return !step.prepare || step.prepare(session, change.keys(step.field), error);
    });
}

bool RunItemSteps(KvSession &session, const QList<KvItemStep> &steps, const KvItemChange &change,
                  QString *error)
{
    for (const KvItemStep &step : steps) {
        // recompute runs once per key the change touched, with the steps in list order.
        for (const QVariant &key : change.keys(step.field)) {
            if (!step.recompute(session, key, error))
                return false;
        }
    }
    return true;
}

bool ApplyItemChange(TKV_ClientDataSet &items, const QList<KvItemStep> &steps,
                     const KvItemChange &change, const QString &failureText)
{
    KvSession *session = items.session();
    // A list without a session only applies and commits; no step runs.
    if (!session)
        return ApplyAndCommit(items);
    KvUnitOfWork work(*session);
    QString error;
    const bool prepared = PrepareItemSteps(*session, steps, change, &error);
    // The change is applied only after every prepare has succeeded. A refused apply returns at
    // once, with no rollback called here.
    if (prepared && !ApplyAndCommit(items))
        return false; // refused: reported, the row's change undone
    const bool recomputed = prepared && RunItemSteps(*session, steps, change, &error);
    if (recomputed && work.commit())
        return true;
    // Every failure reaches this point: a failed prepare, a failed step or a refused commit.
    work.rollback();
    if (items.ChangeCount() > 0)
        items.CancelUpdates(); // the list shows again what the server holds
    if (recomputed)
        return false; // the commit was refused: the session has told the user
    ShowError(failureText + error);
    return false;
}

void UseItemSaving(TKV_ClientDataSet &items, TKV_ClientDataSet *document,
                   const QList<KvItemStep> &steps)
{
    UseDocumentSaving(items);
    // The state is shared by pointer among all the handlers, so the values BeforeEdit keeps are
    // the ones AfterPost sees.
    auto state = std::make_shared<ItemSavingState>();
    state->steps = steps;
    const auto keepBefore = [state](TKV_ClientDataSet &ds) {
        state->change.before = stepValues(ds, state->steps);
    };
    // A new item has no before values. Clearing them stops the previous edit's keys from being
    // recomputed again.
    items.BeforeInsert.add([state](TKV_ClientDataSet &) { state->change.before.clear(); });
    items.BeforeEdit.add(keepBefore);
    items.BeforeDelete.add(keepBefore);
    items.BeforePost.add([document, state](TKV_ClientDataSet &ds) {
        // When the document is being edited and its post fails, the item's post is aborted too.
        if (IsEditing(document) && !document->Post()) {
            ds.Abort();
            return;
        }
        if (RefuseLongTexts(ds))
            return;
        // Read from the edit buffer: once posted, the row may leave a detail list's view
        // (another document), and the current row is then another item.
        state->change.after = stepValues(ds, state->steps);
    });
    items.AfterPost = [state](TKV_ClientDataSet &ds) {
        ApplyItemChange(ds, state->steps, state->change,
                        QStringLiteral("Изменение не записано: "));
    };
    items.AfterDelete = [state](TKV_ClientDataSet &ds) {
        // after stays empty for a delete, so only the keys the item had before are recomputed.
        const KvItemChange change{state->change.before, {}};
        if (ApplyItemChange(ds, state->steps, change, QStringLiteral("Запись не удалена: ")) &&
            ds.ChangeCount() == 0) // inside a unit: after its commit
            ds.Refresh();
    };
}
