/*
 * Server-side rules for construction objects over a KvSession: reading an object's parent and
 * grandparent, recomputing required parts' issued quantity, filling a per-user list of a subtree's
 * places, copying a pattern's items into parts, deleting an object with its dependent rows, and
 * listing first words of place names. Quantities go through writePartQuantity, which gives
 * WriteStoredSums the issued sum from invoice items; RequiredPartStep wraps it as a KvItemStep.
 * Deletion checks refusals, locks the touched cards and parts, runs the delete cascade, then
 * recomputes those cards' stock and invoices' sums inside one unit of work. Failures are either
 * logged through LogError or returned through a why pointer.
 */
#include "ConstrObjectRules.h"

#include "InvoiceRules.h"
#include "KV_DocumentRules.h"
#include "KV_Reason.h"
#include "KV_db.h"
#include "WareCardStock.h"

#include <QSqlQuery>

namespace {

// The installation places under an object (the object included). UNION, not UNION ALL: a
// chain that closes on itself ends instead of running forever.
const QString SubtreePlacesSql = QStringLiteral(
    "with recursive sub (id, type) as ("
    " select ConstrObject_Id, ConstrObjType_Id from ZOLT.ConstrObject where ConstrObject_Id = ?"
    " union select c.ConstrObject_Id, c.ConstrObjType_Id from ZOLT.ConstrObject c"
    " join sub on c.ParentObject_Id = sub.id) "
    "select id as ConstrObject_Id from sub where type = 3");

// The issued quantity of a part (its key bound): the invoice items that cover it, go to its
// object and come from cards of its ware kind. No row for a part without object or ware kind.
const QString PartIssuedSql = QStringLiteral(
    "select coalesce((select sum(i.Quantity) from ZOLT.ConstrObjInvoiceItem i"
    " join ZOLT.WareCard c on c.WareCard_Id = i.WareCard_Id"
    " join ZOLT.WareType t on t.WareType_Id = c.WareType_Id"
    " where i.ConstrObject_Id = p.ConstrObject_Id and i.RequiredPart_Id = p.RequiredPart_Id"
    " and t.WareKind_Id = p.WareKind_Id), 0) from ZOLT.RequiredPart p"
    " where p.RequiredPart_Id = ? and p.ConstrObject_Id is not null"
    " and p.WareKind_Id is not null");
// The parts of an object in the order they are locked.
const QString ObjectPartsSql =
    QStringLiteral("select RequiredPart_Id from ZOLT.RequiredPart where ConstrObject_Id = ? "
                   "order by RequiredPart_Id");

// Feeds WriteStoredSums with one CurrentQuantity computed from PartIssuedSql.
bool writePartQuantity(KvSession &session, const QVariant &requiredPartId, QString *error)
{
    const auto compute = [&](QList<KvStoredSum> &sums, QString *why) {
        const KvExecResult issued = session.execute(PartIssuedSql, {requiredPartId});
        if (!issued.ok) {
            SetReason(why, issued.message);
            return false;
        }
        // A part without object or ware kind yields no row: nothing is queued and the stored
        // quantity stays as it was.
        if (issued.rowsAffected == 0)
            return true; // no object or ware kind: left alone
        bool ok = false;
        // The SQL coalesces to 0, so a part with no issued lines stores 0 rather than null.
        const KvDecimal quantity = KvDecimal::fromString(issued.firstValue, &ok);
        if (!ok) {
            SetReason(why, QStringLiteral("Установленное количество не прочитано: ") +
                               issued.firstValue);
            return false;
        }
        sums << KvStoredSum{QStringLiteral("CurrentQuantity"), quantity};
        return true;
    };
    return WriteStoredSums(session, QStringLiteral("ZOLT.RequiredPart"),
                           QStringLiteral("RequiredPart_Id"), requiredPartId, compute, error);
}

// The object's own rows, children before parents; "?" is the object's key.
const QStringList DeleteObjectSql = {
    QStringLiteral("delete from ZOLT.PercDeductionLst where ExpenseLst_Id in (select "
                   "ExpenseLst_Id from ZOLT.ExpenseLst where MonthWorkAct_Id in (select "
                   "MonthWorkAct_Id from ZOLT.MonthWorkAct where ConstrObject_Id = ?))"),
    QStringLiteral("delete from ZOLT.WareExpenseLst where ExpenseLst_Id in (select "
                   "ExpenseLst_Id from ZOLT.ExpenseLst where MonthWorkAct_Id in (select "
                   "MonthWorkAct_Id from ZOLT.MonthWorkAct where ConstrObject_Id = ?))"),
    QStringLiteral("delete from ZOLT.ExpenseLst where MonthWorkAct_Id in (select "
                   "MonthWorkAct_Id from ZOLT.MonthWorkAct where ConstrObject_Id = ?)"),
    QStringLiteral("delete from ZOLT.MonthWorkAct where ConstrObject_Id = ?"),
    QStringLiteral("delete from ZOLT.Tmp_ConstrObjLst where ConstrObject_Id = ?"),
    QStringLiteral("delete from ZOLT.ConstrObjInvoiceItem where RequiredPart_Id in (select "
                   "RequiredPart_Id from ZOLT.RequiredPart where ConstrObject_Id = ?)"),
    QStringLiteral("delete from ZOLT.RequiredPart where ConstrObject_Id = ?"),
    QStringLiteral("delete from ZOLT.AddExpence where CommonWorkAct_Id in (select "
                   "CommonWorkAct_Id from ZOLT.CommonWorkAct where ConstrObject_Id = ?)"),
    QStringLiteral("delete from ZOLT.CommonWorkActItem where CommonWorkAct_Id in (select "
                   "CommonWorkAct_Id from ZOLT.CommonWorkAct where ConstrObject_Id = ?)"),
    QStringLiteral("delete from ZOLT.CommonWorkAct where ConstrObject_Id = ?"),
    QStringLiteral("delete from ZOLT.DeliveryAppByConstrObj where ConstrObject_Id = ?"),
    QStringLiteral("delete from ZOLT.ConstrObject where ConstrObject_Id = ?"),
};

// Why an object cannot be deleted, or empty: checked before the cascade, so the user reads
// the reason instead of the server's refusal.
const QString DeleteRefusalSql = QStringLiteral(
    "select case"
    " when not exists (select 1 from ZOLT.ConstrObject where ConstrObject_Id = ?) then 1"
    " when exists (select 1 from ZOLT.ConstrObject where ParentObject_Id = ?) then 2"
    " when exists (select 1 from ZOLT.ConstrObjInvoice where ConstrObject_Id = ?) then 3"
    " when exists (select 1 from ZOLT.CommonWorkActItem i"
    "  join ZOLT.MonthWorkAct m on m.MonthWorkAct_Id = i.MonthWorkAct_Id"
    "  join ZOLT.CommonWorkAct c on c.CommonWorkAct_Id = i.CommonWorkAct_Id"
    "  where m.ConstrObject_Id = ? and c.ConstrObject_Id is distinct from ?) then 4"
    " else 0 end");

// Maps the code from DeleteRefusalSql; the CASE stops at its first match, so a missing object
// reports 1 whatever else holds. Code 0 or any unknown value gives empty text, meaning the delete
// may go on.
QString refusalText(int reason)
{
    switch (reason) {
    case 1:
        return QStringLiteral("Объект не найден: его удалил другой пользователь");
    case 2:
        return QStringLiteral("Удалить нельзя: у объекта есть подчиненные объекты");
    case 3:
        return QStringLiteral("Удалить нельзя: на объект выписаны накладные");
    case 4:
        return QStringLiteral(
            "Удалить нельзя: месячный акт объекта включен в сводный акт другого объекта");
    default:
        return {};
    }
}

// What deleting an object touches, as "cards|invoices|parts": the cards and invoices of the
// lines issued to its parts, and its parts.
const QString TouchedSql =
    QStringLiteral("select coalesce(string_agg(distinct i.WareCard_Id::text, ','), '') || '|' ||"
                   " coalesce(string_agg(distinct i.ConstrObjInvoice_Id::text, ','), '') || '|' ||"
                   " coalesce((select string_agg(RequiredPart_Id::text, ',') from ZOLT.RequiredPart"
                   " where ConstrObject_Id = ?), '')"
                   " from ZOLT.ConstrObjInvoiceItem i join ZOLT.RequiredPart p"
                   " on p.RequiredPart_Id = i.RequiredPart_Id where p.ConstrObject_Id = ?");

} // namespace

// out is reset first, so on false it holds empty values. The parent becomes the subsystem and the
// grandparent the system.
bool GetSiteHierarchy(KvSession &session, const QVariant &objectId, SiteHierarchy &out)
{
    out = SiteHierarchy();
    if (objectId.isNull())
        return false;
    QSqlQuery query(session.database());
    query.setForwardOnly(true);
    QString error;
    const bool ran = session.run(
        query,
        QStringLiteral("select o.ParentObject_Id, s.ConstrObject_Name, s.ParentObject_Id,"
                       " y.ConstrObject_Name from ZOLT.ConstrObject o"
                       " left join ZOLT.ConstrObject s on s.ConstrObject_Id = o.ParentObject_Id"
                       " left join ZOLT.ConstrObject y on y.ConstrObject_Id = s.ParentObject_Id"
                       " where o.ConstrObject_Id = ?"),
        {objectId}, &error, false);
    if (!ran) {
        session.LogError(QStringLiteral("GetSiteHierarchy: ") + error);
        return false;
    }
    // An unknown object gives no row: false without a log entry.
    if (!query.next())
        return false;
    const QVariant subsystem = query.value(0);
    const QVariant system = query.value(2);
    const QVariant systemName = query.value(3);
    // An object without a parent, a grandparent or a grandparent's name is refused; the
    // subsystem's name is not checked and may come back empty.
    if (subsystem.isNull() || system.isNull() || systemName.isNull())
        return false;
    out.subsystemId = subsystem;
    out.subsystemName = query.value(1).toString();
    out.systemId = system;
    out.systemName = systemName.toString();
    return true;
}

// The detailed reason is logged and not returned to the caller.
bool RecalcRequiredPartQuantity(KvSession &session, const QVariant &requiredPartId)
{
    QString error;
    if (writePartQuantity(session, requiredPartId, &error))
        return true;
    session.LogError(QStringLiteral("RecalcRequiredPartQuantity: ") + error);
    return false;
}

// Pairs the item field REQUIREDPART_ID with a callback; the callback replaces the logged reason
// with a general text for the user.
KvItemStep RequiredPartStep()
{
    return {QStringLiteral("REQUIREDPART_ID"),
            [](KvSession &session, const QVariant &part, QString *error) {
                if (RecalcRequiredPartQuantity(session, part))
                    return true;
                SetReason(error, QStringLiteral("не удалось пересчитать установленное количество"));
                return false;
            }};
}

// Keys are read in full and the query finished before any write, so the writes do not run while
// the result set is open; the ascending order of ObjectPartsSql fixes the lock order.
bool RecalcObjectRequiredParts(KvSession &session, const QVariant &objectId)
{
    KvUnitOfWork work(session);
    const auto failed = [&session](const QString &error) {
        session.LogError(QStringLiteral("RecalcObjectRequiredParts: ") + error);
        return false;
    };
    QSqlQuery parts(session.database());
    parts.setForwardOnly(true);
    QString error;
    if (!session.run(parts, ObjectPartsSql, {objectId}, &error, false))
        return failed(error);
    QVariantList keys;
    while (parts.next())
        keys << parts.value(0);
    parts.finish();
    for (const QVariant &part : std::as_const(keys)) {
        // The first failed part logs and returns; the remaining parts are not recomputed and the
        // unit is not committed.
        if (!writePartQuantity(session, part, &error))
            return failed(error);
    }
    return work.commit();
}

// Uses the signed-in user's id.
bool BuildObjectSubtreeList(KvSession &session, const QVariant &objectId)
{
    return BuildObjectSubtreeList(session, objectId, session.signedInUserId());
}

// The user's previous list is deleted first, so each call replaces it; User_Id keeps users' lists
// apart. Bind order matters: the user fills ?::integer, then objectId fills SubtreePlacesSql's
// placeholder.
bool BuildObjectSubtreeList(KvSession &session, const QVariant &objectId, int userId)
{
    KvUnitOfWork work(session);
    const QVariant user(userId);
    KvExecResult r = session.execute(
        QStringLiteral("delete from ZOLT.Tmp_ConstrObjLst where User_Id = ?"), {user});
    if (r.ok)
        r = session.execute(QStringLiteral("insert into ZOLT.Tmp_ConstrObjLst (ConstrObject_Id, "
                                           "User_Id) select p.ConstrObject_Id, ?::integer from (") +
                                SubtreePlacesSql + QStringLiteral(") p"),
                            {user, objectId});
    if (!r.ok) {
        session.LogError(QStringLiteral("BuildObjectSubtreeList: ") + r.message);
        return false;
    }
    return work.commit();
}

// Each pattern item becomes a new part with a sequence key, the pattern's required quantity and
// CurrentQuantity 0; a pattern without items inserts nothing and still commits.
bool CopyPatternToObject(KvSession &session, const QVariant &patternId, const QVariant &objectId,
                         QString *why)
{
    KvUnitOfWork work(session);
    const KvExecResult r = session.execute(
        QStringLiteral(
            "insert into ZOLT.RequiredPart (RequiredPart_Id, WareKind_Id, "
            "SubWareKind_Id, ConstrObject_Id, RequiredQuantity, CurrentQuantity) "
            "select nextval('zolt.requiredpart_id_seq'), WareKind_Id, SubWareKind_Id,"
            " ?::integer, RequiredQuant, 0 from ZOLT.SW_PatternItem where SW_Pattern_Id = ?"
            " order by SW_PatternItem_Id"),
        {objectId, patternId});
    if (!r.ok) {
        session.LogError(QStringLiteral("CopyPatternToObject: ") + r.message);
        SetReason(why, r.message);
        return false;
    }
    if (!work.commit()) {
        SetReason(why, session.lastCommitError());
        return false;
    }
    return true;
}

bool DeleteConstrObject(KvSession &session, const QVariant &objectId, QString *why)
{
    // A null or zero key is refused before any statement runs.
    if (objectId.isNull() || objectId.toLongLong() == 0) {
        SetReason(why, QStringLiteral("Объект не выбран"));
        return false;
    }
    KvUnitOfWork work(session);
    // DeleteRefusalSql has five placeholders, all bound to the same key.
    const KvExecResult refusal = session.execute(DeleteRefusalSql, QVariantList(5, objectId));
    if (!refusal.ok) {
        SetReason(why, refusal.message);
        return false;
    }
    const QString reason = refusalText(refusal.firstValue.toInt());
    if (!reason.isEmpty()) {
        SetReason(why, reason);
        return false;
    }
    // Read as "cards|invoices|parts": "5,9|12|3,4" gives cards "5,9", invoices "12" and parts
    // "3,4"; an object with nothing gives "||".
    const KvExecResult before = session.execute(TouchedSql, {objectId, objectId});
    if (!before.ok) {
        SetReason(why, before.message);
        return false;
    }
    // The cards, then the parts, before the cascade: the order of KV_DocumentRules.h. With the
    // parts held nobody issues to them any more.
    const auto touched = [](const KvExecResult &read, int part) {
        return read.firstValue.section(QLatin1Char('|'), part, part);
    };
    if (!LockRowsInOrder(session, QStringLiteral("ZOLT.WareCard"), QStringLiteral("WareCard_Id"),
                         AscendingKeys(touched(before, 0)), why) ||
        !LockRowsInOrder(session, QStringLiteral("ZOLT.RequiredPart"),
                         QStringLiteral("RequiredPart_Id"), AscendingKeys(touched(before, 2)), why))
        return false;
    // Lines issued while the locks were awaited are committed now: their cards and invoices
    // are recomputed too.
    const KvExecResult after = session.execute(TouchedSql, {objectId, objectId});
    if (!after.ok) {
        SetReason(why, after.message);
        return false;
    }
    // The second read comes after the locks, so lines committed while waiting join the lists;
    // before and after are joined by a comma, e.g. "5,9" and "9,11" into "5,9,9,11", before
    // AscendingKeys.
    const QVariantList cards =
        AscendingKeys(touched(before, 0) + QLatin1Char(',') + touched(after, 0));
    const QVariantList invoices =
        AscendingKeys(touched(before, 1) + QLatin1Char(',') + touched(after, 1));
    // The cascade runs before the recomputes, so the cards and invoices are recomputed without the
    // deleted lines.
    if (!RunDeleteCascade(session, DeleteObjectSql, objectId, why))
        return false;
    // The first card or invoice that fails stops the delete before the commit.
    for (const QVariant &card : cards) {
        if (!RecalcWareCardQuantity(session, card)) {
            SetReason(why, QStringLiteral("Остаток карточки не пересчитан"));
            return false;
        }
    }
    for (const QVariant &invoice : invoices) {
        if (!RecalcInvoiceSum(session, invoice, why))
            return false;
    }
    if (!work.commit()) {
        SetReason(why, session.lastCommitError());
        return false;
    }
    return true;
}

// Returns the first word of each place's name with its trailing space, e.g. "Щит 1" gives "Щит ";
// names without a space give ''. An empty or null start matches every word, '' included. Without a
// connection the list is empty.
QStringList ObjectNameStarts(KvSession &session, const QString &start)
{
    QStringList words;
    if (!session.isConnected())
        return words;
    QSqlQuery query(session.database());
    query.setForwardOnly(true);
    QString error;
    const bool ran = session.run(
        query,
        QStringLiteral("select distinct m.Descr from (select case when strpos(ConstrObject_Name,"
                       " ' ') > 0 then substr(ConstrObject_Name, 1, strpos(ConstrObject_Name,"
                       " ' ')) else '' end as Descr from ZOLT.ConstrObject"
                       " where ConstrObjType_Id = 3) m"
                       " where left(m.Descr, length(coalesce(?::text, ''))) = coalesce(?::text, '')"
                       " order by m.Descr"),
        {start, start}, &error, false);
    if (!ran) {
        session.LogError(QStringLiteral("ObjectNameStarts: ") + error);
        return words;
    }
    while (query.next())
        words << query.value(0).toString();
    return words;
}
