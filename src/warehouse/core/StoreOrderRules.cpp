/*
 * Puts the store-order rules into effect: it fills new orders and items from sequences, running
 * numbers and defaults, computes an item's sums on the client, finds or creates the ware card a
 * receipt goes onto, and rewrites the order's stored sum. ReceiveStoreOrderItem opens a unit of
 * work, calls FindOrCreateWareCard inside it and then posts the item, so the list's item steps
 * (card stock, then RecalcStoreOrderSum) run in the same unit before the commit. DeleteStoreOrder
 * first reads the order's cards and locks them with WareCardReceiptGuard. It then runs the delete
 * cascade, checks the guard, recomputes each card's stock and commits. A failing step returns
 * before the commit and hands its message to SetReason.
 */
#include "StoreOrderRules.h"

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentRules.h"
#include "KV_LIB.h"
#include "KV_Lists.h"
#include "KV_Reason.h"
#include "KV_ServerQueries.h"
#include "KV_db.h"
#include "WareCardStock.h"

#include <QSqlQuery>

namespace {

const QString NoConnection = QStringLiteral("Нет соединения с БД");
// Every writer of card numbers takes this lock first (the card list's provider too).
const QString CardNumberLock = QStringLiteral("zolt.warecard");

// No storage place in the filter. When several cards match, the lowest id wins, so every caller
// gets the same card.
const QString FindCardSql =
    QStringLiteral("select WareCard_Id from ZOLT.WareCard where WareType_Id = ? and "
                   "RegistrationPrice = ? and TaxPercent = ? order by WareCard_Id limit 1");
// The bound values are, in order: id, ware type, card number, storage place, card date, tax
// percent, price. Every other column has a fixed value: store type, grade, structure and dimension
// 0, currency 112, minimum and current quantity 0.
const QString InsertCardSql = QStringLiteral(
    "insert into ZOLT.WareCard (WARECARD_ID, WARETYPE_ID, CARD_NO, WARESTORETYPE_ID, "
    "STORAGEPLACE_ID, WAREGRADE_ID, WARESTRUCTURE_ID, WAREDIMENSION_ID, CUR_ID, CARDDATE, "
    "TAXPERCENT, MINQUANTITY, CURRENTQUANTITY, REGISTRATIONPRICE) "
    "values (?, ?, ?, 0, ?, 0, 0, 0, 112, ?, ?, 0, 0, ?)");
// The inner coalesces count an item with no quantity or price as 0. The outer one makes an order
// without items sum to 0 rather than null.
const QString OrderTotalSql =
    QStringLiteral("select coalesce(sum(coalesce(Quantity, 0) * coalesce(PurchasePrice, 0)), 0) "
                   "from ZOLT.StoreOrderItem where StoreOrder_Id = ?");
// Items without a card are skipped, and each card appears once, sorted by id.
const QString OrderCardsSql =
    QStringLiteral("select distinct WareCard_Id from ZOLT.StoreOrderItem where StoreOrder_Id = ? "
                   "and WareCard_Id is not null order by WareCard_Id");
// The statements are listed children first, each bound to the order id: the protocol measurements,
// the protocols, the items, and then the order row itself.
const QStringList DeleteOrderSql = {
    QStringLiteral("delete from ZOLT.InQ_Ctrl_Item where InQualityCtrl_Id in "
                   "(select InQualityCtrl_Id from ZOLT.InQualityCtrl where StoreOrder_Id = ?)"),
    QStringLiteral("delete from ZOLT.InQualityCtrl where StoreOrder_Id = ?"),
    QStringLiteral("delete from ZOLT.StoreOrderItem where StoreOrder_Id = ?"),
    QStringLiteral("delete from ZOLT.StoreOrder where StoreOrder_Id = ?"),
};

// The first card of the ware at that price and tax percent; null when there is none.
bool findCard(KvSession &session, const QVariant &wareTypeId, const KvDecimal &price,
              const QVariant &tax, QVariant &card, QString *error)
{
    // Bound in the placeholders' order: ware type, price, tax percent.
    const KvExecResult found =
        session.execute(FindCardSql, {wareTypeId, QVariant::fromValue(price), tax});
    if (!found.ok) {
        SetReason(error, found.message);
        return false;
    }
    // An empty first value means no row matched; otherwise the id is read as an integer.
    card = found.firstValue.isEmpty() ? QVariant() : QVariant(found.firstValue.toLongLong());
    return true;
}

// After a unit of work failed: the list shows again what the server holds.
void undoInList(TKV_ClientDataSet &items)
{
    // CancelUpdates runs only when the list holds unapplied changes.
    if (items.ChangeCount() > 0)
        items.CancelUpdates();
}

} // namespace

StoreOrderDefaults StoreOrderDefaults::fromConfig(const TKV_ClientDataSet *config)
{
    StoreOrderDefaults d;
    // A null or inactive configuration leaves all four defaults null.
    if (!config || !config->Active())
        return d;
    d.storagePlaceId = config->FieldValue(QStringLiteral("STORAGE_PLACE_ID"));
    d.supplierId = config->FieldValue(QStringLiteral("MAINSUPPLIER_ID"));
    d.workDate = config->FieldValue(QStringLiteral("WORK_DATE"));
    d.taxPercent = config->FieldValue(QStringLiteral("TAX_PERCENT"));
    return d;
}

bool InitNewStoreOrder(TKV_ClientDataSet &orders, const StoreOrderDefaults &defaults)
{
    KvSession *session = orders.session();
    // When the key cannot be assigned, nothing else is set and no number is taken.
    if (!session ||
        !AssignNextId(orders, QStringLiteral("STOREORDER_ID"), QStringLiteral("StoreOrder_Id_Seq")))
        return false;
    // Numbered over all orders, with no filter.
    const qint64 number =
        NextNumber(*session, QStringLiteral("StoreOrder_No"), QStringLiteral("ZOLT.StoreOrder"));
    // The defaults name only rows that exist (a database without the demonstration data).
    const auto existing = [session](const char *table, const char *key, const QVariant &id) {
        return ExistingKey(*session, QString::fromLatin1(table), QString::fromLatin1(key), id);
    };
    // The && chain stops at the first setter that fails, so later fields stay as they were.
    return SetFieldValue(orders, "STOREORDER_NO", number) &&
           SetFieldValue(orders, "CUR_ID", existing("ZOLT.CURDESCR", "CUR_ID", 112)) &&
           SetFieldValue(orders, "STORAGEPLACE_ID",
                         existing("ZOLT.STORAGEPLACE", "STORAGEPLACE_ID",
                                  defaults.storagePlaceId)) &&
           SetFieldValue(orders, "SUPPLIER_ID",
                         existing("ZOLT.COMPANY", "COMPANY_ID", defaults.supplierId)) &&
           SetFieldValue(orders, "ORDERDATE", defaults.workDate);
}

bool InitNewStoreOrderItem(TKV_ClientDataSet &items, const QVariant &orderId,
                           const QVariant &taxPercent)
{
    KvSession *session = items.session();
    if (!session || !AssignNextId(items, QStringLiteral("STOREORDERITEM_ID"),
                                  QStringLiteral("StoreOrderItem_Id_Seq")))
        return false;
    // The line number counts only the items of this order.
    const qint64 number =
        NextNumber(*session, QStringLiteral("Item_No"), QStringLiteral("ZOLT.StoreOrderItem"),
                   QStringLiteral("where StoreOrder_Id = ?"), {orderId});
    const QVariant zero = QVariant::fromValue(KvDecimal(0));
    return SetFieldValue(items, "ITEM_NO", number) && SetFieldValue(items, "WARECARD_ID", 0) &&
           SetFieldValue(items, "STOREORDER_ID", orderId) &&
           SetFieldValue(items, "QUANTITY", zero) && SetFieldValue(items, "PURCHASEPRICE", zero) &&
           SetFieldValue(items, "TAXPERCENT", taxPercent);
}

void CalcStoreOrderItem(TKV_ClientDataSet &items)
{
    const KvField *quantity = items.FindField(QStringLiteral("QUANTITY"));
    const KvField *price = items.FindField(QStringLiteral("PURCHASEPRICE"));
    const KvField *tax = items.FindField(QStringLiteral("TAXPERCENT"));
    KvField *sum = items.FindField(QStringLiteral("C_SUM"));
    KvField *sumTax = items.FindField(QStringLiteral("C_SUM_TAX"));
    KvField *full = items.FindField(QStringLiteral("C_Full_Sum"));
    if (!quantity || !price || !tax || !sum || !sumTax || !full)
        return;
    // A null quantity or price leaves all three computed fields untouched.
    if (quantity->IsNull() || price->IsNull())
        return;
    // With a SumDecimals of 2, quantity 3 at price 1.255 gives 3.765, which rounds to 3.77.
    const KvDecimal amount = RoundHalfAway(SumDecimals, quantity->AsDecimal() * price->AsDecimal());
    sum->setValue(amount);
    if (tax->IsNull())
        return;
    // The division keeps SumDecimals + 4 digits so that rounding happens only once, at the end.
    // With a tax of 18 on 3.77: 67.86 / 100 = 0.6786, giving 0.68 tax and a full sum of 4.45.
    const KvDecimal taxAmount = RoundHalfAway(
        SumDecimals, (tax->AsDecimal() * amount).divided(KvDecimal(100), SumDecimals + 4));
    sumTax->setValue(taxAmount);
    full->setValue(amount + taxAmount);
}

bool FindOrCreateWareCard(KvSession &session, QVariant &wareCardId, QVariant &taxPercent,
                          const QVariant &storagePlaceId, const KvDecimal &price,
                          const QVariant &wareTypeId, QString *error, const QDate &today)
{
    if (!session.isConnected()) {
        SetReason(error, NoConnection);
        return false;
    }
    // The lookup uses the 0 read for a null tax, and so does the value handed back.
    const QVariant tax = taxPercent.isNull() ? QVariant(0) : taxPercent;
    QVariant card;
    if (!findCard(session, wareTypeId, price, tax, card, error))
        return false;
    // The lock is taken only when the unlocked lookup misses. The second lookup then sees any card
    // another writer has just committed.
    if (card.isNull()) {
        // Under the card-number lock: the card another user has just made is found, and the
        // next number is free.
        const KvExecResult lock = session.execute(
            QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"), {CardNumberLock});
        if (!lock.ok) {
            SetReason(error, lock.message);
            return false;
        }
        if (!findCard(session, wareTypeId, price, tax, card, error))
            return false;
    }
    if (card.isNull()) {
        // The card's id comes from the sequence before its number is taken.
        qint64 key = 0;
        QString message;
        if (!NextSequenceValue(session, QStringLiteral("WareCard_Id_Seq"), key, &message)) {
            SetReason(error, message.isEmpty()
                                 ? QStringLiteral("Ошибка поиска идентификатора записи")
                                 : message);
            return false;
        }
        const qint64 number =
            NextNumber(session, QStringLiteral("Card_No"), QStringLiteral("ZOLT.WareCard"));
        const KvExecResult inserted =
            session.execute(InsertCardSql, {key, wareTypeId, number, storagePlaceId, today, tax,
                                            QVariant::fromValue(price)});
        // A number of 0 or less fails the call even when the insert itself succeeded.
        if (number <= 0 || !inserted.ok) {
            SetReason(error, inserted.ok ? QStringLiteral("Не найден номер новой карточки")
                                         : inserted.message);
            return false;
        }
        // A new card is known by the sequence value it was inserted with.
        card = key;
    }
    // The output arguments are written only on success.
    wareCardId = card;
    taxPercent = tax;
    return true;
}

bool RecalcStoreOrderSum(KvSession &session, const QVariant &orderId, QString *error)
{
    return RecalcStoredSum(session, OrderTotalSql, QStringLiteral("ZOLT.StoreOrder"),
                           QStringLiteral("StoreOrder_Id"), orderId, QStringLiteral("OrderSum"),
                           QStringLiteral("Сумма ордера"), error);
}

bool DeleteStoreOrder(KvSession &session, const QVariant &orderId, QString *error)
{
    // The unit of work is opened before the cards are read, so reading, locking, deleting and
    // recomputing share one transaction.
    KvUnitOfWork work(session);
    QSqlQuery cards(session.database());
    cards.setForwardOnly(true);
    QString message;
    if (!session.run(cards, OrderCardsSql, {orderId}, &message, false)) {
        SetReason(error, message);
        return false;
    }
    QVariantList cardIds;
    // The card ids are collected before the delete, because the items that name them are gone
    // afterwards.
    while (cards.next())
        cardIds << cards.value(0);
    // Releases the result before other statements run on the same session.
    cards.finish();
    WareCardReceiptGuard guard;
    // The order of steps matters: lock the cards, delete, then check that no card holds less than
    // was issued from it.
    if (!guard.lock(session, cardIds, error) ||
        !RunDeleteCascade(session, DeleteOrderSql, orderId, error) || !guard.check(session, error))
        return false;
    const KvItemStep cardStock = WareCardStockStep();
    // Each card the order's items were on gets its stored stock recomputed after the delete.
    for (const QVariant &card : std::as_const(cardIds)) {
        if (!cardStock.recompute(session, card, error))
            return false;
    }
    if (!work.commit()) {
        SetReason(error, session.lastCommitError());
        return false;
    }
    return true;
}

bool ReceiveStoreOrderItem(TKV_ClientDataSet &items, const QVariant &wareTypeId,
                           const QVariant &taxPercent, const QVariant &storagePlaceId, QString *why)
{
    KvSession *session = items.session();
    KvField *priceField = items.FindField(QStringLiteral("PURCHASEPRICE"));
    // A list that is not inserting is cancelled and reported with the no-connection message.
    if (!session || !priceField || items.State() != KvDataSetState::Insert) {
        items.Cancel();
        SetReason(why, NoConnection);
        return false;
    }
    // The card is found by the price the column keeps.
    const KvDecimal price = RoundHalfAway(2, priceField->AsDecimal());
    // The rounded price is written back, so the posted item carries the price the card was matched
    // on. For example, 12.345 is posted as 12.35.
    priceField->setValue(price);
    QVariant card = items.FieldValue(QStringLiteral("WARECARD_ID"));
    QVariant tax = taxPercent;
    // The key is kept so that the row can be found again after the post.
    const QVariant key = items.FieldValue(QStringLiteral("STOREORDERITEM_ID"));

    KvUnitOfWork work(*session);
    QString error;
    if (!FindOrCreateWareCard(*session, card, tax, storagePlaceId, price, wareTypeId, &error)) {
        // The card work is rolled back before the item is cancelled.
        work.rollback();
        items.Cancel();
        const QString text = QStringLiteral("Товар не добавлен: карточка товара не найдена и не "
                                            "создана.\n") +
                             error;
        ShowError(text);
        SetReason(why, text);
        return false;
    }
    SetFieldValue(items, "WARECARD_ID", card);
    SetFieldValue(items, "TAXPERCENT", tax);
    // The list's after-post rule applies the item and recomputes, inside this unit.
    const bool posted = items.Post();
    // The item counts as kept only when the post succeeded, the unit has not failed, no changes
    // are left pending, and the row is found again by its key.
    const bool kept = posted && !work.failed() && items.PendingCount() == 0 &&
                      items.Locate(QStringLiteral("STOREORDERITEM_ID"), key);
    if (!kept || !work.commit()) {
        // Refused or undone: told to the user by the step that failed.
        if (items.State() != KvDataSetState::Browse)
            items.Cancel();
        undoInList(items);
        // The reason is left empty, because the failing step has already told the user.
        SetReason(why, QString());
        return false;
    }
    return true;
}

QList<KvItemStep> StoreOrderItemSteps()
{
    // The steps run in this order: the card stock first, then the order's sum.
    return {WareCardReceiptStep(), {QStringLiteral("STOREORDER_ID"), RecalcStoreOrderSum}};
}

QString StoreOrderItemText(const TKV_ClientDataSet &items)
{
    return items.FieldValue(QStringLiteral("ITEM_NO")).toString() + QLatin1Char(' ') +
           items.FieldValue(QStringLiteral("L_WareFullName")).toString();
}

QString StoreOrderText(const TKV_ClientDataSet &orders)
{
    // For example, "Ордер №15 от " followed by the order date in its short format.
    return QStringLiteral("Ордер №") +
           orders.FieldValue(QStringLiteral("STOREORDER_NO")).toString() + QStringLiteral(" от ") +
           FormatShortDate(orders.FieldValue(QStringLiteral("ORDERDATE")).toDate());
}
