/*
 * Implements the incoming store order window. Its list and document pages are built from a
 * TDocumentView description that this class fills in, and the header holds combo boxes and edits
 * bound to the current order row. Item actions edit the order's lines through a dialog or in the
 * grid, and incoming-quality-control actions build, print, open and delete the protocols of those
 * lines. All data lives in TdmStoreOrder. Any change of state or of current row in the orders or
 * items enables or disables every item action again. Leaving the currency box with Tab moves the
 * user into the items.
 */
#include "frmuStoreOrder.h"

#include "GuideRules.h"
#include "InQualityCtrlRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBNavigator.h"
#include "KV_LIB.h"
#include "KV_Report.h"
#include "KvWindowRegistry.h"
#include "WareRules.h"
#include "dmuDM.h"
#include "dmuImages.h"
#include "dmuStoreOrder.h"
#include "frmuGuide.h"
#include "frmuInQualityCtrl.h"
#include "frmuInQualityCtrl_Common.h"
#include "frmuInQualityCtrl_Pattern.h"
#include "frmuStoreOrderItem.h"
#include "frmuWareCard.h"
#include "uDocListPage.h"
#include "uDocPage.h"
#include "uEnterToTab.h"
#include "uGuidePanel.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Footer format of the list's total sum column.
const QString ListSumFormat = QStringLiteral("### ### ### ##0.##");

// Builds one grid column; the title and the hint are set only when given. Titles and hints are
// UTF-8 because they hold Cyrillic text.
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
    return c;
}

// True only in Edit or Insert state; Browse and every other state count as not editing.
bool editing(const TKV_ClientDataSet *ds)
{
    return ds->State() == KvDataSetState::Edit || ds->State() == KvDataSetState::Insert;
}

} // namespace

// Without an explicit configuration the window uses DM's main configuration, and with no DM it
// uses none. For that reason every later use of m_config either checks it for null or passes it on
// as it is.
TfrmStoreOrder::TfrmStoreOrder(KvSession &session, TKV_ClientDataSet *config, QWidget *parent)
    : TfrmDocWindow(parent)
    , m_session(session)
    , m_config(config ? config : (DM ? DM->cdsMainCFG() : nullptr))
    , m_data(new TdmStoreOrder(session, this))
{
    setWindowClassName(QStringLiteral("TfrmStoreOrder"));
    // The defaults are read from the configuration on each call, so a change to the configuration
    // row reaches the next new order.
    m_data->defaults = [this] { return StoreOrderDefaults::fromConfig(m_config); };
    build(makeView());
    createHeader();
    createItemActions();
    createQualityControlActions();
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    // Each of these signals, and the current-row change of the orders, refreshes the item actions.
    // The direct call below sets their state at the start.
    connect(items, &TKV_ClientDataSet::stateChanged, this, [this] { updateItemActions(); });
    connect(items, &TKV_ClientDataSet::reset, this, [this] { updateItemActions(); });
    connect(items, &TKV_ClientDataSet::currentChanged, this, [this] { updateItemActions(); });
    connect(m_data->cdsStoreOrder(), &TKV_ClientDataSet::currentChanged, this,
            [this] { updateItemActions(); });
    updateItemActions();
}

TfrmStoreOrder::~TfrmStoreOrder() = default;

TDocumentView TfrmStoreOrder::makeView()
{
    TDocumentView v;
    v.windowName = QStringLiteral("frmStoreOrder");
    v.helpContext = 7100;
    v.documents = m_data->cdsStoreOrder();
    v.items = m_data->cdsStoreOrderItem();
    v.keyField = QStringLiteral("STOREORDER_ID");
    v.numberField = QStringLiteral("STOREORDER_NO");
    v.dateField = QStringLiteral("ORDERDATE");
    v.listCaption = QStringLiteral("Приходные ордера");
    v.insertCaption = QStringLiteral("Добавление нового приходного ордера");
    v.documentCaption = QStringLiteral("Приходный ордер №");

    TColumnEh sum = column("ORDERSUM", fvtSum);
    sum.FooterFormat = ListSumFormat;
    TColumnEh number = column("STOREORDER_NO", fvtCount);
    number.Marker = smUpEh; // the list's order, which the search box locates by
    v.listColumns = {number,
                     column("ORDERDATE"),
                     sum,
                     column("L_Currency"),
                     column("L_Supplier"),
                     column("L_StoreName"),
                     column("RELATEDDOC"),
                     column("NOTICE")};

    TColumnEh name = column("L_WareFullName", fvtNon, "Наименование", "Наименование товара");
    name.EditButton = true;
    name.ReadOnly = true;
    TColumnEh tax = column("TAXPERCENT", fvtNon, "% НДС");
    tax.PickList = {QStringLiteral("без НДС"), QStringLiteral("10%"), QStringLiteral("18%"),
                    QStringLiteral("20%")};
    // KeyList runs parallel to PickList: "без НДС" stores 0, "10%" stores 10, and so on for 18 and
    // 20.
    tax.KeyList = {0, 10, 18, 20};
    v.itemColumns = {column("ITEM_NO", fvtCount, "№ п/п", "№ по порядку"),
                     name,
                     column("QUANTITY", fvtSum, "Кол.", "Количество"),
                     column("PURCHASEPRICE", fvtNon, "Цена пост.", "Цена поставщика"),
                     column("L_Measure", fvtNon, "Ед. изм.", "Единица измерения"),
                     tax,
                     column("C_SUM", fvtSum, "Сумма"),
                     column("C_SUM_TAX", fvtSum, "Сумма НДС"),
                     column("C_Full_Sum", fvtSum, "Сумма с НДС"),
                     column("RO_WEIGHT", fvtSum, "Вес"),
                     column("L_InQualityCtrlDocInfo", fvtNon, "Док. вх. контроля",
                            "Документ входного контроля")};
    // Only quantity, purchase price and tax can be typed into; every other column is read-only.
    // The name can still be changed through its edit button, which opens the card picker.
    for (TColumnEh &c : v.itemColumns) {
        const QString f = c.FieldName;
        c.ReadOnly = f != QLatin1String("QUANTITY") && f != QLatin1String("PURCHASEPRICE") &&
                     f != QLatin1String("TAXPERCENT");
    }
    // The number and the name, the first two item columns, stay fixed when the grid scrolls
    // sideways.
    v.frozenItemColumns = 2;

    SetStandardDocActions(v);
    v.actions[daProperties] = {QStringLiteral("actProperties"),
                               QStringLiteral("Ордер"),
                               QStringLiteral("Ордер|Открать приходный ордер"),
                               {}};
    v.actions[daRefresh].hint.clear();
    v.actions[daBrowse] = {QStringLiteral("actBrowseMode"),
                           QStringLiteral("Список ордеров"),
                           QStringLiteral("Перейти врежим просмотра списка"),
                           {}};
    v.actions[daPrint].hint.clear();
    v.actions[daDesign].hint.clear();

    v.templateName = QStringLiteral("StoreOrder.frf");
    v.documentReportName = QStringLiteral("frDBDataSetStoreOrder");
    v.itemsReportName = QStringLiteral("frDBDataSetStoreOrderItem");
    // The report receives the configuration's current row only when a configuration exists and is
    // open; otherwise that data set is simply missing from the report.
    v.prepareReport = [this](TKV_Report &report) {
        // The own organisation of the working configuration (name, OKPO, address).
        if (m_config && m_config->Active())
            report.addDataSet(QStringLiteral("frDBDataSetMainCFG"), m_config,
                              KvReportRange::CurrentRow);
    };
    v.listLookups = m_data->orderLookups();
    v.documentLists = m_data->documentLists();
    v.deleteText = [this] { return StoreOrderText(*m_data->cdsStoreOrder()); };
    v.deleteDocument = [this] { return m_data->DeleteCurrentOrder(); };
    return v;
}

void TfrmStoreOrder::createHeader()
{
    TKV_ClientDataSet *orders = m_data->cdsStoreOrder();
    TDocPage *page = documentPage();
    // Creates a combo box that stores the key field of the order and shows the list's name field
    // for it, such as STORAGEPLACE_ID shown as STORENAME.
    const auto lookup = [&](const char *name, const char *key, TKV_ClientDataSet *list,
                            const char *listKey, const char *shown) {
        auto *box = new QComboBox(page->headerPanel());
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumContentsLength(20);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        BindLookupCombo(box, orders, QString::fromLatin1(key), list, QString::fromLatin1(listKey),
                        QString::fromLatin1(shown));
        return box;
    };
    // Creates a line edit bound to the order's field, with its length limited to that field.
    const auto edit = [&](const char *name, const char *field) {
        auto *box = new QLineEdit(page->headerPanel());
        box->setObjectName(QString::fromLatin1(name));
        BindLineEdit(box, orders, QString::fromLatin1(field));
        LimitToField(box, orders, QString::fromLatin1(field));
        return box;
    };
    QComboBox *store = lookup("cbxStoragePlace", "STORAGEPLACE_ID", m_data->cdsStoragePlace(),
                              "STORAGEPLACE_ID", "STORENAME");
    m_number = edit("edtStoreOrderNo", "STOREORDER_NO");
    // Only whole numbers from 1 to 999999999 can be typed, so zero, signs and letters are rejected
    // while typing.
    m_number->setValidator(new QIntValidator(1, 999999999, m_number));
    m_number->setMaximumWidth(120);
    auto *date = new QDateEdit(page->headerPanel());
    date->setObjectName(QStringLiteral("deOrderDate"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // With specialValueText set, a date at the minimum, 1899-12-30, shows as a blank instead of a
    // date.
    date->setMinimumDate(QDate(1899, 12, 30));
    date->setSpecialValueText(QStringLiteral(" "));
    date->setMaximumWidth(140);
    BindDateEdit(date, orders, QStringLiteral("ORDERDATE"));
    QComboBox *supplier =
        lookup("cbxSupplier", "SUPPLIER_ID", m_data->cdsSupplier(), "COMPANY_ID", "COMPANY_NAME");
    QLineEdit *related = edit("edtRelatedDoc", "RELATEDDOC");
    m_currency = lookup("cbxCurrency", "CUR_ID", m_data->cdsCurrency(), "CUR_ID", "SHORT_NAME");
    QLineEdit *notice = edit("edtNotice", "NOTICE");

    // The header is a grid of rows and columns; the supplier and the notice span two fields each.
    page->addHeaderField(0, 0, QStringLiteral("Склад"), store);
    page->addHeaderField(0, 1, QStringLiteral("Документ №:"), m_number);
    page->addHeaderField(0, 2, QStringLiteral("От:"), date);
    page->addHeaderField(1, 0, QStringLiteral("Поставщик"), supplier, 2);
    page->addHeaderField(1, 2, QStringLiteral("Основание"), related);
    page->addHeaderField(2, 0, QStringLiteral("Валюта"), m_currency);
    page->addHeaderField(2, 1, QStringLiteral("Примечание"), notice, 2);
    // The names and texts take the room; number and date keep their width.
    page->headerLayout()->setColumnStretch(1, 2);
    page->headerLayout()->setColumnStretch(5, 2);
    // Tab runs through the header in reading order, from the store to the notice.
    const QWidgetList order = {store, m_number, date, supplier, related, m_currency, notice};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Enter acts as Tab in these boxes; the notice is not among them.
    new TEnterToTab({m_number, date, related, store, supplier, m_currency}, this);
    // Lets eventFilter see the currency box losing focus.
    m_currency->installEventFilter(this);
}

// Looks in the item actions first, then in any child of the window with that name.
QAction *TfrmStoreOrder::itemAction(const QString &name) const
{
    for (QAction *a : m_itemActions) {
        if (a->objectName() == name)
            return a;
    }
    return findChild<QAction *>(name);
}

void TfrmStoreOrder::createItemActions()
{
    TDocPage *page = documentPage();
    const struct
    {
        const char *name;
        const char *caption;
        int image;
        QKeySequence shortcut;
        void (TfrmStoreOrder::*run)();
    } table[] = {
        {"actInsertWareItem", "Добавить запись", TdmImages::imgInsert, QKeySequence(Qt::Key_Insert),
         &TfrmStoreOrder::InsertWareItem},
        {"actEditWareItem", "Корректировка", TdmImages::imgEdit, QKeySequence(Qt::Key_F2),
         &TfrmStoreOrder::EditWareItem},
        {"actDeleteWareItem", "Удалить запись", TdmImages::imgDelete,
         QKeySequence(Qt::CTRL | Qt::Key_Delete), &TfrmStoreOrder::DeleteWareItem},
        {"actPostWareItem", "Записать", TdmImages::imgPost, {}, &TfrmStoreOrder::PostWareItem},
    };
    for (const auto &entry : table) {
        auto *a = new QAction(TdmImages::build(TdmImages::Image(entry.image)),
                              QString::fromUtf8(entry.caption), this);
        a->setObjectName(QString::fromLatin1(entry.name));
        a->setShortcut(entry.shortcut);
        // The shortcuts (Insert, F2, Ctrl+Del) fire only while focus is inside a widget that holds
        // the action, that is, the document page or the items grid.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, entry.run);
        page->addAction(a);
        m_itemActions << a;
    }
    TKV_DBNavigator *nav = page->itemsNavigator();
    // The navigator buttons run the same methods as the actions, so inserting from the navigator
    // also goes through the item dialog.
    nav->OnInsertBtnClick = [this](TKV_DBNavigator *) { InsertWareItem(); };
    nav->OnEditBtnClick = [this](TKV_DBNavigator *) { EditWareItem(); };
    nav->OnDeleteBtnClick = [this](TKV_DBNavigator *) { DeleteWareItem(); };
    nav->OnPostBtnClick = [this](TKV_DBNavigator *) { PostWareItem(); };
    TKV_DBGridEh *grid = page->itemsGrid();
    // Only the name column's edit button opens the card picker; the field name is compared
    // regardless of case.
    connect(grid, &TKV_DBGridEh::editButtonClick, this, [this](const QString &field) {
        if (field.compare(QLatin1String("L_WareFullName"), Qt::CaseInsensitive) == 0)
            ChooseItemCard();
    });
    // The grid's context menu is built from its actions: the item actions, Browse and Close.
    for (QAction *a : m_itemActions)
        grid->addAction(a);
    grid->addAction(action(daBrowse));
    grid->addAction(action(daClose));
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    QToolBar *bar = page->toolBar();
    bar->addAction(action(daBrowse));
    auto *print = new QToolButton(bar);
    print->setObjectName(QStringLiteral("btnPrintOrder"));
    print->setText(QStringLiteral("Печать ордера"));
    print->setIcon(TdmImages::build(TdmImages::imgPrint));
    print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    print->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(print);
    menu->addAction(action(daPrint));
    menu->addAction(action(daDesign));
    print->setMenu(menu);
    // A click on the button itself prints; its arrow opens the menu with Print and Design.
    connect(print, &QToolButton::clicked, action(daPrint), &QAction::trigger);
    bar->addWidget(print);
    bar->addSeparator();
    bar->addAction(action(daClose));
}

void TfrmStoreOrder::createQualityControlActions()
{
    const struct
    {
        const char *name;
        const char *caption;
        const char *hint;
        bool onToolBar;
        void (TfrmStoreOrder::*run)();
    } table[] = {
        {"actGenerateInQualityCtrl", "Вх контроль", "Сформировать документы входного контроля",
         true, &TfrmStoreOrder::FormQualityControlForOrder},
        {"actPrintInQualityCtrl", "Печать вх. контр.", "Печать всех документов\nвходного контроля",
         true, &TfrmStoreOrder::PrintQualityControl},
        {"actInQuantityCtrlDoc", "Входной контроль", "Документ входного контоля", false,
         &TfrmStoreOrder::OpenItemQualityControl},
        {"actDelInQualityDoc", "Удалить", "Удалить документ входного контроля", false,
         &TfrmStoreOrder::DeleteItemQualityControl},
    };
    TDocPage *page = documentPage();
    QAction *before = action(daClose);
    for (const auto &entry : table) {
        auto *a = new QAction(QString::fromUtf8(entry.caption), this);
        a->setObjectName(QString::fromLatin1(entry.name));
        a->setToolTip(QString::fromUtf8(entry.hint));
        a->setStatusTip(a->toolTip());
        // The method runs only while the action is enabled, whatever triggered the action.
        connect(a, &QAction::triggered, this, [this, a, run = entry.run] {
            if (a->isEnabled())
                (this->*run)();
        });
        m_itemActions << a;
        // Toolbar actions go just before Close; the others become text-only buttons in the item
        // button row.
        if (entry.onToolBar) {
            page->toolBar()->insertAction(before, a);
        } else {
            auto *button = new QToolButton(page);
            button->setDefaultAction(a);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            page->itemButtons()->addWidget(button);
        }
    }
    // A double click on an item opens its protocol.
    connect(page->itemsGrid(), &QAbstractItemView::doubleClicked, this,
            [this] { itemAction(QStringLiteral("actInQuantityCtrlDoc"))->trigger(); });
}

void TfrmStoreOrder::updateItemActions()
{
    TKV_ClientDataSet *orders = m_data->cdsStoreOrder();
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    // An order counts when the list is open and either has rows or is being edited or inserted, so
    // an unsaved new order already allows adding lines.
    const bool order = orders->Active() && (orders->RecordCount() > 0 || editing(orders));
    const bool open = items->Active();
    itemAction(QStringLiteral("actInsertWareItem"))->setEnabled(order && open);
    itemAction(QStringLiteral("actEditWareItem"))->setEnabled(order && open);
    // Deleting needs at least one item; posting needs an item being edited or inserted.
    itemAction(QStringLiteral("actDeleteWareItem"))->setEnabled(open && !items->IsEmpty());
    itemAction(QStringLiteral("actPostWareItem"))->setEnabled(open && editing(items));
    // Incoming control: on the document page, for items of kinds 1 and 6.
    const bool shown = open && !onListPage();
    // The quality-control actions need the document page and at least one item.
    const bool any = shown && !items->IsEmpty();
    itemAction(QStringLiteral("actGenerateInQualityCtrl"))->setEnabled(any);
    itemAction(QStringLiteral("actPrintInQualityCtrl"))->setEnabled(any);
    // Opening a protocol is allowed only for items whose ware kind passes HasIncomingControl.
    itemAction(QStringLiteral("actInQuantityCtrlDoc"))
        ->setEnabled(any && HasIncomingControl(items->FieldValue(QStringLiteral("L_WareKind_Id"))));
    // Deleting is allowed only when the item shows protocol info, that is, when the item already
    // has a protocol.
    itemAction(QStringLiteral("actDelInQualityDoc"))
        ->setEnabled(
            any &&
            !items->FieldValue(QStringLiteral("L_InQualityCtrlDocInfo")).toString().isEmpty());
}

// A new order, or one being edited, puts focus on its number; otherwise focus goes to the items
// grid.
void TfrmStoreOrder::documentPageShown(bool inserting)
{
    updateItemActions();
    if (inserting || editing(m_data->cdsStoreOrder()))
        m_number->setFocus();
    else
        documentPage()->itemsGrid()->setFocus();
}

void TfrmStoreOrder::InsertWareItem()
{
    TKV_ClientDataSet *orders = m_data->cdsStoreOrder();
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!orders->Active() || !items->Active())
        return;
    // The order first: its items refer to it.
    if (editing(orders) && !orders->Post())
        return;
    if (orders->IsEmpty())
        return;
    // A pending item edit is posted first. An item already being inserted is reused rather than
    // appended a second time.
    if (items->State() == KvDataSetState::Edit && !items->Post())
        return;
    if (items->State() != KvDataSetState::Insert && !items->Append())
        return;
    // The dialog's starting tax comes from the configuration's defaults.
    const QVariant tax = StoreOrderDefaults::fromConfig(m_config).taxPercent;
    TfrmStoreOrderItem dialog(m_session, items, tax, this);
    // On OK the data module fills the line from the chosen ware and tax. On Cancel the inserted
    // row is dropped, even when it was already being inserted before this call.
    if (dialog.Execute())
        m_data->ReceiveItem(dialog.wareTypeId(), dialog.taxPercent());
    else if (items->State() == KvDataSetState::Insert)
        items->Cancel();
    documentPage()->itemsGrid()->setFocus();
}

void TfrmStoreOrder::EditWareItem()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!items->Active())
        return;
    // An empty item list turns editing into adding a first item.
    if (items->IsEmpty()) {
        InsertWareItem();
        return;
    }
    if (!editing(items) && !items->Edit())
        return;
    TKV_DBGridEh *grid = documentPage()->itemsGrid();
    grid->setFocus();
    // Puts the cursor on the quantity column of the current row; nothing moves if the column is
    // missing or no cell is current.
    const int quantity = grid->columnOf(QStringLiteral("QUANTITY"));
    if (quantity >= 0 && grid->currentIndex().isValid())
        grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), quantity));
}

void TfrmStoreOrder::DeleteWareItem()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!items->Active() || items->IsEmpty())
        return;
    // A new row that was never saved is simply cancelled without asking.
    if (items->State() == KvDataSetState::Insert) {
        items->Cancel();
        return;
    }
    // A pending edit is discarded first, so the confirmation describes the item as it is stored.
    if (items->State() == KvDataSetState::Edit)
        items->Cancel();
    if (ConfirmDelete(QStringLiteral("RU"), StoreOrderItemText(*items)))
        items->Delete();
}

void TfrmStoreOrder::PostWareItem()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (editing(items))
        items->Post();
}

void TfrmStoreOrder::ChooseItemCard()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!editing(items))
        return;
    const QVariant current = items->FieldValue(QStringLiteral("WARECARD_ID"));
    const QVariant chosen = PickWareCard(m_session, m_config, current, true);
    // A null result, or the card the item already has, changes nothing.
    if (!chosen.isNull() && !SameGuideKey(chosen, current))
        m_data->SetItemCard(chosen);
}

// Posts the order, then the item. Returns false as soon as either post fails, and true when
// nothing was being edited.
bool TfrmStoreOrder::saveItemsFirst()
{
    TKV_ClientDataSet *orders = m_data->cdsStoreOrder();
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (editing(orders) && !orders->Post())
        return false;
    return !editing(items) || items->Post();
}

void TfrmStoreOrder::showQualityControl(const QVariant &itemId)
{
    // The protocols and the items as the server has them now, on the same item.
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    m_data->cdsInQualityCtrl()->Refresh();
    items->Refresh();
    // The cursor moves back only when the refresh left it on another item.
    if (!itemId.isNull() &&
        !SameGuideKey(items->FieldValue(QStringLiteral("STOREORDERITEM_ID")), itemId))
        items->Locate(QStringLiteral("STOREORDERITEM_ID"), itemId);
    updateItemActions();
}

void TfrmStoreOrder::FormQualityControlForOrder()
{
    TKV_ClientDataSet *orders = m_data->cdsStoreOrder();
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    // Nothing happens with no items, or when saving the order or the item failed.
    if (!items->Active() || items->IsEmpty() || !saveItemsFirst())
        return;
    const QVariant current = items->FieldValue(QStringLiteral("STOREORDERITEM_ID"));
    const QVariant order = orders->FieldValue(QStringLiteral("STOREORDER_ID"));
    // The document date starts as the order date; cancelling the common-data dialog stops
    // everything before any pattern or document is made.
    QualityCommon common;
    common.docDate = orders->FieldByName(QStringLiteral("ORDERDATE"))->AsDate();
    {
        TfrmInQualityCtrl_Common dialog(m_session, this);
        if (!dialog.Execute(common))
            return;
    }
    // A ware without pattern gets one first, filled and confirmed by the user.
    QList<QVariant> asked;
    // The asked list keeps a ware that appears on several items from being asked about twice.
    for (const QualityItem &item : ItemsWithoutProtocol(m_session, order)) {
        if (asked.contains(item.wareTypeId) || HasQualityPattern(m_session, item.wareTypeId))
            continue;
        asked << item.wareTypeId;
        EditQualityPattern(m_session, item.wareTypeId, this);
    }
    QString error;
    // A failure is reported with the returned error text.
    if (!::FormQualityControlForOrder(m_session, order, common, QualityRandom::shared(), nullptr,
                                      &error))
        ShowError(QStringLiteral("Документы входного контроля не сформированы: ") + error);
    // The lists are refreshed even after a failure, so the grid shows whatever was actually made.
    showQualityControl(current);
}

void TfrmStoreOrder::PrintQualityControl()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!items->Active() || items->IsEmpty() || !saveItemsFirst())
        return;
    // The ids are collected first, because both Locate and the preview move the cursor. RecNo runs
    // from 1 to RecordCount.
    QVariantList withProtocol;
    for (int row = 1; row <= items->RecordCount(); ++row) {
        items->setRecNo(row);
        if (!items->FieldValue(QStringLiteral("L_InQualityCtrlDocInfo")).toString().isEmpty())
            withProtocol << items->FieldValue(QStringLiteral("STOREORDERITEM_ID"));
    }
    for (const QVariant &item : std::as_const(withProtocol)) {
        // Stops if the window has switched to the list page between previews.
        if (onListPage())
            break;
        items->Locate(QStringLiteral("STOREORDERITEM_ID"), item);
        PreviewItemQualityControl(m_session, item, this);
    }
}

void TfrmStoreOrder::OpenItemQualityControl()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!items->Active() || items->IsEmpty() || !saveItemsFirst())
        return;
    const QVariant item = items->FieldValue(QStringLiteral("STOREORDERITEM_ID"));
    OpenQualityControl(m_session, item, this);
    // Refreshes afterwards to show what the dialog changed on the server.
    showQualityControl(item);
}

void TfrmStoreOrder::DeleteItemQualityControl()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!items->Active() || items->IsEmpty())
        return;
    const QString info = items->FieldValue(QStringLiteral("L_InQualityCtrlDocInfo")).toString();
    // Does nothing when the item has no protocol or the user declines.
    if (info.isEmpty() || !ConfirmDelete(QStringLiteral("RU"), info))
        return;
    const QVariant item = items->FieldValue(QStringLiteral("STOREORDERITEM_ID"));
    QString error;
    if (!DeleteInQualityCtrl(m_session, item, &error))
        ShowError(QStringLiteral("Документ входного контроля не удален: ") + error);
    showQualityControl(item);
}

bool TfrmStoreOrder::eventFilter(QObject *watched, QEvent *event)
{
    // Only a Tab-out reacts; a mouse click or Shift+Tab leaves focus alone. The zero-delay timer
    // defers the move until Qt has finished the focus change, so the move does not fight it.
    if (watched == m_currency && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason)
        QTimer::singleShot(0, this, [this] { leaveCurrency(); });
    // The event is never swallowed; it always goes on to the base class.
    return TfrmDocWindow::eventFilter(watched, event);
}

void TfrmStoreOrder::leaveCurrency()
{
    // From the header on to the items; an order without items starts its first.
    TKV_DBGridEh *grid = documentPage()->itemsGrid();
    grid->setFocus();
    // Puts the cursor on the name column of the current row, when there is one.
    const int name = grid->columnOf(QStringLiteral("L_WareFullName"));
    if (name >= 0 && grid->currentIndex().isValid())
        grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), name));
    // An open, empty order starts its first item through the insert dialog.
    if (m_data->cdsStoreOrderItem()->Active() && m_data->cdsStoreOrderItem()->IsEmpty())
        InsertWareItem();
}

void registerStoreOrders()
{
    KvWindowRegistry::registerChildWindow(
        QStringLiteral("TfrmStoreOrder"), []() -> KvChildWindow * {
            // No window is created when there is no guide session; the window then uses the
            // default configuration.
            KvSession *session = GuideSession();
            return session ? new TfrmStoreOrder(*session) : nullptr;
        });
}
