#pragma once

#include "MonthWorkActRules.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>

class KvSession;
class TKV_ClientDataSet;

// The lists of the month work acts' window, without widgets:
//
// - cdsMonthWorkAct: the acts whose period (PERIOD_DATE) lies in the working period, with
//   RO_ACT_SGN "0" for an act no summary act has gathered, the object, companies,
//   representatives, kind and way of work looked up, the month's caption (C_PeriodLine),
//   its last day (C_PeriodEnd) and the tax and full sums (C_Tax_Sum, C_Full_Sum);
// - cdsExpenseLst: the expense lines of the current act with their deductions' stored total
//   (C_PERCDEDUCTION_SUM), the kind of expense looked up, tax and full sums and the flag of
//   the summary act as text (C_TaxSgnText);
// - cdsPercDeductionLst: the deductions of the current line with their percent
//   (RO_MAINPERCENT) and the sum in whole units (C_SUM);
// - cdsMonthWorkActWareGroup and cdsMonthWorkActWareSumLst: the ware groups of the act's month
//   and the wares of the current group (MonthActGroupsStatement, MonthActWaresStatement),
//   opened by OpenMaterials.
//
// The rules: acts, lines and deductions save as documents and items do (each post and delete
// applied and committed at once); a posted act keeps its period on the first day of its month
// and within the working period; each change of a line or a deduction recomputes the stored
// deduction sums and the act's sum in the same unit of work (ExpenseLineSteps,
// DeductionSteps); a new wage line brings its deductions (AddLineDeductions).
class TdmMonthWorkAct : public QObject
{
    Q_OBJECT
public:
    explicit TdmMonthWorkAct(KvSession &session, QObject *parent = nullptr);

    KvSession &session() const { return m_session; }
    TKV_ClientDataSet *cdsMonthWorkAct() const { return m_acts; }
    TKV_ClientDataSet *cdsExpenseLst() const { return m_lines; }
    TKV_ClientDataSet *cdsPercDeductionLst() const { return m_deductions; }
    TKV_ClientDataSet *cdsWareGroup() const { return m_groups; }
    TKV_ClientDataSet *cdsWareSumLst() const { return m_wares; }
    const WorkActLookups &lookups() const { return m_lookups; }
    TKV_ClientDataSet *cdsConstrObject() const { return m_lookups.objects; }
    TKV_ClientDataSet *cdsCompany() const { return m_lookups.companies; }
    TKV_ClientDataSet *cdsPersonnel() const { return m_lookups.persons; }
    TKV_ClientDataSet *cdsKindOfWork() const { return m_lookups.kindsOfWork; }
    TKV_ClientDataSet *cdsWayOfWork() const { return m_lookups.waysOfWork; }
    TKV_ClientDataSet *cdsExpenseDescr() const { return m_expenseKinds; }
    TKV_ClientDataSet *cdsPercentDeduction() const { return m_deductionKinds; }

    // The lists opened with the acts and those of the document page, in opening order.
    QList<TKV_ClientDataSet *> actLookups() const;
    QList<TKV_ClientDataSet *> documentLists() const;

    // The working configuration's defaults for new acts (read at each new row).
    std::function<MonthActDefaults()> defaults;

    // The list filter: 0 every act, 1 the closed (gathered into a summary act), 2 the open.
    void setClosedFilter(int kind);
    int closedFilter() const { return m_filter; }

    // Whether the current act may get lines: it has an object (not 0), or there is no act
    // at all and none is being inserted.
    bool ActComplete() const;
    // Sets the act's object (edit or insert state); refetches the objects when it is new.
    bool SetActObject(const QVariant &objectId);

    // The act's sum recomputed and stored (CheckMonthActTotal), the lists fetched again on
    // the same rows; the user is told why when it fails.
    bool CheckMonthActTotal();
    // The materials line of the current act recomputed from its month's invoices, then the
    // act and its lines fetched again; the user is told why when it fails.
    bool RefreshMaterials();
    // Opens the group and ware lists for the current act's month (closed first).
    bool OpenMaterials();
    void CloseMaterials();

    // Deletes the current act with its lines (DeleteMonthWorkAct); the user is told why when
    // it fails.
    bool DeleteCurrentAct();
    // Deletes the current line through the list (its saving recomputes).
    bool DeleteCurrentLine();

    // Fetches the lines and deductions again, keeping the current line; RefetchAct the act
    // (its stored sum) first, unless it is being edited.
    void RefetchLines();
    void RefetchAct();

private:
    void defineActs();
    void defineLines();
    void defineDeductions();
    void defineMaterials();

    KvSession &m_session;
    WorkActLookups m_lookups;
    TKV_ClientDataSet *m_acts = nullptr;
    TKV_ClientDataSet *m_lines = nullptr;
    TKV_ClientDataSet *m_deductions = nullptr;
    TKV_ClientDataSet *m_groups = nullptr;
    TKV_ClientDataSet *m_wares = nullptr;
    TKV_ClientDataSet *m_expenseKinds = nullptr;
    TKV_ClientDataSet *m_deductionKinds = nullptr;
    int m_filter = 0;
    QVariantList m_newLineDeductions; // what the line being posted brings
};
