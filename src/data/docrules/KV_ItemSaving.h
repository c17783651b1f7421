#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class KvSession;
class TKV_ClientDataSet;

// How a document's items are saved, without widgets. An item's change (a post or a delete)
// feeds stored values elsewhere: the stock of the card it is on, the document's sum, the
// issued quantity of a required part. The change and their recomputations are one unit of
// work: all of it or nothing.

// One recomputation an item's change calls for, for each value the item's field had before
// the change and has after it (the card an item left and the card it went to; null keys
// skipped; in ascending keys, the order rows are locked in). False with *error why.
struct KvItemStep
{
    QString field; // "WARECARD_ID", "STOREORDER_ID"
    // After the change is applied: recomputes what the row of key holds.
    std::function<bool(KvSession &, const QVariant &key, QString *error)> recompute;
    // Before the change is applied, with all the step's keys (may be empty): takes what the
    // step must hold first, such as the rows' locks and the values a check compares with.
    std::function<bool(KvSession &, const QVariantList &keys, QString *error)> prepare = {};
};

// The item's values of the steps' fields before the change (an edit, a delete; none for a
// new item) and after it (none for a delete).
struct KvItemChange
{
    QVariantHash before;
    QVariantHash after;

    // The distinct non-null values of field before and after, in ascending order.
    QVariantList keys(const QString &field) const;
};

// Runs the steps' prepare, in order, before the change is applied; stops at the first that
// fails, with *error its reason.
bool PrepareItemSteps(KvSession &session, const QList<KvItemStep> &steps,
                      const KvItemChange &change, QString *error = nullptr);

// Runs the steps in order, inside the session's unit of work (the caller's); stops at the
// first that fails, with *error its reason.
bool RunItemSteps(KvSession &session, const QList<KvItemStep> &steps, const KvItemChange &change,
                  QString *error = nullptr);

// Prepares the steps, applies the items' pending change and runs the steps, in one unit of
// work. When the server refuses the change it is reported and undone (ApplyAndCommit); when a
// step fails the unit is rolled back, the list's changes are cancelled (it shows again what
// the server holds) and the user is told once: failureText followed by the step's reason.
bool ApplyItemChange(TKV_ClientDataSet &items, const QList<KvItemStep> &steps,
                     const KvItemChange &change, const QString &failureText);

// The saving rules of a document's item list: the document saving rules (UseDocumentSaving),
// and besides:
// - before a post, the document being edited is posted first (an item is saved after its
//   document; the item's post stops when that fails), then the width check
//   (RefuseLongTexts);
// - after a post, ApplyItemChange with "Изменение не записано: ";
// - after a delete, ApplyItemChange with "Запись не удалена: ", then the items are
//   refetched (once the unit is committed).
// The values of the steps' fields are kept before each edit and delete. document may be null.
void UseItemSaving(TKV_ClientDataSet &items, TKV_ClientDataSet *document,
                   const QList<KvItemStep> &steps);
