#include "frmuStoreOrder.h"

#include "GuideRules.h"
#include "InQualityCtrlRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBControls.h"
#include "KV_DBNavigator.h"
#include "KV_DocumentLists.h"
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
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString ListSumFormat = QStringLiteral("### ### ### ##0.##");

} // namespace

TfrmStoreOrder::TfrmStoreOrder(KvSession &session, TKV_ClientDataSet *config, QWidget *parent)
    : TfrmDocWindow(parent)
    , m_session(session)
    , m_config(config ? config : (DM ? DM->cdsMainCFG() : nullptr))
    , m_data(new TdmStoreOrder(session, this))
{
    setWindowClassName(QStringLiteral("TfrmStoreOrder"));
    m_data->defaults = [this] { return StoreOrderDefaults::fromConfig(m_config); };
    build(makeView());
    createHeader();
    createItemActions();
    createQualityControlActions();
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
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

    TColumnEh sum = DocColumn("ORDERSUM", fvtSum);
    sum.FooterFormat = ListSumFormat;
    TColumnEh number = DocColumn("STOREORDER_NO", fvtCount);
    number.Marker = smUpEh; // the list's order, which the search box locates by
    v.listColumns = {number,
                     DocColumn("ORDERDATE"),
                     sum,
                     DocColumn("L_Currency"),
                     DocColumn("L_Supplier"),
                     DocColumn("L_StoreName"),
                     DocColumn("RELATEDDOC"),
                     DocColumn("NOTICE")};

    TColumnEh name = DocColumn("L_WareFullName", fvtNon, "Наименование", "Наименование товара");
    name.EditButton = true;
    name.ReadOnly = true;
    TColumnEh tax = DocColumn("TAXPERCENT", fvtNon, "% НДС");
    tax.PickList = {QStringLiteral("без НДС"), QStringLiteral("10%"), QStringLiteral("18%"),
                    QStringLiteral("20%")};
    tax.KeyList = {0, 10, 18, 20};
    v.itemColumns = {DocColumn("ITEM_NO", fvtCount, "№ п/п", "№ по порядку"),
                     name,
                     DocColumn("QUANTITY", fvtSum, "Кол.", "Количество"),
                     DocColumn("PURCHASEPRICE", fvtNon, "Цена пост.", "Цена поставщика"),
                     DocColumn("L_Measure", fvtNon, "Ед. изм.", "Единица измерения"),
                     tax,
                     DocColumn("C_SUM", fvtSum, "Сумма"),
                     DocColumn("C_SUM_TAX", fvtSum, "Сумма НДС"),
                     DocColumn("C_Full_Sum", fvtSum, "Сумма с НДС"),
                     DocColumn("RO_WEIGHT", fvtSum, "Вес"),
                     DocColumn("L_InQualityCtrlDocInfo", fvtNon, "Док. вх. контроля",
                               "Документ входного контроля")};
    for (TColumnEh &c : v.itemColumns) {
        const QString f = c.FieldName;
        c.ReadOnly = f != QLatin1String("QUANTITY") && f != QLatin1String("PURCHASEPRICE") &&
                     f != QLatin1String("TAXPERCENT");
    }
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
    TDocPage *page = documentPage();
    const auto lookup = [&](const char *name, const char *key, TKV_ClientDataSet *list,
                            const char *listKey, const char *shown) {
        return page->makeLookupCombo(QString::fromLatin1(name), QString::fromLatin1(key), list,
                                     QString::fromLatin1(listKey), QString::fromLatin1(shown), 20);
    };
    QComboBox *store = lookup("cbxStoragePlace", "STORAGEPLACE_ID", m_data->cdsStoragePlace(),
                              "STORAGEPLACE_ID", "STORENAME");
    m_number =
        page->makeNumberEdit(QStringLiteral("edtStoreOrderNo"), QStringLiteral("STOREORDER_NO"));
    QDateEdit *date =
        page->makeDateEdit(QStringLiteral("deOrderDate"), QStringLiteral("ORDERDATE"));
    QComboBox *supplier =
        lookup("cbxSupplier", "SUPPLIER_ID", m_data->cdsSupplier(), "COMPANY_ID", "COMPANY_NAME");
    QLineEdit *related =
        page->makeEdit(QStringLiteral("edtRelatedDoc"), QStringLiteral("RELATEDDOC"));
    m_currency = lookup("cbxCurrency", "CUR_ID", m_data->cdsCurrency(), "CUR_ID", "SHORT_NAME");
    QLineEdit *notice = page->makeEdit(QStringLiteral("edtNotice"), QStringLiteral("NOTICE"));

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
    TDocPage::setTabOrder({store, m_number, date, supplier, related, m_currency, notice});
    new TEnterToTab({m_number, date, related, store, supplier, m_currency}, this);
    m_currency->installEventFilter(this);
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
    QList<QAction *> itemActions;
    for (const auto &entry : table) {
        QAction *a =
            addPageAction(QString::fromLatin1(entry.name), QString::fromUtf8(entry.caption),
                          TdmImages::build(TdmImages::Image(entry.image)));
        a->setShortcut(entry.shortcut);
        connect(a, &QAction::triggered, this, entry.run);
        itemActions << a;
    }
    TKV_DBNavigator *nav = page->itemsNavigator();
    nav->OnInsertBtnClick = [this](TKV_DBNavigator *) { InsertWareItem(); };
    nav->OnEditBtnClick = [this](TKV_DBNavigator *) { EditWareItem(); };
    nav->OnDeleteBtnClick = [this](TKV_DBNavigator *) { DeleteWareItem(); };
    nav->OnPostBtnClick = [this](TKV_DBNavigator *) { PostWareItem(); };
    TKV_DBGridEh *grid = page->itemsGrid();
    connect(grid, &TKV_DBGridEh::editButtonClick, this, [this](const QString &field) {
        if (field.compare(QLatin1String("L_WareFullName"), Qt::CaseInsensitive) == 0)
            ChooseItemCard();
    });
    for (QAction *a : itemActions)
        grid->addAction(a);
    grid->addAction(action(daBrowse));
    grid->addAction(action(daClose));
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    QToolBar *bar = page->toolBar();
    bar->addAction(action(daBrowse));
    addPrintButton(QStringLiteral("btnPrintOrder"), QStringLiteral("Печать ордера"));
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
        QAction *a =
            newDocumentAction(QString::fromLatin1(entry.name), QString::fromUtf8(entry.caption));
        a->setToolTip(QString::fromUtf8(entry.hint));
        a->setStatusTip(a->toolTip());
        connect(a, &QAction::triggered, this, [this, a, run = entry.run] {
            if (a->isEnabled())
                (this->*run)();
        });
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
    const bool order = orders->Active() && (orders->RecordCount() > 0 || IsEditing(orders));
    const bool open = items->Active();
    itemAction(QStringLiteral("actInsertWareItem"))->setEnabled(order && open);
    itemAction(QStringLiteral("actEditWareItem"))->setEnabled(order && open);
    itemAction(QStringLiteral("actDeleteWareItem"))->setEnabled(open && !items->IsEmpty());
    itemAction(QStringLiteral("actPostWareItem"))->setEnabled(open && IsEditing(items));
    // Incoming control: on the document page, for items of kinds 1 and 6.
    const bool shown = open && !onListPage();
    const bool any = shown && !items->IsEmpty();
    itemAction(QStringLiteral("actGenerateInQualityCtrl"))->setEnabled(any);
    itemAction(QStringLiteral("actPrintInQualityCtrl"))->setEnabled(any);
    itemAction(QStringLiteral("actInQuantityCtrlDoc"))
        ->setEnabled(any && HasIncomingControl(items->FieldValue(QStringLiteral("L_WareKind_Id"))));
    itemAction(QStringLiteral("actDelInQualityDoc"))
        ->setEnabled(
            any &&
            !items->FieldValue(QStringLiteral("L_InQualityCtrlDocInfo")).toString().isEmpty());
}

void TfrmStoreOrder::documentPageShown(bool inserting)
{
    updateItemActions();
    focusDocumentPage(m_number, inserting);
}

void TfrmStoreOrder::InsertWareItem()
{
    TKV_ClientDataSet *orders = m_data->cdsStoreOrder();
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!orders->Active() || !items->Active())
        return;
    // The order first: its items refer to it.
    if (IsEditing(orders) && !orders->Post())
        return;
    if (orders->IsEmpty())
        return;
    if (items->State() == KvDataSetState::Edit && !items->Post())
        return;
    if (items->State() != KvDataSetState::Insert && !items->Append())
        return;
    const QVariant tax = StoreOrderDefaults::fromConfig(m_config).taxPercent;
    TfrmStoreOrderItem dialog(m_session, items, tax, this);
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
    if (items->IsEmpty()) {
        InsertWareItem();
        return;
    }
    if (!IsEditing(items) && !items->Edit())
        return;
    TKV_DBGridEh *grid = documentPage()->itemsGrid();
    grid->setFocus();
    const int quantity = grid->columnOf(QStringLiteral("QUANTITY"));
    if (quantity >= 0 && grid->currentIndex().isValid())
        grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), quantity));
}

void TfrmStoreOrder::DeleteWareItem()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!items->Active() || items->IsEmpty())
        return;
    if (items->State() == KvDataSetState::Insert) {
        items->Cancel();
        return;
    }
    if (items->State() == KvDataSetState::Edit)
        items->Cancel();
    if (ConfirmDelete(QStringLiteral("RU"), StoreOrderItemText(*items)))
        items->Delete();
}

void TfrmStoreOrder::PostWareItem()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (IsEditing(items))
        items->Post();
}

void TfrmStoreOrder::ChooseItemCard()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!IsEditing(items))
        return;
    const QVariant current = items->FieldValue(QStringLiteral("WARECARD_ID"));
    const QVariant chosen = PickWareCard(m_session, m_config, current, true);
    if (!chosen.isNull() && !SameKey(chosen, current))
        m_data->SetItemCard(chosen);
}

bool TfrmStoreOrder::saveItemsFirst()
{
    TKV_ClientDataSet *orders = m_data->cdsStoreOrder();
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (IsEditing(orders) && !orders->Post())
        return false;
    return !IsEditing(items) || items->Post();
}

void TfrmStoreOrder::showQualityControl(const QVariant &itemId)
{
    // The protocols and the items as the server has them now, on the same item.
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    m_data->cdsInQualityCtrl()->Refresh();
    items->Refresh();
    if (!itemId.isNull() &&
        !SameKey(items->FieldValue(QStringLiteral("STOREORDERITEM_ID")), itemId))
        items->Locate(QStringLiteral("STOREORDERITEM_ID"), itemId);
    updateItemActions();
}

void TfrmStoreOrder::FormQualityControlForOrder()
{
    TKV_ClientDataSet *orders = m_data->cdsStoreOrder();
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!items->Active() || items->IsEmpty() || !saveItemsFirst())
        return;
    const QVariant current = items->FieldValue(QStringLiteral("STOREORDERITEM_ID"));
    const QVariant order = orders->FieldValue(QStringLiteral("STOREORDER_ID"));
    QualityCommon common;
    common.docDate = orders->FieldByName(QStringLiteral("ORDERDATE"))->AsDate();
    {
        TfrmInQualityCtrl_Common dialog(m_session, this);
        if (!dialog.Execute(common))
            return;
    }
    // A ware without pattern gets one first, filled and confirmed by the user.
    QList<QVariant> asked;
    for (const QualityItem &item : ItemsWithoutProtocol(m_session, order)) {
        if (asked.contains(item.wareTypeId) || HasQualityPattern(m_session, item.wareTypeId))
            continue;
        asked << item.wareTypeId;
        EditQualityPattern(m_session, item.wareTypeId, this);
    }
    QString error;
    if (!::FormQualityControlForOrder(m_session, order, common, QualityRandom::shared(), nullptr,
                                      &error))
        ShowError(QStringLiteral("Документы входного контроля не сформированы: ") + error);
    showQualityControl(current);
}

void TfrmStoreOrder::PrintQualityControl()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!items->Active() || items->IsEmpty() || !saveItemsFirst())
        return;
    QVariantList withProtocol;
    for (int row = 1; row <= items->RecordCount(); ++row) {
        items->setRecNo(row);
        if (!items->FieldValue(QStringLiteral("L_InQualityCtrlDocInfo")).toString().isEmpty())
            withProtocol << items->FieldValue(QStringLiteral("STOREORDERITEM_ID"));
    }
    for (const QVariant &item : std::as_const(withProtocol)) {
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
    showQualityControl(item);
}

void TfrmStoreOrder::DeleteItemQualityControl()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    if (!items->Active() || items->IsEmpty())
        return;
    const QString info = items->FieldValue(QStringLiteral("L_InQualityCtrlDocInfo")).toString();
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
    if (watched == m_currency && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason)
        QTimer::singleShot(0, this, [this] { leaveCurrency(); });
    return TfrmDocWindow::eventFilter(watched, event);
}

void TfrmStoreOrder::leaveCurrency()
{
    // From the header on to the items; an order without items starts its first.
    TKV_DBGridEh *grid = documentPage()->itemsGrid();
    grid->setFocus();
    const int name = grid->columnOf(QStringLiteral("L_WareFullName"));
    if (name >= 0 && grid->currentIndex().isValid())
        grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), name));
    if (m_data->cdsStoreOrderItem()->Active() && m_data->cdsStoreOrderItem()->IsEmpty())
        InsertWareItem();
}

void registerStoreOrders()
{
    KvWindowRegistry::registerChildWindow(
        QStringLiteral("TfrmStoreOrder"), []() -> KvChildWindow * {
            KvSession *session = GuideSession();
            return session ? new TfrmStoreOrder(*session) : nullptr;
        });
}
