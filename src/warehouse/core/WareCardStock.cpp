#include "WareCardStock.h"

#include "KV_db.h"

#include <algorithm>
#include <memory>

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

// What a card received and issued, its number and its ware: "received|issued|number|name".
// Run after the card's lock, in a statement of its own.
const QString CardLedgerSql = QStringLiteral(
    "select concat_ws('|', coalesce((select sum(Quantity) from ZOLT.StoreOrderItem "
    "where WareCard_Id = c.WareCard_Id), 0), coalesce((select sum(Quantity) "
    "from ZOLT.ConstrObjInvoiceItem where WareCard_Id = c.WareCard_Id), 0), c.Card_No, "
    "concat_ws(' ', t.WareTypeName, t.WareTypeMark)) from ZOLT.WareCard c "
    "left join ZOLT.WareType t on t.WareType_Id = c.WareType_Id where c.WareCard_Id = ?");

struct CardLedger
{
    bool found = false;
    KvDecimal received;
    KvDecimal issued;
    QString number;
    QString ware;
    KvDecimal stock() const { return received - issued; }
};

CardLedger parseLedger(const KvExecResult &result)
{
    CardLedger ledger;
    if (result.firstValue.isEmpty())
        return ledger;
    const QString &text = result.firstValue;
    ledger.received = KvDecimal::fromString(text.section(QLatin1Char('|'), 0, 0));
    ledger.issued = KvDecimal::fromString(text.section(QLatin1Char('|'), 1, 1));
    ledger.number = text.section(QLatin1Char('|'), 2, 2);
    ledger.ware = text.section(QLatin1Char('|'), 3); // a name may hold the separator
    ledger.found = ledger.received.isValid() && ledger.issued.isValid();
    return ledger;
}

QString quantityText(const KvDecimal &value)
{
    return value.normalized().toString();
}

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

bool WareCardReceiptGuard::lock(KvSession &session, const QVariantList &cards, QString *error)
{
    QList<qint64> keys;
    for (const QVariant &card : cards) {
        const qint64 key = card.isNull() ? 0 : card.toLongLong();
        if (key != 0 && !keys.contains(key))
            keys << key;
    }
    std::sort(keys.begin(), keys.end());
    for (const qint64 key : std::as_const(keys)) {
        const KvExecResult result =
            session.executeBatch({{LockCard, {key}}, {CardLedgerSql, {key}}});
        if (!result.ok) {
            if (error)
                *error = result.message;
            return false;
        }
        const CardLedger ledger = parseLedger(result);
        if (ledger.found)
            m_cards << Card{key, ledger.stock()};
    }
    return true;
}

bool WareCardReceiptGuard::check(KvSession &session, QString *error) const
{
    return std::all_of(m_cards.cbegin(), m_cards.cend(), [&](const Card &card) {
        return check(session, card.id, error);
    });
}

bool WareCardReceiptGuard::check(KvSession &session, const QVariant &cardId, QString *error) const
{
    const auto card = std::find_if(m_cards.cbegin(), m_cards.cend(), [&](const Card &held) {
        return !cardId.isNull() && held.id == cardId.toLongLong();
    });
    if (card == m_cards.cend())
        return true;
    const KvExecResult result = session.execute(CardLedgerSql, {card->id});
    if (!result.ok) {
        if (error)
            *error = result.message;
        return false;
    }
    const CardLedger ledger = parseLedger(result);
    if (!ledger.found || ledger.stock().sign() >= 0 || !(ledger.stock() < card->stock))
        return true;
    if (error)
        *error = QStringLiteral("по карточке №%1 (%2) уже отпущено %3, а приход стал бы %4: "
                                "остаток ушел бы в минус (%5)")
                     .arg(ledger.number, ledger.ware, quantityText(ledger.issued),
                          quantityText(ledger.received), quantityText(ledger.stock()));
    return false;
}

QVariantList WareCardReceiptGuard::cards() const
{
    QVariantList keys;
    for (const Card &card : m_cards)
        keys << card.id;
    return keys;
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

KvItemStep WareCardReceiptStep()
{
    KvItemStep step = WareCardStockStep();
    // One guard a list: each change locks its cards afresh.
    auto guard = std::make_shared<WareCardReceiptGuard>();
    step.prepare = [guard](KvSession &session, const QVariantList &cards, QString *error) {
        *guard = WareCardReceiptGuard();
        return guard->lock(session, cards, error);
    };
    step.recompute = [guard, recalc = step.recompute](KvSession &session, const QVariant &card,
                                                      QString *error) {
        return guard->check(session, card, error) && recalc(session, card, error);
    };
    return step;
}
