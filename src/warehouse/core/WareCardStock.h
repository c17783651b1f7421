#pragma once

#include "KV_Decimal.h"
#include "KV_ItemSaving.h"

#include <QList>
#include <QString>
#include <QVariant>

class KvSession;

// The stock of the ware cards: WARECARD.CURRENTQUANTITY is what the card received (store-order
// items) minus what it issued (invoice items). Every change of those items is followed by a
// recomputation of the cards concerned; nothing on the server keeps the value.
//
// Several users change items and recompute at once. A recomputation first takes the card's
// row lock and only then reads the sums, in a statement of its own with a fresh snapshot:
// whoever recomputes a card last sees every item committed before it, so once the last
// recomputation has committed the stored value is the ledger's. The lock does not stop
// items from being written (their reference check takes a weaker lock).

// Recomputes one card: received minus issued, written only when it differs from the stored
// value (an empty stored value counts as different). One round trip, then CommitWork (inside
// a KvUnitOfWork the outermost unit commits). True also for a card that does not exist. On
// failure the stored value stays as it was, the reason goes to the event log ("ERROR: ") and
// the answer is false; the commit is still issued.
bool RecalcWareCardQuantity(KvSession &session, const QVariant &wareCardId);

// Recomputes every card with set-based statements: the items are summed in one pass and only
// the cards whose value changed are written; then CommitWork. While it runs no card can be
// locked or written by others (a table lock that readers pass), so no single recomputation
// overtakes it with an older sum. *written receives the number of cards written. On failure
// nothing is written, the reason is logged and the answer is false.
bool RecalcAllWareCardQuantities(KvSession &session, int *written = nullptr);

// Keeps a change that takes receipts off cards (a store order or one of its items deleted, an
// item's quantity lowered, an item moved to another card) from leaving a card holding less
// than was issued from it. Inside the change's unit of work:
//
//     WareCardReceiptGuard guard;
//     if (!guard.lock(session, {card, previousCard}, &error)) ...   // before the change
//     ... the change ...
//     if (!guard.check(session, &error)) ...                         // refused: roll back
//
// The cards stay locked until the commit, so an issue from them by another user waits and
// then sees the lowered stock, and a change waiting on an issue sees the issued quantity.
class WareCardReceiptGuard
{
public:
    // Takes the cards' row locks in ascending keys (null and 0 skipped, each card once) and
    // reads their stock once each lock is held. False with *error when a statement failed.
    bool lock(KvSession &session, const QVariantList &cards, QString *error = nullptr);
    // After the change: false, with a message naming the card, its ware and the quantity
    // issued from it, when a card's stock went below zero and below what it held before.
    bool check(KvSession &session, QString *error = nullptr) const;
    // The same for one card (true for a card the guard does not hold).
    bool check(KvSession &session, const QVariant &card, QString *error = nullptr) const;
    // The locked cards in ascending keys.
    QVariantList cards() const;

private:
    struct Card
    {
        qint64 id = 0;
        KvDecimal stock;
    };
    QList<Card> m_cards;
};

// The recomputation an item's change calls for on the card it is on and the card it left
// (the item's WARECARD_ID): RecalcWareCardQuantity, refused with "не удалось пересчитать
// остаток на карточке товара".
KvItemStep WareCardStockStep();

// The same for an item's change that takes receipts off cards (a store order's item edited or
// deleted): before the change the cards are locked and their stock read
// (WareCardReceiptGuard::lock); after it each is checked (WareCardReceiptGuard::check), then
// recomputed.
KvItemStep WareCardReceiptStep();
