#pragma once

#include "KV_Decimal.h"
#include "KV_ItemSaving.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class KvSession;
class TKV_ClientDataSet;

// The business rules of invoices (wares issued from ware cards to construction objects),
// without widgets: new invoices and items, completeness, the stored invoice sum, issuing a
// quantity from a card to a required part, deleting items and invoices, the printed item
// list. Each operation that writes does so inside one unit of work: all of it or nothing,
// the card's stock, the required part's issued quantity and the invoice's sum recomputed
// in the same unit.

// What a new invoice takes from the user's working configuration.
struct InvoiceDefaults
{
    QVariant workDate;  // WORK_DATE
    QVariant companyId; // COMPANY_ID: customer and contractor

    // From the working configuration's row (null: all empty).
    static InvoiceDefaults fromConfig(const TKV_ClientDataSet *config);
};

// The new-row rule of the invoices: the key from ConstrObjInvoice_Id_Seq (when it answers
// null the error box "Ошибка поиска идентификатора записи" and nothing else is set), type 0,
// the next number over all invoices, the working date, sum 0, no object (0), currency 112,
// kind and way of work 1, the working company as customer and contractor, commission 1.
bool InitNewInvoice(TKV_ClientDataSet &invoices, const InvoiceDefaults &defaults);

// The new-row rule of the items: the key from ConstrObjInvoiceItem_Seq (same error box) and
// the invoice's key.
bool InitNewInvoiceItem(TKV_ClientDataSet &items, const QVariant &invoiceId);

// Whether the invoice list's current invoice may get items: it has an object (not 0), or
// there is no invoice at all and none is being inserted.
bool InvoiceComplete(const TKV_ClientDataSet &invoices);

// The invoice's stored sum: quantity × price added over its items, exact, by the stored-sum
// rule (WriteStoredSums: the invoice's row locked, then the items summed, written only when
// it differs). False when a statement failed; the stored sum then stays as it was.
bool RecalcInvoiceSum(KvSession &session, const QVariant &invoiceId, QString *error = nullptr);

// The recomputations an item's change calls for: the stock of its card (WareCardStockStep),
// the issued quantity of its required part (RecalcRequiredPartQuantity), the invoice's sum
// (RecalcInvoiceSum). Issuing, deleting an item and the item list's saving run them.
QList<KvItemStep> InvoiceItemSteps();

// One line issued by an invoice: a quantity from a card to a required part of an
// installation place.
struct InvoiceIssue
{
    QVariant invoiceId;
    QVariant wareCardId;
    QVariant requiredPartId;
    QVariant objectId; // the installation place (type 3)
    KvDecimal quantity;
    QString notice; // the required part's sub-kind name
};

enum class IssueResult {
    Issued,   // the item is written, stock, issued quantity and sum recomputed, committed
    Declined, // the user did not want to issue more than the card holds; nothing written
    Failed,   // refused or a statement failed; nothing written, *error says why
};

// Asked when the quantity exceeds what the card holds; left is the card's true stock. True
// issues anyway (stock may go negative when installation runs ahead of the paperwork).
using ConfirmOverIssue = std::function<bool(const KvDecimal &left)>;

// Issues a line: in one unit of work locks the card's row, reads its price and its true
// stock (received minus issued, read once the lock is held, so another user's issue from the
// same card that committed meanwhile counts), writes the item at the card's price,
// recomputes the card's stock, the part's issued quantity and the invoice's sum, commits.
// When the quantity exceeds the stock, the unit is undone first and confirm is asked with
// no lock held (nobody waits on the question); after a yes the line is tried again, and if
// the card lost more meanwhile confirm is asked again with the new figure. Refused: an invoice
// without an object
// ("Накладная не полностью заполнена"), a quantity not above zero, a missing card.
// *itemId receives the new item's key.
IssueResult IssueInvoiceItem(KvSession &session, const InvoiceIssue &issue,
                             const ConfirmOverIssue &confirm, QVariant *itemId = nullptr,
                             QString *error = nullptr);

// The question when a quantity exceeds the card's stock: "На карточке осталось 2. Отпустить
// больше?".
QString OverIssueQuestion(const KvDecimal &left);

// The quantity offered for a line: what the part still needs when the card holds that much,
// otherwise what the card holds.
KvDecimal DefaultIssueQuantity(const KvDecimal &toInstall, const KvDecimal &onCard);

// A typed quantity: a number above zero, rounded half away to the column's two decimals.
// False (and *error why) for anything else.
bool ParseIssueQuantity(const QString &text, KvDecimal &quantity, QString *error = nullptr);

// Deletes one item and recomputes, in one unit of work, the stock of its card, the issued
// quantity of its required part and its invoice's sum. An item already gone counts as done.
bool DeleteInvoiceItem(KvSession &session, const QVariant &itemId, QString *error = nullptr);

// Deletes an invoice with its items in one unit of work and recomputes the stock of every
// card and the issued quantity of every required part its items were on. All or nothing.
// The cards and parts are locked before the invoice (the order of KV_DocumentRules.h); the
// invoice's lock then keeps others from adding items until the commit.
bool DeleteInvoice(KvSession &session, const QVariant &invoiceId, QString *error = nullptr);

// The printed item list of an invoice (parameter ":CONSTROBJINVOICE_ID"): one row per
// object, ware, measure, currency and price with the quantities of its items added, so two
// equal items print as one row with both quantities and the rows' sums add up to the
// invoice's sum; numbered by ITEM_NO in the order object, ware, mark, price.
QString InvoicePrintItemsStatement();

// The question's text when an invoice is deleted: "Накладная №<No> от <date>".
QString InvoiceText(const TKV_ClientDataSet &invoices);
