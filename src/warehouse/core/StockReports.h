#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

// The statements of the stock reports. Each binds its dates and reads the item tables once,
// however many months or cards the report covers.

// The balance statement: one row per month from January of the working date's year to the
// working date's month (REL_DATE, MONTHYEARLINE, IN_ORDERSUM, IN_INVOICESUM, IN_SUM,
// B_ORDERSUM, B_INVOICESUM, OUT_SUM), by month. Receipts count at the store orders' sums,
// issues at the invoices' sums. Parameters: BalanceParams.
QString BalanceStatementSql();
QVariantMap BalanceParams(const QDate &workDate);

// The stock book of the month from P_FROM (its first day) to P_TO (its last day): the cards
// with an opening or closing balance or a movement in the month (WARECARD_ID, WAREFULLNAME,
// REGISTRATIONPRICE, WARECURRENCY, CARD_NO), by ware name and price...
QString MonthCardsSql();
// ...and their rows (WARECARD_ID, OPERATIONID 1 opening, 2 receipt, 3 issue, 4 closing,
// RECORDDATE, DOCDESCR, NOTICE, REGISTRATIONPRICE, BEFORE_Q/_SUM, IN_Q/_SUM, OUT_Q/_SUM,
// AFTER_Q/_SUM), unordered: the book's list sorts them by card, operation, date and
// description. Receipts and issues of one date and description make one row; values are
// quantity × registration price, unrounded.
QString MonthMovementSql();
QVariantMap MonthParams(const QDate &monthStart);

// The stock book's title: "Книга учета товаров (за Март 2004 г.)".
QString MonthMovementTitle(const QDate &monthStart);
