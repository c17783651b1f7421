#pragma once

#include "StoreOrderRules.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>

class KvSession;
class TKV_ClientDataSet;

// The lists of the store-order window, without widgets:
//
// - cdsStoreOrder: the orders of the working period (dspStoreOrder, ZOLT.StoreOrder), with the
//   currency, storage place and supplier looked up (L_Currency, L_StoreName, L_Supplier);
// - cdsStoreOrderItem: the items of the current order (dspStoreOrderItem,
//   ZOLT.StoreOrderItem), with the ware's full name, kind, type, measure and nomenclature
//   number looked up on its card (L_WareFullName, L_WareKind_Id, L_WareType_id, L_Measure,
//   L_WareTypeNo), the quality-control protocol (L_InQualityCtrlDocInfo) and the computed
//   sums C_SUM, C_SUM_TAX, C_Full_Sum;
// - the read-only lists: currencies, storage places, suppliers, cards, and the protocols of the
//   current order.
//
// The rules: orders and items follow the document saving rules (each post and delete applied
// and committed at once, refused rows reported and undone); a new order and a new item take
// their keys, numbers and the defaults of the working configuration; a posted order keeps
// within the working period; the items follow the item saving rules (UseItemSaving): each
// post or delete recomputes the stock of its cards and the order's sum in the same unit of
// work (StoreOrderItemSteps).
class TdmStoreOrder : public QObject
{
    Q_OBJECT
public:
    explicit TdmStoreOrder(KvSession &session, QObject *parent = nullptr);

    KvSession &session() const { return m_session; }
    TKV_ClientDataSet *cdsStoreOrder() const { return m_orders; }
    TKV_ClientDataSet *cdsStoreOrderItem() const { return m_items; }
    TKV_ClientDataSet *cdsCurrency() const { return m_currencies; }
    TKV_ClientDataSet *cdsStoragePlace() const { return m_storagePlaces; }
    TKV_ClientDataSet *cdsSupplier() const { return m_suppliers; }
    TKV_ClientDataSet *cdsWareCard() const { return m_cards; }
    TKV_ClientDataSet *cdsInQualityCtrl() const { return m_protocols; }

    // The lists opened with the orders and those of the document page, in opening order.
    QList<TKV_ClientDataSet *> orderLookups() const;
    QList<TKV_ClientDataSet *> documentLists() const;

    // The working configuration's defaults for new orders and items (read at each new row).
    std::function<StoreOrderDefaults()> defaults;

    // Receives the item being inserted onto its card (ReceiveStoreOrderItem with the order's
    // storage place) and fetches the cards again when the item's card is new to them.
    bool ReceiveItem(const QVariant &wareTypeId, const QVariant &taxPercent,
                     QString *why = nullptr);
    // Deletes the current order (DeleteStoreOrder); the user is told why when it fails.
    bool DeleteCurrentOrder();
    // Gives the current item another card; false when the item is not being edited.
    bool SetItemCard(const QVariant &wareCardId);

private:
    void defineOrders();
    void defineItems();

    KvSession &m_session;
    TKV_ClientDataSet *m_orders = nullptr;
    TKV_ClientDataSet *m_items = nullptr;
    TKV_ClientDataSet *m_currencies = nullptr;
    TKV_ClientDataSet *m_storagePlaces = nullptr;
    TKV_ClientDataSet *m_suppliers = nullptr;
    TKV_ClientDataSet *m_cards = nullptr;
    TKV_ClientDataSet *m_protocols = nullptr;
};
