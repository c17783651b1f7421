#include "StockReports.h"

#include "KV_LIB.h"

#include <QStringList>

namespace {

// Months of the year up to the last one, each with the documents' sums dated in it; the sums
// before the year kept apart. Every document is read once; the running totals come from a
// window over the months.
const QString BalanceSql = QStringLiteral(
    "with months as ("
    " select g::date as REL_DATE, extract(month from g)::int as MONTH_NO"
    " from generate_series(cast(:YEAR_START as date), cast(:MONTH_START as date),"
    " interval '1 month') g),"
    " orders as ("
    " select case when OrderDate < :YEAR_START then null"
    " else date_trunc('month', OrderDate)::date end as MON, sum(OrderSum) as S"
    " from ZOLT.StoreOrder where OrderDate <= :MONTH_END group by 1),"
    " invoices as ("
    " select case when InvoiceDate < :YEAR_START then null"
    " else date_trunc('month', InvoiceDate)::date end as MON, sum(InvoiceSum) as S"
    " from ZOLT.ConstrObjInvoice where InvoiceDate <= :MONTH_END group by 1),"
    " moves as ("
    " select m.REL_DATE, m.MONTH_NO, coalesce(o.S, 0) as B_ORDERSUM,"
    " coalesce(i.S, 0) as B_INVOICESUM"
    " from months m left join orders o on o.MON = m.REL_DATE"
    " left join invoices i on i.MON = m.REL_DATE),"
    " opening as ("
    " select mv.*,"
    " coalesce((select S from orders where MON is null), 0)"
    " + coalesce(sum(mv.B_ORDERSUM) over earlier, 0) as IN_ORDERSUM,"
    " coalesce((select S from invoices where MON is null), 0)"
    " + coalesce(sum(mv.B_INVOICESUM) over earlier, 0) as IN_INVOICESUM"
    " from moves mv"
    " window earlier as (order by mv.REL_DATE rows between unbounded preceding"
    " and 1 preceding))"
    // The captions come bound, one per month, in the order of the months.
    " select REL_DATE, split_part(:CAPTIONS, '|', MONTH_NO)::varchar(16) as MONTHYEARLINE,"
    " IN_ORDERSUM, IN_INVOICESUM, IN_ORDERSUM - IN_INVOICESUM as IN_SUM,"
    " B_ORDERSUM, B_INVOICESUM,"
    " IN_ORDERSUM - IN_INVOICESUM + B_ORDERSUM - B_INVOICESUM as OUT_SUM"
    " from opening order by REL_DATE");

// The month's receipts (OP 2) and issues (OP 3) by card, date and document (the documents
// found by their dates): the rows of the book between its balances.
const QString MonthCte = QStringLiteral(
    "month as ("
    " select WARECARD_ID, 2 as OP, ORDERDATE as D, DOCDESCR, sum(QUANTITY) as Q"
    " from ZOLT.V_STOREORDERITEM where ORDERDATE between :P_FROM and :P_TO"
    " group by WARECARD_ID, ORDERDATE, DOCDESCR"
    " union all"
    " select WARECARD_ID, 3, INVOICEDATE, DOCDESCR, sum(QUANTITY)"
    " from ZOLT.V_CONSTROBJINVOICEITEM where INVOICEDATE between :P_FROM and :P_TO"
    " group by WARECARD_ID, INVOICEDATE, DOCDESCR)");

// Every card with its balance at the month's start (the receipts before it less the issues,
// each item read once) and at its end (that plus the month's rows), and whether it moved in
// the month. The cards are the outer side of the joins, so they are matched by hashing
// whatever the server guesses of the sums.
const QString BalancesCte = QStringLiteral(
    " balances as ("
    " select c.WARECARD_ID, c.REGISTRATIONPRICE, coalesce(o.Q, 0) as BEFORE_Q,"
    " coalesce(o.Q, 0) + coalesce(n.Q, 0) as AFTER_Q, n.WARECARD_ID is not null as MOVED"
    " from ZOLT.WARECARD c"
    " left join (select WARECARD_ID, sum(Q) as Q from ("
    " select i.WARECARD_ID, i.QUANTITY as Q"
    " from ZOLT.STOREORDERITEM i join ZOLT.STOREORDER s on s.STOREORDER_ID = i.STOREORDER_ID"
    " where s.ORDERDATE < :P_FROM"
    " union all"
    " select ii.WARECARD_ID, -ii.QUANTITY"
    " from ZOLT.CONSTROBJINVOICEITEM ii join ZOLT.CONSTROBJINVOICE inv"
    " on inv.CONSTROBJINVOICE_ID = ii.CONSTROBJINVOICE_ID"
    " where inv.INVOICEDATE < :P_FROM) e"
    " group by WARECARD_ID) o on o.WARECARD_ID = c.WARECARD_ID"
    " left join (select WARECARD_ID, sum(case OP when 2 then Q else -Q end) as Q"
    " from month group by WARECARD_ID) n on n.WARECARD_ID = c.WARECARD_ID)");

// The four kinds of rows: the balances of each card made into its opening (1) and closing (4)
// rows in one pass, the month's rows between them. The list orders them itself (by card,
// operation, date and description), so the server does not sort the whole book first.
const QString MovementRows = QStringLiteral(
    " select r.WARECARD_ID, r.OP as OPERATIONID, coalesce(r.D, cast(:P_FROM as date))"
    " as RECORDDATE, r.DOCDESCR,"
    " case r.OP when 1 then 'Вх. остаток' when 2 then 'Приход' when 3 then 'Расход'"
    " else 'Исх. остаток' end as NOTICE, r.REGISTRATIONPRICE,"
    " case r.OP when 1 then r.Q else 0 end as BEFORE_Q,"
    " case r.OP when 1 then r.Q * r.REGISTRATIONPRICE else 0 end as BEFORE_SUM,"
    " case r.OP when 2 then r.Q else 0 end as IN_Q,"
    " case r.OP when 2 then r.Q * r.REGISTRATIONPRICE else 0 end as IN_SUM,"
    " case r.OP when 3 then r.Q else 0 end as OUT_Q,"
    " case r.OP when 3 then r.Q * r.REGISTRATIONPRICE else 0 end as OUT_SUM,"
    " case r.OP when 4 then r.Q else 0 end as AFTER_Q,"
    " case r.OP when 4 then r.Q * r.REGISTRATIONPRICE else 0 end as AFTER_SUM"
    " from (select b.WARECARD_ID, x.OP, null::date as D, null::varchar(201) as DOCDESCR,"
    " x.Q, b.REGISTRATIONPRICE"
    " from balances b cross join lateral (values (1, b.BEFORE_Q), (4, b.AFTER_Q)) x(OP, Q)"
    " where x.Q <> 0"
    " union all"
    " select m.WARECARD_ID, m.OP, m.D, m.DOCDESCR, m.Q, c.REGISTRATIONPRICE"
    " from month m join ZOLT.WARECARD c on c.WARECARD_ID = m.WARECARD_ID) r");

} // namespace

QString BalanceStatementSql()
{
    return BalanceSql;
}

QVariantMap BalanceParams(const QDate &workDate)
{
    const QDate monthStart = FirstDayOfMonth(workDate);
    QStringList captions;
    for (int month = 1; month <= workDate.month(); ++month)
        captions << MonthCaption(QDate(workDate.year(), month, 1));
    return {{QStringLiteral("YEAR_START"), QDate(workDate.year(), 1, 1)},
            {QStringLiteral("MONTH_START"), monthStart},
            {QStringLiteral("MONTH_END"), LastDayOfMonth(workDate)},
            {QStringLiteral("CAPTIONS"), captions.join(QLatin1Char('|'))}};
}

QString MonthCardsSql()
{
    return QStringLiteral("with ") + MonthCte + QLatin1Char(',') + BalancesCte +
           QStringLiteral(
               " select c.WARECARD_ID, c.WAREFULLNAME, c.REGISTRATIONPRICE, c.WARECURRENCY,"
               " c.CARD_NO"
               " from balances b join ZOLT.V_WARECARD c on c.WARECARD_ID = b.WARECARD_ID"
               " where b.BEFORE_Q <> 0 or b.AFTER_Q <> 0 or b.MOVED"
               " order by c.WAREFULLNAME, c.REGISTRATIONPRICE, c.WARECARD_ID");
}

QString MonthMovementSql()
{
    return QStringLiteral("with ") + MonthCte + QLatin1Char(',') + BalancesCte + MovementRows;
}

QVariantMap MonthParams(const QDate &monthStart)
{
    return {{QStringLiteral("P_FROM"), FirstDayOfMonth(monthStart)},
            {QStringLiteral("P_TO"), LastDayOfMonth(monthStart)}};
}

QString MonthMovementTitle(const QDate &monthStart)
{
    return QStringLiteral("Книга учета товаров ") +
           PeriodCaption(monthStart, LastDayOfMonth(monthStart));
}
