#pragma once

#include "WorkActLists.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>

class KvSession;
class TKV_ClientDataSet;

// The lists of the summary work acts' window, without widgets:
//
// - cdsCommonWorkAct: the summary acts dated in the working period with their sums in whole
//   units (PERC_DEDUCTION_SUM, ETAX_SUM: the tax of every line of the gathered acts, TAX_SUM:
//   the act's own percent of DOC_SUM, NOTAX_SUM, FULL_SUM), the header's lookups and the
//   materials and equipment of the gathered acts' ware splits (L_MatSum, L_EquipSum: groups
//   1 and 2);
// - cdsCommonWorkActItem: the month acts the current act gathered, with their sums;
// - cdsAvailableActs: the month acts no summary act holds (every object and period);
// - cdsExpenseSum and cdsPercDeductionSum: the expenses carried into the summary act by kind
//   and the deductions of the gathered acts by kind;
// - cdsAddExpence: the act's additional expenses (they do not enter its sum).
//
// Gathering, removing and deleting go through the rules (CommonWorkActRules), each in one unit
// of work that also recomputes the act's sum.
class TdmCommonWorkAct : public QObject
{
    Q_OBJECT
public:
    explicit TdmCommonWorkAct(KvSession &session, QObject *parent = nullptr);

    KvSession &session() const { return m_session; }
    const WorkActLookups &lookups() const { return m_lookups; }
    TKV_ClientDataSet *cdsCommonWorkAct() const { return m_acts; }
    TKV_ClientDataSet *cdsCommonWorkActItem() const { return m_items; }
    TKV_ClientDataSet *cdsAvailableActs() const { return m_available; }
    TKV_ClientDataSet *cdsExpenseSum() const { return m_expenses; }
    TKV_ClientDataSet *cdsPercDeductionSum() const { return m_deductions; }
    TKV_ClientDataSet *cdsAddExpence() const { return m_addExpences; }
    TKV_ClientDataSet *cdsExpenseDescr() const { return m_expenseKinds; }
    TKV_ClientDataSet *cdsMatSum() const { return m_matSums; }
    TKV_ClientDataSet *cdsEquipSum() const { return m_equipSums; }

    // The lists opened with the acts and those of the document page, in opening order.
    QList<TKV_ClientDataSet *> actLookups() const;
    QList<TKV_ClientDataSet *> documentLists() const;

    // The working configuration's defaults for new acts (read at each new row).
    std::function<WorkActDefaults()> defaults;

    // Sets the act's object (edit or insert state).
    bool SetActObject(const QVariant &objectId);

    // "Добавить акт": the current available month act gathered into the current summary act
    // (its pending edit saved first); "Убрать акт": the current gathered act taken out. The
    // lists are fetched again; the user is told why when it fails.
    bool AddAct();
    bool RemoveAct();

    // The current act's sum recomputed and stored (when there is one), the acts fetched again
    // on the same act; nothing while the act is edited.
    bool RecalcCurrent();
    // The summaries and the materials fetched again for the current act.
    void RefreshSummaries();

    // Deletes the current act (DeleteCommonWorkAct); the user is told why when it fails.
    bool DeleteCurrentAct();

private:
    void defineActs();
    void defineGathered();
    void defineAddExpences();
    QVariant currentAct() const;
    void refetch(TKV_ClientDataSet *list, const char *keyField);

    KvSession &m_session;
    WorkActLookups m_lookups;
    TKV_ClientDataSet *m_matSums = nullptr;
    TKV_ClientDataSet *m_equipSums = nullptr;
    TKV_ClientDataSet *m_expenseKinds = nullptr;
    TKV_ClientDataSet *m_acts = nullptr;
    TKV_ClientDataSet *m_items = nullptr;
    TKV_ClientDataSet *m_available = nullptr;
    TKV_ClientDataSet *m_expenses = nullptr;
    TKV_ClientDataSet *m_deductions = nullptr;
    TKV_ClientDataSet *m_addExpences = nullptr;
};
