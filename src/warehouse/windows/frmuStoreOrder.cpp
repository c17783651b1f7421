/*
 * Defines the store-order window by filling one TDocumentView that the shared document-window base
 * builds from: list columns, header fields, the items grid, actions, toolbar and report names.
 * Item work goes through the data module. InsertWareItem appends a row, runs the item dialog and
 * passes the chosen ware type and tax to ReceiveItem; EditWareItem and leaveHeader fall back to
 * it, and ChooseItemCard moves an item to another card. The incoming-control actions call the
 * uStoreOrderQuality helpers with this window, the session and the data module.
 */
#include "frmuStoreOrder.h"

#include "InQualityCtrlRules.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_Lists.h"
#include "WareRules.h"
#include "dmuDM.h"
#include "dmuImages.h"
#include "dmuStoreOrder.h"
#include "frmuStoreOrderItem.h"
#include "frmuWareCard.h"
#include "uDocPage.h"
#include "uStoreOrderQuality.h"

using I = TdmImages;

TfrmStoreOrder::TfrmStoreOrder(KvSession &session, TKV_ClientDataSet *config, QWidget *parent)
    : TfrmDocWindow(parent)
    , m_session(session)
    , m_config(config ? config : (DM ? DM->cdsMainCFG() : nullptr))
    , m_data(new TdmStoreOrder(session, this))
{
    setWindowClassName(QStringLiteral("TfrmStoreOrder"));
    // Defaults are read through a callback each time they are needed, so later changes to the
    // configuration row reach orders created afterwards.
    m_data->defaults = [this] { return StoreOrderDefaults::fromConfig(m_config); };
    build(makeView());
}

TfrmStoreOrder::~TfrmStoreOrder() = default;

TDocumentView TfrmStoreOrder::makeView()
{
    TdmStoreOrder &d = *m_data;
    TDocumentView v;
    v.windowName = QStringLiteral("frmStoreOrder");
    v.helpContext = 7100;
    v.documents = d.cdsStoreOrder();
    v.keyField = QStringLiteral("STOREORDER_ID");
    v.numberField = QStringLiteral("STOREORDER_NO");
    v.dateField = QStringLiteral("ORDERDATE");
    v.listCaption = QStringLiteral("Приходные ордера");
    v.insertCaption = QStringLiteral("Добавление нового приходного ордера");
    v.documentCaption = QStringLiteral("Приходный ордер №");
    v.deleteName = QStringLiteral("Ордер №");

    TColumnEh number = DocColumn("STOREORDER_NO", fvtCount);
    number.Marker = smUpEh; // the list's order, which the search box locates by
    v.listColumns = {number,
                     DocColumn("ORDERDATE"),
                     MoneyColumn("ORDERSUM"),
                     DocColumn("L_Currency"),
                     DocColumn("L_Supplier"),
                     DocColumn("L_StoreName"),
                     DocColumn("RELATEDDOC"),
                     DocColumn("NOTICE")};

    // The note's tab hook below picks this list's entry by index, header[6] being edtNotice, so
    // adding or reordering entries must keep that index pointing at the note.
    v.header = {
        LookupField("cbxStoragePlace", "STORAGEPLACE_ID", "Склад", 0, 0, d.cdsStoragePlace(),
                    "STORAGEPLACE_ID", "STORENAME"),
        HeaderField("edtStoreOrderNo", "STOREORDER_NO", "Документ №:", 0, 1, TFieldKind::Number),
        HeaderField("deOrderDate", "ORDERDATE", "От:", 0, 2, TFieldKind::Date),
        LookupField("cbxSupplier", "SUPPLIER_ID", "Поставщик", 1, 0, d.cdsSupplier(), "COMPANY_ID",
                    "COMPANY_NAME", 20, 2),
        HeaderField("edtRelatedDoc", "RELATEDDOC", "Основание", 1, 2),
        LookupField("cbxCurrency", "CUR_ID", "Валюта", 2, 0, d.cdsCurrency(), "CUR_ID",
                    "SHORT_NAME"),
        HeaderField("edtNotice", "NOTICE", "Примечание", 2, 1, TFieldKind::Text, 2),
    };
    // Tab from the last field, the note, goes on to the items.
    v.header[6].leftByTab = [this] { leaveHeader(); };
    // The names and texts take the room; number and date keep their width.
    v.headerStretch = {{1, 2}, {5, 2}};

    // The items' cards are kept per store: an order gets items once its store is chosen.
    v.complete = [orders = d.cdsStoreOrder()] {
        // The check passes when there is nothing to check (orders closed or empty), or when the
        // current order's STORAGEPLACE_ID is nonzero. A null store converts to 0, so a new order
        // with no store fails: the window shows "Не выбран склад" and focuses cbxStoragePlace.
        return !orders->Active() || orders->IsEmpty() ||
               orders->FieldValue(QStringLiteral("STORAGEPLACE_ID")).toLongLong() != 0;
    };
    v.incompleteText = QStringLiteral("Не выбран склад");
    v.incompleteFocus = QStringLiteral("cbxStoragePlace");

    // The edit button added here is routed through editButton below to ChooseItemCard.
    TColumnEh name = DocColumn("L_WareFullName", fvtNon, "Наименование", "Наименование товара");
    name.EditButton = true;
    TDetailGridSpec items;
    items.name = QStringLiteral("Items");
    items.dataSet = d.cdsStoreOrderItem();
    items.columns = EditableColumns(
        {DocColumn("ITEM_NO", fvtCount, "№ п/п", "№ по порядку"), name,
         DocColumn("QUANTITY", fvtSum, "Кол.", "Количество"),
         DocColumn("PURCHASEPRICE", fvtNon, "Цена пост.", "Цена поставщика"),
         DocColumn("L_Measure", fvtNon, "Ед. изм.", "Единица измерения"), TaxColumn("TAXPERCENT"),
         MoneyColumn("C_SUM", "Сумма"), MoneyColumn("C_SUM_TAX", "Сумма НДС"),
         MoneyColumn("C_Full_Sum", "Сумма с НДС"), DocColumn("RO_WEIGHT", fvtSum, "Вес"),
         DocColumn("L_InQualityCtrlDocInfo", fvtNon, "Док. вх. контроля",
                   "Документ входного контроля")},
        {QStringLiteral("QUANTITY"), QStringLiteral("PURCHASEPRICE"),
         QStringLiteral("TAXPERCENT")});
    // The first two columns, number and name, stay in view while the grid scrolls sideways.
    items.frozenColumns = 2;
    // The grid's insert and edit buttons go through the item-dialog path, not a plain row insert
    // or edit; post runs the window's post action.
    items.buttonRuns = {
        {nbInsert, [this] { InsertWareItem(); }},
        {nbEdit, [this] { EditWareItem(); }},
        {nbPost, [this] { itemAction(QStringLiteral("actPostWareItem"))->trigger(); }}};
    // The delete confirmation text is built from whichever item is current when the delete is
    // asked for.
    items.deleteText = [&d] { return StoreOrderItemText(*d.cdsStoreOrderItem()); };
    items.actions = itemActions();
    items.editButton = [this](const QString &field) {
        // Only the name column's button does anything; the field name is matched
        // case-insensitively.
        if (field.compare(QLatin1String("L_WareFullName"), Qt::CaseInsensitive) == 0)
            ChooseItemCard();
    };
    // A double click on an item opens its protocol.
    items.doubleClicked = [this] { itemAction(QStringLiteral("actInQuantityCtrlDoc"))->trigger(); };
    v.details = {items};

    SetStandardDocActions(v);
    v.actions[daProperties] = {"actProperties", "Ордер", "Ордер|Открать приходный ордер", {}};
    v.actions[daRefresh].hint.clear();
    v.actions[daBrowse] = {
        "actBrowseMode", "Список ордеров", "Перейти врежим просмотра списка", {}};
    v.actions[daPrint].hint.clear();
    v.actions[daDesign].hint.clear();
    // Incoming control on the document page, for an order with items.
    const auto withItems = [this] {
        return showingDocument() && !m_data->cdsStoreOrderItem()->IsEmpty();
    };
    v.ownActions = {
        DocActionSpec(
            "actGenerateInQualityCtrl", "Вх контроль", "Сформировать документы входного контроля",
            -1, 0, [this] { FormOrderQualityControl(*this, m_session, *m_data); }, withItems),
        DocActionSpec(
            "actPrintInQualityCtrl", "Печать вх. контр.",
            "Печать всех документов\nвходного контроля", -1, 0,
            [this] { PrintOrderQualityControl(*this, m_session, *m_data); }, withItems),
    };
    v.toolBar = QStringList{"actBrowseMode",         "print",   "-", "actGenerateInQualityCtrl",
                            "actPrintInQualityCtrl", "actClose"};
    v.printButton = QStringLiteral("btnPrintOrder");
    v.printText = QStringLiteral("Печать ордера");

    v.templateName = QStringLiteral("StoreOrder.frf");
    v.documentReportName = QStringLiteral("frDBDataSetStoreOrder");
    v.itemsReportName = QStringLiteral("frDBDataSetStoreOrderItem");
    v.config = m_config;
    v.listLookups = d.orderLookups();
    v.documentLists = d.documentLists();
    v.deleteDocument = [this] { return m_data->DeleteCurrentOrder(); };
    return v;
}

QList<KvActionSpec> TfrmStoreOrder::itemActions()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    // open gates insert and edit, which need only a document and an open items set. any also
    // requires the document page and at least one item. field reads a column of the current item.
    const auto open = [this, items] { return hasDocument() && items->Active(); };
    const auto any = [this, items] { return showingDocument() && !items->IsEmpty(); };
    const auto field = [items](const char *name) {
        return items->FieldValue(QString::fromLatin1(name));
    };
    // The item actions show on the document page and in the grid menu; the two incoming-control
    // actions use the item panel instead.
    const int here = apDocumentPage | apGridMenu;
    return {
        DocActionSpec(
            "actInsertWareItem", "Добавить запись", "", I::imgInsert, here,
            [this] { InsertWareItem(); }, open, Qt::Key_Insert),
        DocActionSpec(
            "actEditWareItem", "Корректировка", "", I::imgEdit, here, [this] { EditWareItem(); },
            open, Qt::Key_F2),
        DocActionSpec(
            "actDeleteWareItem", "Удалить запись", "", I::imgDelete, here,
            [this] { DeleteDetailRow(); }, [items] { return items->Active() && !items->IsEmpty(); },
            Qt::CTRL | Qt::Key_Delete),
        DocActionSpec(
            "actPostWareItem", "Записать", "", I::imgPost, here, [items] { items->Post(); },
            [items] { return IsEditing(items); }),
        DocActionSpec(
            "actInQuantityCtrlDoc", "Входной контроль", "Документ входного контоля", -1,
            apItemPanel, [this] { OpenItemQualityControl(*this, m_session, *m_data); },
            [any, field] { return any() && HasIncomingControl(field("L_WareKind_Id")); }),
        DocActionSpec(
            "actDelInQualityDoc", "Удалить", "Удалить документ входного контроля", -1, apItemPanel,
            [this] { DeleteItemQualityControl(*this, m_session, *m_data); },
            [any, field] {
                // Deleting a protocol is offered only when the item shows a protocol reference; a
                // null value converts to an empty string and keeps the action disabled.
                return any() && !field("L_InQualityCtrlDocInfo").toString().isEmpty();
            }),
    };
}

void TfrmStoreOrder::InsertWareItem()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    // When no row can be appended, nothing further happens, not even the dialog.
    if (!AppendDetail())
        return;
    // The tax default is read fresh from the configuration on every insert.
    const QVariant tax = StoreOrderDefaults::fromConfig(m_config).taxPercent;
    TfrmStoreOrderItem dialog(m_session, items, tax, this);
    // On OK the data module receives the dialog's ware type and tax. Otherwise the appended row is
    // cancelled, but only while it is still in insert state. Focus returns to the items grid in
    // either case.
    if (dialog.Execute())
        m_data->ReceiveItem(dialog.wareTypeId(), dialog.taxPercent());
    else if (items->State() == KvDataSetState::Insert)
        items->Cancel();
    documentPage()->itemsGrid()->setFocus();
}

void TfrmStoreOrder::EditWareItem()
{
    // With the items open, a failed attempt to edit QUANTITY falls back to inserting an item; with
    // the items closed, neither happens.
    if (m_data->cdsStoreOrderItem()->Active() && !EditDetail(QStringLiteral("QUANTITY")))
        InsertWareItem();
}

void TfrmStoreOrder::ChooseItemCard()
{
    TKV_ClientDataSet *items = m_data->cdsStoreOrderItem();
    // The card can change only while the item row is being edited. A null pick, such as a
    // cancelled picker, or the same key leaves the card as it is.
    if (!IsEditing(items))
        return;
    const QVariant current = items->FieldValue(QStringLiteral("WARECARD_ID"));
    const QVariant chosen = PickWareCard(m_session, m_config, current, true);
    if (!chosen.isNull() && !SameKey(chosen, current))
        m_data->SetItemCard(chosen);
}

void TfrmStoreOrder::leaveHeader()
{
    // From the header on to the items; an order without items starts its first.
    FocusDetail(QStringLiteral("L_WareFullName"));
    // Focus moves to the name column first; an open but empty items set then starts the first item
    // through the dialog.
    if (m_data->cdsStoreOrderItem()->Active() && m_data->cdsStoreOrderItem()->IsEmpty())
        InsertWareItem();
}
