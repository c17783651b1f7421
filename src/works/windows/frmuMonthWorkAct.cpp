/*
 * Builds the month work act window on the shared document window: makeView describes the list, the
 * header fields, the four detail grids and the actions over the data module TdmMonthWorkAct, and
 * build turns that description into pages. The expense and deduction grids start without pick
 * lists, and fillPickLists fills them from the data module's kinds each time the document page is
 * shown. Selecting the second detail tab runs ShowMaterialsPage, which closes the month's material
 * lists, recomputes them when the act has its object, and reopens them. Browsing back, closing the
 * window and printing also touch those lists. A combo box and three list actions share SetFilter,
 * which keeps the combo and the data module's closed filter in step.
 */
#include "frmuMonthWorkAct.h"

#include "KV_BusyCursor.h"
#include "KV_ClientDataSet.h"
#include "KV_DBNavigator.h"
#include "KV_LIB.h"
#include "KV_Report.h"
#include "KvWindowRegistry.h"
#include "dmuDM.h"
#include "dmuImages.h"
#include "dmuMonthWorkAct.h"
#include "frmuConstrObject.h"
#include "uDocListPage.h"
#include "uDocPage.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>

using I = TdmImages;

namespace {

const QString NoObject = QStringLiteral("Не выбран объект строительства (производства)");
// The act's sums show a third decimal when one is there.
const QString ActSumFormat = QStringLiteral("### ### ### ### ##0.###");

// Indexes into the document page's detail panels. They follow the order of v.details in makeView
// (lines, deductions, groups, wares), so the two must change together.
enum Detail { dLines, dDeductions, dGroups, dWares };

// A money column whose footer format is replaced by ActSumFormat.
TColumnEh actMoney(const char *field, const char *title)
{
    TColumnEh c = MoneyColumn(field, title);
    c.FooterFormat = ActSumFormat;
    return c;
}

// A column choosing a key of list (its shown text), the placeholder 0 left out.
TColumnEh keyColumn(const char *field, const char *title, TKV_ClientDataSet *list,
                    const char *listKey, const char *shown)
{
    // With no list, or a closed one, the column comes back without pick or key lists, which is how
    // makeView first builds them.
    TColumnEh c = DocColumn(field, fvtNon, title);
    if (!list || !list->Active())
        return c;
    const QString key = QString::fromLatin1(listKey);
    // The current row's key is kept so that Locate after the scan puts the cursor back where it
    // was.
    const QVariant current = list->FieldValue(key);
    // Walks every row, since First and Next report whether a row was reached and Eof also stops
    // the loop. PickList and KeyList grow in step, so entry i of one matches entry i of the other.
    // Example: keys 0, 5 and 7 give two entries, one for 5 and one for 7.
    for (bool more = list->First(); more && !list->Eof(); more = list->Next()) {
        const QVariant value = list->FieldValue(key);
        if (value.toLongLong() == 0)
            continue;
        c.PickList << list->FieldValue(QString::fromLatin1(shown)).toString();
        c.KeyList << value;
    }
    list->Locate(key, current);
    return c;
}

QList<TColumnEh> lineColumns(TKV_ClientDataSet *kinds)
{
    // TAXSGN is shown as a two-item choice: key 0 as нет and key 1 as да.
    TColumnEh included =
        DocColumn("TAXSGN", fvtNon, "Вкл. в св. акт", "Признак включения затрат в сводный акт");
    included.PickList = QStringList{QStringLiteral("нет"), QStringLiteral("да")};
    included.KeyList = QVariantList{0, 1};
    // The second list, handed to EditableColumns with the columns, names four of the seven fields:
    // kind, tax percent, inclusion sign and sum. The computed sums are not in it. A null kinds
    // gives a kind column without choices.
    return EditableColumns(
        {keyColumn("EXPENSEDESCR_ID", "Вид затрат", kinds, "EXPENSEDESCR_ID", "DESCR"),
         TaxColumn("TAX_PRC"), included, MoneyColumn("EXPENSESUM", "Сумма"),
         MoneyColumn("C_Tax_Sum", "Сумма НДС"), MoneyColumn("C_Full_Sum", "Сумма с НДС"),
         DocColumn("C_PERCDEDUCTION_SUM", fvtNon, "C_PERCDEDUCTION_SUM")},
        {QStringLiteral("EXPENSEDESCR_ID"), QStringLiteral("TAX_PRC"), QStringLiteral("TAXSGN"),
         QStringLiteral("EXPENSESUM")});
}

QList<TColumnEh> deductionColumns(TKV_ClientDataSet *kinds)
{
    // Follows the same pattern as lineColumns: the deduction kind takes its choices from kinds
    // when one is given, and only PERCENTDEDUCTION_ID is named in the second list.
    return EditableColumns(
        {keyColumn("PERCENTDEDUCTION_ID", "Вид Отчислений", kinds, "PERCENTDEDUCTION_ID", "DESCR"),
         DocColumn("RO_MAINPERCENT", fvtNon, "Процент"), MoneyColumn("C_SUM", "Сумма")},
        {QStringLiteral("PERCENTDEDUCTION_ID")});
}

} // namespace

// A null config means the client data module's main configuration, or null when DM is not set
// either.
TfrmMonthWorkAct::TfrmMonthWorkAct(KvSession &session, TKV_ClientDataSet *config, QWidget *parent)
    : TfrmDocWindow(parent)
    , m_session(session)
    , m_config(config ? config : (DM ? DM->cdsMainCFG() : nullptr))
    , m_data(new TdmMonthWorkAct(session, this))
{
    setWindowClassName(QStringLiteral("TfrmMonthWorkAct"));
    // New acts' defaults are read from m_config each time the lambda runs, not once here, so they
    // follow the configuration row's current values.
    m_data->defaults = [this] { return MonthActDefaults::fromConfig(m_config); };
    // createFilter and the tab connection come after build, as they look up the list page's tool
    // bar and the document page's tab widget.
    build(makeView());
    createFilter();
    // Tab 0 is "Затраты" and tab 1 is "Раздел материалов". Each switch to tab 1 recomputes the
    // materials.
    connect(detailPages(), &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            ShowMaterialsPage();
    });
}

TfrmMonthWorkAct::~TfrmMonthWorkAct() = default;

QTabWidget *TfrmMonthWorkAct::detailPages() const
{
    // Found by object name. It is null when the document page has no such child, a case
    // documentPageShown checks.
    return documentPage()->findChild<QTabWidget *>(QStringLiteral("pgcDetails"));
}

TDocumentView TfrmMonthWorkAct::makeView()
{
    TdmMonthWorkAct &d = *m_data;
    TDocumentView v;
    v.windowName = QStringLiteral("frmMonthWorkAct");
    v.helpContext = 7500;
    v.documents = d.cdsMonthWorkAct();
    v.keyField = QStringLiteral("MONTHWORKACT_ID");
    v.numberField = QStringLiteral("DOCNO");
    v.dateField = QStringLiteral("ACT_DATE");
    v.listCaption = QStringLiteral("Месячные акты");
    v.insertCaption = QStringLiteral("Добавление нового документа");
    v.documentCaption = QStringLiteral("Месячный акт №");
    v.deleteName = QStringLiteral("Месячный акт №");

    TColumnEh number = DocColumn("DOCNO", fvtNon, "№ докум.");
    number.Marker = smUpEh;
    v.listColumns = ReadOnlyColumns(
        {number, DocColumn("ACT_DATE", fvtNon, "Дата"),
         DocColumn("L_ConstrObjectName", fvtNon, "Объект"), actMoney("DOC_SUM", "Сумма"),
         actMoney("C_Tax_Sum", "Сумма НДС"), actMoney("C_Full_Sum", "Общ. сумма")});

    using K = TFieldKind;
    TKV_ClientDataSet *companies = d.cdsCompany();
    TKV_ClientDataSet *persons = d.cdsPersonnel();
    v.header = {
        HeaderField("edtDocNo", "DOCNO", "Док №:", 0, 0, K::Number),
        HeaderField("deActDate", "ACT_DATE", "От:", 0, 1, K::Date),
        HeaderField("dePeriodDate", "PERIOD_DATE", "Период", 0, 2, K::Date),
        HeaderField("edtConstrObject", "L_ConstrObjectName", "Система:", 1, 0, K::ReadOnly, 2),
        ChoiceField("cbxTaxPrc", "TAX_PRC", "% НДС", 1, 2, TaxChoices()),
        LookupField("cbxCustomerComp", "CUSTOMERCOMP_ID", "Заказчик", 2, 0, companies, "COMPANY_ID",
                    "COMPANY_NAME", 16),
        LookupField("cbxContractorComp", "CONTRACTORCOMP_ID", "Подрядчик", 2, 1, companies,
                    "COMPANY_ID", "COMPANY_NAME", 16),
        LookupField("cbxKindOfWork", "KINDOFWORK_ID", "Вид работ:", 3, 0, d.cdsKindOfWork(),
                    "KINDOFWORK_ID", "DESCR", 16),
        LookupField("cbxWayOfWork", "WAYOFWORK_ID", "Способ работ:", 3, 1, d.cdsWayOfWork(),
                    "WAYOFWORK_ID", "DESCR", 16),
        LookupField("cbxCustomerPerson", "CUSTOMERPERSON_ID", "Предст. з.", 2, 2, persons,
                    "PERSON_ID", "PERSNAME", 16),
        LookupField("cbxContractorPerson", "CONTRACTORPERSON_ID", "Предст. п.", 3, 2, persons,
                    "PERSON_ID", "PERSNAME", 16),
    };
    // Entry 3 is edtConstrObject, the read-only "Система:" field, and the object picker action
    // sits beside it. This index must follow the order of the list above.
    v.header[3].button = QStringLiteral("actGetConstrObject");
    v.headerStretch = {{3, 1}, {5, 1}};

    // "Затраты": the lines over the deductions of the current line.
    TDetailGridSpec lines;
    lines.name = QStringLiteral("ExpenseLst");
    lines.page = QStringLiteral("Затраты");
    lines.dataSet = d.cdsExpenseLst();
    // No pick list yet: the expense kinds are filled in by fillPickLists when the document page is
    // shown.
    lines.columns = lineColumns(nullptr);
    // The grid's insert button goes through AddExpenseLine, so no line is added to an act without
    // its object.
    lines.buttonRuns = {{nbInsert, [this] { AddExpenseLine(); }}};
    // Names the current line by its L_ExpenseDescr when it is deleted.
    lines.deleteText = [&d] {
        return d.cdsExpenseLst()->FieldValue(QStringLiteral("L_ExpenseDescr")).toString();
    };
    // Deleting a line is left to the data module's DeleteCurrentLine.
    lines.deleteRow = [this] { m_data->DeleteCurrentLine(); };
    // Entering the grid first checks the act's object. The deductions grid shares the same check.
    lines.entered = [this] { RequireActObject(); };
    lines.actions = {
        DocActionSpec(
            "actWareSumRefresh", "Материалы (расчет затрат)",
            "Материалы (расчет затрат)|Добавить, или обновить информацию по затратам на материалы",
            I::imgRefresh, apItemPanel | apGridMenu, [this] { RefreshMaterialsLine(); },
            [this] { return hasDocument() && m_data->cdsExpenseLst()->Active(); }),
    };
    TDetailGridSpec deductions;
    deductions.name = QStringLiteral("PercDeductionLst");
    deductions.page = lines.page;
    deductions.dataSet = d.cdsPercDeductionLst();
    deductions.columns = deductionColumns(nullptr);
    deductions.entered = lines.entered;
    // A deduction belongs to the current line, so it is appended only when the act has its object,
    // the line is not being edited and at least one line exists.
    deductions.buttonRuns = {{nbInsert, [this] {
                                  if (RequireActObject() && !IsEditing(m_data->cdsExpenseLst()) &&
                                      !m_data->cdsExpenseLst()->IsEmpty())
                                      AppendDetail(dDeductions);
                              }}};

    // "Раздел материалов": the groups of the act's month beside the wares of the current one.
    TDetailGridSpec groups;
    groups.name = QStringLiteral("WareGroup");
    groups.page = QStringLiteral("Раздел материалов");
    groups.pageSplit = Qt::Horizontal;
    groups.dataSet = d.cdsWareGroup();
    groups.columns = ReadOnlyColumns(
        {DocColumn("WAREGROUPNAME", fvtNon, "Группа"), MoneyColumn("SUM_VALUE", "Сумма")});
    // The group sum column shows no footer.
    groups.columns[1].Footer = fvtNon;
    groups.readOnly = true;
    // Both material grids are read-only and have no navigator buttons.
    groups.buttons.clear();
    TDetailGridSpec wares;
    wares.name = QStringLiteral("WareSumLst");
    wares.page = groups.page;
    wares.dataSet = d.cdsWareSumLst();
    wares.columns = ReadOnlyColumns(
        {DocColumn("C_ITEM_NO", fvtNon, "№ п.п."), DocColumn("WAREGROUPNAME", fvtNon, "Группа"),
         DocColumn("WARETYPENAME", fvtNon, "Наименование"),
         DocColumn("WARETYPEMARK", fvtNon, "Марка"), DocColumn("S_QUANTITY", fvtNon, "Кол-во"),
         DocColumn("MEASURESHORTNAME", fvtNon, "Ед. изм."), DocColumn("ITEMCOST", fvtNon, "Цена"),
         MoneyColumn("SUM_VALUE", "Сумма"), DocColumn("TAXPERCENT", fvtNon, "% НДС"),
         MoneyColumn("C_Tax_Sum", "Сумма НДС"), MoneyColumn("C_Full_Sum", "Общ. сумма с НДС")});
    wares.readOnly = true;
    wares.buttons.clear();
    v.details = {lines, deductions, groups, wares};

    SetStandardDocActions(v);
    // The standard actions keep their places but take this window's names, captions and shortcuts.
    v.actions[daInsert] = {"actInsertInvoice", "Добавить запись", "", Qt::Key_Insert};
    v.actions[daEdit] = {"actEditInvoice", "Корректировка", "", Qt::Key_F2};
    v.actions[daDelete] = {"actDeleteInvoice", "Удалить запись", "", Qt::CTRL | Qt::Key_Delete};
    v.actions[daProperties].hint = QStringLiteral("Открыть документ");
    v.actions[daBrowse] = {"actBrowseMode", "К списку", "Перейти в режим просмотра списка", {}};
    v.actions[daPrint] = {"actReportPrint", "Печать", "Просмотр и печать документа", {}};
    v.actions[daDesign].hint.clear();
    TKV_ClientDataSet *acts = d.cdsMonthWorkAct();
    v.ownActions = {
        DocActionSpec(
            "actGetConstrObject", "Участок", "Выбрать участок", I::imgProperty,
            apDocumentPage | apHeaderMenu, [this] { GetConstrObject(); },
            [this] { return editingDocument(); }),
    };
    // Each filter action runs SetFilter with its kind, the same index the combo box uses (0 all, 1
    // closed, 2 not closed). Each is enabled only while the acts are open.
    const auto filterAction = [this, acts](const char *name, const char *caption, const char *hint,
                                           int kind) {
        return DocActionSpec(
            name, caption, hint, I::imgFilter, apListPage, [this, kind] { SetFilter(kind); },
            [acts] { return acts->Active(); });
    };
    v.ownActions << filterAction("actFilterAll", "Все документы", "Все документы", 0)
                 << filterAction("actFilterClosed", "Закрытые",
                                 "Показать только закрытые документы", 1)
                 << filterAction("actFilterNotClosed", "Не закрытые",
                                 "Показать только не закрытые документы", 2);

    v.templateName = QStringLiteral("MonthWorkAct.frf");
    v.documentReportName = QStringLiteral("frDBDataSetMonthWorkAct");
    v.itemsReportName = QStringLiteral("frDBDataSetExpenseLst");
    v.sumInWordsField = QStringLiteral("C_Full_Sum");
    v.prepareReport = [this](TKV_Report &report) {
        // The materials line is brought up to date and the month's lists read for the form.
        m_data->RefreshMaterials();
        m_data->OpenMaterials();
        report.addDataSet(QStringLiteral("frDBDataSetdsPercDeductionLst"),
                          m_data->cdsPercDeductionLst());
        report.addDataSet(QStringLiteral("frDBDataSetMonthWorkActWareSumLst"),
                          m_data->cdsWareSumLst());
        report.addDataSet(QStringLiteral("frdsMonthWorkActWareGroup"), m_data->cdsWareGroup());
    };
    v.listLookups = d.actLookups();
    v.documentLists = d.documentLists();
    // Deleting an act is left to the data module, and its result is handed back to the shared
    // window.
    v.deleteDocument = [this] { return m_data->DeleteCurrentAct(); };

    // An act without its object gets no lines.
    v.complete = [this] { return m_data->ActComplete(); };
    v.incompleteText = NoObject;
    v.incompleteFocus = QStringLiteral("btnGetConstrObject");
    // Leaving the document page closes the month's material lists and never refuses.
    v.browse = [this] {
        m_data->CloseMaterials();
        return true;
    };
    // The main menu's parameter 1 lets the list change; the window fills the main window.
    v.activated = [this, acts](int parameter) {
        acts->setReadOnly(parameter != 1);
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->showMaximized();
    };
    return v;
}

void TfrmMonthWorkAct::createFilter()
{
    // Adds a caption and the filter combo after a separator on the list page's tool bar. The order
    // of the items is the kind that SetFilter takes.
    QToolBar *bar = listPage()->toolBar();
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Фильтр "), bar));
    m_filter = new QComboBox(bar);
    m_filter->setObjectName(QStringLiteral("cbxFilter"));
    m_filter->addItems(
        {QStringLiteral("Все"), QStringLiteral("Закрытые"), QStringLiteral("Не закрытые")});
    bar->addWidget(m_filter);
    // QComboBox emits activated only on a user's choice, with the index already set.
    // setCurrentIndex in SetFilter does not emit it, so the two do not loop.
    connect(m_filter, &QComboBox::activated, this, &TfrmMonthWorkAct::SetFilter);
}

void TfrmMonthWorkAct::SetFilter(int kind)
{
    // Brings the combo in step when the call comes from a filter action.
    if (m_filter->currentIndex() != kind)
        m_filter->setCurrentIndex(kind);
    m_data->setClosedFilter(kind);
    // The actions' enabled state is checked again once the list has changed.
    UpdateActions();
}

void TfrmMonthWorkAct::fillPickLists()
{
    // Panels follow the Detail order. The grids get new columns carrying the kinds of expense and
    // deduction as the data module's lists hold them at this moment.
    const QList<TDetailGridPanel *> &panels = documentPage()->detailPanels();
    panels.at(dLines)->grid()->setColumns(lineColumns(m_data->cdsExpenseDescr()));
    panels.at(dDeductions)->grid()->setColumns(deductionColumns(m_data->cdsPercentDeduction()));
}

void TfrmMonthWorkAct::documentPageShown(bool inserting)
{
    // The pick lists are rebuilt on every show, so kinds added in the meantime appear.
    fillPickLists();
    if (QTabWidget *pages = detailPages()) {
        const QSignalBlocker quiet(pages); // "Затраты" shows without recomputing materials
        pages->setCurrentIndex(0);
    }
    UpdateCaption();
    TfrmDocWindow::documentPageShown(inserting);
}

void TfrmMonthWorkAct::closeEvent(QCloseEvent *event)
{
    // The material lists are closed even if the base class then refuses the close.
    m_data->CloseMaterials();
    TfrmDocWindow::closeEvent(event);
    // Only an accepted close resets the filter to all, so the next opening starts with every act.
    if (event->isAccepted() && m_filter) {
        m_filter->setCurrentIndex(0);
        m_data->setClosedFilter(0);
    }
}

void TfrmMonthWorkAct::GetConstrObject()
{
    TKV_ClientDataSet *acts = m_data->cdsMonthWorkAct();
    // Only an act being edited can change its object.
    if (!IsEditing(acts))
        return;
    const QVariant current = acts->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    // A null answer means nothing was chosen, and the current object is then set again.
    const QVariant chosen = PickConstrObject(current, 3, this);
    m_data->SetActObject(chosen.isNull() ? current : chosen);
    UpdateActions();
}

bool TfrmMonthWorkAct::RequireActObject()
{
    // Runs the shared window's completeness check. makeView supplies its complete hook, its
    // message NoObject and the widget to focus.
    return CheckComplete();
}

void TfrmMonthWorkAct::AddExpenseLine()
{
    if (RequireActObject())
        AppendDetail(dLines);
}

void TfrmMonthWorkAct::RefreshMaterialsLine()
{
    if (RequireActObject())
        m_data->RefreshMaterials();
}

void TfrmMonthWorkAct::ShowMaterialsPage()
{
    // The busy cursor is held for the whole call, and KvTellBusy is switched on and back off
    // around the work.
    KvBusyCursor busy;
    KvTellBusy(true);
    // The month's lists are closed first so that OpenMaterials reads them afresh, after the
    // recompute when there is one.
    m_data->CloseMaterials();
    if (RequireActObject())
        m_data->RefreshMaterials();
    // The lists open even when the act has no object, only without the recompute.
    m_data->OpenMaterials();
    KvTellBusy(false);
}
