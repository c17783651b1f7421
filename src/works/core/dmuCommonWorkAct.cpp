/*
 * Holds the summary work acts of a date period and everything hung on the current act. The acts
 * list computes its sums on the server from the month acts gathered into each act. The gathered
 * acts, the expense and deduction summaries and the added expenses follow the current act through
 * COMMONWORKACT_ID; the list of month acts still free to gather does not. Actions call server-side
 * rules to gather, remove, recalculate or delete, then refetch the lists those change while
 * keeping the current row.
 */
#include "dmuCommonWorkAct.h"

#include "CommonWorkActRules.h"
#include "KV_BusyCursor.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"
#include "KV_ItemSaving.h"
#include "KV_LIB.h"
#include "KV_Lists.h"
#include "KV_Provider.h"
#include "KV_ServerQueries.h"
#include "KV_db.h"

namespace {

const QString SumFormat = QStringLiteral("### ### ### ### ##0.##");
// The act's sums show a third decimal when one is there.
const QString ActSumFormat = QStringLiteral("### ### ### ### ##0.###");

// Every sum in whole units (kept with two decimals, as money prints); ETAX_SUM: the tax of every
// line of the gathered acts at the line's own percent, whatever its flag.
const QString ActsSql = QStringLiteral(
    "select C.COMMONWORKACT_ID, C.DIRECTOR_ID, C.CUSTOMERPERSON_ID, C.CONTRACTORPERSON_ID, "
    "C.CONSTROBJECT_ID, C.WAYOFWORK_ID, C.KINDOFWORK_ID, C.CUSTOMERCOMP_ID, C.CONTRACTORCOMP_ID, "
    "C.DOC_DATE, C.DOC_NO, C.DOC_SUM, C.TAX_PRC, "
    "round(coalesce(S2.PERC_DEDUCTION_SUM, 0), 0)::numeric(18, 2) as PERC_DEDUCTION_SUM, "
    "round(coalesce(S.ETAX_SUM, 0), 0)::numeric(18, 2) as ETAX_SUM, "
    "round(C.DOC_SUM * C.TAX_PRC / 100, 0)::numeric(18, 2) as TAX_SUM, "
    "round(C.DOC_SUM + coalesce(S.ETAX_SUM, 0), 0)::numeric(18, 2) as NOTAX_SUM, "
    "round(C.DOC_SUM + C.DOC_SUM * C.TAX_PRC / 100 + coalesce(S.ETAX_SUM, 0), 0)::numeric(18, 2) "
    "as FULL_SUM "
    "from ZOLT.COMMONWORKACT C "
    "left join (select I.COMMONWORKACT_ID, sum(E.EXPENSESUM * E.TAX_PRC / 100) as ETAX_SUM "
    "from ZOLT.EXPENSELST E join ZOLT.COMMONWORKACTITEM I on I.MONTHWORKACT_ID = "
    "E.MONTHWORKACT_ID group by I.COMMONWORKACT_ID) S on S.COMMONWORKACT_ID = "
    "C.COMMONWORKACT_ID "
    "left join (select I2.COMMONWORKACT_ID, sum(round(E2.EXPENSESUM * D2.MAINPERCENT / 100, 0)) "
    "as PERC_DEDUCTION_SUM from ZOLT.EXPENSELST E2 join ZOLT.PERCDEDUCTIONLST P2 on "
    "P2.EXPENSELST_ID = E2.EXPENSELST_ID join ZOLT.PERCENTDEDUCTION D2 on "
    "D2.PERCENTDEDUCTION_ID = P2.PERCENTDEDUCTION_ID join ZOLT.COMMONWORKACTITEM I2 on "
    "I2.MONTHWORKACT_ID = E2.MONTHWORKACT_ID group by I2.COMMONWORKACT_ID) S2 on "
    "S2.COMMONWORKACT_ID = C.COMMONWORKACT_ID "
    "where C.DOC_DATE between :P_FROM and :P_TO");

// A ware group's part of the gathered acts' materials lines, per summary act.
const QString WareGroupSumsSql = QStringLiteral(
    "select C.COMMONWORKACT_ID, sum(W.SUMVALUE) as SUMVALUE from ZOLT.WAREEXPENSELST W "
    "join ZOLT.EXPENSELST E on E.EXPENSELST_ID = W.EXPENSELST_ID join ZOLT.COMMONWORKACTITEM C "
    "on C.MONTHWORKACT_ID = E.MONTHWORKACT_ID where W.WAREGROUP_ID = :WAREGROUP_ID "
    "group by C.COMMONWORKACT_ID");

// A month act's sums: its lines, their tax and their stored deductions.
const QString MonthActSums = QStringLiteral(
    "left join lateral (select sum(L.EXPENSESUM) as C_EXPENSE_SUM, "
    "round(sum(L.EXPENSESUM * coalesce(L.TAX_PRC, 0) / 100), 2) as C_TAX_SUM, "
    "coalesce(sum((select sum(P.PERCDEDUCTION_SUM) from ZOLT.PERCDEDUCTIONLST P where "
    "P.EXPENSELST_ID = L.EXPENSELST_ID)), 0) as C_PERCDEDUCTION_SUM from ZOLT.EXPENSELST L "
    "where L.MONTHWORKACT_ID = A.MONTHWORKACT_ID) M on true ");
// These columns are shared by the gathered and available statements, which both alias the month
// act as A and put MonthActSums after their joins. C_FULLSUM adds lines, tax and deductions,
// taking missing parts as 0: lines of 100 at 20% and 50 with no percent, plus 5 of deductions,
// give 150 + 20 + 5 = 175.
const QString MonthActColumns = QStringLiteral(
    "A.MONTHWORKACT_ID, A.ACT_DATE, A.DOCNO, Ob.CONSTROBJECT_NAME, A.DOC_SUM, M.C_EXPENSE_SUM, "
    "M.C_TAX_SUM, M.C_PERCDEDUCTION_SUM, coalesce(M.C_EXPENSE_SUM, 0) + coalesce(M.C_TAX_SUM, "
    "0) + M.C_PERCDEDUCTION_SUM as C_FULLSUM ");

// Lists the month acts gathered into the summary act given by :COMMONWORKACT_ID, one row per
// COMMONWORKACTITEM_ID, so a removal names the item row rather than the month act.
QString gatheredSql()
{
    return QStringLiteral("select C.COMMONWORKACT_ID, C.COMMONWORKACTITEM_ID, ") + MonthActColumns +
           QStringLiteral("from ZOLT.COMMONWORKACTITEM C join ZOLT.MONTHWORKACT A on "
                          "A.MONTHWORKACT_ID = C.MONTHWORKACT_ID join ZOLT.CONSTROBJECT Ob on "
                          "Ob.CONSTROBJECT_ID = A.CONSTROBJECT_ID ") +
           MonthActSums +
           QStringLiteral("where C.COMMONWORKACT_ID = :COMMONWORKACT_ID "
                          "order by A.ACT_DATE, A.DOCNO");
}

// A month act stays in this list only while no COMMONWORKACTITEM row names it, whichever summary
// act that row belongs to.
QString availableSql()
{
    return QStringLiteral("select A.CONSTROBJECT_ID, ") + MonthActColumns +
           QStringLiteral("from ZOLT.MONTHWORKACT A join ZOLT.CONSTROBJECT Ob on "
                          "Ob.CONSTROBJECT_ID = A.CONSTROBJECT_ID ") +
           MonthActSums +
           QStringLiteral("where not exists (select 1 from ZOLT.COMMONWORKACTITEM I where "
                          "I.MONTHWORKACT_ID = A.MONTHWORKACT_ID) order by A.ACT_DATE, A.DOCNO");
}

// The lines carried into the summary act, by kind of expense.
const QString ExpenseSumSql = QStringLiteral(
    "select row_number() over (order by D.DESCR)::integer as ITEM_NO, I.COMMONWORKACT_ID, "
    "D.DESCR as EXPENSEDESCR, sum(E.EXPENSESUM) as EXPENSE_SUM, "
    "round(sum(E.EXPENSESUM * coalesce(E.TAX_PRC, 0) / 100), 2) as TAX_SUM, "
    "round(sum(E.EXPENSESUM + E.EXPENSESUM * coalesce(E.TAX_PRC, 0) / 100), 2) as FULL_SUM "
    "from ZOLT.EXPENSELST E join ZOLT.EXPENSEDESCR D on D.EXPENSEDESCR_ID = E.EXPENSEDESCR_ID "
    "join ZOLT.COMMONWORKACTITEM I on I.MONTHWORKACT_ID = E.MONTHWORKACT_ID "
    "where E.TAXSGN = 1 and I.COMMONWORKACT_ID = :COMMONWORKACT_ID "
    "group by I.COMMONWORKACT_ID, D.DESCR order by D.DESCR");
// The deductions of every line of the gathered acts, by kind, each in whole units.
const QString PercDeductionSumSql = QStringLiteral(
    "select row_number() over (order by D.DESCR, D.MAINPERCENT)::integer as ITEM_NO, "
    "I.COMMONWORKACT_ID, D.DESCR as PERCDEDUCTION_DESCR, D.MAINPERCENT, "
    "sum(round(coalesce(E.EXPENSESUM, 0) * D.MAINPERCENT / 100, 0))::numeric(18, 2) as "
    "PERC_DEDUCTION_SUM "
    "from ZOLT.EXPENSELST E join ZOLT.PERCDEDUCTIONLST P on P.EXPENSELST_ID = E.EXPENSELST_ID "
    "join ZOLT.PERCENTDEDUCTION D on D.PERCENTDEDUCTION_ID = P.PERCENTDEDUCTION_ID "
    "join ZOLT.COMMONWORKACTITEM I on I.MONTHWORKACT_ID = E.MONTHWORKACT_ID "
    "where I.COMMONWORKACT_ID = :COMMONWORKACT_ID "
    "group by I.COMMONWORKACT_ID, D.DESCR, D.MAINPERCENT order by D.DESCR, D.MAINPERCENT");
const QString AddExpencesSql = QStringLiteral(
    "select ADDEXPENCE_ID, COMMONWORKACT_ID, EXPENSEDESCR_ID, ADDEXPENCESUM, EQUIPSGN from "
    "ZOLT.ADDEXPENCE where COMMONWORKACT_ID = :COMMONWORKACT_ID order by ADDEXPENCE_ID");
const QString ExpenseKindsSql =
    QStringLiteral("select EXPENSEDESCR_ID, DESCR from ZOLT.EXPENSEDESCR order by DESCR");

// Builds a per-act sum list for one ware group. It is keyed by the act, so the acts' lookup fields
// find an act's sum by its own COMMONWORKACT_ID, and its group parameter is fixed here.
TKV_ClientDataSet *wareGroupSums(KvSession &session, const char *name, int group, QObject *owner)
{
    TKV_ClientDataSet *list =
        CreateLookupList(session, name, WareGroupSumsSql, "COMMONWORKACT_ID", owner);
    list->Params().setValue(QStringLiteral("WAREGROUP_ID"), group);
    return list;
}

} // namespace

TdmCommonWorkAct::TdmCommonWorkAct(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_lookups(session, this)
{
    setObjectName(QStringLiteral("dmCommonWorkAct"));
    // The group parameter is 1 for the list named CommonWorkActMatSum and 2 for
    // CommonWorkActEquipSum.
    m_matSums = wareGroupSums(session, "CommonWorkActMatSum", 1, this);
    m_equipSums = wareGroupSums(session, "CommonWorkActEquipSum", 2, this);
    m_expenseKinds =
        CreateLookupList(session, "ExpenseDescr", ExpenseKindsSql, "EXPENSEDESCR_ID", this);
    // defineActs runs first because defineGathered and defineAddExpences set m_acts as their
    // master source.
    defineActs();
    defineGathered();
    defineAddExpences();
}

QList<TKV_ClientDataSet *> TdmCommonWorkAct::actLookups() const
{
    // Returns the shared header lookups in their own order, followed by the materials and
    // equipment sums.
    return m_lookups.all() << m_matSums << m_equipSums;
}

QList<TKV_ClientDataSet *> TdmCommonWorkAct::documentLists() const
{
    return {m_expenseKinds, m_items, m_available, m_expenses, m_deductions, m_addExpences};
}

void TdmCommonWorkAct::defineActs()
{
    m_acts = CreateDocumentList(m_session, QStringLiteral("CommonWorkAct"), ActsSql,
                                QStringLiteral("COMMONWORKACT_ID"),
                                QStringLiteral("ZOLT.CommonWorkAct"), this);
    m_acts->DataProvider()->addNumberField(QStringLiteral("DOC_NO"));
    m_acts->DataProvider()->addDerivedField(QStringLiteral("DOC_SUM"));
    TKV_ClientDataSet *ds = m_acts;
    KvListFields fields(ds, ActSumFormat);
    for (const char *key : {"COMMONWORKACT_ID", "DIRECTOR_ID", "CUSTOMERPERSON_ID",
                            "CONTRACTORPERSON_ID", "CONSTROBJECT_ID", "WAYOFWORK_ID",
                            "KINDOFWORK_ID", "CUSTOMERCOMP_ID", "CONTRACTORCOMP_ID"})
        fields.data(key, KvFieldType::Integer);
    fields.data("DOC_DATE", KvFieldType::Date, "Дата");
    fields.data("DOC_NO", KvFieldType::Integer, "№ док");
    fields.data("DOC_SUM", KvFieldType::Decimal, "Сумма");
    fields.data("TAX_PRC", KvFieldType::Integer, "% НДС");
    // The acts statement computes these five, so they are read-only. Each is rounded to whole
    // units and carried with two decimals: for DOC_SUM 1000, TAX_PRC 20 and gathered lines of 500
    // at 10%, TAX_SUM is 200, ETAX_SUM 50, NOTAX_SUM 1050 and FULL_SUM 1250. PERC_DEDUCTION_SUM
    // rounds each line's deduction before adding, so two lines of 0.4 give 0.
    const struct
    {
        const char *name;
        const char *label;
    } sums[] = {{"PERC_DEDUCTION_SUM", "Отчисления"},
                {"ETAX_SUM", "Сумма вкл НДС"},
                {"TAX_SUM", "Сумма НДС"},
                {"NOTAX_SUM", "Сумма без НДС"},
                {"FULL_SUM", "Сумма с НДС"}};
    for (const auto &sum : sums)
        fields.data(sum.name, KvFieldType::Decimal, sum.label)->ReadOnly = true;
    // Companies get a width of 40 here. The director is looked up in the same personnel list as
    // the representatives.
    m_lookups.addHeaderFields(fields, 40);
    fields.lookup("L_Director", "Руководитель", KvFieldType::String, "DIRECTOR_ID",
                  m_lookups.persons, "PERSON_ID", "PERSNAME", 30);
    // Materials and equipment totals are matched in the per-group sum lists by the act's own key.
    // An act with no lines of that group finds no row there.
    fields.lookup("L_MatSum", "Материалы", KvFieldType::Decimal, "COMMONWORKACT_ID", m_matSums,
                  "COMMONWORKACT_ID", "SUMVALUE", 0);
    fields.lookup("L_EquipSum", "Оборудование", KvFieldType::Decimal, "COMMONWORKACT_ID",
                  m_equipSums, "COMMONWORKACT_ID", "SUMVALUE", 0);

    UseDocumentListRules(*ds, QStringLiteral("DOC_DATE"));
    // A new act takes the defaults function's result when one is set, and all-null defaults
    // otherwise.
    ds->OnNewRecord = [this](TKV_ClientDataSet &acts) {
        InitNewCommonWorkAct(acts, defaults ? defaults() : WorkActDefaults());
    };
}

void TdmCommonWorkAct::defineGathered()
{
    m_items = CreateLookupList(m_session, "CommonWorkActItem", gatheredSql(),
                               "COMMONWORKACTITEM_ID", this);
    m_available =
        CreateLookupList(m_session, "AvailableActs", availableSql(), "MONTHWORKACT_ID", this);
    // ExpenseSum takes only lines with TAXSGN = 1, while the acts' ETAX_SUM counts every line. Its
    // ITEM_NO is a row number by description, 1 to n per act, and kinds sharing a description
    // merge into one row.
    m_expenses = CreateLookupList(m_session, "ExpenseSum", ExpenseSumSql, "ITEM_NO", this);
    // Deduction rows are grouped by description and percent, so one kind at two percents gives two
    // rows.
    m_deductions =
        CreateLookupList(m_session, "PercDeductionSum", PercDeductionSumSql, "ITEM_NO", this);
    // Only these three follow the current act. m_available spans all summary acts and is refetched
    // by hand after each change.
    for (TKV_ClientDataSet *list : {m_items, m_expenses, m_deductions}) {
        list->setMasterSource(m_acts);
        list->setMasterFields(QStringLiteral("COMMONWORKACT_ID"));
    }
}

void TdmCommonWorkAct::defineAddExpences()
{
    m_addExpences = CreateDocumentList(m_session, QStringLiteral("AddExpence"), AddExpencesSql,
                                       QStringLiteral("ADDEXPENCE_ID"),
                                       QStringLiteral("ZOLT.AddExpence"), this);
    // A key taken as MAX+1 that another user took meanwhile is replaced at save.
    m_addExpences->DataProvider()->addNumberField(QStringLiteral("ADDEXPENCE_ID"), {}, false);
    m_addExpences->setMasterSource(m_acts);
    m_addExpences->setMasterFields(QStringLiteral("COMMONWORKACT_ID"));
    TKV_ClientDataSet *ds = m_addExpences;
    KvListFields fields(ds, SumFormat);
    for (const char *key : {"ADDEXPENCE_ID", "COMMONWORKACT_ID"})
        fields.data(key, KvFieldType::Integer);
    fields.data("EXPENSEDESCR_ID", KvFieldType::Integer, "Наименование");
    fields.data("ADDEXPENCESUM", KvFieldType::Decimal, "Сумма");
    fields.data("EQUIPSGN", KvFieldType::Integer, "Вкл. в оборуд");
    fields.lookup("L_ExpenseDescr", "Наименование", KvFieldType::String, "EXPENSEDESCR_ID",
                  m_expenseKinds, "EXPENSEDESCR_ID", "DESCR", 40);
    ds->AddCalcField(QStringLiteral("C_EquipSgnText"), KvFieldType::String, 3)->DisplayLabel =
        QStringLiteral("Вкл. в оборуд");
    // EQUIPSGN shows as text: null gives an empty string, 1 gives да, and any other value, 0 or 2
    // alike, gives нет. Nothing is set when the calculated field is absent.
    ds->OnCalcFields = [](TKV_ClientDataSet &rows) {
        const QVariant equipment = rows.FieldValue(QStringLiteral("EQUIPSGN"));
        if (KvField *text = rows.FindField(QStringLiteral("C_EquipSgnText")))
            text->setValue(equipment.isNull()       ? QString()
                           : equipment.toInt() == 1 ? QStringLiteral("да")
                                                    : QStringLiteral("нет"));
    };
    UseItemSaving(*ds, m_acts, {});
    // A new added expense takes a key from NextNumber and the current act's key, which is null
    // while the acts are closed; kind, sum and flag start at 0.
    ds->OnNewRecord = [this](TKV_ClientDataSet &rows) {
        SetFieldValue(rows, "ADDEXPENCE_ID",
                      NextNumber(m_session, QStringLiteral("AddExpence_Id"),
                                 QStringLiteral("ZOLT.AddExpence")));
        SetFieldValue(rows, "COMMONWORKACT_ID", currentAct());
        SetFieldValue(rows, "EXPENSEDESCR_ID", 0);
        SetFieldValue(rows, "ADDEXPENCESUM", QVariant::fromValue(KvDecimal(0)));
        SetFieldValue(rows, "EQUIPSGN", 0);
    };
}

QVariant TdmCommonWorkAct::currentAct() const
{
    return m_acts->Active() ? m_acts->FieldValue(QStringLiteral("COMMONWORKACT_ID")) : QVariant();
}

bool TdmCommonWorkAct::SetActObject(const QVariant &objectId)
{
    return SetWorkActObject(*m_acts, *m_lookups.objects, objectId);
}

void TdmCommonWorkAct::refetch(TKV_ClientDataSet *list, const char *keyField)
{
    // Closed lists and lists being edited are left alone. Otherwise the current key is remembered
    // and located again after the refresh; a null key skips the locate.
    if (!list->Active() || IsEditing(list))
        return;
    const QString key = QString::fromLatin1(keyField);
    const QVariant current = list->FieldValue(key);
    list->Refresh();
    if (!current.isNull())
        list->Locate(key, current);
}

bool TdmCommonWorkAct::AddAct()
{
    // A pending edit of the acts is posted first, so the act exists on the server before a month
    // act is gathered into it. A failed post, an empty acts list or no free month act stops here.
    if (!m_acts->Active() || (IsEditing(m_acts) && !m_acts->Post()) || m_acts->IsEmpty() ||
        !m_available->Active() || m_available->IsEmpty())
        return false;
    KvBusyCursor busy;
    QString error;
    const bool ok =
        GatherMonthAct(m_session, currentAct(),
                       m_available->FieldValue(QStringLiteral("MONTHWORKACT_ID")), &error);
    if (!ok)
        ShowError(QStringLiteral("Акт не добавлен: ") + error);
    // Both lists are refetched whether or not gathering succeeded, since a gathered month act
    // moves from one list to the other.
    refetch(m_items, "COMMONWORKACTITEM_ID");
    refetch(m_available, "MONTHWORKACT_ID");
    return ok;
}

bool TdmCommonWorkAct::RemoveAct()
{
    // The item removed is the current row of m_items, named by its item key.
    if (!m_items->Active() || m_items->IsEmpty())
        return false;
    KvBusyCursor busy;
    QString error;
    const bool ok = RemoveGatheredAct(
        m_session, m_items->FieldValue(QStringLiteral("COMMONWORKACTITEM_ID")), &error);
    if (!ok)
        ShowError(QStringLiteral("Акт не убран: ") + error);
    refetch(m_items, "COMMONWORKACTITEM_ID");
    refetch(m_available, "MONTHWORKACT_ID");
    return ok;
}

bool TdmCommonWorkAct::RecalcCurrent()
{
    // The acts are refreshed below, so this is refused while they are being edited or hold unsaved
    // changes.
    if (!m_acts->Active() || IsEditing(m_acts) || m_acts->ChangeCount() > 0)
        return false;
    const QVariant act = currentAct();
    QString error;
    // With no current act there is nothing to recalculate and the answer is true, though the lists
    // are still refreshed.
    const bool ok = act.isNull() || RecalcCommonActSum(m_session, act, &error);
    if (!ok)
        ShowError(QStringLiteral("Сумма сводного акта не пересчитана: ") + error);
    for (TKV_ClientDataSet *list : {m_matSums, m_equipSums})
        refetch(list, "COMMONWORKACT_ID");
    // Refreshing the acts lets the sums computed by the acts statement follow the new DOC_SUM; the
    // same act is then located again.
    m_acts->Refresh();
    if (!act.isNull())
        m_acts->Locate(QStringLiteral("COMMONWORKACT_ID"), act);
    return ok;
}

void TdmCommonWorkAct::RefreshSummaries()
{
    // The summaries are opened on first use and refreshed after that. The ware-group sums are
    // refetched only when open and not being edited.
    for (TKV_ClientDataSet *list : {m_expenses, m_deductions}) {
        if (list->Active())
            list->Refresh();
        else
            list->Open();
    }
    for (TKV_ClientDataSet *list : {m_matSums, m_equipSums})
        refetch(list, "COMMONWORKACT_ID");
}

bool TdmCommonWorkAct::DeleteCurrentAct()
{
    const QVariant act = currentAct();
    // With no current act nothing is asked of the server and no message shows.
    if (act.isNull())
        return false;
    QString error;
    if (DeleteCommonWorkAct(m_session, act, &error))
        return true;
    ShowError(QStringLiteral("Документ не удален: ") + error);
    return false;
}
