/*
 * Shows shipment invoices as a list and, for a single invoice, as a header plus a grid of items.
 * All data comes from TdmConstrObjInvoice. makeView describes columns, captions, actions and
 * report hooks to the base document window through build(), and then this window adds its own
 * actions, toolbar and header editors bound to the invoice dataset. Changes of state, reset or
 * current row on the invoices, and a reset of the items, all lead to updateInvoiceActions. Before
 * items are selected, or when the user enters the items grid, CheckComplete posts a complete
 * pending edit or refuses an incomplete one. registerConstrObjInvoices lets the window registry
 * create this window against the guide session.
 */
#include "frmuConstrObjInvoice.h"

#include "GuidePickers.h"
#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBNavigator.h"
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
#include "uLookupPickerField.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// Footer format shared by the invoice-sum column in the list and the item-sum column in the items
// grid.
const QString SumFormat = QStringLiteral("### ### ### ### ##0.##");

// Builds a read-only grid column for a dataset field. The footer defaults to none, and a null
// title or hint leaves that property unset. Field names are read as Latin-1 and the Cyrillic
// titles and hints as UTF-8.
TColumnEh column(const char *field, TFooterValueType footer = fvtNon, const char *title = nullptr,
                 const char *hint = nullptr)
{
    TColumnEh c;
    c.FieldName = QString::fromLatin1(field);
    if (title)
        c.Title = QString::fromUtf8(title);
    if (hint)
        c.Hint = QString::fromUtf8(hint);
    c.Footer = footer;
    c.ReadOnly = true;
    return c;
}

// True while the dataset holds an unposted change, whether an existing row is being edited or a
// new one inserted. Saving, cancelling, object picking and focus handling below all branch on it.
bool editing(const TKV_ClientDataSet *ds)
{
    return ds->State() == KvDataSetState::Edit || ds->State() == KvDataSetState::Insert;
}

} // namespace

// The config falls back to the main data module's config dataset and can still end up null.
// prepareReport checks for that before using it.
TfrmConstrObjInvoice::TfrmConstrObjInvoice(KvSession &session, TKV_ClientDataSet *config,
                                           QWidget *parent)
    : TfrmDocWindow(parent)
    , m_session(session)
    , m_config(config ? config : (DM ? DM->cdsMainCFG() : nullptr))
    , m_data(new TdmConstrObjInvoice(session, this))
{
    setWindowClassName(QStringLiteral("TfrmConstrObjInvoice"));
    // The lambda reads m_config on every call rather than once, so new invoices take the config's
    // values at the moment they are created.
    m_data->defaults = [this] { return InvoiceDefaults::fromConfig(m_config); };
    // build() receives the view before actions and header are made, because both of those work on
    // documentPage() and on the standard actions the view declares.
    build(makeView());
    createActions();
    createHeader();
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    connect(invoices, &TKV_ClientDataSet::stateChanged, this, [this] { updateInvoiceActions(); });
    connect(invoices, &TKV_ClientDataSet::reset, this, [this] { updateInvoiceActions(); });
    connect(invoices, &TKV_ClientDataSet::currentChanged, this, [this] { updateInvoiceActions(); });
    connect(m_data->cdsConstrObjInvoiceItem(), &TKV_ClientDataSet::reset, this,
            [this] { updateInvoiceActions(); });
    // Sets the initial enabled state, since none of the signals above has fired yet.
    updateInvoiceActions();
}

TfrmConstrObjInvoice::~TfrmConstrObjInvoice() = default;

// Describes the whole document to the base window: datasets, key, number and date fields,
// captions, grid columns, action names and shortcuts, report names and the delete hooks.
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

    // The count footer under the number column gives the number of invoices listed, and the marker
    // shows ascending order on that column.
    TColumnEh number = column("DOCNO", fvtCount, "№ Док");
    number.Marker = smUpEh;
    TColumnEh sum = column("INVOICESUM", fvtSum, "Сумма");
    sum.FooterFormat = SumFormat;
    v.listColumns = {number, column("INVOICEDATE", fvtNon, "Дата"), sum,
                     column("L_ConstrObject_Name", fvtNon, "Объект строительства"),
                     column("NOTICE", fvtNon, "Примечание")};
    TColumnEh itemSum = column("C_SUM_VALUE", fvtSum, "Сумма");
    itemSum.FooterFormat = SumFormat;
    v.itemColumns = {column("ITEM_NO", fvtCount, "п.№", "№ по порядку"),
                     column("L_FULLWARETYPENAME", fvtNon, "Наименование", "Наименование товара"),
                     column("QUANTITY", fvtNon, "Кол.", "Количество"),
                     column("L_MEASURESHORTNAME", fvtNon, "Ед. изм.", "Единица измерения"),
                     column("ITEMCOST", fvtNon, "Цена пост.", "Цена поставщика"),
                     column("L_CUR_SHORT_NAME", fvtNon, "Вал."),
                     itemSum,
                     column("L_CONSTROBJECT_NAME", fvtNon, "Объект стр.", "Объект строительства"),
                     column("NOTICE", fvtNon, "Примечание")};
    // The first two item columns, the running number and the ware name, stay in place while the
    // grid scrolls sideways.
    v.frozenItemColumns = 2;

    // The standard actions are filled first. The set lambda then overrides name, caption, hint and
    // shortcut per action, and an omitted key becomes an empty sequence.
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
    // Runs before each print. The print-items dataset is closed and reopened so it holds the
    // current invoice's items. The config is attached only when it is active, and then only its
    // current row. INVOICESUM is spelled out in roubles and given both as the SumInWords variable
    // and as the text of the memo named frMemoSum, whose name is compared case-insensitively. The
    // words are captured by value because OnBeforePrint outlives this lambda's call.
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
    // Both delete hooks act on the current invoice row. The text feeds the confirmation, and the
    // data module performs the deletion.
    v.deleteText = [this] { return InvoiceText(*m_data->cdsConstrobjInvoice()); };
    v.deleteDocument = [this] { return m_data->DeleteCurrentInvoice(); };
    return v;
}

// Searches the actions created in this window first, which includes the commission action from
// createHeader. It then falls back to any child QAction with that object name, which covers the
// standard actions, and returns null if neither matches. Callers dereference the result unchecked,
// so the names used must exist.
QAction *TfrmConstrObjInvoice::invoiceAction(const QString &name) const
{
    for (QAction *a : m_invoiceActions) {
        if (a->objectName() == name)
            return a;
    }
    return findChild<QAction *>(name);
}

// Creates the window's own actions from a table of name, caption, hint, image and member function.
// It then puts the toolbar together, restricts the items navigator and fills the context menus of
// the grid and header.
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
    // Each action's hint serves as both tooltip and status tip. The action is added to the
    // document page and kept in m_invoiceActions so that invoiceAction finds it.
    for (const auto &entry : table) {
        auto *a = new QAction(TdmImages::build(TdmImages::Image(entry.image)),
                              QString::fromUtf8(entry.caption), this);
        a->setObjectName(QString::fromLatin1(entry.name));
        a->setToolTip(QString::fromUtf8(entry.hint));
        a->setStatusTip(QString::fromUtf8(entry.hint));
        connect(a, &QAction::triggered, this, entry.run);
        page->addAction(a);
        m_invoiceActions << a;
    }
    // "Сохранить и Закрыть" asks about an invoice without an object before it leaves.
    QAction *browse = action(daBrowse);
    // Drops every connection this window had on the browse action's trigger, so only SaveAndBrowse
    // runs. The same is done for refresh with RefreshInvoices.
    disconnect(browse, &QAction::triggered, this, nullptr);
    connect(browse, &QAction::triggered, this, &TfrmConstrObjInvoice::SaveAndBrowse);
    QAction *refresh = action(daRefresh);
    disconnect(refresh, &QAction::triggered, this, nullptr);
    connect(refresh, &QAction::triggered, this, &TfrmConstrObjInvoice::RefreshInvoices);

    QToolBar *bar = page->toolBar();
    bar->addAction(browse);
    bar->addAction(invoiceAction(QStringLiteral("actInvoiceBuilder")));
    // Split button: clicking its body triggers print, and its arrow opens a menu holding print and
    // the report designer.
    auto *print = new QToolButton(bar);
    print->setObjectName(QStringLiteral("btnPrintInvoice"));
    print->setText(QStringLiteral("Печать"));
    print->setIcon(TdmImages::build(TdmImages::imgPrint));
    print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    print->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(print);
    menu->addAction(action(daPrint));
    menu->addAction(action(daDesign));
    print->setMenu(menu);
    connect(print, &QToolButton::clicked, action(daPrint), &QAction::trigger);
    bar->addWidget(print);
    bar->addSeparator();
    bar->addAction(invoiceAction(QStringLiteral("actCancelBrowseMode")));

    // The items: deleted one by one, fetched again; added only through "Подбор".
    TKV_DBNavigator *nav = page->itemsNavigator();
    // There is no insert or edit button, and the delete button goes through DeleteItem so that the
    // user is asked first.
    nav->setVisibleControls({nbDelete, nbRefresh});
    nav->OnDeleteBtnClick = [this](TKV_DBNavigator *) { DeleteItem(); };
    nav->OnRefreshBtnClick = [this](TKV_DBNavigator *) {
        m_data->cdsConstrObjInvoiceItem()->Refresh();
    };
    TKV_DBGridEh *grid = page->itemsGrid();
    grid->setReadOnly(true);
    // The filter lets eventFilter check the invoice whenever the user moves focus into the items.
    grid->installEventFilter(this);
    for (QAction *a : {browse, action(daClose)})
        grid->addAction(a);
    // With ActionsContextMenu, the right-click menus of the grid and header list exactly the
    // actions added to those widgets.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    page->headerPanel()->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *a : {browse, invoiceAction(QStringLiteral("actGetConstrObject")), action(daPrint),
                       action(daDesign), action(daClose)})
        page->headerPanel()->addAction(a);
}

// Builds the header editors, binds them to invoice fields, places them on the page's grid and sets
// tab and Enter order.
void TfrmConstrObjInvoice::createHeader()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    TDocPage *page = documentPage();
    QWidget *panel = page->headerPanel();
    // Builds a combo that stores listKey of the chosen row of list into field key of the invoice
    // and displays the shown field.
    const auto lookup = [&](const char *name, const char *key, TKV_ClientDataSet *list,
                            const char *listKey, const char *shown) {
        auto *box = new QComboBox(panel);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumContentsLength(16);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        BindLookupCombo(box, invoices, QString::fromLatin1(key), list, QString::fromLatin1(listKey),
                        QString::fromLatin1(shown));
        return box;
    };
    // Builds a line edit bound to a field. A read-only one also takes no focus, so Tab skips it.
    // An editable one passes through LimitToField for that field.
    const auto edit = [&](const char *name, const char *field, bool readOnly) {
        auto *box = new QLineEdit(panel);
        box->setObjectName(QString::fromLatin1(name));
        BindLineEdit(box, invoices, QString::fromLatin1(field));
        if (readOnly) {
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::NoFocus);
        } else {
            LimitToField(box, invoices, QString::fromLatin1(field));
        }
        return box;
    };
    m_number = edit("edtDocNo", "DOCNO", false);
    // The number accepts only integers from 1 to 999999999.
    m_number->setValidator(new QIntValidator(1, 999999999, m_number));
    m_number->setMaximumWidth(120);
    auto *date = new QDateEdit(panel);
    date->setObjectName(QStringLiteral("deInvoiceDate"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date->setMinimumDate(QDate(1899, 12, 30));
    // QDateEdit shows the special value text whenever the date equals the minimum, so a date at
    // that minimum appears blank.
    date->setSpecialValueText(QStringLiteral(" "));
    date->setMaximumWidth(140);
    BindDateEdit(date, invoices, QStringLiteral("INVOICEDATE"));
    // System and object names are shown only. The object changes solely through the button next to
    // it, which runs actGetConstrObject.
    QLineEdit *system = edit("edtSystemName", "C_SystemName", true);
    QLineEdit *site = edit("edtConstrObject", "L_ConstrObject_Name", true);
    m_objectButton = new QToolButton(panel);
    m_objectButton->setObjectName(QStringLiteral("btnGetConstrObject"));
    // The button mirrors that action, so it is enabled only while the invoice is being edited, as
    // updateInvoiceActions sets it.
    m_objectButton->setDefaultAction(invoiceAction(QStringLiteral("actGetConstrObject")));
    m_objectButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *siteRow = new QWidget(panel);
    auto *siteLayout = new QHBoxLayout(siteRow);
    siteLayout->setContentsMargins(0, 0, 0, 0);
    siteLayout->addWidget(site, 1);
    siteLayout->addWidget(m_objectButton);
    QLineEdit *notice = edit("edtNotice", "NOTICE", false);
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
    // The commission field stores COMMISSION_ID and displays DESCR. Its button opens
    // PickCommission with the current key and appears only while editing.
    auto *commission =
        new TLookupPickerField(invoices, QStringLiteral("COMMISSION_ID"), m_data->cdsCommission(),
                               QStringLiteral("COMMISSION_ID"), QStringLiteral("DESCR"), panel);
    commission->setObjectName(QStringLiteral("lpfCommission"));
    commission->comboBox()->setObjectName(QStringLiteral("cbxCommission"));
    auto *getCommission = new QAction(QStringLiteral("Спр. Комиссий"), this);
    getCommission->setObjectName(QStringLiteral("actGetCommission"));
    getCommission->setToolTip(QStringLiteral("Выбрать из справочника комиссий"));
    commission->setAction(getCommission);
    commission->setPicker([](const QVariant &key) { return PickCommission(key, 1); });
    commission->setButtonOnlyWhileEditing(true);
    // Kept in m_invoiceActions so invoiceAction can find it by name.
    m_invoiceActions << getCommission;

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
    const QWidgetList order = {m_number,   date, notice, m_objectButton, currency, customer,
                               contractor, kind, way,    commission};
    // Chains focus pairwise through the list, from the number up to the commission field. The
    // read-only system and object fields are left out.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Enter moves on only within these editors. The object button and the commission field are not
    // in this list.
    new TEnterToTab({m_number, date, notice, currency, customer, contractor, kind, way}, this);
}

// Object picking follows the edit state alone. The builder also needs an invoice to exist, a
// modifiable invoice dataset and an open items dataset. For example, an active but empty list
// while inserting gives any = true, whereas the same empty list while browsing gives false and
// disables the builder.
void TfrmConstrObjInvoice::updateInvoiceActions()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    const bool edit = editing(invoices);
    const bool any = invoices->Active() && (invoices->RecordCount() > 0 || edit);
    invoiceAction(QStringLiteral("actGetConstrObject"))->setEnabled(edit);
    invoiceAction(QStringLiteral("actInvoiceBuilder"))
        ->setEnabled(any && invoices->CanModify() && m_data->cdsConstrObjInvoiceItem()->Active());
}

void TfrmConstrObjInvoice::childActivate(int parameter)
{
    // The main menu's parameter 1 lets the list change; the window fills the main window.
    m_data->cdsConstrobjInvoice()->setReadOnly(parameter != 1);
    // The base always receives 0. The menu's parameter acts here only through the read-only flag
    // set above, and the actions are then refreshed for that flag.
    TfrmDocWindow::childActivate(0);
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->showMaximized();
    updateInvoiceActions();
}

// An invoice being inserted or edited puts focus on its number. Otherwise focus goes to the items.
// That setFocus carries no Tab, mouse or shortcut reason, so eventFilter does not run
// CheckComplete for it.
void TfrmConstrObjInvoice::documentPageShown(bool inserting)
{
    updateInvoiceActions();
    if (inserting || editing(m_data->cdsConstrobjInvoice()))
        m_number->setFocus();
    else
        documentPage()->itemsGrid()->setFocus();
}

// Returns true when the invoice is complete and either nothing is pending or posting succeeds. If
// the invoice is incomplete, focus moves to the object button, the user is told, and the result is
// false.
bool TfrmConstrObjInvoice::CheckComplete()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    if (InvoiceComplete(*invoices))
        return !editing(invoices) || invoices->Post();
    m_objectButton->setFocus();
    Prompts::current().message(Prompts::Kind::Info,
                               QStringLiteral("Накладная не полностью заполнена"));
    return false;
}

// Only acts during an edit. A null pick falls back to the current id, so SetInvoiceObject is
// called even when nothing was chosen.
void TfrmConstrObjInvoice::GetConstrObject()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    if (!editing(invoices))
        return;
    const QVariant current = invoices->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    const QVariant chosen = PickConstrObject(current, 1, this);
    m_data->SetInvoiceObject(chosen.isNull() ? current : chosen);
    updateInvoiceActions();
}

// Stops when the invoices are closed, when the list is empty with nothing being inserted, or when
// CheckComplete fails. After CheckComplete any edit is posted, so the ids read next belong to a
// saved invoice.
void TfrmConstrObjInvoice::InvoiceBuilder()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    if (!invoices->Active() || (invoices->IsEmpty() && !editing(invoices)) || !CheckComplete())
        return;
    const QVariant invoiceId = invoices->FieldValue(QStringLiteral("CONSTROBJINVOICE_ID"));
    const QVariant objectId = invoices->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    TKV_DBGridEh *grid = documentPage()->itemsGrid();
    // The items grid's footer is hidden while SelectInvoiceItems runs and shown again once it
    // returns.
    grid->setFooterVisible(false);
    SelectInvoiceItems(m_session, invoiceId, objectId, m_data->cdsConstrObjInvoiceItem(), this);
    grid->setFooterVisible(true);
    // The invoice's recomputed sum and its items.
    invoices->Refresh();
    // Refresh can move the current row, so the invoice is found again before its items are
    // refreshed.
    LocateDocument(invoiceId);
    m_data->cdsConstrObjInvoiceItem()->Refresh();
}

// An incomplete pending edit triggers a question whose default is No. No keeps the invoice open as
// it is, while Yes cancels the changes and shows the list. In every other case the list is shown
// straight away.
void TfrmConstrObjInvoice::SaveAndBrowse()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    if (editing(invoices) && !InvoiceComplete(*invoices)) {
        const Prompts::Answer answer = Prompts::current().ask(
            QStringLiteral("Накладная не полностью заполнена, отменить изменения ?"),
            Prompts::Yes | Prompts::No, Prompts::No);
        if (answer != Prompts::Yes)
            return;
        invoices->Cancel();
    }
    ShowListPage();
}

// Discards any pending change without asking, then shows the list.
void TfrmConstrObjInvoice::CancelAndBrowse()
{
    TKV_ClientDataSet *invoices = m_data->cdsConstrobjInvoice();
    if (editing(invoices))
        invoices->Cancel();
    ShowListPage();
}

// Does nothing with no items, and deletes only after the user confirms, with the ware name shown
// to them.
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

// Does nothing while the invoice is being edited. Otherwise it recalculates the current invoice's
// sum under a wait cursor and then updates the caption.
void TfrmConstrObjInvoice::RefreshInvoices()
{
    if (editing(m_data->cdsConstrobjInvoice()))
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
    // The event always passes on to the base. The result of CheckComplete does not stop focus from
    // entering the grid.
    return TfrmDocWindow::eventFilter(watched, event);
}

void registerConstrObjInvoices()
{
    // The factory returns null when there is no guide session, so no window is created.
    KvWindowRegistry::registerChildWindow(
        QStringLiteral("TfrmConstrObjInvoice"), []() -> KvChildWindow * {
            KvSession *session = GuideSession();
            return session ? new TfrmConstrObjInvoice(*session) : nullptr;
        });
}
