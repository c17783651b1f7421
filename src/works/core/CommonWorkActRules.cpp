/*
 * Implements the summary-act rules over a KvSession: new-row defaults, the stored sum, finding
 * which summary act holds a month act, gathering and removing month acts, and deleting a summary
 * act. Each writing operation opens a KvUnitOfWork, runs its statements through session.execute
 * and commits only at the end; any failure returns early with the reason set by SetReason, before
 * the commit. Gathering and removing both call RecalcCommonActSum inside the same unit, so the
 * item change and the new sum are committed together. The helpers failed, committed and refuseHeld
 * turn results into the bool-plus-reason convention every function here uses.
 */
#include "CommonWorkActRules.h"

#include "KV_ClientDataSet.h"
#include "KV_Decimal.h"
#include "KV_DocumentRules.h"
#include "KV_LIB.h"
#include "KV_Lists.h"
#include "KV_Reason.h"
#include "KV_ServerQueries.h"
#include "KV_db.h"

namespace {

// Table and key names given to WriteStoredSums and NextNumber.
const QString CommonActTable = QStringLiteral("ZOLT.CommonWorkAct");
const QString CommonActKey = QStringLiteral("CommonWorkAct_Id");

// The gathered acts' lines carried into the summary act and their stored deductions; the key
// bound once.
const QString CommonActTotalSql = QStringLiteral(
    "with A as (select MonthWorkAct_Id from ZOLT.CommonWorkActItem where CommonWorkAct_Id = ?), "
    "E as (select E.ExpenseLst_Id, E.ExpenseSum from ZOLT.ExpenseLst E join A on "
    "A.MonthWorkAct_Id = E.MonthWorkAct_Id where E.TaxSgn = 1) "
    "select round(coalesce((select sum(ExpenseSum) from E), 0) + coalesce((select "
    "sum(L.PercDeduction_Sum) from ZOLT.PercDeductionLst L join E on E.ExpenseLst_Id = "
    "L.ExpenseLst_Id), 0), 2)");

// Keys of the items are MAX+1: whoever takes one holds the lock its list's saving takes too.
const QString ItemKeyLock = QStringLiteral("zolt.commonworkactitem");
// PostgreSQL's SQLSTATE for a unique_violation.
const QString UniqueViolation = QStringLiteral("23505");

// True means stop: the result failed and its message became the reason.
bool failed(const KvExecResult &r, QString *error)
{
    if (r.ok)
        return false;
    SetReason(error, r.message);
    return true;
}

// On a failed commit the session's last commit error becomes the reason.
bool committed(KvUnitOfWork &work, KvSession &session, QString *error)
{
    if (work.commit())
        return true;
    SetReason(error, session.lastCommitError());
    return false;
}

// Returns true, meaning refuse, both when the lookup itself failed and when a holder exists; false
// only when the lookup succeeded and found none.
bool refuseHeld(KvSession &session, const QVariant &monthActId, QString *error)
{
    QString holder;
    if (!SummaryActHolding(session, monthActId, holder, error))
        return true;
    if (holder.isEmpty())
        return false;
    SetReason(error, QStringLiteral("Акт уже включен в ") + holder);
    return true;
}

} // namespace

// Fails without a session or when AssignNextId fails, before any other field is set.
bool InitNewCommonWorkAct(TKV_ClientDataSet &acts, const WorkActDefaults &defaults)
{
    KvSession *session = acts.session();
    if (!session || !AssignNextId(acts, QStringLiteral("COMMONWORKACT_ID"),
                                  QStringLiteral("CommonWorkAct_Id_Seq")))
        return false;
    const KvExecResult director = session->execute(
        QStringLiteral("select DIRECTOR_ID from ZOLT.COMPANY where COMPANY_ID = ?"),
        {defaults.companyId});
    // A failed or empty director lookup leaves DIRECTOR_ID null instead of failing the new row.
    const QVariant directorId = director.ok && !director.firstValue.isEmpty()
                                    ? QVariant(director.firstValue.toLongLong())
                                    : QVariant();
    // The next number is taken over Doc_No of the whole summary-act table.
    const qint64 number = NextNumber(*session, QStringLiteral("Doc_No"), CommonActTable);
    // The && chain stops at the first SetFieldValue that fails, leaving later fields unset.
    return SetFieldValue(acts, "DIRECTOR_ID", directorId) &&
           SetFieldValue(acts, "DOC_DATE", defaults.workDate) &&
           SetFieldValue(acts, "CONSTROBJECT_ID", 0) &&
           SetFieldValue(acts, "KINDOFWORK_ID", defaults.kindOfWorkId) &&
           SetFieldValue(acts, "WAYOFWORK_ID", defaults.wayOfWorkId) &&
           SetFieldValue(acts, "CUSTOMERCOMP_ID", defaults.customerId) &&
           SetFieldValue(acts, "CONTRACTORCOMP_ID", defaults.contractorId) &&
           SetFieldValue(acts, "TAX_PRC", defaults.taxPercent) &&
           SetFieldValue(acts, "CUSTOMERPERSON_ID", 0) &&
           SetFieldValue(acts, "CONTRACTORPERSON_ID", 0) && SetFieldValue(acts, "DOC_NO", number);
}

bool RecalcCommonActSum(KvSession &session, const QVariant &commonActId, QString *error)
{
    // WriteStoredSums calls the lambda to collect the sums to store; returning false with why
    // aborts without writing.
    return WriteStoredSums(
        session, CommonActTable, CommonActKey, commonActId,
        [&](QList<KvStoredSum> &sums, QString *why) {
            const KvExecResult old =
                session.execute(QStringLiteral("select Doc_Sum from ZOLT.CommonWorkAct where "
                                               "CommonWorkAct_Id = ?"),
                                {commonActId});
            // Both statements run before either is checked; failed reports the first failure only.
            const KvExecResult total = session.execute(CommonActTotalSql, {commonActId});
            if (failed(old, why) || failed(total, why))
                return false;
            // The SQL already rounds to two decimals; an unparsable text is reported with the text
            // itself.
            const KvDecimal value = KvDecimal::fromString(total.firstValue);
            if (!value.isValid()) {
                SetReason(why,
                          QStringLiteral("Сумма сводного акта не прочитана: ") + total.firstValue);
                return false;
            }
            // An empty stored sum counts as 0: a new act without acts keeps it empty.
            if (!old.firstValue.isEmpty() || value != KvDecimal(0))
                sums << KvStoredSum{QStringLiteral("Doc_Sum"), value};
            return true;
        },
        error);
}

// Doc_No and date come back joined by '|' and are split again; with several holders the lowest
// Doc_No wins through order by and limit 1. For Doc_No 17 the holder reads "сводный акт № 17 от "
// plus the date part.
bool SummaryActHolding(KvSession &session, const QVariant &monthActId, QString &holder,
                       QString *error)
{
    const KvExecResult held = session.execute(
        QStringLiteral("select concat(C.Doc_No, '|', to_char(C.Doc_Date, 'DD/MM/YYYY')) from "
                       "ZOLT.CommonWorkActItem I join ZOLT.CommonWorkAct C on "
                       "C.CommonWorkAct_Id = I.CommonWorkAct_Id where I.MonthWorkAct_Id = ? "
                       "order by C.Doc_No limit 1"),
        {monthActId});
    if (failed(held, error))
        return false;
    // No row read means no holder, so holder is emptied.
    holder = held.rowsAffected == 0 ? QString()
                                    : QStringLiteral("сводный акт № %1 от %2")
                                          .arg(held.firstValue.section(QLatin1Char('|'), 0, 0),
                                               held.firstValue.section(QLatin1Char('|'), 1, 1));
    return true;
}

// Order matters: lock the month act row, check for a holder, take the key lock, insert, recompute
// the sum, commit; each step returns false with the reason on failure.
bool GatherMonthAct(KvSession &session, const QVariant &commonActId, const QVariant &monthActId,
                    QString *error)
{
    KvUnitOfWork work(session);
    // Two users gathering one act wait for each other here; the second then finds the first
    // one's item. Deleting the month act takes the same row first.
    const KvExecResult locked = session.execute(
        QStringLiteral("select MonthWorkAct_Id from ZOLT.MonthWorkAct where MonthWorkAct_Id = ? "
                       "for no key update"),
        {monthActId});
    if (failed(locked, error))
        return false;
    // Zero rows locked means the month act no longer exists.
    if (locked.rowsAffected == 0) {
        SetReason(error, QStringLiteral("Месячный акт не найден (удален другим пользователем)"));
        return false;
    }
    // Checked only after the row lock, so a concurrent gather of the same act is already committed
    // and seen here.
    if (refuseHeld(session, monthActId, error))
        return false;
    // A PostgreSQL transaction-level advisory lock, released when the unit of work ends; it
    // serializes the MAX+1 key below among all gatherers.
    if (failed(session.execute(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"),
                               {ItemKeyLock}),
               error))
        return false;
    // The new item key is MAX+1 over all items; an empty table gives 1.
    const KvExecResult inserted =
        session.execute(QStringLiteral("insert into ZOLT.CommonWorkActItem (CommonWorkActItem_Id, "
                                       "CommonWorkAct_Id, MonthWorkAct_Id) select "
                                       "coalesce(max(CommonWorkActItem_Id), 0) + 1, ?, ? from "
                                       "ZOLT.CommonWorkActItem"),
                        {commonActId, monthActId});
    // The server's unique index is the last word: name who holds the act.
    if (!inserted.ok && inserted.sqlState == UniqueViolation &&
        refuseHeld(session, monthActId, error))
        return false;
    // Reached after a unique violation whose holder was not found too: the server's message is
    // reported then.
    if (failed(inserted, error) || !RecalcCommonActSum(session, commonActId, error))
        return false;
    return committed(work, session, error);
}

// Deleting returns the item's summary act so its sum can be recomputed.
bool RemoveGatheredAct(KvSession &session, const QVariant &itemId, QString *error)
{
    KvUnitOfWork work(session);
    const KvExecResult removed = session.execute(
        QStringLiteral("delete from ZOLT.CommonWorkActItem where CommonWorkActItem_Id = ? "
                       "returning CommonWorkAct_Id"),
        {itemId});
    if (failed(removed, error))
        return false;
    // A missing item deletes nothing and skips the recompute; the empty unit still commits and the
    // call returns true.
    if (removed.rowsAffected > 0 &&
        !RecalcCommonActSum(session, QVariant(removed.firstValue.toLongLong()), error))
        return false;
    return committed(work, session, error);
}

// Children first: additional expenses and items are deleted before the act row itself.
bool DeleteCommonWorkAct(KvSession &session, const QVariant &commonActId, QString *error)
{
    KvUnitOfWork work(session);
    const QStringList statements{
        QStringLiteral("delete from ZOLT.AddExpence where CommonWorkAct_Id = ?"),
        QStringLiteral("delete from ZOLT.CommonWorkActItem where CommonWorkAct_Id = ?"),
        QStringLiteral("delete from ZOLT.CommonWorkAct where CommonWorkAct_Id = ?"),
    };
    // Each statement is run with the same act key; the commit happens only if all succeeded.
    return RunDeleteCascade(session, statements, commonActId, error) &&
           committed(work, session, error);
}

// Uses DOC_NO as text and DOC_DATE through FormatShortDate.
QString CommonActText(const TKV_ClientDataSet &acts)
{
    return QStringLiteral("Документ №") + acts.FieldValue(QStringLiteral("DOC_NO")).toString() +
           QStringLiteral(" от ") +
           FormatShortDate(acts.FieldValue(QStringLiteral("DOC_DATE")).toDate());
}
