/*
 * Implements the invoice rules declared in InvoiceRules.h: new rows, the completeness check, the
 * stored sum, issuing from a card, and deleting items and invoices. Each writing operation opens a
 * KvUnitOfWork, runs its statements through KvSession::execute, then runs the recomputation steps
 * (card stock, required part, invoice sum) and commits last. Any failure returns before the
 * commit. IssueInvoiceItem repeats tryIssue and asks the caller between tries, with no unit open.
 * DeleteInvoice locks the cards, then the parts, then the invoice before it deletes anything.
 */
#include "InvoiceRules.h"

#include "ConstrObjectRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentRules.h"
#include "KV_LIB.h"
#include "KV_Lists.h"
#include "KV_Reason.h"
#include "KV_ServerQueries.h"
#include "KV_db.h"
#include "WareCardStock.h"

#include <optional>
#include <utility>

namespace {

const QString IncompleteInvoice = QStringLiteral("Накладная не полностью заполнена");

// Null quantities and prices count as zero, and an invoice without items sums to 0. For example,
// items 2 × 10.50 and 3 × null give 21.00.
const QString InvoiceTotalSql =
    QStringLiteral("select coalesce(sum(coalesce(Quantity, 0) * coalesce(ItemCost, 0)), 0) "
                   "from ZOLT.ConstrObjInvoiceItem where ConstrObjInvoice_Id = ?");
// The invoice's row lock: items cannot be added to it (their reference check) meanwhile.
const QString LockInvoiceSql =
    QStringLiteral("select coalesce(ConstrObject_Id, 0) from ZOLT.ConstrObjInvoice "
                   "where ConstrObjInvoice_Id = ? for update");
// Read without a lock. A missing invoice gives no row (an empty firstValue), and an invoice
// without an object gives 0; tryIssue refuses both.
const QString InvoiceObjectSql = QStringLiteral(
    "select coalesce(ConstrObject_Id, 0) from ZOLT.ConstrObjInvoice where ConstrObjInvoice_Id = ?");
// The card's row lock, the one its stock recomputation takes; gives the card's price.
const QString LockCardSql = QStringLiteral(
    "select RegistrationPrice from ZOLT.WareCard where WareCard_Id = ? for no key update");
// Received minus issued, in a statement of its own: its snapshot is taken once the lock is held.
const QString CardStockSql = QStringLiteral(
    "select coalesce((select sum(Quantity) from ZOLT.StoreOrderItem where WareCard_Id = ?), 0) "
    "- coalesce((select sum(Quantity) from ZOLT.ConstrObjInvoiceItem where WareCard_Id = ?), 0)");
// The eight placeholders are bound in this column order by tryIssue.
const QString InsertItemSql = QStringLiteral(
    "insert into ZOLT.ConstrObjInvoiceItem (CONSTROBJINVOICEITEM_ID, CONSTROBJINVOICE_ID, "
    "WARECARD_ID, REQUIREDPART_ID, CONSTROBJECT_ID, QUANTITY, ITEMCOST, NOTICE) "
    "values (?, ?, ?, ?, ?, ?, ?, ?)");
// "card|part|invoice" of an item (an empty segment for a null).
const QString ItemSql =
    QStringLiteral("select concat(WareCard_Id, '|', RequiredPart_Id, '|', ConstrObjInvoice_Id) "
                   "from ZOLT.ConstrObjInvoiceItem where ConstrObjInvoiceItem_Id = ?");
const QString DeleteItemSql =
    QStringLiteral("delete from ZOLT.ConstrObjInvoiceItem where ConstrObjInvoiceItem_Id = ?");
// "card,card|part,part" of an invoice's items.
const QString InvoiceItemsSql = QStringLiteral(
    "select concat(string_agg(distinct WareCard_Id::text, ','), '|', "
    "string_agg(distinct RequiredPart_Id::text, ',')) from ZOLT.ConstrObjInvoiceItem "
    "where ConstrObjInvoice_Id = ?");
// Run in this order by RunDeleteCascade with the invoice's key: the items go first, so no item
// still refers to the invoice when its row is removed.
const QStringList DeleteInvoiceSql = {
    QStringLiteral("delete from ZOLT.ConstrObjInvoiceItem where ConstrObjInvoice_Id = ?"),
    QStringLiteral("delete from ZOLT.ConstrObjInvoice where ConstrObjInvoice_Id = ?"),
};

// A text that does not convert to a number also reads as 0 through QVariant::toLongLong.
bool isZeroKey(const QVariant &key)
{
    return key.isNull() || key.toLongLong() == 0;
}

// An item's fields the recomputations read.
QVariantHash itemKeys(const QVariant &card, const QVariant &part, const QVariant &invoice)
{
    // The column names are the keys the item steps look up. tryIssue passes this hash as the
    // second member of KvItemChange (a new item), and DeleteInvoiceItem passes it as the first (a
    // removed item).
    return {{QStringLiteral("WARECARD_ID"), card},
            {QStringLiteral("REQUIREDPART_ID"), part},
            {QStringLiteral("CONSTROBJINVOICE_ID"), invoice}};
}

// Turns a segment of ItemSql's "card|part|invoice" back into a key. For "5||7", the segments give
// 5, null and 7.
QVariant key(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text.toLongLong());
}

} // namespace

// A missing or inactive configuration leaves both fields null.
InvoiceDefaults InvoiceDefaults::fromConfig(const TKV_ClientDataSet *config)
{
    InvoiceDefaults d;
    if (!config || !config->Active())
        return d;
    d.workDate = config->FieldValue(QStringLiteral("WORK_DATE"));
    d.companyId = config->FieldValue(QStringLiteral("COMPANY_ID"));
    return d;
}

// Fails without setting anything when the data set has no session or the key cannot be assigned.
bool InitNewInvoice(TKV_ClientDataSet &invoices, const InvoiceDefaults &defaults)
{
    KvSession *session = invoices.session();
    if (!session || !AssignNextId(invoices, QStringLiteral("CONSTROBJINVOICE_ID"),
                                  QStringLiteral("ConstrObjInvoice_Id_Seq")))
        return false;
    // The number is taken over the DocNo column of all invoices before any field is set.
    const qint64 number =
        NextNumber(*session, QStringLiteral("DocNo"), QStringLiteral("ZOLT.ConstrObjInvoice"));
    // The defaults name only rows that exist (none of them in a database without the
    // demonstration data).
    const auto existing = [session](const char *table, const char *key, const QVariant &id) {
        return ExistingKey(*session, QString::fromLatin1(table), QString::fromLatin1(key), id);
    };
    // The && chain stops at the first failing SetFieldValue and leaves the later fields unset.
    // Each reference default first passes ExistingKey against its own table.
    return SetFieldValue(invoices, "INVOICETYPE_ID", 0) &&
           SetFieldValue(invoices, "DOCNO", number) &&
           SetFieldValue(invoices, "INVOICEDATE", defaults.workDate) &&
           SetFieldValue(invoices, "INVOICESUM", QVariant::fromValue(KvDecimal(0))) &&
           SetFieldValue(invoices, "CONSTROBJECT_ID", 0) &&
           SetFieldValue(invoices, "CUR_ID", existing("ZOLT.CURDESCR", "CUR_ID", 112)) &&
           SetFieldValue(invoices, "KINDOFWORK_ID",
                         existing("ZOLT.KINDOFWORK", "KINDOFWORK_ID", 1)) &&
           SetFieldValue(invoices, "WAYOFWORK_ID", existing("ZOLT.WAYOFWORK", "WAYOFWORK_ID", 1)) &&
           SetFieldValue(invoices, "CUSTOMERCOMP_ID",
                         existing("ZOLT.COMPANY", "COMPANY_ID", defaults.companyId)) &&
           SetFieldValue(invoices, "CONTRACTORCOMP_ID",
                         existing("ZOLT.COMPANY", "COMPANY_ID", defaults.companyId)) &&
           SetFieldValue(invoices, "COMMISSION_ID",
                         existing("ZOLT.COMMISSION", "COMMISSION_ID", 1));
}

bool InitNewInvoiceItem(TKV_ClientDataSet &items, const QVariant &invoiceId)
{
    return AssignNextId(items, QStringLiteral("CONSTROBJINVOICEITEM_ID"),
                        QStringLiteral("ConstrObjInvoiceItem_Seq")) &&
           SetFieldValue(items, "CONSTROBJINVOICE_ID", invoiceId);
}

// Nothing to block when the list is closed, or when it is empty and no row is being inserted.
// Otherwise a null or 0 object blocks items. A row just made by InitNewInvoice has object 0, so it
// stays incomplete until an object is chosen.
bool InvoiceComplete(const TKV_ClientDataSet &invoices)
{
    const bool inserting = invoices.State() == KvDataSetState::Insert;
    if (!invoices.Active() || (invoices.IsEmpty() && !inserting))
        return true;
    return !isZeroKey(invoices.FieldValue(QStringLiteral("CONSTROBJECT_ID")));
}

// Delegates to RecalcStoredSum with the total above, the InvoiceSum column and the label that
// appears in its messages.
bool RecalcInvoiceSum(KvSession &session, const QVariant &invoiceId, QString *error)
{
    return RecalcStoredSum(session, InvoiceTotalSql, QStringLiteral("ZOLT.ConstrObjInvoice"),
                           QStringLiteral("ConstrObjInvoice_Id"), invoiceId,
                           QStringLiteral("InvoiceSum"), QStringLiteral("Сумма накладной"), error);
}

// The steps run in this order: card, required part, invoice. The cards and parts come before the
// invoice, the same order DeleteInvoice locks them in.
QList<KvItemStep> InvoiceItemSteps()
{
    return {WareCardStockStep(),
            RequiredPartStep(),
            {QStringLiteral("CONSTROBJINVOICE_ID"), RecalcInvoiceSum}};
}

QString OverIssueQuestion(const KvDecimal &left)
{
    return QStringLiteral("На карточке осталось %1. Отпустить больше?")
        .arg(left.normalized().toString());
}

// The smaller of the two. With 5 to install, a card holding 3 offers 3, and a card holding 8
// offers 5.
KvDecimal DefaultIssueQuantity(const KvDecimal &toInstall, const KvDecimal &onCard)
{
    return onCard >= toInstall ? toInstall : onCard;
}

bool ParseIssueQuantity(const QString &text, KvDecimal &quantity, QString *error)
{
    // The typed text is trimmed and its blanks removed, so "1 250.456" is parsed as "1250.456".
    QString typed = text.trimmed();
    typed.remove(QLatin1Char(' '));
    bool ok = false;
    const KvDecimal value = KvDecimal::fromString(typed, &ok);
    if (!ok || !value.isValid()) {
        // The message quotes the trimmed text as typed, blanks included.
        SetReason(error, QStringLiteral("\"%1\" не является числом").arg(text.trimmed()));
        return false;
    }
    // Rounding comes before the sign check: 1250.456 becomes 1250.46, and 0.004 rounds to 0 and is
    // refused.
    const KvDecimal rounded = RoundHalfAway(2, value);
    if (rounded.sign() <= 0) {
        SetReason(error, QStringLiteral("Количество отгрузки должно быть больше нуля"));
        return false;
    }
    quantity = rounded;
    return true;
}

namespace {

// One try at issuing, in one unit of work. When the quantity exceeds what the card holds and
// the user has not agreed to issue with at least that little left (*agreedLeft), the unit
// is undone (the card's lock goes with it) and *askLeft tells what to ask about.
IssueResult tryIssue(KvSession &session, const InvoiceIssue &issue,
                     const std::optional<KvDecimal> &agreedLeft, std::optional<KvDecimal> *askLeft,
                     QVariant *itemId, QString *error)
{
    KvUnitOfWork work(session);
    const KvExecResult invoice = session.execute(InvoiceObjectSql, {issue.invoiceId});
    if (!invoice.ok) {
        SetReason(error, invoice.message);
        return IssueResult::Failed;
    }
    // An empty value means no invoice row; 0 means the invoice has no object.
    if (invoice.firstValue.isEmpty() || invoice.firstValue.toLongLong() == 0) {
        SetReason(error, IncompleteInvoice);
        return IssueResult::Failed;
    }
    // Locks the card's row for the rest of the unit. No row means the card does not exist.
    const KvExecResult card = session.execute(LockCardSql, {issue.wareCardId});
    if (!card.ok || card.rowsAffected == 0) {
        SetReason(error, card.ok ? QStringLiteral("Карточка товара не найдена") : card.message);
        return IssueResult::Failed;
    }
    // The card's key is bound twice, once for each subquery. The statement runs after the lock, so
    // issues from the same card that committed earlier are counted.
    const KvExecResult stock = session.execute(CardStockSql, {issue.wareCardId, issue.wareCardId});
    bool ok = stock.ok;
    // A card without a price leaves card.firstValue empty, and the insert below then writes a null
    // price rather than this value.
    const KvDecimal left = ok ? KvDecimal::fromString(stock.firstValue, &ok) : KvDecimal();
    const KvDecimal price = KvDecimal::fromString(card.firstValue);
    if (!ok) {
        SetReason(error, stock.message);
        return IssueResult::Failed;
    }
    // Example: with 2 left and 5 requested, the first try has no agreement and asks about 2. After
    // a yes the agreement is 2: a retry that still finds 2 issues. If only 1 is left by then, it
    // asks again about 1. A quantity within the stock never asks.
    if (issue.quantity > left && !(agreedLeft && left >= *agreedLeft)) {
        // The rollback releases the card's lock before the question is put to the user.
        work.rollback();
        *askLeft = left;
        return IssueResult::Declined;
    }

    // The key is drawn only after the stock check, so a try that asks the user uses up no sequence
    // value.
    qint64 key = 0;
    QString message;
    if (!NextSequenceValue(session, QStringLiteral("ConstrObjInvoiceItem_Seq"), key, &message)) {
        SetReason(error, message.isEmpty() ? QStringLiteral("Ошибка поиска идентификатора записи")
                                           : message);
        return IssueResult::Failed;
    }
    // An empty notice is written as null, and a longer one is cut to its first 60 characters.
    const KvExecResult inserted = session.execute(
        InsertItemSql, {key, issue.invoiceId, issue.wareCardId, issue.requiredPartId,
                        issue.objectId, QVariant::fromValue(issue.quantity),
                        card.firstValue.isEmpty() ? QVariant() : QVariant::fromValue(price),
                        issue.notice.isEmpty() ? QVariant() : QVariant(issue.notice.left(60))});
    if (!inserted.ok) {
        SetReason(error, inserted.message);
        return IssueResult::Failed;
    }
    const KvItemChange change{{},
                              itemKeys(issue.wareCardId, issue.requiredPartId, issue.invoiceId)};
    // The steps run before the commit, so the item and the three recomputed values are committed
    // together or not at all.
    if (!RunItemSteps(session, InvoiceItemSteps(), change, error))
        return IssueResult::Failed;
    if (!work.commit()) {
        SetReason(error, session.lastCommitError());
        return IssueResult::Failed;
    }
    // Set only when the item is committed.
    if (itemId)
        *itemId = key;
    return IssueResult::Issued;
}

} // namespace

IssueResult IssueInvoiceItem(KvSession &session, const InvoiceIssue &issue,
                             const ConfirmOverIssue &confirm, QVariant *itemId, QString *error)
{
    // An invalid or non-positive quantity is refused before any statement runs.
    if (!issue.quantity.isValid() || issue.quantity.sign() <= 0) {
        SetReason(error, QStringLiteral("Количество отгрузки должно быть больше нуля"));
        return IssueResult::Failed;
    }
    // The user answers with no lock held, so nobody waits on an open question; the answer
    // holds for as much as was left when asked, and a card that lost more meanwhile is
    // asked about again with its new figure.
    std::optional<KvDecimal> agreedLeft;
    // The loop ends when a try leaves askLeft unset, that is on Issued or Failed. An empty
    // confirm, or a no, ends it with Declined.
    for (;;) {
        std::optional<KvDecimal> askLeft;
        const IssueResult result = tryIssue(session, issue, agreedLeft, &askLeft, itemId, error);
        if (!askLeft)
            return result;
        if (!(confirm && confirm(*askLeft)))
            return IssueResult::Declined;
        agreedLeft = *askLeft;
    }
}

bool DeleteInvoiceItem(KvSession &session, const QVariant &itemId, QString *error)
{
    KvUnitOfWork work(session);
    // The item's keys are read before the delete, because the steps need the card, part and
    // invoice it was on.
    const KvExecResult item = session.execute(ItemSql, {itemId});
    if (!item.ok) {
        SetReason(error, item.message);
        return false;
    }
    if (item.rowsAffected == 0)
        return true; // another user deleted it already
    // A missing segment also yields an empty text, and key() turns that into null.
    const QStringList parts = item.firstValue.split(QLatin1Char('|'));
    const KvItemChange change{
        itemKeys(key(parts.value(0)), key(parts.value(1)), key(parts.value(2))), {}};
    const KvExecResult deleted = session.execute(DeleteItemSql, {itemId});
    if (!deleted.ok) {
        SetReason(error, deleted.message);
        return false;
    }
    if (!RunItemSteps(session, InvoiceItemSteps(), change, error))
        return false;
    if (!work.commit()) {
        SetReason(error, session.lastCommitError());
        return false;
    }
    return true;
}

bool DeleteInvoice(KvSession &session, const QVariant &invoiceId, QString *error)
{
    KvUnitOfWork work(session);
    // The cards and parts its items are on are locked before the invoice, in the order every
    // recomputation keeps (KV_DocumentRules.h); items issued meanwhile from other cards are
    // committed already, so their cards wait on nobody.
    const KvExecResult before = session.execute(InvoiceItemsSql, {invoiceId});
    if (!before.ok) {
        SetReason(error, before.message);
        return false;
    }
    // Cards, then parts, each in ascending keys. The invoice's row is locked only after both.
    if (!LockRowsInOrder(session, QStringLiteral("ZOLT.WareCard"), QStringLiteral("WareCard_Id"),
                         AscendingKeys(before.firstValue.section(QLatin1Char('|'), 0, 0)), error) ||
        !LockRowsInOrder(session, QStringLiteral("ZOLT.RequiredPart"),
                         QStringLiteral("RequiredPart_Id"),
                         AscendingKeys(before.firstValue.section(QLatin1Char('|'), 1, 1)), error))
        return false;
    const KvExecResult locked = session.execute(LockInvoiceSql, {invoiceId});
    if (!locked.ok) {
        SetReason(error, locked.message);
        return false;
    }
    // Read again under the invoice's lock. Items committed between the two reads are counted here,
    // and this second list is the one recomputed below.
    const KvExecResult items = session.execute(InvoiceItemsSql, {invoiceId});
    if (!items.ok) {
        SetReason(error, items.message);
        return false;
    }
    const QVariantList cards = AscendingKeys(items.firstValue.section(QLatin1Char('|'), 0, 0));
    const QVariantList parts = AscendingKeys(items.firstValue.section(QLatin1Char('|'), 1, 1));
    if (!RunDeleteCascade(session, DeleteInvoiceSql, invoiceId, error))
        return false;
    // The stock of every card and the issued quantity of every part the deleted items were on are
    // recomputed. No invoice sum is recomputed, because the invoice is gone.
    for (const auto &[step, ids] :
         {std::pair{WareCardStockStep(), cards}, std::pair{RequiredPartStep(), parts}}) {
        for (const QVariant &id : ids) {
            if (!step.recompute(session, id, error))
                return false;
        }
    }
    if (!work.commit()) {
        SetReason(error, session.lastCommitError());
        return false;
    }
    return true;
}

QString InvoicePrintItemsStatement()
{
    // Items with the same object, ware name, mark, measure, currency and price are grouped into
    // one row. The row's quantity is their sum, and Sum_Value is that sum times the price. ITEM_NO
    // is the row number padded on the left to three characters.
    return QStringLiteral(
        "select lpad(row_number() over (order by m.ConstrObject_Name, m.WareTypeName, "
        "m.WareTypeMark, m.ItemCost)::text, 3) as ITEM_NO, m.ConstrObjInvoice_Id, "
        "m.ConstrObject_Name, m.Cur_Descrt, m.WareTypeName, m.WareTypeMark, "
        "m.Measure_ShortName, m.ItemCost, sum(m.Quantity) as S_Quantity, "
        "sum(m.Quantity) * m.ItemCost as Sum_Value "
        "from (select I.ConstrObjInvoice_Id, I.WareCard_Id, I.ConstrObject_Id, I.Quantity, "
        "I.ItemCost, CO.ConstrObject_Name, CR.Short_Name as Cur_Descrt, T.WareTypeName, "
        "T.WareTypeMark, ME.ShortName as Measure_ShortName "
        "from ZOLT.ConstrObjInvoiceItem I "
        "join ZOLT.WareCard C on C.WareCard_Id = I.WareCard_Id "
        "join ZOLT.WareType T on T.WareType_Id = C.WareType_Id "
        "join ZOLT.Measure ME on ME.Measure_Id = T.Measure_Id "
        "join ZOLT.CurDescr CR on CR.Cur_Id = C.Cur_Id "
        "join ZOLT.ConstrObject CO on CO.ConstrObject_Id = I.ConstrObject_Id "
        "where I.ConstrObjInvoice_Id = :CONSTROBJINVOICE_ID) m "
        "group by m.ConstrObjInvoice_Id, m.ConstrObject_Name, m.Cur_Descrt, m.WareTypeName, "
        "m.WareTypeMark, m.Measure_ShortName, m.ItemCost "
        "order by m.ConstrObject_Name, m.WareTypeName, m.WareTypeMark, m.ItemCost");
}

QString InvoiceText(const TKV_ClientDataSet &invoices)
{
    // Joins the number and the date as "Накладная №17 от " followed by the date in
    // FormatShortDate's form.
    return QStringLiteral("Накладная №") + invoices.FieldValue(QStringLiteral("DOCNO")).toString() +
           QStringLiteral(" от ") +
           FormatShortDate(invoices.FieldValue(QStringLiteral("INVOICEDATE")).toDate());
}
