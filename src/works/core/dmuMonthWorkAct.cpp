/*
 * Sets up the lists of the monthly work act window. These are the acts dated within a period,
 * their expense lines, each line's percentage deductions, and a read-only materials view of ware
 * groups and their wares, with lookups for the expense and deduction kinds. Lines follow the
 * current act and deductions follow the current line through master–detail links, and item-saving
 * rules apply their changes. The act total, line totals and deduction sums are the server's, so
 * posts and deletes end in RefetchLines or RefetchAct, which refresh the lists and return to the
 * rows that were current. On top of this come a filter on acts with common-act items, an act-total
 * recheck, a materials recalculation, and act or line deletion.
 */
#include "dmuMonthWorkAct.h"

#include "KV_BusyCursor.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"
#include "KV_ItemSaving.h"
#include "KV_LIB.h"
#include "KV_Lists.h"
#include "KV_Provider.h"
#include "KV_db.h"

namespace {

// Groups digits in threes and shows up to two decimals, only when there are any.
const QString SumFormat = QStringLiteral("### ### ### ### ##0.##");
// The act's sums show a third decimal when one is there.
const QString ActSumFormat = QStringLiteral("### ### ### ### ##0.###");

// RO_ACT_SGN is the count of the act's common-act items, as text; any value other than "0" counts
// as closed for OnFilterRecord.
const QString ActsSql = QStringLiteral(
    "select A.MONTHWORKACT_ID, A.KINDOFWORK_ID, A.WAYOFWORK_ID, A.CONSTROBJECT_ID, "
    "A.CUSTOMERCOMP_ID, A.CONTRACTORCOMP_ID, A.CUSTOMERPERSON_ID, A.CONTRACTORPERSON_ID, "
    "A.ACT_DATE, A.PERIOD_DATE, A.DOCNO, A.DOC_SUM, A.TAX_PRC, (select count(*) from "
    "ZOLT.COMMONWORKACTITEM I where I.MONTHWORKACT_ID = A.MONTHWORKACT_ID)::text as RO_ACT_SGN "
    "from ZOLT.MONTHWORKACT A where A.PERIOD_DATE between :P_FROM and :P_TO");
// C_PERCDEDUCTION_SUM totals the line's deductions, and coalesce makes it 0 for a line with none.
// Lines are ordered by number, with the key breaking ties.
const QString LinesSql = QStringLiteral(
    "select L.EXPENSELST_ID, L.MONTHWORKACT_ID, L.EXPENSEDESCR_ID, L.EXPENSELSTNO, L.EXPENSESUM, "
    "L.TAX_PRC, L.TAXSGN, coalesce((select sum(P.PERCDEDUCTION_SUM) from ZOLT.PERCDEDUCTIONLST P "
    "where P.EXPENSELST_ID = L.EXPENSELST_ID), 0) as C_PERCDEDUCTION_SUM "
    "from ZOLT.EXPENSELST L where L.MONTHWORKACT_ID = :MONTHWORKACT_ID "
    "order by L.EXPENSELSTNO, L.EXPENSELST_ID");
// C_SUM: the deduction in whole units, as the act's sum counts it.
const QString DeductionsSql = QStringLiteral(
    "select L.PERCDEDUCTIONLST_ID, L.EXPENSELST_ID, L.PERCENTDEDUCTION_ID, L.PERCDEDUCTION_SUM, "
    "P.MAINPERCENT as RO_MAINPERCENT, round(coalesce(E.EXPENSESUM, 0) * P.MAINPERCENT / 100, 0) "
    "as C_SUM from ZOLT.PERCDEDUCTIONLST L join ZOLT.PERCENTDEDUCTION P on "
    "P.PERCENTDEDUCTION_ID = L.PERCENTDEDUCTION_ID join ZOLT.EXPENSELST E on "
    "E.EXPENSELST_ID = L.EXPENSELST_ID where L.EXPENSELST_ID = :EXPENSELST_ID "
    "order by L.PERCDEDUCTIONLST_ID");
const QString ExpenseKindsSql =
    QStringLiteral("select EXPENSEDESCR_ID, DESCR from ZOLT.EXPENSEDESCR order by DESCR");
const QString DeductionKindsSql = QStringLiteral(
    "select PERCENTDEDUCTION_ID, DESCR, MAINPERCENT from ZOLT.PERCENTDEDUCTION order by DESCR");

// Fills the two calculated fields from the current row's sum and percent. The column names are
// passed in because acts, lines and wares name them differently. A list without one of the calc
// fields simply has that field skipped.
void setTaxSums(TKV_ClientDataSet &list, const char *sumField, const char *percentField)
{
    const KvTaxSums sums = TaxSumsOf(list.FieldValue(QString::fromLatin1(sumField)),
                                     list.FieldValue(QString::fromLatin1(percentField)));
    if (KvField *tax = list.FindField(QStringLiteral("C_Tax_Sum")))
        tax->setValue(QVariant::fromValue(sums.tax));
    if (KvField *full = list.FindField(QStringLiteral("C_Full_Sum")))
        full->setValue(QVariant::fromValue(sums.full));
}

// Adds the two fields that setTaxSums fills by these exact names, with labels that callers may
// override afterwards.
void addTaxFields(TKV_ClientDataSet *list, const QString &format)
{
    list->AddCalcField(QStringLiteral("C_Tax_Sum"), KvFieldType::Decimal)->DisplayFormat = format;
    list->AddCalcField(QStringLiteral("C_Full_Sum"), KvFieldType::Decimal)->DisplayFormat = format;
    list->FindField(QStringLiteral("C_Tax_Sum"))->DisplayLabel = QStringLiteral("Сумма НДС");
    list->FindField(QStringLiteral("C_Full_Sum"))->DisplayLabel = QStringLiteral("Сумма с НДС");
}

} // namespace

// The kind lookups are built first because the lines and deductions define lookup fields on them.
// The define calls follow master order, since each detail list is linked to the one defined before
// it.
TdmMonthWorkAct::TdmMonthWorkAct(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_lookups(session, this)
{
    setObjectName(QStringLiteral("dmMonthWorkAct"));
    m_expenseKinds =
        CreateLookupList(session, "ExpenseDescr", ExpenseKindsSql, "EXPENSEDESCR_ID", this);
    m_deductionKinds = CreateLookupList(session, "PercentDeduction", DeductionKindsSql,
                                        "PERCENTDEDUCTION_ID", this);
    defineActs();
    defineLines();
    defineDeductions();
    defineMaterials();
}

QList<TKV_ClientDataSet *> TdmMonthWorkAct::actLookups() const
{
    return m_lookups.all();
}

// Lists the kind lookups, the lines and the deductions; the acts and the materials lists are not
// part of it.
QList<TKV_ClientDataSet *> TdmMonthWorkAct::documentLists() const
{
    return {m_expenseKinds, m_deductionKinds, m_lines, m_deductions};
}

void TdmMonthWorkAct::defineActs()
{
    m_acts = CreateDocumentList(m_session, QStringLiteral("MonthWorkAct"), ActsSql,
                                QStringLiteral("MONTHWORKACT_ID"),
                                QStringLiteral("ZOLT.MonthWorkAct"), this);
    m_acts->DataProvider()->addNumberField(QStringLiteral("DOCNO"));
    // DOC_SUM is marked derived: the act's total is computed on the server, as CheckMonthActTotal
    // relies on.
    m_acts->DataProvider()->addDerivedField(QStringLiteral("DOC_SUM"));
    TKV_ClientDataSet *ds = m_acts;
    KvListFields fields(ds, ActSumFormat);
    // These key columns get no label.
    for (const char *key :
         {"MONTHWORKACT_ID", "KINDOFWORK_ID", "WAYOFWORK_ID", "CONSTROBJECT_ID", "CUSTOMERCOMP_ID",
          "CONTRACTORCOMP_ID", "CUSTOMERPERSON_ID", "CONTRACTORPERSON_ID"})
        fields.data(key, KvFieldType::Integer);
    fields.data("ACT_DATE", KvFieldType::Date, "Дата");
    fields.data("PERIOD_DATE", KvFieldType::Date, "Период");
    fields.data("DOCNO", KvFieldType::Integer, "№ докум.");
    fields.data("DOC_SUM", KvFieldType::Decimal, "Сумма");
    fields.data("TAX_PRC", KvFieldType::Integer, "% НДС");
    // Read-only because the query computes it from the item count.
    fields.data("RO_ACT_SGN", KvFieldType::String, nullptr, 1)->ReadOnly = true;
    m_lookups.addHeaderFields(fields, 30);
    ds->AddCalcField(QStringLiteral("C_PeriodLine"), KvFieldType::String, 30)->DisplayLabel =
        QStringLiteral("Период");
    ds->AddCalcField(QStringLiteral("C_PeriodEnd"), KvFieldType::Date)->DisplayLabel =
        QStringLiteral("по");
    addTaxFields(ds, ActSumFormat);
    // Replaces the label that addTaxFields gave this field.
    ds->FindField(QStringLiteral("C_Full_Sum"))->DisplayLabel = QStringLiteral("Общ. сумма");

    UseDocumentListRules(*ds, QStringLiteral("ACT_DATE"));
    ds->BeforePost.add([](TKV_ClientDataSet &acts) { KeepPeriodOnFirstDay(acts); });
    // Defaults come from the defaults callback when one is set, otherwise from a
    // default-constructed MonthActDefaults.
    ds->OnNewRecord = [this](TKV_ClientDataSet &acts) {
        InitNewMonthWorkAct(acts, defaults ? defaults() : MonthActDefaults());
    };
    // The period date gives the month caption and the month's last day as the end; an invalid date
    // leaves the end null.
    ds->OnCalcFields = [](TKV_ClientDataSet &acts) {
        setTaxSums(acts, "DOC_SUM", "TAX_PRC");
        const QDate period = acts.FieldValue(QStringLiteral("PERIOD_DATE")).toDate();
        if (KvField *line = acts.FindField(QStringLiteral("C_PeriodLine")))
            line->setValue(MonthCaption(period));
        if (KvField *end = acts.FindField(QStringLiteral("C_PeriodEnd")))
            end->setValue(period.isValid() ? QVariant(LastDayOfMonth(period)) : QVariant());
    };
    // A filter of 0 shows every act, 1 only closed acts, and any other value only open ones. For
    // example, with filter 2, an act whose RO_ACT_SGN is "3" is hidden.
    ds->OnFilterRecord = [this](TKV_ClientDataSet &acts) {
        const bool closed =
            acts.FieldValue(QStringLiteral("RO_ACT_SGN")).toString() != QLatin1String("0");
        return m_filter == 0 || (m_filter == 1) == closed;
    };
}

void TdmMonthWorkAct::defineLines()
{
    m_lines = CreateDocumentList(m_session, QStringLiteral("ExpenseLst"), LinesSql,
                                 QStringLiteral("EXPENSELST_ID"), QStringLiteral("ZOLT.ExpenseLst"),
                                 this);
    m_lines->DataProvider()->addNumberField(QStringLiteral("EXPENSELSTNO"),
                                            QStringLiteral("MONTHWORKACT_ID"), false);
    // Lines follow the current act through MONTHWORKACT_ID.
    m_lines->setMasterSource(m_acts);
    m_lines->setMasterFields(QStringLiteral("MONTHWORKACT_ID"));
    TKV_ClientDataSet *ds = m_lines;
    KvListFields fields(ds, SumFormat);
    for (const char *key : {"EXPENSELST_ID", "MONTHWORKACT_ID", "EXPENSELSTNO"})
        fields.data(key, KvFieldType::Integer);
    fields.data("EXPENSEDESCR_ID", KvFieldType::Integer, "Вид затрат");
    fields.data("EXPENSESUM", KvFieldType::Decimal, "Сумма");
    fields.data("TAX_PRC", KvFieldType::Integer, "% НДС");
    fields.data("TAXSGN", KvFieldType::Integer, "Вкл. в св. акт");
    // Read-only because the query sums it from the deductions table.
    fields.data("C_PERCDEDUCTION_SUM", KvFieldType::Decimal, "C_PERCDEDUCTION_SUM")->ReadOnly =
        true;
    fields.lookup("L_ExpenseDescr", "Вид затрат", KvFieldType::String, "EXPENSEDESCR_ID",
                  m_expenseKinds, "EXPENSEDESCR_ID", "DESCR", 40);
    ds->AddCalcField(QStringLiteral("C_TaxSgnText"), KvFieldType::String, 3)->DisplayLabel =
        QStringLiteral("Вкл. в св. акт");
    addTaxFields(ds, ActSumFormat);
    UseItemSaving(*ds, m_acts, ExpenseLineSteps());
    // A new line takes the key of the current act.
    ds->OnNewRecord = [this](TKV_ClientDataSet &lines) {
        InitNewExpenseLine(lines, m_acts->FieldValue(QStringLiteral("MONTHWORKACT_ID")));
    };
    // A TAXSGN of 1 shows "да", any other non-null value "нет", and null shows empty.
    ds->OnCalcFields = [](TKV_ClientDataSet &lines) {
        setTaxSums(lines, "EXPENSESUM", "TAX_PRC");
        const QVariant included = lines.FieldValue(QStringLiteral("TAXSGN"));
        if (KvField *text = lines.FindField(QStringLiteral("C_TaxSgnText")))
            text->setValue(included.isNull()       ? QString()
                           : included.toInt() == 1 ? QStringLiteral("да")
                                                   : QStringLiteral("нет"));
    };
    // A new wage line brings its deductions once it is saved.
    ds->BeforePost.add([this](TKV_ClientDataSet &lines) {
        // Cleared on every post, so editing an existing line never reuses a list left over from an
        // earlier insert. Only an insert collects the deductions its expense kind brings.
        m_newLineDeductions.clear();
        if (lines.State() == KvDataSetState::Insert)
            m_newLineDeductions =
                DeductionsBroughtBy(lines.FieldValue(QStringLiteral("EXPENSEDESCR_ID")));
    });
    ds->AfterPost.add([this](TKV_ClientDataSet &lines) {
        // std::exchange hands the list over and empties the member in one step, so the same
        // deductions cannot be added by a later post.
        const QVariantList brought = std::exchange(m_newLineDeductions, {});
        if (lines.ChangeCount() > 0)
            return; // not saved
        // The new line's key is read only after posting. Deductions are added only when the kind
        // brought some, and the lines are refetched in every saved case so the deduction total
        // matches the server.
        const QVariant line = lines.FieldValue(QStringLiteral("EXPENSELST_ID"));
        QString error;
        if (!brought.isEmpty() && !AddLineDeductions(m_session, line, brought, &error))
            ShowError(QStringLiteral("Отчисления не добавлены: ") + error);
        RefetchLines();
    });
}

void TdmMonthWorkAct::defineDeductions()
{
    m_deductions = CreateDocumentList(m_session, QStringLiteral("PercDeductionLst"), DeductionsSql,
                                      QStringLiteral("PERCDEDUCTIONLST_ID"),
                                      QStringLiteral("ZOLT.PercDeductionLst"), this);
    // The stored deduction sum is marked derived, as the server computes it.
    m_deductions->DataProvider()->addDerivedField(QStringLiteral("PERCDEDUCTION_SUM"));
    // Deductions follow the current line through EXPENSELST_ID.
    m_deductions->setMasterSource(m_lines);
    m_deductions->setMasterFields(QStringLiteral("EXPENSELST_ID"));
    TKV_ClientDataSet *ds = m_deductions;
    KvListFields fields(ds, SumFormat);
    for (const char *key : {"PERCDEDUCTIONLST_ID", "EXPENSELST_ID"})
        fields.data(key, KvFieldType::Integer);
    fields.data("PERCENTDEDUCTION_ID", KvFieldType::Integer, "Вид Отчислений");
    fields.data("PERCDEDUCTION_SUM", KvFieldType::Decimal, "Сумма");
    fields.data("RO_MAINPERCENT", KvFieldType::Decimal, "Процент")->ReadOnly = true;
    fields.data("C_SUM", KvFieldType::Decimal, "Сумма")->ReadOnly = true;
    fields.lookup("L_PercentDedutionDescr", "Вид Отчислений", KvFieldType::String,
                  "PERCENTDEDUCTION_ID", m_deductionKinds, "PERCENTDEDUCTION_ID", "DESCR", 40);
    UseItemSaving(*ds, m_lines, DeductionSteps());
    ds->OnNewRecord = [this](TKV_ClientDataSet &deductions) {
        InitNewDeduction(deductions, m_lines->FieldValue(QStringLiteral("EXPENSELST_ID")));
    };
    // The stored sum, the whole-unit sum and the line's total are the server's: fetched again.
    ds->AfterPost.add([this](TKV_ClientDataSet &deductions) {
        // Refetched only when the deductions hold no pending changes, that is, when the post was
        // applied.
        if (deductions.ChangeCount() == 0)
            RefetchLines();
    });
    ds->AfterDelete.add([this](TKV_ClientDataSet &deductions) {
        if (deductions.ChangeCount() == 0)
            RefetchLines();
    });
}

void TdmMonthWorkAct::defineMaterials()
{
    // Both materials lists are read-only. The wares follow the current group, and OpenMaterials
    // gives both lists their period and user parameters.
    TKV_DataSetProvider *groups =
        CreateListProvider(m_session, QStringLiteral("dspMonthWorkActWareGroup"),
                           MonthActGroupsStatement(), QStringLiteral("WAREGROUP_ID"), this);
    m_groups = new TKV_ClientDataSet(this);
    m_groups->setObjectName(QStringLiteral("cdsMonthWorkActWareGroup"));
    m_groups->setDataProvider(groups);
    m_groups->setReadOnly(true);
    KvListFields groupFields(m_groups, SumFormat);
    groupFields.data("WAREGROUP_ID", KvFieldType::Integer);
    groupFields.data("WAREGROUPNAME", KvFieldType::String, "Группа", 30);
    groupFields.data("USER_ID", KvFieldType::Integer);
    groupFields.data("PERIOD_FROM", KvFieldType::Date);
    groupFields.data("PERIOD_TO", KvFieldType::Date);
    groupFields.data("SUM_VALUE", KvFieldType::Decimal, "Сумма");

    TKV_DataSetProvider *wares =
        CreateListProvider(m_session, QStringLiteral("dspMonthWorkActWareSumLst"),
                           MonthActWaresStatement(), QStringLiteral("C_ITEM_NO"), this);
    m_wares = new TKV_ClientDataSet(this);
    m_wares->setObjectName(QStringLiteral("cdsMonthWorkActWareSumLst"));
    m_wares->setDataProvider(wares);
    m_wares->setReadOnly(true);
    m_wares->setMasterSource(m_groups);
    m_wares->setMasterFields(QStringLiteral("WAREGROUP_ID"));
    KvListFields fields(m_wares, SumFormat);
    fields.data("C_ITEM_NO", KvFieldType::Integer, "№ п.п.");
    fields.data("WAREGROUP_ID", KvFieldType::Integer);
    fields.data("WAREGROUPNAME", KvFieldType::String, "Группа", 40);
    fields.data("WARETYPENAME", KvFieldType::String, "Наименование", 40);
    fields.data("WARETYPEMARK", KvFieldType::String, "Марка", 20);
    fields.data("FULL_WARENAME", KvFieldType::String, "Наименование", 61);
    fields.data("CURSHORTNAME", KvFieldType::String, "Вал.", 10);
    fields.data("MEASURESHORTNAME", KvFieldType::String, "Ед. изм.", 10);
    fields.data("ITEMCOST", KvFieldType::Decimal, "Цена");
    fields.data("TAXPERCENT", KvFieldType::Decimal, "% НДС");
    fields.data("S_QUANTITY", KvFieldType::Decimal, "Кол-во");
    fields.data("SUM_VALUE", KvFieldType::Decimal, "Сумма");
    addTaxFields(m_wares, SumFormat);
    m_wares->FindField(QStringLiteral("C_Full_Sum"))->DisplayLabel =
        QStringLiteral("Общ. сумма с НДС");
    m_wares->OnCalcFields = [](TKV_ClientDataSet &list) {
        setTaxSums(list, "SUM_VALUE", "TAXPERCENT");
    };
}

// Filtering is switched off for 0, so OnFilterRecord is consulted only for a nonzero filter. An
// open list is refreshed and moved to its first row, so the current row is one that passes.
void TdmMonthWorkAct::setClosedFilter(int kind)
{
    m_filter = kind;
    m_acts->setFiltered(kind != 0);
    if (m_acts->Active()) {
        m_acts->Refresh();
        m_acts->First();
    }
}

bool TdmMonthWorkAct::ActComplete() const
{
    // Returns true when there is nothing to check: the list is closed, or empty with no insert
    // under way. Otherwise the act needs an object key that is neither null nor 0; for example, a
    // CONSTROBJECT_ID of 0 counts as missing.
    const bool inserting = m_acts->State() == KvDataSetState::Insert;
    if (!m_acts->Active() || (m_acts->IsEmpty() && !inserting))
        return true;
    const QVariant object = m_acts->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    return !object.isNull() && object.toLongLong() != 0;
}

bool TdmMonthWorkAct::SetActObject(const QVariant &objectId)
{
    return SetWorkActObject(*m_acts, *m_lookups.objects, objectId);
}

bool TdmMonthWorkAct::CheckMonthActTotal()
{
    // Not run while a line is being edited, since that change is not yet part of the server's
    // total. The recompute and the commit must both succeed.
    if (!m_acts->Active() || m_acts->IsEmpty() || IsEditing(m_lines))
        return false;
    KvBusyCursor busy;
    QString error;
    const bool ok = RecalcMonthActSum(
                        m_session, m_acts->FieldValue(QStringLiteral("MONTHWORKACT_ID")), &error) &&
                    m_session.CommitWork();
    if (!ok)
        ShowError(QStringLiteral("Сумма акта не пересчитана: ") + error);
    return ok;
}

bool TdmMonthWorkAct::RefreshMaterials()
{
    if (!m_acts->Active() || m_acts->IsEmpty())
        return false;
    KvBusyCursor busy;
    // Pending edits of the act and the current line are posted first, so the server recalculation
    // sees them; a failed post stops here.
    if ((IsEditing(m_acts) && !m_acts->Post()) || (IsEditing(m_lines) && !m_lines->Post()))
        return false;
    QString error;
    const bool ok =
        ::RefreshMaterialsLine(m_session, m_acts->FieldValue(QStringLiteral("MONTHWORKACT_ID")),
                               m_session.signedInUserId(), &error);
    if (!ok)
        ShowError(QStringLiteral("Материалы не пересчитаны: ") + error);
    // The act is fetched again whether or not the recalculation worked.
    RefetchAct();
    return ok;
}

bool TdmMonthWorkAct::OpenMaterials()
{
    CloseMaterials();
    if (!m_acts->Active() || m_acts->IsEmpty())
        return false;
    // Both lists get the same month bounds from the act's PERIOD_DATE, running from the month's
    // first day to its last, plus the signed-in user. The groups open first because the wares
    // depend on the current group.
    const QDate from = m_acts->FieldValue(QStringLiteral("PERIOD_DATE")).toDate();
    for (TKV_ClientDataSet *list : {m_groups, m_wares}) {
        list->Params().setValue(QStringLiteral("PERIOD_FROM"), FirstDayOfMonth(from));
        list->Params().setValue(QStringLiteral("PERIOD_TO"), LastDayOfMonth(from));
        list->Params().setValue(QStringLiteral("USER_ID"), m_session.signedInUserId());
    }
    return m_groups->Open() && m_wares->Open();
}

void TdmMonthWorkAct::CloseMaterials()
{
    m_wares->Close();
    m_groups->Close();
}

bool TdmMonthWorkAct::DeleteCurrentAct()
{
    if (!m_acts->Active() || m_acts->IsEmpty())
        return false;
    QString error;
    // The delete runs on the server through DeleteMonthWorkAct; the act list is not refreshed
    // here.
    if (DeleteMonthWorkAct(m_session, m_acts->FieldValue(QStringLiteral("MONTHWORKACT_ID")),
                           &error))
        return true;
    ShowError(QStringLiteral("Акт не удален: ") + error);
    return false;
}

bool TdmMonthWorkAct::DeleteCurrentLine()
{
    if (!m_lines->Active() || m_lines->IsEmpty())
        return false;
    const QString keyField = QStringLiteral("EXPENSELST_ID");
    const QVariant line = m_lines->FieldValue(keyField);
    // The list's saving rules apply the delete and recompute (UseItemSaving); the line's
    // deductions and ware split go with it (the tables' cascades).
    const bool deleted = m_lines->Delete() && m_lines->Lookup(keyField, line, keyField).isNull();
    RefetchLines();
    return deleted;
}

void TdmMonthWorkAct::RefetchAct()
{
    // When the act list is closed, being edited or holding pending changes, it is left alone and
    // only the lines are refetched.
    if (!m_acts->Active() || IsEditing(m_acts) || m_acts->ChangeCount() > 0) {
        RefetchLines();
        return;
    }
    const QString keyField = QStringLiteral("MONTHWORKACT_ID");
    // The current act and line keys are taken before Refresh and located afterwards, so the same
    // act and line stay current.
    const QVariant act = m_acts->FieldValue(keyField);
    const QVariant line = m_lines->FieldValue(QStringLiteral("EXPENSELST_ID"));
    m_acts->Refresh();
    if (!act.isNull())
        m_acts->Locate(keyField, act);
    if (m_lines->Active() && !line.isNull())
        m_lines->Locate(QStringLiteral("EXPENSELST_ID"), line);
    RefetchLines();
}

void TdmMonthWorkAct::RefetchLines()
{
    // Skipped while the lines are closed, being edited or holding pending changes.
    if (!m_lines->Active() || IsEditing(m_lines) || m_lines->ChangeCount() > 0)
        return;
    const QString keyField = QStringLiteral("EXPENSELST_ID");
    const QVariant line = m_lines->FieldValue(keyField);
    const QVariant deduction = m_deductions->Active()
                                   ? m_deductions->FieldValue(QStringLiteral("PERCDEDUCTIONLST_ID"))
                                   : QVariant();
    m_lines->Refresh();
    if (!line.isNull())
        m_lines->Locate(keyField, line);
    // The deductions are refreshed only when they are not being edited, then returned to the same
    // row by key.
    if (m_deductions->Active() && !IsEditing(m_deductions)) {
        m_deductions->Refresh();
        if (!deduction.isNull())
            m_deductions->Locate(QStringLiteral("PERCDEDUCTIONLST_ID"), deduction);
    }
}
