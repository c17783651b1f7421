/*
 * Rules for work patterns, their items and the pattern group tree, working on client data sets and
 * the session. New pattern and item rows get keys from NextCheckedId, using the definitions from
 * worksTable; a failed key shows an error box. ClonePattern appends and posts a copy of the
 * current pattern, then has CopyPatternItems duplicate its items on the server, all in one unit of
 * work, and discards the client rows when any step fails. The group rules allow a parent only for
 * a group without children, and only when that parent has no parent of its own.
 */
#include "PatternRules.h"

#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_ServerQueries.h"
#include "KV_db.h"
#include "WorksTables.h"

#include <QSqlQuery>

namespace {

const QString IdError = QStringLiteral("Ошибка поиска идентификатора записи");

// The key of a new row from NextCheckedId; the error box and false when the sequence fails.
bool assignCheckedId(TKV_ClientDataSet &list, const GuideTableDef &def)
{
    KvSession *session = list.session();
    qint64 value = 0;
    if (!session ||
        !NextCheckedId(*session, def.sequence, def.keyField, {}, def.tableName, value)) {
        ShowError(IdError);
        return false;
    }
    return list.FieldByName(def.keyField)->setValue(QVariant::fromValue(value));
}

// Null equals only null; otherwise keys compare as 64-bit integers, so 5 and "5" match.
bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toLongLong() == b.toLongLong();
}

} // namespace

bool InitNewPattern(TKV_ClientDataSet &patterns)
{
    return assignCheckedId(patterns, worksTable(WorksTable::SWPattern));
}

bool InitNewPatternItem(TKV_ClientDataSet &items, const QVariant &patternId)
{
    if (!assignCheckedId(items, worksTable(WorksTable::SWPatternItem)))
        return false;
    // A null pattern key leaves the field unset and still succeeds.
    return patternId.isNull() || items.FieldByName(WorksFields::SWPatternId)->setValue(patternId);
}

bool AssignSubWareKind(TKV_ClientDataSet &items, TKV_ClientDataSet &subKinds,
                       const QVariant &subWareKindId)
{
    // An invalid result means subWareKindId is not in subKinds; then neither field is written.
    const QVariant kind =
        subKinds.Lookup(WorksFields::SubWareKindId, subWareKindId, WorksFields::WareKindId);
    if (!kind.isValid())
        return false;
    return items.FieldByName(WorksFields::SubWareKindId)->setValue(subWareKindId) &&
           items.FieldByName(WorksFields::WareKindId)->setValue(kind);
}

// An empty string means the item may be saved.
QString PatternItemError(const TKV_ClientDataSet &items)
{
    if (items.FieldValue(WorksFields::SubWareKindId).isNull())
        return QStringLiteral("Не выбран подвид товара");
    return {};
}

// The item keys are read in full and the query finished before any insert runs on the same
// connection. Each copy takes a new key and must insert exactly one row. Any failure logs and
// returns without committing.
bool CopyPatternItems(KvSession &session, const QVariant &source, const QVariant &target)
{
    KvUnitOfWork work(session);
    QSqlQuery query(session.database());
    QString error;
    if (!session.run(query,
                     QStringLiteral("select SW_PatternItem_Id from ZOLT.SW_PatternItem "
                                    "where SW_Pattern_Id = ? order by SW_PatternItem_Id"),
                     {source}, &error, false)) {
        session.LogError(QStringLiteral("CopyPatternItems: ") + error);
        return false;
    }
    QVariantList items;
    while (query.next())
        items << query.value(0);
    query.finish();
    const GuideTableDef &def = worksTable(WorksTable::SWPatternItem);
    for (const QVariant &item : std::as_const(items)) {
        qint64 id = 0;
        if (!NextCheckedId(session, def.sequence, def.keyField, {}, def.tableName, id)) {
            session.LogError(QStringLiteral("CopyPatternItems: no key for a copy of item %1")
                                 .arg(item.toString()));
            return false;
        }
        // The values are copied on the server: quantities stay exact.
        const KvExecResult r = session.execute(
            QStringLiteral("insert into ZOLT.SW_PatternItem (SW_PatternItem_Id, SW_Pattern_Id, "
                           "WareKind_Id, SubWareKind_Id, RequiredQuant) select ?, ?, "
                           "WareKind_Id, SubWareKind_Id, RequiredQuant from ZOLT.SW_PatternItem "
                           "where SW_PatternItem_Id = ?"),
            {QVariant::fromValue(id), target, item});
        if (!r.ok || r.rowsAffected != 1) {
            session.LogError(QStringLiteral("CopyPatternItems: ") + r.message);
            return false;
        }
    }
    return work.commit();
}

bool ClonePattern(TKV_ClientDataSet &patterns)
{
    KvSession *session = patterns.session();
    // Refuses when the set is inactive or empty, or cannot return to browse mode.
    if (!session || !patterns.Active() || patterns.IsEmpty() || !patterns.CheckBrowseMode())
        return false;
    const QString key = worksTable(WorksTable::SWPattern).keyField;
    const QVariant source = patterns.FieldValue(key);
    if (source.isNull())
        return false;
    bool ok = false;
    QVariant target;
    {
        KvUnitOfWork work(*session);
        if (patterns.AppendCopy()) {
            target = patterns.FieldValue(key);
            // Saved in the unit of work: the copy and its items stand or fall together.
            ok = !target.isNull() && patterns.Post() && patterns.PendingCount() == 0 &&
                 patterns.Lookup(key, target, key).isValid() &&
                 CopyPatternItems(*session, source, target) && work.commit();
        }
        // Cancels the client edit and rolls back the server work, so neither the copy nor its
        // items remain.
        if (!ok) {
            patterns.Cancel();
            work.rollback();
            // The copy the server had taken is pending again: it leaves the list.
            patterns.CancelUpdates();
        }
    }
    if (!ok) {
        ShowError(QStringLiteral("Ошибка копирования шаблона"));
        return false;
    }
    // Moves to the copy only after success.
    patterns.Locate(key, target);
    return true;
}

bool PatternGroupHasChildren(TKV_ClientDataSet &groups, const QVariant &groupId)
{
    if (groupId.isNull() || !groups.Active())
        return false;
    const KvField *parent = groups.FindField(WorksFields::ParentGroupId);
    // Scans every loaded row for a parent equal to groupId; without a parent field it reports no
    // children.
    for (int row = 0; parent && row < groups.RecordCount(); ++row) {
        if (sameKey(parent->valueAt(row), groupId))
            return true;
    }
    return false;
}

// Moving C under a top-level A is allowed; moving it under B, which sits under A, is refused. A
// group with children, a group as its own parent, and a parent not found in the set are refused
// too.
bool PatternGroupParentAllowed(TKV_ClientDataSet &groups, const QVariant &groupId,
                               const QVariant &newParent)
{
    if (newParent.isNull())
        return true;
    if (sameKey(groupId, newParent) || PatternGroupHasChildren(groups, groupId))
        return false;
    const QVariant parentsParent =
        groups.Lookup(WorksFields::PatternGroupId, newParent, WorksFields::ParentGroupId);
    return parentsParent.isValid() && parentsParent.isNull();
}

void DropOwnParent(TKV_ClientDataSet &groups)
{
    KvField *parent = groups.FindField(WorksFields::ParentGroupId);
    const QVariant own = groups.FieldValue(WorksFields::PatternGroupId);
    // Clears the parent only when it equals the row's own key.
    if (parent && !parent->IsNull() && sameKey(parent->Value(), own))
        parent->Clear();
}
