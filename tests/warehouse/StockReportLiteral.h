/*
 * Builds the stock reports' PostgreSQL statements as plain text: the balance statement and the
 * movement statement get their dates spliced in as literals, while the card list leaves eight "?"
 * placeholders for the caller to bind. All three take their month-end bounds from lastDay, wrapped
 * either around a spliced literal or around a "cast(? as date)" placeholder, so every month end
 * follows from the month's first day. Nothing here runs a statement. MonthCaption and
 * OracleDateLiteral from KV_LIB supply the caption text and the date literal.
 */
#pragma once

#include "KV_LIB.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The stock reports' statements as first written, word for word in PostgreSQL: one select per
// month with spliced date literals joined by "union" for the balance statement; correlated
// sums over every card for the stock book. The measure the set-based statements are checked
// and timed against. nvl is coalesce, last_day the month's last day, an outer join "(+)" a
// left join.

namespace literal {

// The argument is pasted in as SQL text, so it must already be a date expression. The month's
// first day plus one month, minus one day, gives the last day: for 2004-02-10 that is 2004-02-01,
// then 2004-03-01, then 2004-02-29. The closing cast keeps "between" and "<=" comparing dates
// rather than timestamps.
inline QString lastDay(const QString &date)
{
    return QStringLiteral("(date_trunc('month', %1) + interval '1 month - 1 day')::date").arg(date);
}

// Builds one select per month, from January through workDate's month of workDate's year; the day
// of workDate plays no part. A work date in March 2004 gives three selects, for 01/01, 01/02 and
// 01/03/2004. Each select sums orders and invoices strictly before the month's first day (the
// opening figures) and from the first to the last day inclusive (the month's figures). Out_Sum is
// the opening balance plus the month's movement.
inline QString balanceStatement(const QDate &workDate)
{
    const int y = workDate.year();
    QStringList selects;
    for (int m = 1; m <= workDate.month(); ++m) {
        // The same literal text is spliced into all six places of one select, so every subselect
        // of a month compares against the same day.
        const QString d = QStringLiteral("to_date('01/%1/%2','DD/MM/YYYY')").arg(m).arg(y);
        const QString c = MonthCaption(QDate(y, m, 1));
        selects << QStringLiteral("select ") + d + QStringLiteral(" as Rel_Date, '") + c +
                       QStringLiteral("' as MonthYearLine,\n"
                                      " S1.In_OrderSum, I1.In_InvoiceSum,\n"
                                      " S1.In_OrderSum - I1.In_InvoiceSum as In_Sum,\n"
                                      " S2.B_OrderSum, I2.B_InvoiceSum,\n"
                                      " S1.In_OrderSum - I1.In_InvoiceSum + S2.B_OrderSum - "
                                      "I2.B_InvoiceSum as Out_Sum\n"
                                      " from\n"
                                      " (select coalesce(sum(t1.OrderSum),0) as In_OrderSum\n"
                                      "  from ZOLT.StoreOrder t1\n"
                                      "  where t1.OrderDate < ") +
                       d +
                       QStringLiteral(") S1\n"
                                      ",(select coalesce(sum(t2.InvoiceSum),0) as In_InvoiceSum\n"
                                      "  from ZOLT.ConstrObjInvoice t2\n"
                                      "  where t2.InvoiceDate < ") +
                       d +
                       QStringLiteral(") I1\n"
                                      ",(select coalesce(sum(t3.OrderSum),0) as B_OrderSum\n"
                                      "  from ZOLT.StoreOrder t3\n"
                                      "  where t3.OrderDate between ") +
                       d + QStringLiteral(" and ") + lastDay(d) +
                       QStringLiteral(") S2\n"
                                      ",(select coalesce(sum(t4.InvoiceSum),0) as B_InvoiceSum\n"
                                      "  from ZOLT.ConstrObjInvoice t4\n"
                                      "  where t4.InvoiceDate between ") +
                       d + QStringLiteral(" and ") + lastDay(d) + QStringLiteral(") I2");
    }
    // Each subselect is an aggregate with no group by, so it yields one row even over empty
    // tables, and coalesce turns a null sum into 0. Each month therefore gives exactly one row,
    // and the distinct Rel_Date values keep "union" from merging any two. The statement has no
    // order by, so a caller that needs month order has to sort on Rel_Date.
    return selects.join(QStringLiteral("\n union \n"));
}

// The card list by its rule, the month's first day bound to its eight parameters.
inline QString monthCards()
{
    // The %1 slot takes the whole date comparison on OrderDate. The coalesce makes a card without
    // items count 0 rather than null, so the differences built below are never null.
    const QString received = QStringLiteral("coalesce((select sum(S.Quantity) from "
                                            "ZOLT.V_StoreOrderItem S where S.Warecard_Id = "
                                            "C.WARECARD_ID and S.OrderDate %1), 0)");
    // This is the issued counterpart of the received template, with the comparison filled into %1
    // on InvoiceDate.
    const QString issued = QStringLiteral("coalesce((select sum(I.Quantity) from "
                                          "ZOLT.v_Constrobjinvoiceitem I where I.Warecard_Id = "
                                          "C.WARECARD_ID and I.InvoiceDate %1), 0)");
    // A card is listed when it has a non-zero balance before the month, any receipt or issue
    // within the month, or a non-zero balance at month end. The placeholders come in this order:
    // opening received, opening issued, receipts from and to, issues from and to, closing
    // received, closing issued. All eight are bound to the month's first day, and lastDay derives
    // each end bound from it.
    return QStringLiteral("select C.WARECARD_ID, C.WAREFULLNAME, C.REGISTRATIONPRICE, "
                          "C.WARECURRENCY, C.CARD_NO from ZOLT.V_WareCard C where (") +
           received.arg(QStringLiteral("< cast(? as date)")) + QStringLiteral(" - ") +
           issued.arg(QStringLiteral("< cast(? as date)")) +
           QStringLiteral(
               ") <> 0 or exists (select 1 from ZOLT.V_StoreOrderItem S where "
               "S.Warecard_Id = C.WARECARD_ID and S.OrderDate between cast(? as date) and ") +
           lastDay(QStringLiteral("cast(? as date)")) +
           QStringLiteral(
               ") or exists (select 1 from ZOLT.v_Constrobjinvoiceitem I where "
               "I.Warecard_Id = C.WARECARD_ID and I.InvoiceDate between cast(? as date) and ") +
           lastDay(QStringLiteral("cast(? as date)")) + QStringLiteral(") or (") +
           received.arg(QStringLiteral("<= ") + lastDay(QStringLiteral("cast(? as date)"))) +
           QStringLiteral(" - ") +
           issued.arg(QStringLiteral("<= ") + lastDay(QStringLiteral("cast(? as date)"))) +
           QStringLiteral(") <> 0 order by C.WareFullName, C.RegistrationPrice");
}

// The movement rows with &p_date substituted by the month's date literal.
inline QString monthMovement(const QDate &monthStart)
{
    // Four unioned parts are tagged by OperationId: 1 is the opening balance per card (non-zero
    // only), 2 the receipts grouped by card, order date and document, 3 the issues grouped the
    // same way, and 4 the closing balance (non-zero only). Opening and closing rows both carry
    // &p_date as RecordDate. Ordering by card, OperationId and RecordDate still puts each card's
    // opening row first and its closing row last.
    QString sql = QStringLiteral(
        "select m5.* from ( select m.WareCard_Id, 1 as OperationId, &p_date as RecordDate, null "
        "as DocDescr, 'Вх. остаток' as Notice, m.RegistrationPrice, (m.Before_In_Q - "
        "m.Before_Out_Q) as Before_Q, (m.Before_In_Q - m.Before_Out_Q) * m.RegistrationPrice as "
        "Before_Sum, 0 as In_Q, 0 as In_Sum, 0 as Out_Q, 0 as Out_Sum, 0 as After_Q, 0 as "
        "After_Sum from (select C.Warecard_Id, C.RegistrationPrice, coalesce((select "
        "sum(S0.Quantity) from ZOLT.V_StoreOrderItem S0 where S0.Warecard_Id = C.WARECARD_ID and "
        "S0.OrderDate < &p_date ), 0) as Before_In_Q, coalesce((select sum(I0.Quantity) from "
        "ZOLT.v_Constrobjinvoiceitem I0 where C.WARECARD_ID = I0.Warecard_Id and I0.InvoiceDate "
        "< &p_date ), 0) as Before_Out_Q from ZOLT.V_WareCard C ) m where (m.Before_In_Q - "
        "m.Before_Out_Q) <> 0 union select m1.WareCard_Id, 2 as OperationId, m1.Orderdate as "
        "RecordDate, m1.DocDescr, 'Приход' as Notice, m1.RegistrationPrice, 0 as Before_Q, 0 as "
        "Before_Sum, m1.In_Q, (m1.In_Q * m1.RegistrationPrice) as In_Sum, 0 as Out_Q, 0 as "
        "Out_Sum, 0 as After_Q, 0 as After_Sum from (select C1.Warecard_Id, C1.WareFullName, "
        "C1.RegistrationPrice, I1.Orderdate, I1.DocDescr, C1.Card_No, sum(I1.Quantity) as In_Q "
        "from ZOLT.V_WareCard C1 left join ZOLT.V_StoreOrderItem I1 on C1.WARECARD_ID = "
        "I1.Warecard_Id where I1.OrderDate between &p_date and &last_day group by "
        "C1.Warecard_Id, C1.WareFullName, C1.Card_No, C1.RegistrationPrice, I1.Orderdate, "
        "I1.DocDescr) m1 union select m3.WareCard_Id, 3 as OperationId, m3.InvoiceDate as "
        "RecordDate, m3.DocDescr, 'Расход' as Notice, m3.RegistrationPrice, 0 as Before_Q, 0 as "
        "Before_Sum, 0 as In_Q, 0 as In_Sum, m3.Out_Q, m3.Out_Q * m3.RegistrationPrice as "
        "Out_Sum, 0 as After_Q, 0 as After_Sum from (select C3.Warecard_Id, C3.WareFullName, "
        "C3.RegistrationPrice, C3.Card_No, OI3.InvoiceDate, OI3.DocDescr, sum(OI3.Quantity) as "
        "Out_Q from ZOLT.V_WareCard C3 left join ZOLT.v_Constrobjinvoiceitem OI3 on "
        "C3.WareCard_Id = OI3.Warecard_Id where OI3.invoicedate between &p_date and &last_day "
        "group by C3.Warecard_Id, C3.WareFullName, C3.RegistrationPrice, C3.Card_No, "
        "OI3.InvoiceDate, OI3.DocDescr) m3 union select m4.WareCard_Id, 4 as OperationId, "
        "&p_date as RecordDate, null as DocDescr, 'Исх. остаток' as Notice, "
        "m4.RegistrationPrice, 0 as Before_Q, 0 as Before_Sum, 0 as In_Q, 0 as In_Sum, 0 as "
        "Out_Q, 0 as Out_Sum, (m4.After_In_Q - m4.After_Out_Q) as After_Q, (m4.After_In_Q - "
        "m4.After_Out_Q) * m4.RegistrationPrice as After_Sum from (select C4.Warecard_Id, "
        "C4.RegistrationPrice, coalesce((select sum(S4.Quantity) from ZOLT.V_StoreOrderItem S4 "
        "where S4.Warecard_Id = C4.WARECARD_ID and S4.OrderDate <= &last_day), 0) as "
        "After_In_Q, coalesce((select sum(I4.Quantity) from ZOLT.v_Constrobjinvoiceitem I4 "
        "where C4.WARECARD_ID = I4.Warecard_Id and I4.InvoiceDate <= &last_day), 0) as "
        "After_Out_Q from ZOLT.V_WareCard C4 ) m4 where (m4.After_In_Q - m4.After_Out_Q) <> 0 "
        ")m5 order by m5.Warecard_Id, m5.OperationId, m5.RecordDate");
    const QString date = OracleDateLiteral(monthStart);
    // QString::replace substitutes every occurrence of each placeholder. &last_day becomes an
    // expression over the same literal, so the month end always follows from monthStart:
    // 2004-03-01 gives 2004-03-31. Neither placeholder is a substring of the other.
    sql.replace(QStringLiteral("&last_day"), lastDay(date));
    sql.replace(QStringLiteral("&p_date"), date);
    return sql;
}

} // namespace literal
