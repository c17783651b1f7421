#pragma once

#include "KV_Decimal.h"
#include "KV_ItemSaving.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The business rules of store orders (receipts of wares from a supplier), without widgets:
// new orders and items, the card an item is received onto, the order's stored sum, the
// stored stock of the cards, and deleting items and orders. Each operation that writes does
// so inside one unit of work: all of it or nothing.

// What a new order and a new item take from the user's working configuration.
struct StoreOrderDefaults
{
    QVariant storagePlaceId; // STORAGE_PLACE_ID
    QVariant supplierId;     // MAINSUPPLIER_ID
    QVariant workDate;       // WORK_DATE
    QVariant taxPercent;     // TAX_PERCENT

    // From the working configuration's row (null: all empty).
    static StoreOrderDefaults fromConfig(const TKV_ClientDataSet *config);
};

// The new-row rule of the orders: the key from StoreOrder_Id_Seq (when it answers null the
// error box "Ошибка поиска идентификатора записи" and nothing else is set), the next number
// over all orders, currency 112, and storage place, supplier and date from the defaults.
bool InitNewStoreOrder(TKV_ClientDataSet &orders, const StoreOrderDefaults &defaults);

// The new-row rule of the items: the key from StoreOrderItem_Id_Seq (same error box), the next
// line number within the order, no card yet (0), quantity and price 0, the default tax
// percent.
bool InitNewStoreOrderItem(TKV_ClientDataSet &items, const QVariant &orderId,
                           const QVariant &taxPercent);

// The computed fields of an item: C_SUM = quantity × price, C_SUM_TAX = tax percent × C_SUM /
// 100, C_Full_Sum = C_SUM + C_SUM_TAX, each rounded half away from zero to SumDecimals; a
// missing value leaves its field and the following ones empty.
void CalcStoreOrderItem(TKV_ClientDataSet &items);

// The card a receipt goes onto: the first card of the ware type kept at that price and tax
// percent (an empty tax percent reads 0), whatever its storage place; otherwise a new card in
// the storage place with the next card number, currency 112, today's date, quantity 0 and the
// price as registration price. The new card's number is taken under the lock every writer of
// card numbers takes, so two users never make cards with one number. wareCardId and
// taxPercent receive the card and its tax percent. False (nothing changed) without a
// connection or when a statement failed (*error says why); the insert is committed with the
// caller's unit of work.
bool FindOrCreateWareCard(KvSession &session, QVariant &wareCardId, QVariant &taxPercent,
                          const QVariant &storagePlaceId, const KvDecimal &price,
                          const QVariant &wareTypeId, QString *error = nullptr,
                          const QDate &today = QDate::currentDate());

// The order's stored sum: quantity × purchase price added over its items, exact and without
// tax, by the stored-sum rule (WriteStoredSums: the order's row locked, then the items summed,
// written only when it differs). False when a statement failed; the stored sum then stays as
// it was.
bool RecalcStoreOrderSum(KvSession &session, const QVariant &orderId, QString *error = nullptr);

// Deletes an order with what depends on it, in one unit of work: the measurements of its
// quality-control protocols, the protocols, its items, the order; then the stock of every card
// its items were on is recomputed. All of it or nothing: when any step fails nothing is
// deleted (*error says why). Refused when a card would be left holding less than was issued
// from it (WareCardReceiptGuard: the cards are locked before the delete, so an issue by
// another user either counts or waits for the delete).
bool DeleteStoreOrder(KvSession &session, const QVariant &orderId, QString *error = nullptr);

// Saves the item being inserted, received onto its card: finds or creates the card for the
// ware type at the item's price (rounded to cents as the column keeps it) and the tax
// percent, sets the item's card and tax percent, and posts it (the list applies it and
// recomputes the card's stock and the order's sum). One unit of work; when any step fails,
// nothing stays (neither item nor card), the item is cancelled and *why says why (empty when
// the user has already been shown the server's refusal).
bool ReceiveStoreOrderItem(TKV_ClientDataSet &items, const QVariant &wareTypeId,
                           const QVariant &taxPercent, const QVariant &storagePlaceId,
                           QString *why = nullptr);

// The recomputations an item's post or delete calls for (UseItemSaving): the stock of the card
// it is on and of the card it left, refused when a card would hold less than was issued from it
// (WareCardReceiptStep), then the order's sum (RecalcStoreOrderSum).
QList<KvItemStep> StoreOrderItemSteps();

// The question's text when an item is deleted ("<Item_No> <ware's full name>") and when an
// order is deleted ("Ордер №<No> от <date>").
QString StoreOrderItemText(const TKV_ClientDataSet &items);
QString StoreOrderText(const TKV_ClientDataSet &orders);
