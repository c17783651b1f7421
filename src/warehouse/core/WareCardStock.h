#pragma once

#include "KV_ItemSaving.h"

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

// The recomputation an item's change calls for on the card it is on and the card it left
// (the item's WARECARD_ID): RecalcWareCardQuantity, refused with "не удалось пересчитать
// остаток на карточке товара".
KvItemStep WareCardStockStep();
