// TKV_ClientDataSet: the change log, applying it through the provider, undoing refused rows,
// and copying a row.

#include "KV_ClientDataSetPrivate.h"

#include "KV_LIB.h"
#include "KV_Provider.h"
#include "KV_db.h"

#include <algorithm>

// Adds the edit buffer as a new slot at the end of every column and returns that slot's number. A
// buffer shorter than the column list leaves the extra columns null.
uint32_t KvClientDataSetPrivate::appendSlotFromBuffer()
{
    // With no columns there is nothing to append to, so only the slot count grows, which still
    // gives the row its own slot number.
    if (store.columns.empty()) {
        store.setEmptySlotCount(store.slotCount() + 1);
        return store.slotCount() - 1;
    }
    for (size_t c = 0; c < store.columns.size(); ++c)
        store.columns[c].appendValue(c < buffer.size() ? buffer[c] : QVariant());
    return store.slotCount() - 1;
}

// Answers the position in the change log of the first change logged for this record, or -1 when it
// has none. The search is linear over the log.
int KvClientDataSetPrivate::changeOf(uint32_t rec) const
{
    for (size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].rec == rec)
            return int(i);
    }
    return -1;
}

// Two nulls are equal, and a null never equals a value. Otherwise the values are compared by the
// column's type, and any other type is compared by its raw bytes.
bool KvClientDataSetPrivate::slotValuesEqual(int column, uint32_t a, uint32_t b) const
{
    const KvColumn &col = store.columns[size_t(column)];
    const bool na = col.isNull(a);
    const bool nb = col.isNull(b);
    if (na || nb)
        return na == nb;
    switch (col.type()) {
    case KvFieldType::Integer:
    case KvFieldType::DateTime:
        return col.intAt(a) == col.intAt(b);
    case KvFieldType::Decimal:
        return col.decimalAt(a) == col.decimalAt(b); // 1.5 and 1.50 are one value
    case KvFieldType::Date:
        return col.dayAt(a) == col.dayAt(b);
    case KvFieldType::Boolean:
        return col.boolAt(a) == col.boolAt(b);
    default: {
        uint32_t la = 0;
        uint32_t lb = 0;
        const char *pa = col.bytesAt(a, &la);
        const char *pb = col.bytesAt(b, &lb);
        return KvCompareBytes(pa, la, pb, lb) == 0;
    }
    }
}

// Undoes one logged change in the cache. An inserted record loses its slot and leaves the default
// order and the indexes. A modified record points back to the slot it had before the edit, and the
// edited slot stays in the store unused. A deleted record gets its slot back and returns to its
// saved default position.
void KvClientDataSetPrivate::revert(const KvChange &change)
{
    switch (change.kind) {
    case KvUpdateKind::Insert: {
        const auto it = std::find(defaultOrder.begin(), defaultOrder.end(), change.rec);
        if (it != defaultOrder.end())
            defaultOrder.erase(it);
        removeFromIndexes(change.rec);
        recSlot[change.rec] = NoSlot;
        break;
    }
    case KvUpdateKind::Modify:
        // The record is taken out of the indexes and then put back, because its place in each
        // index depends on the values it now holds again.
        recSlot[change.rec] = change.origSlot;
        removeFromIndexes(change.rec);
        addToIndexes(change.rec);
        break;
    case KvUpdateKind::Delete:
        recSlot[change.rec] = change.origSlot;
        // The saved position is clamped to the current size. For example, a position of 7 with
        // only 5 rows left puts the record at the end.
        defaultOrder.insert(defaultOrder.begin() +
                                std::min<size_t>(change.defaultPos, defaultOrder.size()),
                            change.rec);
        addToIndexes(change.rec);
        break;
    }
    ++version;
}

// Counts both the changes still to send and those awaiting a commit. For example, 3 pending and 2
// applied give 5.
int TKV_ClientDataSet::ChangeCount() const
{
    return int(d->changes.size() + d->applied.size());
}

int TKV_ClientDataSet::PendingCount() const
{
    return int(d->changes.size());
}

// Follows one session at a time. Switching to another session drops the old connections first. A
// commit forgets the applied rows. A rollback makes them pending again, but not in the middle of
// ApplyUpdates, which walks the change log by position; there it only sets a flag that
// ApplyUpdates acts on once its loop is over.
void KvClientDataSetPrivate::watchSession(KvSession *session)
{
    if (!session || watchedSession == session)
        return;
    for (const QMetaObject::Connection &c : sessionConnections)
        QObject::disconnect(c);
    sessionConnections.clear();
    watchedSession = session;
    sessionConnections.push_back(
        QObject::connect(session, &KvSession::workCommitted, q, [this] { applied.clear(); }));
    sessionConnections.push_back(QObject::connect(session, &KvSession::workRolledBack, q, [this] {
        if (applying)
            rollbackPending = true;
        else
            restoreApplied();
    }));
}

// The unit of work that held the applied rows is gone: they are pending again, merged with
// what the user changed in them since.
void KvClientDataSetPrivate::restoreApplied()
{
    if (applied.empty())
        return;
    // Each applied change is merged with a later change to the same record. An applied insert that
    // was edited again is sent as an insert once more. An applied edit that was edited again keeps
    // the original slot of the first edit, so the old values are those the server had. An applied
    // insert that was then deleted leaves nothing.
    std::vector<KvChange> merged;
    std::vector<bool> used(changes.size(), false);
    for (const KvChange &done : applied) {
        const int p = changeOf(done.rec);
        if (p < 0) {
            merged.push_back(done);
            continue;
        }
        used[size_t(p)] = true;
        const KvChange &later = changes[size_t(p)];
        if (later.kind == KvUpdateKind::Modify) {
            merged.push_back(done.kind == KvUpdateKind::Insert
                                 ? KvChange{KvUpdateKind::Insert, done.rec, NoSlot, 0}
                                 : KvChange{KvUpdateKind::Modify, done.rec, done.origSlot, 0});
        } else if (later.kind == KvUpdateKind::Delete) {
            // a row added and deleted again leaves nothing to send
            if (done.kind != KvUpdateKind::Insert)
                merged.push_back(
                    KvChange{KvUpdateKind::Delete, done.rec, done.origSlot, later.defaultPos});
        } else {
            merged.push_back(later);
        }
    }
    // Changes to records that were never applied follow the restored ones, in their logged order.
    for (size_t i = 0; i < changes.size(); ++i) {
        if (!used[i])
            merged.push_back(changes[i]);
    }
    changes = std::move(merged);
    applied.clear();
    ++version;
    Q_EMIT q->dataChanged();
    emitState();
}

// Writes the row as a new slot: each column takes the given value, or the value of the old slot.
// The old slot is left in the store, so a logged change's original slot stays readable.
void KvClientDataSetPrivate::writeValues(uint32_t rec, const FieldValues &values)
{
    const uint32_t old = recSlot[rec];
    for (size_t c = 0; c < store.columns.size(); ++c) {
        KvColumn &column = store.columns[c];
        const auto given = std::find_if(values.begin(), values.end(), [c](const auto &value) {
            return value.first->m_column == int(c);
        });
        column.appendValue(given != values.end() ? given->second : column.valueAt(old));
    }
    // The new slot is the last one appended, because every column was given exactly one value
    // above.
    recSlot[rec] = store.slotCount() - 1;
    removeFromIndexes(rec);
    addToIndexes(rec);
    calcCache.clear();
    ++version;
}

// Writes the values the provider's outcome assigned into the applied row. It repaints that row
// only when the row is shown and controls are enabled.
void KvClientDataSetPrivate::assignApplied(uint32_t rec, const FieldValues &values)
{
    if (values.empty())
        return;
    writeValues(rec, values);
    const int pos = viewPosOf(rec);
    if (controlsOn() && pos >= 0)
        Q_EMIT q->rowChanged(pos);
}

// The row being inserted counts as changed, and so does any row that has an entry in the change
// log.
bool TKV_ClientDataSet::IsRowChanged() const
{
    const uint32_t rec = d->currentRec();
    return rec == NewRec || (rec != NoRec && d->changeOf(rec) >= 0);
}

// Builds the row handed to the provider. An insert has no old values and a delete has no new ones.
// Every field of an insert or delete is marked changed, while an edit marks only the fields whose
// current slot differs from the original slot.
KvDeltaRow KvClientDataSetPrivate::makeDelta(const KvChange &change) const
{
    const KvClientDataSetPrivate &d = *this;
    KvDeltaRow row;
    row.kind = change.kind == KvUpdateKind::Insert   ? KvDeltaRow::Insert
               : change.kind == KvUpdateKind::Delete ? KvDeltaRow::Delete
                                                     : KvDeltaRow::Modify;
    const uint32_t current = change.kind == KvUpdateKind::Delete ? NoSlot : d.recSlot[change.rec];
    for (const KvField *field : std::as_const(d.fields)) {
        const int c = field->m_column;
        if (!field->isData() || c < 0 || size_t(c) >= d.store.columns.size())
            continue;
        const KvColumn &col = d.store.columns[size_t(c)];
        KvDeltaValue value;
        value.field = field;
        if (change.kind != KvUpdateKind::Insert)
            value.oldValue = col.valueAt(change.origSlot);
        if (change.kind != KvUpdateKind::Delete)
            value.newValue = col.valueAt(current);
        value.changed =
            change.kind != KvUpdateKind::Modify || !d.slotValuesEqual(c, change.origSlot, current);
        row.values.push_back(value);
    }
    return row;
}

namespace {

// What the user is asked about an edit another user overtook: the fields both changed.
KvUpdateConflict conflictOf(const KvDeltaRow &delta, const KvApplyOutcome &outcome)
{
    // Pairs each field the provider reports as overtaken with the value this edit gives it. That
    // value stays invalid when the delta holds no such field.
    KvUpdateConflict conflict;
    for (const auto &[field, stored] : outcome.conflicting) {
        QVariant mine;
        for (const KvDeltaValue &value : delta.values) {
            if (value.field == field)
                mine = value.newValue;
        }
        conflict.Values.push_back({field, mine, stored});
    }
    return conflict;
}

// What a report of the refused row needs: the server's answer, the row's values and the
// statement that carried them.
KvUpdateError refusalOf(TKV_DataSetProvider &provider, const KvDeltaRow &delta,
                        const KvApplyOutcome &outcome)
{
    // A deleted row is reported with its old values and any other row with its new ones. The
    // statement is rebuilt for the log as its text, then " -- ", then its values with nulls
    // written as Null, for example "... -- 12, Null, abc".
    KvUpdateError error{
        outcome.message, outcome.context, outcome.sqlState, outcome.connectionLost, {}, {}};
    const bool deleted = delta.kind == KvDeltaRow::Delete;
    for (const KvDeltaValue &value : delta.values)
        error.Values.emplace_back(value.field, deleted ? value.oldValue : value.newValue);
    KvApplyStatement statement;
    if (provider.BuildStatement(delta, statement, nullptr) && !statement.empty()) {
        QStringList values;
        for (const QVariant &value : std::as_const(statement.values))
            values << (value.isNull() ? QStringLiteral("Null") : value.toString());
        error.Statement =
            statement.sql + QStringLiteral(" -- ") + values.join(QStringLiteral(", "));
    }
    return error;
}

} // namespace

int TKV_ClientDataSet::ApplyUpdates(int maxErrors)
{
    if (!d->active) {
        d->fail(QStringLiteral("Cannot perform this operation on a closed dataset"), true);
        return -1;
    }
    // A pending edit is posted first; if that post fails, nothing is sent.
    if (!CheckBrowseMode())
        return -1;
    if (d->changes.empty())
        return 0;
    TKV_DataSetProvider *p = d->provider();
    if (!p) {
        d->fail(QStringLiteral("Missing data provider or data packet"), true);
        return -1;
    }
    KvSession *session = p->session();
    d->watchSession(session);
    struct Refusal
    {
        size_t change;
        KvUpdateError error;
    };
    std::vector<Refusal> refusals;
    // These vectors run parallel to the change log and are indexed by change position.
    std::vector<bool> accepted(d->changes.size(), false);
    std::vector<quint64> serials(d->changes.size(), 0);
    std::vector<bool> unwritten(d->changes.size(), false); // accepted, nothing to write
    // Edits the user dropped for what another user stored: the row takes the stored values.
    std::vector<std::pair<size_t, KvClientDataSetPrivate::FieldValues>> takeStored;
    QStringList notes;
    d->applying = true;
    for (size_t i = 0; i < d->changes.size(); ++i) {
        // Sending stops once the refusals outnumber maxErrors. With maxErrors 0 it stops before
        // the row after the first refusal, and the rest stay pending.
        if (maxErrors >= 0 && int(refusals.size()) > maxErrors)
            break;
        KvApplyOutcome outcome;
        KvDeltaRow delta = d->makeDelta(d->changes[i]);
        bool ok = p->ApplyRow(delta, outcome);
        // When a conflict handler is installed, TakeStored keeps the stored values and skips the
        // row. Overwrite sends the row again, found by its key alone, with a fresh outcome.
        // Without a handler the conflict falls through as a refusal.
        if (!ok && outcome.conflict && OnUpdateConflict) {
            if (OnUpdateConflict(*this, conflictOf(delta, outcome)) ==
                KvConflictAction::TakeStored) {
                takeStored.emplace_back(i, std::move(outcome.stored));
                continue;
            }
            delta.keyOnly = true;
            outcome = KvApplyOutcome();
            ok = p->ApplyRow(delta, outcome);
        }
        if (ok) {
            accepted[i] = true;
            unwritten[i] = outcome.nothingWritten;
            // Notes the session's transaction serial at the moment the row was accepted, or 0
            // without a session.
            serials[i] = session ? session->transactionSerial() : 0;
            d->assignApplied(d->changes[i].rec, outcome.assigned);
            notes += outcome.notes;
            continue;
        }
        refusals.push_back(Refusal{i, refusalOf(*p, delta, outcome)});
        // Without a connection the rest cannot go either: they stay in the change log.
        if (outcome.connectionLost || p->connectionLost())
            break;
    }
    d->applying = false;
    // Rows accepted in a unit of work that has been undone meanwhile are still to send.
    for (size_t i = 0; i < accepted.size(); ++i) {
        // An accepted row that wrote something goes back to pending when there is no session, when
        // the serial now reads 0, or when the serial differs from the one noted at acceptance.
        if (accepted[i] && !unwritten[i] &&
            (!session || session->transactionSerial() == 0 ||
             session->transactionSerial() != serials[i]))
            accepted[i] = false;
    }
    for (const QString &note : std::as_const(notes))
        ShowInfo(note);

    // Ask what becomes of each refused row, in order; undo in reverse order afterwards so
    // that deleted rows come back to their places.
    std::vector<bool> undo(d->changes.size(), false);
    bool aborted = false;
    // After an Abort, the remaining refused rows are not asked about and count as Skip. Cancel and
    // Refresh mark the row to be undone.
    for (const Refusal &refusal : refusals) {
        KvReconcileAction action = KvReconcileAction::Skip;
        if (!aborted && OnReconcileError)
            action = OnReconcileError(*this, refusal.error, d->changes[refusal.change].kind);
        if (action == KvReconcileAction::Abort)
            aborted = true;
        if (action == KvReconcileAction::Cancel || action == KvReconcileAction::Refresh)
            undo[refusal.change] = true;
    }
    // Edits that took the stored values are undone first, and the stored values are then written
    // over the restored row.
    for (const auto &taken : takeStored)
        undo[taken.first] = true;
    const bool anyUndo = std::find(undo.begin(), undo.end(), true) != undo.end();
    const uint32_t rec = d->currentRec();
    const int oldPos = d->cur;
    if (anyUndo && d->controlsOn())
        Q_EMIT aboutToReset();
    // Changes are undone from last to first, so each deleted row's saved position matches the
    // order as it was when that row was deleted.
    for (size_t i = d->changes.size(); i-- > 0;) {
        if (undo[i])
            d->revert(d->changes[i]);
    }
    for (const auto &[change, stored] : takeStored)
        d->writeValues(d->changes[change].rec, stored);
    std::vector<KvChange> remaining;
    // Undone changes are dropped, and so are accepted rows that wrote nothing. The other accepted
    // rows wait for the commit, and everything else stays pending.
    for (size_t i = 0; i < d->changes.size(); ++i) {
        if (accepted[i] && unwritten[i])
            continue; // nothing waits for a commit: the server holds what the row shows
        if (accepted[i])
            d->applied.push_back(d->changes[i]);
        else if (!undo[i])
            remaining.push_back(d->changes[i]);
    }
    d->changes = std::move(remaining);
    // A rollback that arrived during sending is applied only now, after the change log has been
    // rebuilt.
    if (d->rollbackPending) {
        d->rollbackPending = false;
        d->restoreApplied();
    }
    if (anyUndo) {
        d->calcCache.clear();
        d->rebuildView();
        const int n = d->viewCount();
        const int pos = rec == NoRec ? -1 : d->viewPosOf(rec);
        // The current record stays current when it is still shown. Otherwise the old position is
        // clamped, so position 9 among 6 rows becomes 5.
        d->cur = pos >= 0 ? pos : (n == 0 ? -1 : std::clamp(oldPos, 0, n - 1));
        d->bof = d->cur <= 0;
        d->eof = n == 0;
        if (d->controlsOn())
            Q_EMIT reset();
        else
            d->pendingReset = true;
        d->emitCurrent();
        d->notifyDetails();
    }
    return int(refusals.size());
}

// Cancels any edit in progress, then undoes every pending change from last to first. Applied rows
// awaiting the commit are left as they are. The current record stays current if it is still shown,
// otherwise the first row becomes current.
void TKV_ClientDataSet::CancelUpdates()
{
    if (!d->active)
        return;
    if (d->editing || d->inserting)
        Cancel();
    if (d->changes.empty())
        return;
    const uint32_t rec = d->currentRec();
    if (d->controlsOn())
        Q_EMIT aboutToReset();
    for (size_t i = d->changes.size(); i-- > 0;)
        d->revert(d->changes[i]);
    d->changes.clear();
    d->calcCache.clear();
    d->rebuildView();
    const int n = d->viewCount();
    const int pos = rec == NoRec ? -1 : d->viewPosOf(rec);
    d->cur = pos >= 0 ? pos : (n == 0 ? -1 : 0);
    if (d->controlsOn())
        Q_EMIT reset();
    d->emitCurrent();
    d->notifyDetails();
}

bool TKV_ClientDataSet::AppendCopy()
{
    if (!d->active)
        return d->fail(QStringLiteral("Cannot perform this operation on a closed dataset"), true);
    if (!CheckBrowseMode())
        return false;
    // The values are read before Append, which moves to the new row; they are indexed in the same
    // order as the fields.
    QVariantList values;
    for (const KvField *field : std::as_const(d->fields))
        values << field->Value();
    if (!Append())
        return false;
    for (int i = 0; i < d->fields.size(); ++i) {
        KvField *field = d->fields[i];
        // Calculated and lookup fields are not copied (their key fields are); neither are
        // read-only ones.
        if (!field->isData() || field->ReadOnly ||
            d->excludeCopy.contains(field->FieldName(), Qt::CaseInsensitive))
            continue;
        // Assigning through the field lets the usual field-change handling run on the new row.
        field->setValue(values[i]);
    }
    return true;
}
