/*
 * Builds the store-order window's lists. There are four read-only lookups (currencies, storage
 * places, suppliers, cards), the orders as a document list, and the protocols and items as details
 * of the current order. The constructor order matters: lookups come before the orders whose lookup
 * fields read them, and the orders come before the details that use them as master. Protocols come
 * before the items whose L_InQualityCtrlDocInfo looks them up. New rows read the optional defaults
 * callback, falling back to a default-constructed StoreOrderDefaults. The public methods act on
 * the current order or item and refetch the cards when an item's card is missing from them.
 */
#include "dmuStoreOrder.h"

#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"
#include "KV_ItemSaving.h"
#include "KV_LIB.h"
#include "KV_Provider.h"
#include "KV_db.h"

#include <utility>

namespace {

// The sum format given to both KvListFields. PURCHASEPRICE and the three computed sums override it
// with MoneyWithKopecksFormat.
const QString SumFormat = QStringLiteral("### ### ### ### ##0.###");

// P_FROM and P_TO bound ORDERDATE inclusively, since the condition uses between.
const QString OrdersSql = QStringLiteral(
    "select STOREORDER_ID, STOREORDERTYPE_ID, SUPPLIER_ID, STORAGEPLACE_ID, STOREORDER_NO, "
    "ORDERDATE, CUR_ID, RELATEDDOC, NOTICE, ORDERSUM from ZOLT.STOREORDER "
    "where ORDERDATE between :P_FROM and :P_TO");
// RO_WEIGHT is quantity times the ware type's weight; for example, 12 units of weight 0.5 give 6.
// The joins are inner, so an item whose card or ware type row is missing is not fetched. Rows come
// back by ITEM_NO.
const QString ItemsSql = QStringLiteral(
    "select S.STOREORDER_ID, S.STOREORDERITEM_ID, S.WARECARD_ID, S.ITEM_NO, S.QUANTITY, "
    "S.IMPORTERPRICE, S.PURCHASEPRICE, S.TAXPERCENT, S.NOTICE, (S.QUANTITY * T.WEIGHT) as "
    "RO_WEIGHT from ZOLT.StoreOrderItem S, ZOLT.WareCard W, ZOLT.WareType T "
    "where S.STOREORDER_ID = :STOREORDER_ID and S.WareCard_Id = W.WareCard_Id and "
    "W.WareType_Id = T.WareType_Id order by S.ITEM_NO");
const QString CurrenciesSql =
    QStringLiteral("select CUR_ID, SHORT_NAME from ZOLT.CURDESCR order by SHORT_NAME");
const QString StoragePlacesSql =
    QStringLiteral("select StoragePlace_Id, StoreName from ZOLT.StoragePlace order by StoreName");
// The placeholder organisation 0 is no supplier to choose.
const QString SuppliersSql =
    QStringLiteral("select COMPANY_ID, COMPANY_NAME, UNN, OKPO, LICENSE_NO from ZOLT.COMPANY "
                   "where COMPANY_ID <> 0 order by COMPANY_NAME");
// The cards with their ware's full name, kind, measure and nomenclature number (a missing
// code leaves its segment empty).
const QString CardsSql = QStringLiteral(
    "select C.WARECARD_ID, C.WARETYPE_ID, C.TAXPERCENT, concat(T.WARETYPENAME, ' ', "
    "T.WARETYPEMARK) as WareTypeFullName, T.WAREKIND_ID, M.SHORTNAME as Measure_Name, "
    "concat(G.FASTCODE, '.', K.FASTCODE, '.', T.FASTCODE) as WARETYPE_NO "
    "from ZOLT.WARECARD C join ZOLT.WARETYPE T on C.WARETYPE_ID = T.WARETYPE_ID "
    "join ZOLT.MEASURE M on T.MEASURE_ID = M.MEASURE_ID "
    "left join ZOLT.WAREGROUP G on G.WAREGROUP_ID = T.WAREGROUP_ID "
    "left join ZOLT.WAREKIND K on K.WAREKIND_ID = T.WAREKIND_ID "
    "order by T.WARETYPENAME, T.WARETYPEMARK");
// The protocols of the current order (the items look theirs up).
const QString ProtocolsSql = QStringLiteral(
    "select C.INQUALITYCTRL_ID, C.WAREKIND_ID, C.STOREORDER_ID, C.STOREORDERITEM_ID, "
    "concat(C.DOC_NO, ' от ', to_char(C.DOC_DATE, 'DD/MM/YYYY')) as DOC_INFO "
    "from ZOLT.InQualityCtrl C where C.STOREORDER_ID = :STOREORDER_ID");

} // namespace

TdmStoreOrder::TdmStoreOrder(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("dmStoreOrder"));
    m_currencies = CreateLookupList(session, "Currency", CurrenciesSql, "CUR_ID", this);
    m_storagePlaces =
        CreateLookupList(session, "StoragePlace", StoragePlacesSql, "STORAGEPLACE_ID", this);
    m_suppliers = CreateLookupList(session, "Supplier", SuppliersSql, "COMPANY_ID", this);
    m_cards = CreateLookupList(session, "WareCardList", CardsSql, "WARECARD_ID", this);
    // Orders are defined after the currency, storage-place and supplier lists, because their
    // lookup fields name those lists.
    defineOrders();
    m_protocols =
        CreateLookupList(session, "InQualityCtrl", ProtocolsSql, "INQUALITYCTRL_ID", this);
    // The protocols are refetched for each current order. The items' protocol lookup therefore
    // only sees protocols of that order.
    m_protocols->setMasterSource(m_orders);
    m_protocols->setMasterFields(QStringLiteral("STOREORDER_ID"));
    // Items come last: they need the orders as master and look up both the cards and the
    // protocols.
    defineItems();
}

void TdmStoreOrder::defineOrders()
{
    m_orders = CreateDocumentList(m_session, QStringLiteral("StoreOrder"), OrdersSql,
                                  QStringLiteral("StoreOrder_Id"),
                                  QStringLiteral("ZOLT.StoreOrder"), this);
    // STOREORDER_NO is given a number on save. ORDERSUM is marked derived because the item saving
    // steps recompute the order's sum (see the header).
    m_orders->DataProvider()->addNumberField(QStringLiteral("STOREORDER_NO"));
    m_orders->DataProvider()->addDerivedField(QStringLiteral("ORDERSUM"));
    KvListFields fields(m_orders, SumFormat);
    fields.data("STOREORDER_ID", KvFieldType::Integer);
    fields.data("STOREORDERTYPE_ID", KvFieldType::Integer);
    fields.data("SUPPLIER_ID", KvFieldType::Integer);
    fields.data("STORAGEPLACE_ID", KvFieldType::Integer);
    // Fields with a label are the visible columns. The key and id fields get none.
    fields.data("STOREORDER_NO", KvFieldType::Integer, "№ Док.");
    fields.data("ORDERDATE", KvFieldType::Date, "Дата");
    fields.data("CUR_ID", KvFieldType::Integer);
    fields.data("RELATEDDOC", KvFieldType::String, "Основание", 30);
    fields.data("NOTICE", KvFieldType::String, "Примечание", 60);
    fields.data("ORDERSUM", KvFieldType::Decimal, "Сумма");
    // Every order lookup is a string field; the lambda only fixes that type.
    const auto lookup = [&](const char *name, const char *label, const char *key,
                            TKV_ClientDataSet *from, const char *fromKey, const char *result,
                            int size) {
        fields.lookup(name, label, KvFieldType::String, key, from, fromKey, result, size);
    };
    lookup("L_Currency", "Вал.", "CUR_ID", m_currencies, "CUR_ID", "SHORT_NAME", 10);
    lookup("L_StoreName", "Склад", "STORAGEPLACE_ID", m_storagePlaces, "STORAGEPLACE_ID",
           "STORENAME", 30);
    // The three supplier lookups share the SUPPLIER_ID key. A supplier 0 finds no row, because the
    // suppliers list excludes COMPANY_ID 0.
    lookup("L_Supplier", "Поставщик", "SUPPLIER_ID", m_suppliers, "COMPANY_ID", "COMPANY_NAME", 80);
    lookup("L_SupplierUnn", "УНН", "SUPPLIER_ID", m_suppliers, "COMPANY_ID", "UNN", 10);
    lookup("L_SupplierOkpo", "ОКПО", "SUPPLIER_ID", m_suppliers, "COMPANY_ID", "OKPO", 10);

    // ORDERDATE is the date the document list rules check, which keeps a posted order within the
    // working period.
    UseDocumentListRules(*m_orders, QStringLiteral("ORDERDATE"));
    // defaults is read at every new order, so configuration changes apply to the next row without
    // rebuilding the lists.
    m_orders->OnNewRecord = [this](TKV_ClientDataSet &ds) {
        InitNewStoreOrder(ds, defaults ? defaults() : StoreOrderDefaults());
    };
}

void TdmStoreOrder::defineItems()
{
    m_items = CreateDocumentList(m_session, QStringLiteral("StoreOrderItem"), ItemsSql,
                                 QStringLiteral("STOREORDERITEM_ID"),
                                 QStringLiteral("ZOLT.StoreOrderItem"), this);
    // Item numbers count within one STOREORDER_ID, so each order's items are numbered separately.
    m_items->DataProvider()->addNumberField(QStringLiteral("ITEM_NO"),
                                            QStringLiteral("STOREORDER_ID"), false);
    // Items follow the current order: moving in the orders refetches the items for its
    // STOREORDER_ID.
    m_items->setMasterSource(m_orders);
    m_items->setMasterFields(QStringLiteral("STOREORDER_ID"));
    // A copied item leaves its key behind, so the copy gets a key of its own.
    m_items->setExcludeCopyFields(QStringLiteral("StoreOrderItem_Id"));
    KvListFields fields(m_items, SumFormat);
    fields.data("STOREORDER_ID", KvFieldType::Integer);
    fields.data("STOREORDERITEM_ID", KvFieldType::Integer);
    fields.data("WARECARD_ID", KvFieldType::Integer);
    fields.data("ITEM_NO", KvFieldType::Integer, "№ п/п");
    fields.data("QUANTITY", KvFieldType::Decimal, "Кол.");
    fields.data("IMPORTERPRICE", KvFieldType::Decimal);
    // The items print as they show: prices and sums with their kopecks.
    fields.data("PURCHASEPRICE", KvFieldType::Decimal, "Цена пост.")->DisplayFormat =
        MoneyWithKopecksFormat;
    fields.data("TAXPERCENT", KvFieldType::Integer, "% НДС");
    fields.data("NOTICE", KvFieldType::String, nullptr, 60);
    // RO_WEIGHT is computed by the select, so editing it would change nothing stored.
    fields.data("RO_WEIGHT", KvFieldType::Decimal, "Вес")->ReadOnly = true;
    const auto lookup = [&](const char *name, const char *label, KvFieldType type, const char *key,
                            TKV_ClientDataSet *from, const char *fromKey, const char *result,
                            int size) {
        fields.lookup(name, label, type, key, from, fromKey, result, size);
    };
    // All card lookups key on WARECARD_ID in m_cards. An item whose card is not in that list shows
    // empty names, which is why ReceiveItem and SetItemCard refetch the cards.
    lookup("L_WareFullName", "Наименование", KvFieldType::String, "WARECARD_ID", m_cards,
           "WARECARD_ID", "WARETYPEFULLNAME", 61);
    // The kind and type ids are looked up as integers with no label and size 0; they serve the
    // code rather than the grid.
    lookup("L_WareKind_Id", nullptr, KvFieldType::Integer, "WARECARD_ID", m_cards, "WARECARD_ID",
           "WAREKIND_ID", 0);
    lookup("L_WareType_id", nullptr, KvFieldType::Integer, "WARECARD_ID", m_cards, "WARECARD_ID",
           "WARETYPE_ID", 0);
    lookup("L_Measure", "Ед. изм.", KvFieldType::String, "WARECARD_ID", m_cards, "WARECARD_ID",
           "MEASURE_NAME", 10);
    lookup("L_WareTypeNo", "Номенклатурный №", KvFieldType::String, "WARECARD_ID", m_cards,
           "WARECARD_ID", "WARETYPE_NO", 122);
    // The protocol is found by the item's own STOREORDERITEM_ID among the current order's
    // protocols.
    lookup("L_InQualityCtrlDocInfo", "Док. вх. контроля", KvFieldType::String, "STOREORDERITEM_ID",
           m_protocols, "STOREORDERITEM_ID", "DOC_INFO", 83);
    // The three sums are computed fields, filled by CalcStoreOrderItem whenever the item's fields
    // are calculated; they are never stored.
    for (const auto &[name, label] :
         {std::pair{"C_SUM", "Сумма"}, std::pair{"C_SUM_TAX", "Сумма НДС"},
          std::pair{"C_Full_Sum", "Сумма с НДС"}}) {
        KvField *f = m_items->AddCalcField(QString::fromLatin1(name), KvFieldType::Decimal);
        f->DisplayLabel = QString::fromUtf8(label);
        f->DisplayFormat = MoneyWithKopecksFormat;
    }

    m_items->OnCalcFields = [](TKV_ClientDataSet &ds) { CalcStoreOrderItem(ds); };
    // A new item takes the current order's id and the default tax percent, read at this moment.
    m_items->OnNewRecord = [this](TKV_ClientDataSet &ds) {
        InitNewStoreOrderItem(ds, m_orders->FieldValue(QStringLiteral("STOREORDER_ID")),
                              (defaults ? defaults() : StoreOrderDefaults()).taxPercent);
    };
    // m_orders is passed as the header whose sum the item steps recompute on each post or delete.
    UseItemSaving(*m_items, m_orders, StoreOrderItemSteps());
}

QList<TKV_ClientDataSet *> TdmStoreOrder::orderLookups() const
{
    // Opened before the orders, so the order lookups can resolve when the orders arrive.
    return {m_currencies, m_storagePlaces, m_suppliers};
}

QList<TKV_ClientDataSet *> TdmStoreOrder::documentLists() const
{
    // Cards and protocols precede the items that look them up.
    return {m_cards, m_protocols, m_items};
}

bool TdmStoreOrder::ReceiveItem(const QVariant &wareTypeId, const QVariant &taxPercent,
                                QString *why)
{
    const QVariant storagePlace = m_orders->FieldValue(QStringLiteral("STORAGEPLACE_ID"));
    // A refusal is passed on unchanged, with why filled by ReceiveStoreOrderItem.
    if (!ReceiveStoreOrderItem(*m_items, wareTypeId, taxPercent, storagePlace, why))
        return false;
    // A card made for this item gets its name in the list.
    const QVariant card = m_items->FieldValue(QStringLiteral("WARECARD_ID"));
    // A null lookup result means the card is not in the fetched list; for example, a card just
    // created for this item. A closed list is left alone, since it fetches fresh on its next open.
    if (m_cards->Active() &&
        m_cards->Lookup(QStringLiteral("WARECARD_ID"), card, QStringLiteral("WARECARD_ID"))
            .isNull()) {
        m_cards->Refresh();
    }
    return true;
}

bool TdmStoreOrder::DeleteCurrentOrder()
{
    QString error;
    // The delete goes through the session by key. DeleteStoreOrder's error text follows the fixed
    // prefix in the message shown.
    if (DeleteStoreOrder(m_session, m_orders->FieldValue(QStringLiteral("STOREORDER_ID")), &error))
        return true;
    ShowError(QStringLiteral("Ордер не удален: ") + error);
    return false;
}

bool TdmStoreOrder::SetItemCard(const QVariant &wareCardId)
{
    // A null card is refused, as is any change while the item is not being edited.
    if (!IsEditing(m_items) || wareCardId.isNull())
        return false;
    // The cards are refetched before the change, so the item's lookups can find the new card as
    // soon as it is set.
    if (m_cards->Active() &&
        m_cards->Lookup(QStringLiteral("WARECARD_ID"), wareCardId, QStringLiteral("WARECARD_ID"))
            .isNull())
        m_cards->Refresh();
    return m_items->FieldByName(QStringLiteral("WARECARD_ID"))->setValue(wareCardId);
}
