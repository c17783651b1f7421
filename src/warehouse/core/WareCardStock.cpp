#include "WareCardStock.h"

#include "KV_db.h"

namespace {

// The card's row lock. FOR NO KEY UPDATE is the lock the write takes anyway; it lets others
// add items to the card meanwhile (their reference check takes a key-share lock).
const QString LockCard =
    QStringLiteral("select WareCard_Id from ZOLT.WareCard where WareCard_Id = ? for no key update");

// Received minus issued of one card, written when it differs. Run after the lock, in a
// statement of its own, so that its snapshot is taken once the lock is held.
const QString WriteCardQuantity =
    QStringLiteral("update ZOLT.WareCard w set CurrentQuantity = s.Quantity "
                   "from (select coalesce((select sum(Quantity) from ZOLT.StoreOrderItem "
                   "where WareCard_Id = ?), 0) - coalesce((select sum(Quantity) "
                   "from ZOLT.ConstrObjInvoiceItem where WareCard_Id = ?), 0) as Quantity) s "
                   "where w.WareCard_Id = ? and w.CurrentQuantity is distinct from s.Quantity");

// Readers pass; others wait to lock or write cards (adding items included) until the commit.
const QString LockAllCards = QStringLiteral("lock table ZOLT.WareCard in exclusive mode");

// Every card's received minus issued: each item table summed once, only changed cards written.
// The items' card indexes hold the quantity, so the sums come from the indexes in card order
// and are merged with the cards without hash tables.
const QString WriteAllQuantities = QStringLiteral(
    "update ZOLT.WareCard w set CurrentQuantity = s.Quantity "
    "from (select c.WareCard_Id, coalesce(r.Quantity, 0) - coalesce(i.Quantity, 0) as Quantity "
    "from ZOLT.WareCard c "
    "left join (select WareCard_Id, sum(Quantity) as Quantity from ZOLT.StoreOrderItem "
    "group by WareCard_Id) r on r.WareCard_Id = c.WareCard_Id "
    "left join (select WareCard_Id, sum(Quantity) as Quantity from ZOLT.ConstrObjInvoiceItem "
    "group by WareCard_Id) i on i.WareCard_Id = c.WareCard_Id) s "
    "where w.WareCard_Id = s.WareCard_Id and w.CurrentQuantity is distinct from s.Quantity");

QString cardText(const QVariant &wareCardId)
{
    return wareCardId.isNull() ? QStringLiteral("Null") : wareCardId.toString();
}

} // namespace

bool RecalcWareCardQuantity(KvSession &session, const QVariant &wareCardId)
{
    const KvExecResult result = session.executeBatch(
        {{LockCard, {wareCardId}}, {WriteCardQuantity, {wareCardId, wareCardId, wareCardId}}});
    if (!result.ok)
        session.LogError(QStringLiteral("Пересчет количества по карточке WARECARD_ID=%1: %2")
                             .arg(cardText(wareCardId), result.message));
    const bool committed = session.CommitWork();
    return result.ok && committed;
}

bool RecalcAllWareCardQuantities(KvSession &session, int *written)
{
    if (written)
        *written = 0;
    const KvExecResult result =
        session.executeBatch({{LockAllCards, {}}, {WriteAllQuantities, {}}});
    if (!result.ok) {
        session.LogError(QStringLiteral("Пересчет количества по всем карточкам: ") +
                         result.message);
        session.CommitWork();
        return false;
    }
    if (written)
        *written = result.rowsAffected;
    return session.CommitWork();
}

KvItemStep WareCardStockStep()
{
    return {QStringLiteral("WARECARD_ID"),
            [](KvSession &session, const QVariant &card, QString *error) {
                if (RecalcWareCardQuantity(session, card))
                    return true;
                if (error)
                    *error = QStringLiteral("не удалось пересчитать остаток на карточке товара");
                return false;
            }};
}
