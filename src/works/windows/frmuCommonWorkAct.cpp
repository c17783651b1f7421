/*
 * Builds the summary acts window on TfrmDocWindow from the view made in makeView. The view holds
 * the list of summary acts, the header and five detail grids: the gathered and available month
 * acts, the expense and deduction summaries, and the additional expenses. TdmCommonWorkAct holds
 * the lists. The window reacts to tab changes and refills the expense kinds' pick list whenever
 * the document page is shown. Month acts can be added or removed only while the header itself is
 * not being edited.
 */
#include "frmuCommonWorkAct.h"

#include "KV_ClientDataSet.h"
#include "KV_Report.h"
#include "dmuCommonWorkAct.h"
#include "dmuDM.h"
#include "dmuImages.h"
#include "uDocPage.h"
#include "uWorkActView.h"

#include <QSignalBlocker>
#include <QTabWidget>

using I = TdmImages;

namespace {

// Indexes into the document page's detail panels, in the order makeView lists v.details;
// dAddExpences, 4, is the "Доп. затраты" grid.
enum Detail { dGathered, dAvailable, dExpenses, dDeductions, dAddExpences };
// Tab indexes within the pgcDetails tab widget, with pActs first.
enum Page { pActs, pExpenses, pAddExpences };

// A month act in the gathered or the available list.
QList<TColumnEh> monthActColumns(const char *sumField)
{
    return ReadOnlyColumns(
        {DocColumn("ACT_DATE", fvtNon, "Дата"), DocColumn("DOCNO", fvtNon, "№ док."),
         DocColumn("CONSTROBJECT_NAME", fvtNon, "Объект"), MoneyColumn(sumField, "Сумма")});
}

QList<TColumnEh> addExpenceColumns(TKV_ClientDataSet *kinds)
{
    // EQUIPSGN shows "нет" or "да" while storing 0 or 1; all three fields are listed as editable.
    TColumnEh equipment = DocColumn("EQUIPSGN", fvtNon, "Вкл. в оборуд");
    equipment.PickList = QStringList{QStringLiteral("нет"), QStringLiteral("да")};
    equipment.KeyList = QVariantList{0, 1};
    return EditableColumns(
        {KeyChoiceColumn("EXPENSEDESCR_ID", "Наименование", kinds, "EXPENSEDESCR_ID", "DESCR"),
         MoneyColumn("ADDEXPENCESUM", "Сумма"), equipment},
        {QStringLiteral("EXPENSEDESCR_ID"), QStringLiteral("ADDEXPENCESUM"),
         QStringLiteral("EQUIPSGN")});
}

TDetailGridSpec readOnlyGrid(const char *name, const char *page, TKV_ClientDataSet *list,
                             const QList<TColumnEh> &columns)
{
    TDetailGridSpec spec;
    spec.name = QString::fromLatin1(name);
    spec.page = QString::fromUtf8(page);
    spec.dataSet = list;
    spec.columns = ReadOnlyColumns(columns);
    spec.readOnly = true;
    // Read-only grids offer only the refresh button.
    spec.buttons = {nbRefresh};
    return spec;
}

} // namespace

// With no config passed in, the main data module's configuration is used; without that module as
// well, m_config stays null.
TfrmCommonWorkAct::TfrmCommonWorkAct(KvSession &session, TKV_ClientDataSet *config, QWidget *parent)
    : TfrmDocWindow(parent)
    , m_session(session)
    , m_config(config ? config : (DM ? DM->cdsMainCFG() : nullptr))
    , m_data(new TdmCommonWorkAct(session, this))
{
    setWindowClassName(QStringLiteral("TfrmCommonWorkAct"));
    // The defaults are read from the configuration each time the data module asks, not once here.
    m_data->defaults = [this] { return WorkActDefaults::fromConfig(m_config); };
    build(makeView());
    // Turning to the expenses tab reads the summaries anew, and turning back to the acts tab posts
    // a pending header edit. The additional expenses tab triggers nothing.
    connect(detailPages(), &QTabWidget::currentChanged, this, [this](int page) {
        if (page == pExpenses)
            m_data->RefreshSummaries();
        else if (page == pActs)
            postPendingAct();
    });
}

TfrmCommonWorkAct::~TfrmCommonWorkAct() = default;

QTabWidget *TfrmCommonWorkAct::detailPages() const
{
    // Null when the document page has no such tab widget; documentPageShown checks for that.
    return documentPage()->findChild<QTabWidget *>(QStringLiteral("pgcDetails"));
}

TDocumentView TfrmCommonWorkAct::makeView()
{
    TdmCommonWorkAct &d = *m_data;
    TKV_ClientDataSet *acts = d.cdsCommonWorkAct();
    TDocumentView v;
    v.windowName = QStringLiteral("frmCommonWorkAct");
    v.helpContext = 7510;
    v.documents = acts;
    v.keyField = QStringLiteral("COMMONWORKACT_ID");
    v.numberField = QStringLiteral("DOC_NO");
    v.dateField = QStringLiteral("DOC_DATE");
    v.listCaption = QStringLiteral("Сводные акты");
    v.insertCaption = QStringLiteral("Добавление нового документа");
    v.documentCaption = QStringLiteral("Документ №");
    v.deleteName = QStringLiteral("Документ №");

    TColumnEh number = DocColumn("DOC_NO", fvtCount, "№ док");
    number.Marker = smUpEh;
    v.listColumns = ReadOnlyColumns(
        {number, DocColumn("DOC_DATE", fvtNon, "Дата"),
         DocColumn("L_ConstrObjectName", fvtNon, "Объект"), MoneyColumn("DOC_SUM", "Сумма"),
         MoneyColumn("TAX_SUM", "Сумма НДС"), MoneyColumn("ETAX_SUM", "Сумма вкл НДС"),
         MoneyColumn("FULL_SUM", "Сумма с НДС")});

    v.header = WorkActHeader(d.lookups(), "DOC_NO", "deDocDate", "DOC_DATE");
    // The director's lookup becomes the header's third field, after the first two that
    // WorkActHeader supplies.
    v.header.insert(2, LookupField("cbxDirector", "DIRECTOR_ID", "Руководитель", 0, 2,
                                   d.lookups().persons, "PERSON_ID", "PERSNAME", 16));
    v.headerStretch = {{3, 1}, {5, 1}};

    // "Акты": the gathered month acts beside those no summary act holds.
    TDetailGridSpec gathered = readOnlyGrid("CommonWorkActItem", "Акты", d.cdsCommonWorkActItem(),
                                            monthActColumns("C_EXPENSE_SUM"));
    gathered.title = QStringLiteral("Акты сводного акта");
    gathered.pageSplit = Qt::Horizontal;
    gathered.entered = [this] { postPendingAct(); };
    // Makes an enable rule for one list: a document is open, its header is not being edited, and
    // the list is open with rows. For example, an empty gathered list disables "Убрать акт".
    const auto notEdited = [this](TKV_ClientDataSet *list) {
        return [this, list] {
            return hasDocument() && !editingDocument() && list->Active() && !list->IsEmpty();
        };
    };
    gathered.actions = {DocActionSpec(
        "actRemoveAct", "Убрать акт", "Убрать акт|Исключить акт из сводного акта", I::imgDelete,
        apItemPanel | apGridMenu, [this] { RemoveAct(); }, notEdited(d.cdsCommonWorkActItem()))};
    TDetailGridSpec available =
        readOnlyGrid("AvailableActs", "Акты", d.cdsAvailableActs(), monthActColumns("DOC_SUM"));
    available.title = QStringLiteral("Не включенные акты");
    // Entering either the gathered grid or the available grid first posts a pending header edit.
    available.entered = gathered.entered;
    available.doubleClicked = [this] { AddAct(); };
    available.actions = {DocActionSpec(
        "actAddAct", "Добавить акт", "Добавить акт|Включить акт в сводный акт", I::imgInsert,
        apItemPanel | apGridMenu, [this] { AddAct(); }, notEdited(d.cdsAvailableActs()))};

    // "Затраты": the expenses carried into the act by kind over the deductions by kind.
    TDetailGridSpec expenses = readOnlyGrid(
        "ExpenseSum", "Затраты", d.cdsExpenseSum(),
        {DocColumn("ITEM_NO", fvtCount, "№ п.п."),
         DocColumn("EXPENSEDESCR", fvtNon, "Наименование"), MoneyColumn("EXPENSE_SUM", "Сумма"),
         MoneyColumn("TAX_SUM", "Сумма НДС"), MoneyColumn("FULL_SUM", "Сумма с НДС")});
    TDetailGridSpec deductions = readOnlyGrid(
        "PercDeductionSum", "Затраты", d.cdsPercDeductionSum(),
        {DocColumn("ITEM_NO", fvtNon, "№ п.п."),
         DocColumn("PERCDEDUCTION_DESCR", fvtNon, "Наименование"),
         DocColumn("MAINPERCENT", fvtNon, "Процент"), MoneyColumn("PERC_DEDUCTION_SUM", "Сумма")});
    deductions.title = QStringLiteral("Налоги");

    TDetailGridSpec extra;
    extra.name = QStringLiteral("AddExpence");
    extra.title = QStringLiteral("Доп. затраты");
    extra.dataSet = d.cdsAddExpence();
    // These columns are built without the kinds list; fillPickLists rebuilds them with the expense
    // kinds when the document page is shown.
    extra.columns = addExpenceColumns(nullptr);
    // The row's kind name, read from L_ExpenseDescr, serves as the text naming the row on
    // deletion.
    extra.deleteText = [&d] {
        return d.cdsAddExpence()->FieldValue(QStringLiteral("L_ExpenseDescr")).toString();
    };
    v.details = {gathered, available, expenses, deductions, extra};

    SetStandardDocActions(v);
    // The standard document actions stay, but insert, edit, delete, browse, print and design get
    // their own names, texts and keys.
    v.actions[daInsert] = {"actInsertInvoice", "Добавить запись", "", Qt::Key_Insert};
    v.actions[daEdit] = {"actEditInvoice", "Корректировка", "", Qt::Key_F2};
    v.actions[daDelete] = {"actDeleteInvoice", "Удалить запись", "", Qt::CTRL | Qt::Key_Delete};
    v.actions[daProperties].hint = QStringLiteral("Открыть документ");
    v.actions[daBrowse] = {
        "actBrowseMode", "К списку", "Перейти в режим просмотра списка сводных актов", {}};
    v.actions[daPrint] = {"actPrintReport", "Печать", "Просмотр и печать документа", {}};
    v.actions[daDesign] = {"actDesignReport", "Дизайнер отчета", "", {}};
    v.ownActions = {GetConstrObjectAction(this, [this] { GetConstrObject(); })};

    v.templateName = QStringLiteral("CommonWorkAct.frf");
    v.documentReportName = QStringLiteral("frDBDataSetCommonWorkAct");
    v.itemsReportName = QStringLiteral("frdsCommonWorkActItem");
    v.sumInWordsField = QStringLiteral("FULL_SUM");
    v.prepareReport = [this](TKV_Report &report) {
        // The gathered acts may have changed since: the sum and the summaries read anew.
        m_data->RecalcCurrent();
        m_data->RefreshSummaries();
        // The summaries, just refreshed above, are handed to the report under their own data set
        // names.
        report.addDataSet(QStringLiteral("frdsCommonWorkActExpenseLst"), m_data->cdsExpenseSum());
        report.addDataSet(QStringLiteral("frdsCommonWorkActPercDeductionLst"),
                          m_data->cdsPercDeductionSum());
    };
    // The additional expenses as the server keeps them (money with its kopecks).
    v.reportLists = {{QStringLiteral("frdsAddExpence"), d.cdsAddExpence()}};
    v.listLookups = d.actLookups();
    v.documentLists = d.documentLists();
    v.deleteDocument = [this] { return m_data->DeleteCurrentAct(); };
    // The list fetched again with the current act's sum recomputed.
    v.refresh = [this] { m_data->RecalcCurrent(); };
    v.activated = MainMenuActivation(acts, this);
    return v;
}

void TfrmCommonWorkAct::fillPickLists()
{
    // Replaces the whole column set of the fifth detail grid, so its kinds pick list reflects the
    // current expense descriptions.
    documentPage()
        ->detailPanels()
        .at(dAddExpences)
        ->grid()
        ->setColumns(addExpenceColumns(m_data->cdsExpenseDescr()));
}

void TfrmCommonWorkAct::documentPageShown(bool inserting)
{
    fillPickLists();
    if (QTabWidget *pages = detailPages()) {
        // The blocker keeps this tab switch from firing the handler set in the constructor, so
        // showing the page neither posts nor refreshes anything.
        const QSignalBlocker quiet(pages);
        pages->setCurrentIndex(pActs);
    }
    UpdateCaption();
    TfrmDocWindow::documentPageShown(inserting);
}

void TfrmCommonWorkAct::postPendingAct()
{
    TKV_ClientDataSet *acts = m_data->cdsCommonWorkAct();
    // Posts only while the header is being edited or inserted; the actions are updated either way.
    if (IsEditing(acts))
        acts->Post();
    UpdateActions();
}

void TfrmCommonWorkAct::GetConstrObject()
{
    // The choice goes through the shared work-act object picker over the objects lookup, after
    // which the action states are refreshed.
    PickWorkActObject(*m_data->cdsCommonWorkAct(), *m_data->lookups().objects, this);
    UpdateActions();
}

void TfrmCommonWorkAct::AddAct()
{
    // Ignored while the header is being edited, and so is removing below; the actions are
    // refreshed in both cases.
    if (!editingDocument())
        m_data->AddAct();
    UpdateActions();
}

void TfrmCommonWorkAct::RemoveAct()
{
    if (!editingDocument())
        m_data->RemoveAct();
    UpdateActions();
}
