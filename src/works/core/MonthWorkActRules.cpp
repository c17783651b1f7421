/*
 * Keeps a month work act's stored sums in step with its expense lines, percentage deductions and
 * the month's ware invoices, and fills its new rows and query texts. Writers open a KvUnitOfWork
 * and lock the affected act rows first, either directly or through a line's act via LineActSql.
 * They then change rows, recompute the deductions' stored sums, and finally recompute the act
 * total. RefreshMaterialsLine derives the materials line and its per-group split from the same
 * grouped statement that monthWaresFrom also feeds to the display statements. ExpenseLineSteps and
 * DeductionSteps package these recompute and lock pairs as KvItemStep lists keyed by a field name.
 */
#include "MonthWorkActRules.h"

#include "CommonWorkActRules.h"
#include "ConstrObjectRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentRules.h"
#include "KV_LIB.h"
#include "KV_Lists.h"
#include "KV_Reason.h"
#include "KV_ServerQueries.h"
#include "KV_db.h"

namespace {

// Expense kind of the materials line as inserted by RefreshMaterialsLine; MaterialsLineSql matches
// the literal 1 in its own text, so the two must change together.
const QVariant MaterialsKind(1);

// All lines plus all deductions, each deduction in whole units; the key bound once.
const QString ActTotalSql = QStringLiteral(
    "select coalesce(sum(coalesce(E.ExpenseSum, 0) + coalesce((select "
    "sum(round(coalesce(E.ExpenseSum, 0) * P.MainPercent / 100, 0)) from ZOLT.PercDeductionLst L "
    "join ZOLT.PercentDeduction P on P.PercentDeduction_Id = L.PercentDeduction_Id "
    "where L.ExpenseLst_Id = E.ExpenseLst_Id), 0)), 0) "
    "from ZOLT.ExpenseLst E where E.MonthWorkAct_Id = ?");

// The deductions' stored sums where %1 picks them; written only where they differ.
const QString DeductionSumsSql = QStringLiteral(
    "update ZOLT.PercDeductionLst L set PercDeduction_Sum = "
    "round(coalesce(E.ExpenseSum, 0) * P.MainPercent / 100, 2) "
    "from ZOLT.ExpenseLst E, ZOLT.PercentDeduction P "
    "where %1 and E.ExpenseLst_Id = L.ExpenseLst_Id "
    "and P.PercentDeduction_Id = L.PercentDeduction_Id and L.PercDeduction_Sum is distinct from "
    "round(coalesce(E.ExpenseSum, 0) * P.MainPercent / 100, 2)");

// The act a line belongs to; an empty first value means no such line, which recalcLineActSum and
// lockActsOfLines treat as nothing to do.
const QString LineActSql =
    QStringLiteral("select MonthWorkAct_Id from ZOLT.ExpenseLst where ExpenseLst_Id = ?");
// New deductions start at sum 0; AddLineDeductions recomputes their stored sums right after
// inserting them.
const QString InsertDeductionSql = QStringLiteral(
    "insert into ZOLT.PercDeductionLst (PercDeductionLst_Id, ExpenseLst_Id, PercentDeduction_Id, "
    "PercDeduction_Sum) values (?, ?, ?, 0)");

// The act's row lock, with what the materials need of it: "object|period".
const QString LockActSql = QStringLiteral(
    "select concat(coalesce(ConstrObject_Id, 0), '|', to_char(Period_Date, 'YYYY-MM-DD')) "
    "from ZOLT.MonthWorkAct where MonthWorkAct_Id = ? for no key update");
// Picks the act's first materials line by line number, then key; RefreshMaterialsLine touches only
// this one, so any further kind-1 lines are left as they are.
const QString MaterialsLineSql = QStringLiteral(
    "select ExpenseLst_Id from ZOLT.ExpenseLst where MonthWorkAct_Id = ? and ExpenseDescr_Id = 1 "
    "order by ExpenseLstNo, ExpenseLst_Id limit 1");

// The wares of the month to the user's places; %1 %2 %3: the period's first and last day and
// the user (":PERIOD_FROM" ... for a list, "?" for a statement).
QString monthWaresFrom(const QString &from, const QString &to, const QString &user)
{
    // The Pr subquery turns the three parameters into one row so each join refers to them by name.
    // For "?" placeholders they bind in the order first day, last day, user, which is the order of
    // the month list in RefreshMaterialsLine. Only items whose object is in Tmp_ConstrObjLst for
    // that user count, so that list must be built before the statement runs.
    return QStringLiteral(
               "from (select cast(%1 as date) as PERIOD_FROM, cast(%2 as date) as PERIOD_TO, "
               "cast(%3 as integer) as USER_ID) Pr "
               "join ZOLT.ConstrObjInvoice I on I.InvoiceDate between Pr.PERIOD_FROM and "
               "Pr.PERIOD_TO "
               "join ZOLT.ConstrObjInvoiceItem Ii on Ii.ConstrObjInvoice_Id = "
               "I.ConstrObjInvoice_Id "
               "join ZOLT.Tmp_ConstrObjLst U on U.ConstrObject_Id = Ii.ConstrObject_Id and "
               "U.User_Id = Pr.USER_ID "
               "join ZOLT.WareCard C on C.WareCard_Id = Ii.WareCard_Id "
               "join ZOLT.WareType T on T.WareType_Id = C.WareType_Id "
               "join ZOLT.WareGroup G on G.WareGroup_Id = T.WareGroup_Id ")
        .arg(from, to, user);
}

// Each group's sum of the month, rounded as its split row stores it.
QString groupSumsSql()
{
    // RefreshMaterialsLine sums these rounded group values for the line, so the line equals the
    // sum of the split rows rather than the rounded total of all items: groups of 0.004 and 0.004
    // store 0.00 each and give a line of 0.00, not 0.01.
    return QStringLiteral("select G.WareGroup_Id, round(sum(Ii.Quantity * Ii.ItemCost), 2) as "
                          "SumValue ") +
           monthWaresFrom(QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")) +
           QStringLiteral("group by G.WareGroup_Id");
}

// True means failure, so callers read "if (failed(...)) return false"; the statement's message
// goes into *error through SetReason.
bool failed(const KvExecResult &r, QString *error)
{
    if (r.ok)
        return false;
    SetReason(error, r.message);
    return true;
}

// An empty text gives a null QVariant, which callers read as no row found; any other text is
// converted with toLongLong.
QVariant keyOf(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text.toLongLong());
}

// Shared body of the three deduction recomputes: where is one of three conditions with a single
// "?", bound to key. Only rows whose stored sum differs are updated, so a repeated call writes
// nothing.
bool recalcDeductions(KvSession &session, const QString &where, const QVariant &key, QString *error)
{
    return !failed(session.execute(DeductionSumsSql.arg(where), {key}), error);
}

// The act's sum through one of its lines.
bool recalcLineActSum(KvSession &session, const QVariant &lineId, QString *error)
{
    const KvExecResult act = session.execute(LineActSql, {lineId});
    if (failed(act, error))
        return false;
    // A line with no act found succeeds without recomputing anything.
    return act.firstValue.isEmpty() || RecalcMonthActSum(session, keyOf(act.firstValue), error);
}

// The acts are locked before any of their rows changes: whoever recomputes an act (the
// materials, another user's line) holds its lock first too, so nobody waits in a circle.
bool lockActs(KvSession &session, const QVariantList &acts, QString *error)
{
    return LockRowsInOrder(session, QStringLiteral("ZOLT.MonthWorkAct"),
                           QStringLiteral("MonthWorkAct_Id"), acts, error);
}

// Each line contributes its act, so two lines of one act list it twice; lines with no act are
// skipped, and the whole list is locked in one call.
bool lockActsOfLines(KvSession &session, const QVariantList &lines, QString *error)
{
    QVariantList acts;
    for (const QVariant &line : lines) {
        const KvExecResult act = session.execute(LineActSql, {line});
        if (failed(act, error))
            return false;
        if (!act.firstValue.isEmpty())
            acts << keyOf(act.firstValue);
    }
    return lockActs(session, acts, error);
}

} // namespace

// The key comes first: when it fails, no other field is set. The SetFieldValue chain stops at the
// first failure, leaving later fields unset. A working date of the 17th of a month gives ACT_DATE
// that day and PERIOD_DATE the 1st of the same month; an invalid date gives a null period.
bool InitNewMonthWorkAct(TKV_ClientDataSet &acts, const MonthActDefaults &defaults)
{
    KvSession *session = acts.session();
    if (!session || !AssignNextId(acts, QStringLiteral("MONTHWORKACT_ID"),
                                  QStringLiteral("MonthWorkAct_Id_Seq")))
        return false;
    const QDate workDate = defaults.workDate.toDate();
    const qint64 number =
        NextNumber(*session, QStringLiteral("DocNo"), QStringLiteral("ZOLT.MonthWorkAct"));
    return SetFieldValue(acts, "ACT_DATE", defaults.workDate) &&
           SetFieldValue(acts, "PERIOD_DATE",
                         workDate.isValid() ? QVariant(FirstDayOfMonth(workDate)) : QVariant()) &&
           SetFieldValue(acts, "CONSTROBJECT_ID", 0) &&
           SetFieldValue(acts, "KINDOFWORK_ID", defaults.kindOfWorkId) &&
           SetFieldValue(acts, "WAYOFWORK_ID", defaults.wayOfWorkId) &&
           SetFieldValue(acts, "CUSTOMERCOMP_ID", defaults.customerId) &&
           SetFieldValue(acts, "CONTRACTORCOMP_ID", defaults.contractorId) &&
           SetFieldValue(acts, "TAX_PRC", defaults.taxPercent) &&
           SetFieldValue(acts, "DOCNO", number);
}

// Does nothing unless IsEditing reports the set is being edited. A period of the 15th becomes the
// 1st of that month; an empty period falls back to the act date, and both empty leave it empty.
void KeepPeriodOnFirstDay(TKV_ClientDataSet &acts)
{
    if (!IsEditing(&acts))
        return;
    QDate period = acts.FieldValue(QStringLiteral("PERIOD_DATE")).toDate();
    if (!period.isValid())
        period = acts.FieldValue(QStringLiteral("ACT_DATE")).toDate();
    // The else branch covers an empty period whose act date already falls on the 1st: that date is
    // written as the period unchanged.
    if (period.isValid() && period != FirstDayOfMonth(period))
        SetFieldValue(acts, "PERIOD_DATE", FirstDayOfMonth(period));
    else if (period.isValid() && acts.FieldValue(QStringLiteral("PERIOD_DATE")).isNull())
        SetFieldValue(acts, "PERIOD_DATE", period);
}

// The number runs within the act only, through the where clause bound to actId; kind 0 means no
// kind chosen yet.
bool InitNewExpenseLine(TKV_ClientDataSet &lines, const QVariant &actId)
{
    KvSession *session = lines.session();
    if (!session ||
        !AssignNextId(lines, QStringLiteral("EXPENSELST_ID"), QStringLiteral("ExpenseLst_Id_Seq")))
        return false;
    const qint64 number =
        NextNumber(*session, QStringLiteral("ExpenseLstNo"), QStringLiteral("ZOLT.ExpenseLst"),
                   QStringLiteral("where MonthWorkAct_Id = ?"), {actId});
    return SetFieldValue(lines, "MONTHWORKACT_ID", actId) &&
           SetFieldValue(lines, "EXPENSEDESCR_ID", 0) &&
           SetFieldValue(lines, "EXPENSESUM", QVariant::fromValue(KvDecimal(0))) &&
           SetFieldValue(lines, "EXPENSELSTNO", number);
}

// The deduction kind is left for the user to set; the stored sum stays 0 until a recompute.
bool InitNewDeduction(TKV_ClientDataSet &deductions, const QVariant &lineId)
{
    return AssignNextId(deductions, QStringLiteral("PERCDEDUCTIONLST_ID"),
                        QStringLiteral("PercDeductionLst_Id_Seq")) &&
           SetFieldValue(deductions, "EXPENSELST_ID", lineId) &&
           SetFieldValue(deductions, "PERCDEDUCTION_SUM", QVariant::fromValue(KvDecimal(0)));
}

// A null sum gives zeros without reading the percent.
KvTaxSums TaxSumsOf(const QVariant &sum, const QVariant &taxPercent)
{
    if (sum.isNull())
        return {KvDecimal(0), KvDecimal(0)};
    const KvDecimal value = DecimalFromVariant(sum);
    const KvDecimal percent = taxPercent.isNull() ? KvDecimal(0) : DecimalFromVariant(taxPercent);
    // A hundredth is exact, so the percent needs no division.
    const KvDecimal tax =
        RoundHalfAway(2, value * percent * KvDecimal::fromString(QStringLiteral("0.01")));
    // The full sum adds the rounded tax to the unrounded sum before rounding: 100.005 at 20% gives
    // a tax of 20.00 and a full sum of 120.01.
    return {tax, RoundHalfAway(2, value + tax)};
}

// Delegates to RecalcStoredSum with the act table, its key, target field Doc_Sum and a readable
// label. ActTotalSql binds actId once and takes deductions from the line sums, not the stored
// ones: a line of 1234.56 with a 12% deduction adds 148 (not the stored 148.15), for a total of
// 1382.56.
bool RecalcMonthActSum(KvSession &session, const QVariant &actId, QString *error)
{
    return RecalcStoredSum(session, ActTotalSql, QStringLiteral("ZOLT.MonthWorkAct"),
                           QStringLiteral("MonthWorkAct_Id"), actId, QStringLiteral("Doc_Sum"),
                           QStringLiteral("Сумма акта"), error);
}

bool RecalcDeductionSum(KvSession &session, const QVariant &deductionId, QString *error)
{
    return recalcDeductions(session, QStringLiteral("L.PercDeductionLst_Id = ?"), deductionId,
                            error);
}

bool RecalcLineDeductionSums(KvSession &session, const QVariant &lineId, QString *error)
{
    return recalcDeductions(session, QStringLiteral("L.ExpenseLst_Id = ?"), lineId, error);
}

// The update joins through E, so a condition on the line's act reaches every deduction of every
// line of that act.
bool RecalcActDeductionSums(KvSession &session, const QVariant &actId, QString *error)
{
    return recalcDeductions(session, QStringLiteral("E.MonthWorkAct_Id = ?"), actId, error);
}

// Each step pairs a field of the changed row with a recompute that takes that field's value.
// Deduction sums come before the act sum; only the act step carries a lock, lockActs.
QList<KvItemStep> ExpenseLineSteps()
{
    return {{QStringLiteral("EXPENSELST_ID"), RecalcLineDeductionSums},
            {QStringLiteral("MONTHWORKACT_ID"), RecalcMonthActSum, lockActs}};
}

QList<KvItemStep> DeductionSteps()
{
    // A deduction row holds only its line, so both the recompute and the lock step map the line
    // key to its act.
    return {{QStringLiteral("EXPENSELST_ID"),
             [](KvSession &session, const QVariant &lineId, QString *error) {
                 return RecalcLineDeductionSums(session, lineId, error) &&
                        recalcLineActSum(session, lineId, error);
             },
             lockActsOfLines}};
}

// Only expense kind 2 brings deductions, kinds 1 and 2; a null or any other kind brings none.
QVariantList DeductionsBroughtBy(const QVariant &expenseKind)
{
    if (!expenseKind.isNull() && expenseKind.toLongLong() == 2)
        return {1, 2};
    return {};
}

// Locks the line's act before inserting anything. Each kind gets its own row with a fresh sequence
// key, so the same kind given twice inserts two rows. An empty list inserts nothing but still
// recomputes. Every early return leaves before the commit.
bool AddLineDeductions(KvSession &session, const QVariant &lineId,
                       const QVariantList &deductionKinds, QString *error)
{
    KvUnitOfWork work(session);
    if (!lockActsOfLines(session, {lineId}, error))
        return false;
    for (const QVariant &kind : deductionKinds) {
        qint64 key = 0;
        QString message;
        if (!NextSequenceValue(session, QStringLiteral("PercDeductionLst_Id_Seq"), key, &message)) {
            SetReason(error, message.isEmpty()
                                 ? QStringLiteral("Ошибка поиска идентификатора записи")
                                 : message);
            return false;
        }
        if (failed(session.execute(InsertDeductionSql, {key, lineId, kind}), error))
            return false;
    }
    if (!RecalcLineDeductionSums(session, lineId, error) ||
        !recalcLineActSum(session, lineId, error))
        return false;
    // A failed commit reports the session's commit error.
    if (!work.commit()) {
        SetReason(error, session.lastCommitError());
        return false;
    }
    return true;
}

namespace {
// Sets the line to the sum of its split rows, 0 when it has none; the line key is bound twice,
// once for the split and once for the line.
const QString LineFromSplitSql = QStringLiteral(
    "update ZOLT.ExpenseLst L set ExpenseSum = S.Total from (select coalesce(sum(SumValue), 0) "
    "as Total from ZOLT.WareExpenseLst where ExpenseLst_Id = ?) S where L.ExpenseLst_Id = ? "
    "and L.ExpenseSum is distinct from S.Total");
} // namespace

// Every failure returns before the commit.
bool RefreshMaterialsLine(KvSession &session, const QVariant &actId, int userId, QString *error)
{
    KvUnitOfWork work(session);
    // The act's lock keeps two users from adding a materials line each.
    const KvExecResult act = session.execute(LockActSql, {actId});
    if (failed(act, error))
        return false;
    // No row matched: the act does not exist.
    if (act.rowsAffected == 0) {
        SetReason(error, QStringLiteral("Акт не найден"));
        return false;
    }
    // LockActSql packs the object and the period as "object|period"; coalesce turns a null object
    // into 0, so objectId is 0 rather than null.
    const QVariant objectId = keyOf(act.firstValue.section(QLatin1Char('|'), 0, 0));
    const QDate from = QDate::fromString(act.firstValue.section(QLatin1Char('|'), 1, 1),
                                         QStringLiteral("yyyy-MM-dd"));
    // A null period makes to_char null and concat skips it, so the text ends after "|" and the
    // date parse fails.
    if (!from.isValid()) {
        SetReason(error, QStringLiteral("У акта не указан период"));
        return false;
    }
    if (!BuildObjectSubtreeList(session, objectId, userId)) {
        SetReason(error, QStringLiteral("Не удалось составить список мест установки объекта"));
        return false;
    }
    // Bound in the order of monthWaresFrom's placeholders; the range runs from the stored period
    // to the last day of its month.
    const QVariantList month{from, LastDayOfMonth(from), userId};
    const QString groups = groupSumsSql();
    const KvExecResult total = session.execute(
        QStringLiteral("select sum(S.SumValue) from (") + groups + QStringLiteral(") S"), month);
    if (failed(total, error))
        return false;
    // The sum over the grouped rows is null, read as empty, only when the month has no group rows;
    // wares summing to zero still count as wares.
    const bool anyWares = !total.firstValue.isEmpty();

    const KvExecResult found = session.execute(MaterialsLineSql, {actId});
    if (failed(found, error))
        return false;
    QVariant lineId = keyOf(found.firstValue);
    // Three cases: a line but no wares deletes the line; wares either insert a new line or update
    // the found one; no line and no wares write nothing before the recompute.
    if (!lineId.isNull() && !anyWares) {
        // Its split and deductions go with it (the tables' cascades).
        if (failed(session.execute(
                       QStringLiteral("delete from ZOLT.ExpenseLst where ExpenseLst_Id = ?"),
                       {lineId}),
                   error))
            return false;
    } else if (anyWares) {
        const QVariant sum = QVariant::fromValue(KvDecimal::fromString(total.firstValue));
        if (lineId.isNull()) {
            qint64 key = 0;
            QString message;
            if (!NextSequenceValue(session, QStringLiteral("ExpenseLst_Id_Seq"), key, &message)) {
                SetReason(error, message.isEmpty()
                                     ? QStringLiteral("Ошибка поиска идентификатора записи")
                                     : message);
                return false;
            }
            lineId = key;
            // The new line's number is one above the act's highest, 1 for an act without lines,
            // computed inside the same insert.
            if (failed(session.execute(
                           QStringLiteral(
                               "insert into ZOLT.ExpenseLst (ExpenseLst_Id, MonthWorkAct_Id, "
                               "ExpenseDescr_Id, ExpenseLstNo, ExpenseSum) select ?, ?, ?, "
                               "coalesce(max(ExpenseLstNo), 0) + 1, ? from ZOLT.ExpenseLst "
                               "where MonthWorkAct_Id = ?"),
                           {lineId, actId, MaterialsKind, sum, actId}),
                       error))
                return false;
        } else if (failed(session.execute(
                              QStringLiteral("update ZOLT.ExpenseLst set ExpenseSum = ? where "
                                             "ExpenseLst_Id = ? and ExpenseSum is distinct "
                                             "from ?"),
                              {sum, lineId, sum}),
                          error)) {
            return false;
        }
        // Binds the line key first, then the month's three parameters, matching "?::integer"
        // followed by the groups statement's own placeholders.
        QVariantList split{lineId};
        split << month;
        // The split's keys follow the table's highest: two users writing splits of different
        // acts take them one after the other (the lock every MAX+1 writer of the table takes,
        // in a statement of its own so the insert sees the other's commit).
        if (failed(session.execute(
                       QStringLiteral("delete from ZOLT.WareExpenseLst where ExpenseLst_Id = ?"),
                       {lineId}),
                   error) ||
            failed(session.execute(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"),
                                   {QStringLiteral("zolt.wareexpenselst")}),
                   error) ||
            failed(session.execute(
                       QStringLiteral("insert into ZOLT.WareExpenseLst (WareExpenseLst_Id, "
                                      "ExpenseLst_Id, WareGroup_Id, SumValue) select "
                                      "(select coalesce(max(WareExpenseLst_Id), 0) from "
                                      "ZOLT.WareExpenseLst) + row_number() over (order by "
                                      "S.WareGroup_Id), ?::integer, S.WareGroup_Id, S.SumValue "
                                      "from (") +
                           groups + QStringLiteral(") S"),
                       split),
                   error))
            return false;
        // The line is the sum of the split just written: an issue committed by another user
        // between the total and the split would otherwise leave them apart.
        if (failed(session.execute(LineFromSplitSql, {lineId, lineId}), error))
            return false;
    }
    // Runs in every case, including after a deletion, so the act's sum drops the removed line.
    if (!RecalcActDeductionSums(session, actId, error) || !RecalcMonthActSum(session, actId, error))
        return false;
    if (!work.commit()) {
        SetReason(error, session.lastCommitError());
        return false;
    }
    return true;
}

// Every failure returns before the commit, so nothing is deleted then.
bool DeleteMonthWorkAct(KvSession &session, const QVariant &actId, QString *error)
{
    KvUnitOfWork work(session);
    // Held until the commit: no summary act gathers the act meanwhile.
    const KvExecResult locked = session.execute(
        QStringLiteral("select MonthWorkAct_Id from ZOLT.MonthWorkAct where MonthWorkAct_Id = ? "
                       "for update"),
        {actId});
    if (failed(locked, error))
        return false;
    // An empty holder after a successful call means no summary act includes this one.
    QString holder;
    if (!SummaryActHolding(session, actId, holder, error))
        return false;
    if (!holder.isEmpty()) {
        SetReason(error, QStringLiteral("Акт включен в ") + holder);
        return false;
    }
    // Children go before parents: deductions and splits refer to lines, and lines refer to the
    // act. Each statement binds actId once.
    const QStringList statements{
        QStringLiteral("delete from ZOLT.PercDeductionLst where ExpenseLst_Id in (select "
                       "ExpenseLst_Id from ZOLT.ExpenseLst where MonthWorkAct_Id = ?)"),
        QStringLiteral("delete from ZOLT.WareExpenseLst where ExpenseLst_Id in (select "
                       "ExpenseLst_Id from ZOLT.ExpenseLst where MonthWorkAct_Id = ?)"),
        QStringLiteral("delete from ZOLT.ExpenseLst where MonthWorkAct_Id = ?"),
        QStringLiteral("delete from ZOLT.MonthWorkAct where MonthWorkAct_Id = ?"),
    };
    if (!RunDeleteCascade(session, statements, actId, error))
        return false;
    if (!work.commit()) {
        SetReason(error, session.lastCommitError());
        return false;
    }
    return true;
}

// The same month filter and group rounding as the materials split, so the listed group sums match
// the split rows. The parameters are echoed as columns for the ware list to take.
QString MonthActGroupsStatement()
{
    return QStringLiteral("select G.WareGroup_Id, G.WareGroupName, Pr.USER_ID, Pr.PERIOD_FROM, "
                          "Pr.PERIOD_TO, round(sum(Ii.Quantity * Ii.ItemCost), 2) as Sum_Value ") +
           monthWaresFrom(QStringLiteral(":PERIOD_FROM"), QStringLiteral(":PERIOD_TO"),
                          QStringLiteral(":USER_ID")) +
           QStringLiteral("group by G.WareGroup_Id, G.WareGroupName, Pr.USER_ID, "
                          "Pr.PERIOD_FROM, Pr.PERIOD_TO order by G.WareGroupName");
}

// C_ITEM_NO numbers rows by the final sort plus cost and tax, so rows with equal names still get
// distinct numbers. Grouping by cost and tax puts one ware at two prices on two rows.
QString MonthActWaresStatement()
{
    return QStringLiteral(
               "select row_number() over (order by G.WareGroupName, T.WareTypeName, "
               "T.WareTypeMark, Ii.ItemCost, C.TaxPercent)::integer as C_ITEM_NO, "
               "G.WareGroup_Id, G.WareGroupName, T.WareTypeName, T.WareTypeMark, "
               "concat(T.WareTypeName, ' ', T.WareTypeMark) as Full_WareName, "
               "Cr.Short_Name as CurShortName, M.ShortName as MeasureShortName, Ii.ItemCost, "
               "C.TaxPercent, sum(Ii.Quantity) as S_Quantity, "
               "round(sum(Ii.Quantity * Ii.ItemCost), 2) as Sum_Value ") +
           monthWaresFrom(QStringLiteral(":PERIOD_FROM"), QStringLiteral(":PERIOD_TO"),
                          QStringLiteral(":USER_ID")) +
           QStringLiteral("join ZOLT.CurDescr Cr on Cr.Cur_Id = I.Cur_Id "
                          "join ZOLT.Measure M on M.Measure_Id = T.Measure_Id "
                          "where G.WareGroup_Id = :WAREGROUP_ID "
                          "group by G.WareGroup_Id, G.WareGroupName, T.WareTypeName, "
                          "T.WareTypeMark, Cr.Short_Name, M.ShortName, Ii.ItemCost, "
                          "C.TaxPercent "
                          "order by G.WareGroupName, T.WareTypeName, T.WareTypeMark");
}

// The act date is shown through FormatShortDate.
QString MonthActText(const TKV_ClientDataSet &acts)
{
    return QStringLiteral("Месячный акт №") + acts.FieldValue(QStringLiteral("DOCNO")).toString() +
           QStringLiteral(" от ") +
           FormatShortDate(acts.FieldValue(QStringLiteral("ACT_DATE")).toDate());
}
