#include "frmuConstrObjInvoice.h"

#include "GuidePickers.h"
#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBNavigator.h"
#include "KV_DocumentLists.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_Report.h"
#include "KV_SumInWords.h"
#include "KvWindowRegistry.h"
#include "dmuConstrObjInvoice.h"
#include "dmuDM.h"
#include "dmuImages.h"
#include "frmuConstrObjPackage.h"
#include "frmuConstrObject.h"
#include "frmuGuide.h"
#include "uDocListPage.h"
#include "uDocPage.h"
#include "uEnterToTab.h"
#include "uGuidePanel.h"
#include "uInvoiceItemColumns.h"
#include "uLookupPickerField.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString SumFormat = QStringLiteral("### ### ### ### ##0.##");

} // namespace

TfrmConstrObjInvoice::TfrmConstrObjInvoice(KvSession &session, TKV_ClientDataSet *config,
                                           QWidget *parent)
    : TfrmDocWindow(parent)
    , m_session(session)
    , m_config(config ? config : (DM ? DM->cdsMainCFG() : nullptr))
    , m_data(new TdmConstrObjInvoice(session, this))
{
    setWindowClassName(QStringLiteral("TfrmConstrObjInvoice"));
    m_data->defaults = [this] { return InvoiceDefaults::fromConfig(m_config); };
    build(makeView());
    createActions();
    createHeader();
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    connect(invoices, &TKV_ClientDataSet::stateChanged, this, [this] { updateInvoiceActions(); });
    connect(invoices, &TKV_ClientDataSet::reset, this, [this] { updateInvoiceActions(); });
    connect(invoices, &TKV_ClientDataSet::currentChanged, this, [this] { updateInvoiceActions(); });
    connect(m_data->cdsConstrObjInvoiceItem(), &TKV_ClientDataSet::reset, this,
            [this] { updateInvoiceActions(); });
    updateInvoiceActions();
}

TfrmConstrObjInvoice::~TfrmConstrObjInvoice() = default;

TDocumentView TfrmConstrObjInvoice::makeView()
{
    TDocumentView v;
    v.windowName = QStringLiteral("frmConstrObjInvoice");
    v.helpContext = 7200;
    v.documents = m_data->cdsConstrobjInvoice();
    v.items = m_data->cdsConstrObjInvoiceItem();
    v.keyField = QStringLiteral("CONSTROBJINVOICE_ID");
    v.numberField = QStringLiteral("DOCNO");
    v.dateField = QStringLiteral("INVOICEDATE");
    v.listCaption = QStringLiteral("Накладные отгрузки");
    v.insertCaption = QStringLiteral("Добавление новой накладной");
    v.documentCaption = QStringLiteral("Накладная №");

    TColumnEh number = DocColumn("DOCNO", fvtCount, "№ Док");
    number.Marker = smUpEh;
    TColumnEh sum = DocColumn("INVOICESUM", fvtSum, "Сумма");
    sum.FooterFormat = SumFormat;
    v.listColumns = {number, DocColumn("INVOICEDATE", fvtNon, "Дата"), sum,
                     DocColumn("L_ConstrObject_Name", fvtNon, "Объект строительства"),
                     DocColumn("NOTICE", fvtNon, "Примечание")};
    v.listColumns = ReadOnlyColumns(v.listColumns);
    v.itemColumns = InvoiceItemColumns();
    v.frozenItemColumns = 2;

    SetStandardDocActions(v);
    const auto set = [&](TDocAction which, const char *name, const char *caption, const char *hint,
                         const QKeySequence &key = {}) {
        v.actions[which] = {QString::fromLatin1(name), QString::fromUtf8(caption),
                            QString::fromUtf8(hint), key};
    };
    set(daInsert, "actInsertInvoice", "Добавить накладную", "Добавить накладную",
        QKeySequence(Qt::Key_Insert));
    set(daDelete, "actDeleteInvoice", "Удалить запись", "Удалить запись",
        QKeySequence(Qt::CTRL | Qt::Key_Delete));
    set(daEdit, "actEditInvoice", "Корректировка", "Корректировка записи",
        QKeySequence(Qt::Key_F2));
    set(daProperties, "actProperties", "Открыть документ", "Открыть карточку документа");
    set(daRefresh, "actRefresh", "Обновить", "Обновить данные");
    set(daBrowse, "actAndSaveBrowseMode", "Сохранить и Закрыть",
        "Сохранить накладную и иерейти в режим просмотра списка накладных");
    set(daPrint, "actReportPrint", "Печать", "Просмотр и печать документа");
    set(daDesign, "actReportDesign", "Дизайнер", "");
    set(daClose, "actClose", "Закрыть", "", QKeySequence(Qt::CTRL | Qt::Key_W));

    v.templateName = QStringLiteral("ConstrObjInvoice.frf");
    v.documentReportName = QStringLiteral("frDBDataSetConstrobjInvoice");
    v.itemsReportName = QStringLiteral("frDBDataSetConstrObjInvoiceItemList");
    v.prepareReport = [this](TKV_Report &report) {
        TKV_ClientDataSet *printed = m_data->cdsInvoicePrintItem();
        printed->Close();
        printed->Open();
        report.addDataSet(QStringLiteral("frDBDataSetConstrObjInvoiceItem"), printed);
        if (m_config && m_config->Active())
            report.addDataSet(QStringLiteral("frDBDataSetMainCFG"), m_config,
                              KvReportRange::CurrentRow);
        const KvDecimal sum = DecimalFromVariant(
            m_data->cdsConstrobjInvoice()->FieldValue(QStringLiteral("INVOICESUM")));
        const QString words = RoublesInWords(sum);
        report.setVariable(QStringLiteral("SumInWords"), words);
        report.OnBeforePrint = [words](const QString &memo, QString &text) {
            if (memo.compare(QLatin1String("frMemoSum"), Qt::CaseInsensitive) == 0)
                text = words;
        };
    };
    v.listLookups = m_data->invoiceLookups();
    v.documentLists = m_data->documentLists();
    v.deleteText = [this] { return InvoiceText(*m_data->cdsConstrobjInvoice()); };
    v.deleteDocument = [this] { return m_data->DeleteCurrentInvoice(); };
    return v;
}

void TfrmConstrObjInvoice::createActions()
{
    TDocPage *page = documentPage();
    const struct
    {
        const char *name;
        const char *caption;
        const char *hint;
        int image;
        void (TfrmConstrObjInvoice::*run)();
    } table[] = {
        {"actGetConstrObject", "Участок", "Выбрать участок", TdmImages::imgProperty,
         &TfrmConstrObjInvoice::GetConstrObject},
        {"actInvoiceBuilder", "Подбор", "Подбор состава накладной", TdmImages::imgInsert,
         &TfrmConstrObjInvoice::InvoiceBuilder},
        {"actCancelBrowseMode", "Закрыть", "Закрыть накладную и перейти к списку",
         TdmImages::imgClose, &TfrmConstrObjInvoice::CancelAndBrowse},
    };
    for (const auto &entry : table) {
        QAction *a =
            addPageAction(QString::fromLatin1(entry.name), QString::fromUtf8(entry.caption),
                          TdmImages::build(TdmImages::Image(entry.image)));
        a->setToolTip(QString::fromUtf8(entry.hint));
        a->setStatusTip(QString::fromUtf8(entry.hint));
        connect(a, &QAction::triggered, this, entry.run);
    }
    // "Сохранить и Закрыть" asks about an invoice without an object before it leaves.
    QAction *browse = action(daBrowse);
    disconnect(browse, &QAction::triggered, this, nullptr);
    connect(browse, &QAction::triggered, this, &TfrmConstrObjInvoice::SaveAndBrowse);
    QAction *refresh = action(daRefresh);
    disconnect(refresh, &QAction::triggered, this, nullptr);
    connect(refresh, &QAction::triggered, this, &TfrmConstrObjInvoice::RefreshInvoices);

    QToolBar *bar = page->toolBar();
    bar->addAction(browse);
    bar->addAction(documentAction(QStringLiteral("actInvoiceBuilder")));
    addPrintButton(QStringLiteral("btnPrintInvoice"), QStringLiteral("Печать"));
    bar->addSeparator();
    bar->addAction(documentAction(QStringLiteral("actCancelBrowseMode")));

    // The items: deleted one by one, fetched again; added only through "Подбор".
    TKV_DBNavigator *nav = page->itemsNavigator();
    nav->setVisibleControls({nbDelete, nbRefresh});
    nav->OnDeleteBtnClick = [this](TKV_DBNavigator *) { DeleteItem(); };
    nav->OnRefreshBtnClick = [this](TKV_DBNavigator *) {
        m_data->cdsConstrObjInvoiceItem()->Refresh();
    };
    TKV_DBGridEh *grid = page->itemsGrid();
    grid->setReadOnly(true);
    grid->installEventFilter(this);
    for (QAction *a : {browse, action(daClose)})
        grid->addAction(a);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    page->headerPanel()->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *a : {browse, documentAction(QStringLiteral("actGetConstrObject")),
                       action(daPrint), action(daDesign), action(daClose)})
        page->headerPanel()->addAction(a);
}

void TfrmConstrObjInvoice::createHeader()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    TDocPage *page = documentPage();
    QWidget *panel = page->headerPanel();
    const auto lookup = [&](const char *name, const char *key, TKV_ClientDataSet *list,
                            const char *listKey, const char *shown) {
        return page->makeLookupCombo(QString::fromLatin1(name), QString::fromLatin1(key), list,
                                     QString::fromLatin1(listKey), QString::fromLatin1(shown), 16);
    };
    m_number = page->makeNumberEdit(QStringLiteral("edtDocNo"), QStringLiteral("DOCNO"));
    QDateEdit *date =
        page->makeDateEdit(QStringLiteral("deInvoiceDate"), QStringLiteral("INVOICEDATE"));
    QLineEdit *system =
        page->makeReadOnlyEdit(QStringLiteral("edtSystemName"), QStringLiteral("C_SystemName"));
    QLineEdit *site = page->makeReadOnlyEdit(QStringLiteral("edtConstrObject"),
                                             QStringLiteral("L_ConstrObject_Name"));
    m_objectButton = new QToolButton(panel);
    m_objectButton->setObjectName(QStringLiteral("btnGetConstrObject"));
    m_objectButton->setDefaultAction(documentAction(QStringLiteral("actGetConstrObject")));
    m_objectButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *siteRow = new QWidget(panel);
    auto *siteLayout = new QHBoxLayout(siteRow);
    siteLayout->setContentsMargins(0, 0, 0, 0);
    siteLayout->addWidget(site, 1);
    siteLayout->addWidget(m_objectButton);
    QLineEdit *notice = page->makeEdit(QStringLiteral("edtNotice"), QStringLiteral("NOTICE"));
    QComboBox *currency =
        lookup("cbxCurrency", "CUR_ID", m_data->cdsCurrency(), "CUR_ID", "SHORT_NAME");
    QComboBox *customer = lookup("cbxCustomerComp", "CUSTOMERCOMP_ID", m_data->cdsCompany(),
                                 "COMPANY_ID", "COMPANY_NAME");
    QComboBox *contractor = lookup("cbxContractorComp", "CONTRACTORCOMP_ID", m_data->cdsCompany(),
                                   "COMPANY_ID", "COMPANY_NAME");
    QComboBox *kind =
        lookup("cbxKindOfWork", "KINDOFWORK_ID", m_data->cdsKindOfWork(), "KINDOFWORK_ID", "DESCR");
    QComboBox *way =
        lookup("cbxWayOfWork", "WAYOFWORK_ID", m_data->cdsWayOfWork(), "WAYOFWORK_ID", "DESCR");
    auto *commission =
        new TLookupPickerField(invoices, QStringLiteral("COMMISSION_ID"), m_data->cdsCommission(),
                               QStringLiteral("COMMISSION_ID"), QStringLiteral("DESCR"), panel);
    commission->setObjectName(QStringLiteral("lpfCommission"));
    commission->comboBox()->setObjectName(QStringLiteral("cbxCommission"));
    QAction *getCommission =
        newDocumentAction(QStringLiteral("actGetCommission"), QStringLiteral("Спр. Комиссий"));
    getCommission->setToolTip(QStringLiteral("Выбрать из справочника комиссий"));
    commission->setAction(getCommission);
    commission->setPicker([](const QVariant &key) { return PickCommission(key, 1); });
    commission->setButtonOnlyWhileEditing(true);

    page->addHeaderField(0, 0, QStringLiteral("Док №:"), m_number);
    page->addHeaderField(0, 1, QStringLiteral("От:"), date);
    page->addHeaderField(0, 2, QStringLiteral("Система.:"), system);
    page->addHeaderField(1, 0, QStringLiteral("Участок:"), siteRow, 2);
    page->addHeaderField(1, 2, QStringLiteral("Примеч.:"), notice);
    page->addHeaderField(2, 0, QStringLiteral("Валюта:"), currency);
    page->addHeaderField(2, 1, QStringLiteral("Заказчик"), customer);
    page->addHeaderField(2, 2, QStringLiteral("Подрядчик"), contractor);
    page->addHeaderField(3, 0, QStringLiteral("Вид работ:"), kind);
    page->addHeaderField(3, 1, QStringLiteral("Способ работ:"), way);
    page->addHeaderField(3, 2, QStringLiteral("Комиссия:"), commission);
    page->headerLayout()->setColumnStretch(3, 1);
    page->headerLayout()->setColumnStretch(5, 2);
    TDocPage::setTabOrder({m_number, date, notice, m_objectButton, currency, customer, contractor,
                           kind, way, commission});
    new TEnterToTab({m_number, date, notice, currency, customer, contractor, kind, way}, this);
}

void TfrmConstrObjInvoice::updateInvoiceActions()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    const bool edit = IsEditing(invoices);
    const bool any = invoices->Active() && (invoices->RecordCount() > 0 || edit);
    documentAction(QStringLiteral("actGetConstrObject"))->setEnabled(edit);
    documentAction(QStringLiteral("actInvoiceBuilder"))
        ->setEnabled(any && invoices->CanModify() && m_data->cdsConstrObjInvoiceItem()->Active());
}

void TfrmConstrObjInvoice::childActivate(int parameter)
{
    // The main menu's parameter 1 lets the list change; the window fills the main window.
    m_data->cdsConstrobjInvoice()->setReadOnly(parameter != 1);
    TfrmDocWindow::childActivate(0);
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->showMaximized();
    updateInvoiceActions();
}

void TfrmConstrObjInvoice::documentPageShown(bool inserting)
{
    updateInvoiceActions();
    focusDocumentPage(m_number, inserting);
}

bool TfrmConstrObjInvoice::CheckComplete()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    if (InvoiceComplete(*invoices))
        return !IsEditing(invoices) || invoices->Post();
    m_objectButton->setFocus();
    Prompts::current().message(Prompts::Kind::Info,
                               QStringLiteral("Накладная не полностью заполнена"));
    return false;
}

void TfrmConstrObjInvoice::GetConstrObject()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    if (!IsEditing(invoices))
        return;
    const QVariant current = invoices->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    const QVariant chosen = PickConstrObject(current, 1, this);
    m_data->SetInvoiceObject(chosen.isNull() ? current : chosen);
    updateInvoiceActions();
}

void TfrmConstrObjInvoice::InvoiceBuilder()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    if (!invoices->Active() || (invoices->IsEmpty() && !IsEditing(invoices)) || !CheckComplete())
        return;
    const QVariant invoiceId = invoices->FieldValue(QStringLiteral("CONSTROBJINVOICE_ID"));
    const QVariant objectId = invoices->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    TKV_DBGridEh *grid = documentPage()->itemsGrid();
    grid->setFooterVisible(false);
    SelectInvoiceItems(m_session, invoiceId, objectId, m_data->cdsConstrObjInvoiceItem(), this);
    grid->setFooterVisible(true);
    // The invoice's recomputed sum and its items.
    invoices->Refresh();
    LocateDocument(invoiceId);
    m_data->cdsConstrObjInvoiceItem()->Refresh();
}

void TfrmConstrObjInvoice::SaveAndBrowse()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    if (IsEditing(invoices) && !InvoiceComplete(*invoices)) {
        const Prompts::Answer answer = Prompts::current().ask(
            QStringLiteral("Накладная не полностью заполнена, отменить изменения ?"),
            Prompts::Yes | Prompts::No, Prompts::No);
        if (answer != Prompts::Yes)
            return;
        invoices->Cancel();
    }
    ShowListPage();
}

void TfrmConstrObjInvoice::CancelAndBrowse()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    if (IsEditing(invoices))
        invoices->Cancel();
    ShowListPage();
}

void TfrmConstrObjInvoice::DeleteItem()
{
    TKV_ClientDataSet *items = m_data->cdsConstrObjInvoiceItem();
    if (!items->Active() || items->IsEmpty())
        return;
    if (!ConfirmDelete(QStringLiteral("RU"),
                       items->FieldValue(QStringLiteral("L_FULLWARETYPENAME")).toString()))
        return;
    m_data->DeleteCurrentItem();
}

void TfrmConstrObjInvoice::RefreshInvoices()
{
    if (IsEditing(m_data->cdsConstrobjInvoice()))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_data->RecalcCurrentSum();
    QGuiApplication::restoreOverrideCursor();
    UpdateCaption();
}

bool TfrmConstrObjInvoice::eventFilter(QObject *watched, QEvent *event)
{
    // The user entering the items (Tab, a click, a shortcut): an invoice without an object is
    // told so; a pending edit is saved. Focus coming back from the message box is no entering.
    if (watched == documentPage()->itemsGrid() && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason)
            CheckComplete();
    }
    return TfrmDocWindow::eventFilter(watched, event);
}

void registerConstrObjInvoices()
{
    KvWindowRegistry::registerChildWindow(
        QStringLiteral("TfrmConstrObjInvoice"), []() -> KvChildWindow * {
            KvSession *session = GuideSession();
            return session ? new TfrmConstrObjInvoice(*session) : nullptr;
        });
}
