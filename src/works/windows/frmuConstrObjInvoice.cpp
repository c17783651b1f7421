/*
 * Builds the invoice document window by filling one TDocumentView description (list columns,
 * header fields, a read-only items grid, actions, print settings and callbacks) that the base
 * window turns into its pages through build(). All data goes through the TdmConstrObjInvoice
 * module created in the constructor: its invoice list drives the list page and the header, and its
 * item list drives the detail grid. Items change only through InvoiceBuilder, which runs the
 * selection window modally, then fetches the invoice and its items again and returns to the same
 * invoice. GetConstrObject writes the picked object back through the data module.
 */
#include "frmuConstrObjInvoice.h"

#include "GuidePickers.h"
#include "KV_BusyCursor.h"
#include "KV_ClientDataSet.h"
#include "KV_DBNavigator.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "dmuConstrObjInvoice.h"
#include "dmuDM.h"
#include "dmuImages.h"
#include "frmuConstrObjPackage.h"
#include "frmuConstrObject.h"
#include "uDocPage.h"
#include "uInvoiceItemColumns.h"

#include <QMdiSubWindow>

using I = TdmImages;

TfrmConstrObjInvoice::TfrmConstrObjInvoice(KvSession &session, TKV_ClientDataSet *config,
                                           QWidget *parent)
    : TfrmDocWindow(parent)
    , m_session(session)
    , m_config(config ? config : (DM ? DM->cdsMainCFG() : nullptr))
    , m_data(new TdmConstrObjInvoice(session, this))
{
    setWindowClassName(QStringLiteral("TfrmConstrObjInvoice"));
    // The callback reads m_config each time the module asks for defaults, so a new invoice takes
    // the configuration row current at insert time, not at construction.
    m_data->defaults = [this] { return InvoiceDefaults::fromConfig(m_config); };
    // makeView reads the module's data sets, so it relies on m_data having been built in the
    // initializer list above.
    build(makeView());
}

TfrmConstrObjInvoice::~TfrmConstrObjInvoice() = default;

TDocumentView TfrmConstrObjInvoice::makeView()
{
    TdmConstrObjInvoice &d = *m_data;
    TDocumentView v;
    v.windowName = QStringLiteral("frmConstrObjInvoice");
    v.helpContext = 7200;
    v.documents = d.cdsConstrobjInvoice();
    v.keyField = QStringLiteral("CONSTROBJINVOICE_ID");
    v.numberField = QStringLiteral("DOCNO");
    v.dateField = QStringLiteral("INVOICEDATE");
    v.listCaption = QStringLiteral("Накладные отгрузки");
    v.insertCaption = QStringLiteral("Добавление новой накладной");
    v.documentCaption = QStringLiteral("Накладная №");
    v.deleteName = QStringLiteral("Накладная №");

    TColumnEh number = DocColumn("DOCNO", fvtCount, "№ Док");
    number.Marker = smUpEh;
    v.listColumns = ReadOnlyColumns(
        {number, DocColumn("INVOICEDATE", fvtNon, "Дата"), MoneyColumn("INVOICESUM", "Сумма"),
         DocColumn("L_ConstrObject_Name", fvtNon, "Объект строительства"),
         DocColumn("NOTICE", fvtNon, "Примечание")});

    using K = TFieldKind;
    TKV_ClientDataSet *companies = d.cdsCompany();
    v.header = {
        HeaderField("edtDocNo", "DOCNO", "Док №:", 0, 0, K::Number),
        HeaderField("deInvoiceDate", "INVOICEDATE", "От:", 0, 1, K::Date),
        HeaderField("edtSystemName", "C_SystemName", "Система:", 0, 2, K::ReadOnly),
        HeaderField("edtNotice", "NOTICE", "Примеч.:", 1, 2),
        HeaderField("edtConstrObject", "L_ConstrObject_Name", "Участок:", 1, 0, K::ReadOnly, 2),
        LookupField("cbxCurrency", "CUR_ID", "Валюта:", 2, 0, d.cdsCurrency(), "CUR_ID",
                    "SHORT_NAME", 16),
        LookupField("cbxCustomerComp", "CUSTOMERCOMP_ID", "Заказчик", 2, 1, companies, "COMPANY_ID",
                    "COMPANY_NAME", 16),
        LookupField("cbxContractorComp", "CONTRACTORCOMP_ID", "Подрядчик", 2, 2, companies,
                    "COMPANY_ID", "COMPANY_NAME", 16),
        LookupField("cbxKindOfWork", "KINDOFWORK_ID", "Вид работ:", 3, 0, d.cdsKindOfWork(),
                    "KINDOFWORK_ID", "DESCR", 16),
        LookupField("cbxWayOfWork", "WAYOFWORK_ID", "Способ работ:", 3, 1, d.cdsWayOfWork(),
                    "WAYOFWORK_ID", "DESCR", 16),
        LookupField("cbxCommission", "COMMISSION_ID", "Комиссия:", 3, 2, d.cdsCommission(),
                    "COMMISSION_ID", "DESCR", 16),
    };
    // Index 4 is the "Участок" field, counting from 0 over the header list above (DOCNO,
    // INVOICEDATE, C_SystemName, NOTICE, L_ConstrObject_Name); reordering that list would move the
    // button onto another field.
    v.header[4].button = QStringLiteral("actGetConstrObject");
    // The last header entry is the commission lookup; it becomes a picker that opens the
    // commission guide with kind 1 on the current key.
    THeaderField &commission = v.header.last();
    commission.kind = K::Picker;
    commission.picker = [](const QVariant &key) { return PickCommission(key, 1); };
    commission.pickAction.name = QStringLiteral("actGetCommission");
    commission.pickAction.caption = QStringLiteral("Спр. Комиссий");
    commission.pickAction.hint = QStringLiteral("Выбрать из справочника комиссий");
    v.headerStretch = {{3, 1}, {5, 2}};

    // The items: deleted one by one, fetched again; added only through "Подбор".
    TDetailGridSpec items;
    items.name = QStringLiteral("Items");
    items.dataSet = d.cdsConstrObjInvoiceItem();
    items.columns = InvoiceItemColumns();
    items.frozenColumns = 2;
    items.readOnly = true;
    items.buttons = {nbDelete, nbRefresh};
    // Reads the current item row when called, not when the lambda is built, so the delete question
    // names the row being deleted.
    const auto field = [&d](const char *name) {
        return d.cdsConstrObjInvoiceItem()->FieldValue(QString::fromLatin1(name)).toString();
    };
    items.deleteText = [field] { return field("L_FULLWARETYPENAME"); };
    items.deleteRow = [this] { m_data->DeleteCurrentItem(); };
    v.details = {items};

    SetStandardDocActions(v);
    // These entries replace the standard actions' names, captions and shortcuts set just above.
    v.actions[daInsert] = {"actInsertInvoice", "Добавить накладную", "", Qt::Key_Insert};
    v.actions[daEdit] = {"actEditInvoice", "Корректировка", "Корректировка записи", Qt::Key_F2};
    v.actions[daDelete] = {"actDeleteInvoice", "Удалить запись", "", Qt::CTRL | Qt::Key_Delete};
    v.actions[daBrowse] = {"actAndSaveBrowseMode", "Сохранить и Закрыть",
                           "Сохранить накладную и перейти в режим просмотра списка накладных", {}};
    v.actions[daPrint] = {"actReportPrint", "Печать", "Просмотр и печать документа", {}};
    v.actions[daDesign].hint.clear();
    TKV_ClientDataSet *invoices = d.cdsConstrobjInvoice();
    v.ownActions = {
        DocActionSpec(
            "actGetConstrObject", "Участок", "Выбрать участок", I::imgProperty,
            apDocumentPage | apHeaderMenu, [this] { GetConstrObject(); },
            [this] { return editingDocument(); }),
        DocActionSpec(
            "actInvoiceBuilder", "Подбор", "Подбор состава накладной", I::imgInsert, apDocumentPage,
            [this] { InvoiceBuilder(); },
            [this, invoices] {
                // "Подбор" needs a current invoice, a modifiable invoice list and an open item
                // list; otherwise the action is disabled.
                return hasDocument() && invoices->CanModify() &&
                       m_data->cdsConstrObjInvoiceItem()->Active();
            }),
        DocActionSpec("actCancelBrowseMode", "Закрыть", "Закрыть накладную и перейти к списку",
                      I::imgClose, apDocumentPage,
                      [this, invoices] {
                          // A pending edit of the header is discarded, not posted, before the list
                          // page is shown.
                          if (IsEditing(invoices))
                              invoices->Cancel();
                          ShowListPage();
                      }),
    };
    v.toolBar = QStringList{"actAndSaveBrowseMode", "actInvoiceBuilder", "print", "-",
                            "actCancelBrowseMode"};
    v.printButton = QStringLiteral("btnPrintInvoice");

    v.templateName = QStringLiteral("ConstrObjInvoice.frf");
    v.documentReportName = QStringLiteral("frDBDataSetConstrobjInvoice");
    v.itemsReportName = QStringLiteral("frDBDataSetConstrObjInvoiceItemList");
    v.config = m_config;
    v.reportLists = {{QStringLiteral("frDBDataSetConstrObjInvoiceItem"), d.cdsInvoicePrintItem()}};
    v.sumInWordsField = QStringLiteral("INVOICESUM");
    v.listLookups = d.invoiceLookups();
    v.documentLists = d.documentLists();
    v.deleteDocument = [this] { return m_data->DeleteCurrentInvoice(); };

    // An invoice without an object ("Участок") gets no items.
    v.complete = [invoices] { return InvoiceComplete(*invoices); };
    v.incompleteText = QStringLiteral("Накладная не полностью заполнена");
    v.incompleteFocus = QStringLiteral("btnGetConstrObject");
    // "Обновить": the current invoice's sum recomputed, the list fetched again.
    v.refresh = [this] {
        // The busy cursor is held for the scope of the recomputation.
        KvBusyCursor busy;
        m_data->RecalcCurrentSum();
    };
    // The main menu's parameter 1 lets the list change; the window fills the main window.
    v.activated = [this, invoices](int parameter) {
        // Any parameter other than 1 makes the list read-only; for example, 0 gives a read-only
        // list and 1 an editable one.
        invoices->setReadOnly(parameter != 1);
        // Maximizes only when the window sits in an MDI frame; otherwise its size is left as it
        // is.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->showMaximized();
    };
    return v;
}

void TfrmConstrObjInvoice::GetConstrObject()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    const QVariant current = invoices->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    // Kind 1 limits the picker to objects of type 2.
    const QVariant chosen = PickConstrObject(current, 1, this);
    // A null answer keeps the current object, so closing the picker without a choice leaves the
    // invoice unchanged.
    m_data->SetInvoiceObject(chosen.isNull() ? current : chosen);
    // Recomputes the actions' enabled state after the header changed.
    UpdateActions();
}

void TfrmConstrObjInvoice::InvoiceBuilder()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    // Stops before the selection window when the invoice is incomplete (no object).
    if (!CheckComplete())
        return;
    // Both keys are read before the modal window, because the refreshes after it may move the
    // current row.
    const QVariant invoiceId = invoices->FieldValue(QStringLiteral("CONSTROBJINVOICE_ID"));
    const QVariant objectId = invoices->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    TKV_DBGridEh *grid = documentPage()->itemsGrid();
    // The items grid's footer stays hidden for the whole modal selection and is shown again after
    // it.
    grid->setFooterVisible(false);
    SelectInvoiceItems(m_session, invoiceId, objectId, m_data->cdsConstrObjInvoiceItem(), this);
    grid->setFooterVisible(true);
    // The invoice's recomputed sum and its items.
    invoices->Refresh();
    // Refresh may leave another invoice current, so the saved key returns to this invoice before
    // its items are fetched again.
    LocateDocument(invoiceId);
    m_data->cdsConstrObjInvoiceItem()->Refresh();
}
