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

// For the next statement: the sums of every card are kept in memory while they are worked out
// (not spilled to disk), and the cards are joined to them by hashing. The number of sums of a
// union cannot be estimated by the server, which would otherwise look every card up by its
// key one by one. Undone after it (the caller's unit of work may go on; a failure undoes them
// with the statement).
const QString SumsInMemory = QStringLiteral("select set_config('work_mem', '64MB', true), "
                                            "set_config('enable_nestloop', 'off', true)");

const QString SettingsBack = QStringLiteral("set local work_mem to default");
const QString JoinsBack = QStringLiteral("set local enable_nestloop to default");

// Every card's received minus issued in one pass over the items: receipts, issues with their
// sign and a 0 for every card (so that a card without items gets 0) are summed by card; only
// the cards whose value changed are written.
const QString WriteAllQuantities = QStringLiteral(
    "update ZOLT.WareCard w set CurrentQuantity = s.Quantity "
    "from (select m.WareCard_Id, sum(m.Quantity) as Quantity from ("
    "select WareCard_Id, Quantity from ZOLT.StoreOrderItem "
    "union all select WareCard_Id, -Quantity from ZOLT.ConstrObjInvoiceItem "
    "union all select WareCard_Id, 0 from ZOLT.WareCard) m group by m.WareCard_Id) s "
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
        session.executeBatch({{LockAllCards, {}}, {SumsInMemory, {}}, {WriteAllQuantities, {}}});
    if (!result.ok) {
        session.LogError(QStringLiteral("Пересчет количества по всем карточкам: ") +
                         result.message);
        session.CommitWork();
        return false;
    }
    if (written)
        *written = result.rowsAffected;
    session.executeBatch({{SettingsBack, {}}, {JoinsBack, {}}});
    return session.CommitWork();
}
