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

// Every receipt and issue up to the month's end, read once from the item tables: the card,
// the date and the quantity, issues negative; summed per card into the balances at the
// month's start and end, and whether the card moved in the month.
const QString BalancesCte = QStringLiteral(
    "moves as ("
    " select i.WARECARD_ID, s.ORDERDATE as D, i.QUANTITY as Q"
    " from ZOLT.STOREORDERITEM i join ZOLT.STOREORDER s on s.STOREORDER_ID = i.STOREORDER_ID"
    " where s.ORDERDATE <= :P_TO"
    " union all"
    " select ii.WARECARD_ID, inv.INVOICEDATE, -ii.QUANTITY"
    " from ZOLT.CONSTROBJINVOICEITEM ii join ZOLT.CONSTROBJINVOICE inv"
    " on inv.CONSTROBJINVOICE_ID = ii.CONSTROBJINVOICE_ID"
    " where inv.INVOICEDATE <= :P_TO),"
    " balances as ("
    " select WARECARD_ID, coalesce(sum(Q) filter (where D < :P_FROM), 0) as BEFORE_Q,"
    " coalesce(sum(Q), 0) as AFTER_Q, bool_or(D >= :P_FROM) as MOVED"
    " from moves group by WARECARD_ID)");

// The month's receipts and issues by card, date and document (the documents found by their
// dates), then the four kinds of rows joined to the cards.
const QString MovementRows = QStringLiteral(
    " select b.WARECARD_ID, 1 as OPERATIONID, cast(:P_FROM as date) as RECORDDATE,"
    " null::varchar(201) as DOCDESCR, 'Вх. остаток' as NOTICE, c.REGISTRATIONPRICE,"
    " b.BEFORE_Q, b.BEFORE_Q * c.REGISTRATIONPRICE as BEFORE_SUM, 0 as IN_Q, 0 as IN_SUM,"
    " 0 as OUT_Q, 0 as OUT_SUM, 0 as AFTER_Q, 0 as AFTER_SUM"
    " from balances b join ZOLT.WARECARD c on c.WARECARD_ID = b.WARECARD_ID"
    " where b.BEFORE_Q <> 0"
    " union all"
    " select m.WARECARD_ID, m.OP, m.D, m.DOCDESCR,"
    " case m.OP when 2 then 'Приход' else 'Расход' end, c.REGISTRATIONPRICE, 0, 0,"
    " case m.OP when 2 then m.Q else 0 end,"
    " case m.OP when 2 then m.Q * c.REGISTRATIONPRICE else 0 end,"
    " case m.OP when 3 then m.Q else 0 end,"
    " case m.OP when 3 then m.Q * c.REGISTRATIONPRICE else 0 end, 0, 0"
    " from (select WARECARD_ID, 2 as OP, ORDERDATE as D, DOCDESCR, sum(QUANTITY) as Q"
    " from ZOLT.V_STOREORDERITEM where ORDERDATE between :P_FROM and :P_TO"
    " group by WARECARD_ID, ORDERDATE, DOCDESCR"
    " union all"
    " select WARECARD_ID, 3, INVOICEDATE, DOCDESCR, sum(QUANTITY)"
    " from ZOLT.V_CONSTROBJINVOICEITEM where INVOICEDATE between :P_FROM and :P_TO"
    " group by WARECARD_ID, INVOICEDATE, DOCDESCR) m"
    " join ZOLT.WARECARD c on c.WARECARD_ID = m.WARECARD_ID"
    " union all"
    " select b.WARECARD_ID, 4, cast(:P_FROM as date), null, 'Исх. остаток',"
    " c.REGISTRATIONPRICE, 0, 0, 0, 0, 0, 0, b.AFTER_Q, b.AFTER_Q * c.REGISTRATIONPRICE"
    " from balances b join ZOLT.WARECARD c on c.WARECARD_ID = b.WARECARD_ID"
    " where b.AFTER_Q <> 0"
    " order by 1, 2, 3, 4");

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
    return QStringLiteral("with ") + BalancesCte +
           QStringLiteral(
               " select c.WARECARD_ID, c.WAREFULLNAME, c.REGISTRATIONPRICE, c.WARECURRENCY,"
               " c.CARD_NO"
               " from balances b join ZOLT.V_WARECARD c on c.WARECARD_ID = b.WARECARD_ID"
               " where b.BEFORE_Q <> 0 or b.AFTER_Q <> 0 or b.MOVED"
               " order by c.WAREFULLNAME, c.REGISTRATIONPRICE, c.WARECARD_ID");
}

QString MonthMovementSql()
{
    return QStringLiteral("with ") + BalancesCte + MovementRows;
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
