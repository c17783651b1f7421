#pragma once

#include "KV_Decimal.h"
#include "KV_ItemSaving.h"
#include "WorkActLists.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The business rules of month work acts (the work done at one object in one month), without
// widgets: new acts, lines and deductions, the act's tax and full sums, the stored sums (the
// deductions' two-decimal sums and the act's sum), the deductions a wage line brings, the
// materials line computed from the month's invoices and its split by ware group, deleting an
// act. Each operation that writes does so inside one unit of work: all of it or nothing.
//
// Fixed keys: expense kind 1 is the materials line, kind 2 the wages, which bring the
// percentage deductions 1 and 2.

// What a new act takes from the user's working configuration.
using MonthActDefaults = WorkActDefaults;

// The new-row rule of the acts: the key from MonthWorkAct_Id_Seq (when it answers null the
// error box "Ошибка поиска идентификатора записи" and nothing else is set), the working date,
// the first day of its month as the period, no object (0), kind and way of work, customer,
// contractor and tax percent of the working configuration, the next number over all acts.
bool InitNewMonthWorkAct(TKV_ClientDataSet &acts, const MonthActDefaults &defaults);

// Before an act is posted: its period becomes the first day of its own month (the act's date's
// month when the period is empty).
void KeepPeriodOnFirstDay(TKV_ClientDataSet &acts);

// The new-row rule of the expense lines: the key from ExpenseLst_Id_Seq, the act's key, no
// kind of expense (0), sum 0, the next line number of the act; tax and flag left empty.
bool InitNewExpenseLine(TKV_ClientDataSet &lines, const QVariant &actId);

// The new-row rule of the deductions: the key from PercDeductionLst_Id_Seq, the line's key,
// stored sum 0.
bool InitNewDeduction(TKV_ClientDataSet &deductions, const QVariant &lineId);

// The tax and full sum of a sum at a tax percent (the act's and the lines' whole percents, a
// card's decimal one), each rounded half away to two decimals; both 0 when the sum is empty
// (an empty percent counts as 0).
struct KvTaxSums
{
    KvDecimal tax;
    KvDecimal full;
};
KvTaxSums TaxSumsOf(const QVariant &sum, const QVariant &taxPercent);

// The act's stored sum: every expense line's sum plus every deduction of every line, each
// deduction rounded to whole units (what the deductions' grid shows), by the stored-sum rule
// (the act's row locked, then summed, written only when it differs). An act without lines
// sums to 0. False with *error when a statement failed.
bool RecalcMonthActSum(KvSession &session, const QVariant &actId, QString *error = nullptr);

// The stored two-decimal sum of one deduction: its line's sum (an empty one counts as 0)
// times its percent / 100, rounded half away to two decimals; written only when it differs.
bool RecalcDeductionSum(KvSession &session, const QVariant &deductionId, QString *error = nullptr);
// The same for every deduction of a line, and of every line of an act.
bool RecalcLineDeductionSums(KvSession &session, const QVariant &lineId, QString *error = nullptr);
bool RecalcActDeductionSums(KvSession &session, const QVariant &actId, QString *error = nullptr);

// The recomputations a line's change calls for: its deductions' stored sums, then its act's
// sum. A deduction's change: its line's deductions, then the line's act's sum.
QList<KvItemStep> ExpenseLineSteps();
QList<KvItemStep> DeductionSteps();

// Adds deductions of the given kinds to a line with their stored sums and recomputes the
// act's sum, in one unit of work (a new wage line brings kinds 1 and 2).
bool AddLineDeductions(KvSession &session, const QVariant &lineId,
                       const QVariantList &deductionKinds, QString *error = nullptr);
// The kinds of deduction a new line of this expense kind brings (kind 2: 1 and 2).
QVariantList DeductionsBroughtBy(const QVariant &expenseKind);

// The materials of an act's month: the invoice items of the month (the act's period to the
// last day of its month) to the installation places under the act's object, by ware group,
// each group's sum rounded to two decimals. In one unit of work:
//  - the user's list of places (TMP_CONSTROBJLST) is built for the act's object;
//  - the first materials line (kind 1) of the act takes the sum of all groups, and its split
//    (WAREEXPENSELST) one row per group; without wares in the month the line goes (with its
//    split and deductions); without a line, wares in the month bring a new one with its split;
//  - every deduction's stored sum and the act's sum are recomputed.
// userId: whose list of places (the signed-in user's). False with *error; nothing written.
bool RefreshMaterialsLine(KvSession &session, const QVariant &actId, int userId,
                          QString *error = nullptr);

// Deletes an act with its lines, their deductions and ware splits, in one unit of work.
// Refused while a summary act has gathered the act: "Акт включен в сводный акт № N от
// DD/MM/YYYY". False with *error; nothing deleted then.
bool DeleteMonthWorkAct(KvSession &session, const QVariant &actId, QString *error = nullptr);

// The group list and the ware list of an act's month, over the parameters :PERIOD_FROM,
// :PERIOD_TO (dates) and :USER_ID (whose list of places); the ware list also takes
// :WAREGROUP_ID (its master, the group list).
QString MonthActGroupsStatement();
QString MonthActWaresStatement();

// The question's text when an act is deleted: "Месячный акт №<No> от <date>".
QString MonthActText(const TKV_ClientDataSet &acts);
