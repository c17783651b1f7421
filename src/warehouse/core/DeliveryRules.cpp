/*
 * Holds the rules for delivery applications: filling a new one, the computed display sums, finding
 * or adding lines, booking quantities per construction object, the stored totals, deletes, and
 * turning an application into a store order. Database work runs through KvSession, with the SQL
 * kept as constants at the top. The writing operations open a KvUnitOfWork and end with commit.
 * The local helpers exec, nextKey and commit return false after filling the optional error text
 * through SetReason, so callers chain them with && and stop at the first failure.
 */
#include "DeliveryRules.h"

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentRules.h"
#include "KV_LIB.h"
#include "KV_Lists.h"
#include "KV_Reason.h"
#include "KV_ServerQueries.h"
#include "KV_db.h"
#include "StoreOrderRules.h"
#include "WareCardStock.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

const QString NoConnection = QStringLiteral("Нет соединения с БД");
// Length of the note a line stores; lineNote cuts notes to it.
const int NoteSize = 20;

// Takes the person of the application with the highest key, with a null person read as 0.
const QString LastRecipientSql = QStringLiteral(
    "select coalesce(PERSON_ID, 0) from ZOLT.DeliveryApplication where DeliveryApplication_Id = "
    "(select max(DeliveryApplication_Id) from ZOLT.DeliveryApplication)");
// Picks the newest card of the ware by card date, then by card number, with nulls last; a null tax
// reads as 0.
const QString LastPriceSql = QStringLiteral(
    "select RegistrationPrice, coalesce(TaxPercent, 0) from ZOLT.WareCard where WareType_Id = ? "
    "order by CardDate desc nulls last, Card_No desc nulls last limit 1");
// "is not distinct from": a line without note matches the empty note.
const QString FindLineSql = QStringLiteral(
    "select DeliveryAppLst_Id from ZOLT.DeliveryAppLst where DeliveryApplication_Id = ? and "
    "WareType_Id = ? and WareCost = ? and Tax_Perc = ? and ShortNotice is not distinct from ?");
// The line's unique rule decides: the second of two users adding it inserts nothing.
const QString AddLineSql = QStringLiteral(
    "insert into ZOLT.DeliveryAppLst (DeliveryAppLst_Id, DeliveryApplication_Id, WareType_Id, "
    "ShortNotice, WareCost, Tax_Perc) values (?, ?, ?, ?, ?, ?) on conflict do nothing");
// A repeated line and object pair adds to the stored quantity instead of failing, and a null
// stored quantity counts as 0: 3 stored plus 2 booked gives 5.
const QString AddQuantitySql = QStringLiteral(
    "insert into ZOLT.DeliveryAppByConstrObj (DeliveryAppLst_Id, ConstrObject_Id, WareQuantity) "
    "values (?, ?, ?) on conflict (DeliveryAppLst_Id, ConstrObject_Id) do update set "
    "WareQuantity = coalesce(DeliveryAppByConstrObj.WareQuantity, 0) + excluded.WareQuantity");
// Lines without quantity rows count as 0 through the left join, so an application with no
// quantities sums to 0.
const QString AmountSql = QStringLiteral(
    "select coalesce(sum(L.WareCost * coalesce(I.WareQuantity, 0)), 0) from ZOLT.DeliveryAppLst L "
    "left join ZOLT.DeliveryAppByConstrObj I on I.DeliveryAppLst_Id = L.DeliveryAppLst_Id "
    "where L.DeliveryApplication_Id = ?");
// The summed products of cost, quantity and percent are divided by 100: cost 10, quantity 3 and
// tax 20 give 6.
const QString TaxSql = QStringLiteral(
    "select coalesce(sum(L.WareCost * coalesce(I.WareQuantity, 0) * coalesce(L.Tax_Perc, 0)), 0) "
    "/ 100 from ZOLT.DeliveryAppLst L left join ZOLT.DeliveryAppByConstrObj I "
    "on I.DeliveryAppLst_Id = L.DeliveryAppLst_Id where L.DeliveryApplication_Id = ?");
const QString LineApplicationSql = QStringLiteral(
    "select DeliveryApplication_Id from ZOLT.DeliveryAppLst where DeliveryAppLst_Id = ?");
// The quantity rows go before their line, children before parent.
const QStringList DeleteLineSql = {
    QStringLiteral("delete from ZOLT.DeliveryAppByConstrObj where DeliveryAppLst_Id = ?"),
    QStringLiteral("delete from ZOLT.DeliveryAppLst where DeliveryAppLst_Id = ?"),
};
// The order runs from the quantities, through the lines, to the application itself.
const QStringList DeleteApplicationSql = {
    QStringLiteral("delete from ZOLT.DeliveryAppByConstrObj where DeliveryAppLst_Id in "
                   "(select DeliveryAppLst_Id from ZOLT.DeliveryAppLst where "
                   "DeliveryApplication_Id = ?)"),
    QStringLiteral("delete from ZOLT.DeliveryAppLst where DeliveryApplication_Id = ?"),
    QStringLiteral("delete from ZOLT.DeliveryApplication where DeliveryApplication_Id = ?"),
};

// The application, locked until the unit ends.
const QString LockApplicationSql =
    QStringLiteral("select STATE_SGN, SUPPLIER_ID, CUR_ID, DOC_NO, to_char(DOC_DATE, 'DD/MM/YYYY') "
                   "from ZOLT.DeliveryApplication "
                   "where DeliveryApplication_Id = ? for no key update");
// Returns one row per line with its summed quantity, ordered by key so that the items are numbered
// in line order.
const QString ApplicationLinesSql = QStringLiteral(
    "select L.DeliveryAppLst_Id, L.WareType_Id, L.WareCost, L.Tax_Perc, "
    "coalesce(sum(I.WareQuantity), 0) from ZOLT.DeliveryAppLst L "
    "left join ZOLT.DeliveryAppByConstrObj I on I.DeliveryAppLst_Id = L.DeliveryAppLst_Id "
    "where L.DeliveryApplication_Id = ? group by L.DeliveryAppLst_Id, L.WareType_Id, "
    "L.WareCost, L.Tax_Perc order by L.DeliveryAppLst_Id");
// The lock every writer of store-order numbers takes (the order list's provider too).
const QString OrderNumberLockSql =
    QStringLiteral("select pg_advisory_xact_lock(hashtext('zolt.storeorder'))");
// OrderSum starts at 0 and is worked out afterwards by RecalcStoreOrderSum.
const QString InsertOrderSql = QStringLiteral(
    "insert into ZOLT.StoreOrder (StoreOrder_Id, StoreOrder_No, OrderDate, Supplier_Id, "
    "StoragePlace_Id, Cur_Id, Notice, OrderSum) values (?, ?, ?, ?, ?, ?, ?, 0)");
const QString InsertItemSql = QStringLiteral(
    "insert into ZOLT.StoreOrderItem (StoreOrderItem_Id, StoreOrder_Id, Item_No, WareCard_Id, "
    "Quantity, PurchasePrice, TaxPercent) values (?, ?, ?, ?, ?, ?, ?)");
// State 0 marks the application as done; CreateStoreOrderFromApplication accepts only state 1.
const QString CloseApplicationSql = QStringLiteral(
    "update ZOLT.DeliveryApplication set STATE_SGN = 0 where DeliveryApplication_Id = ?");

// Null or unreadable values become 0 instead of failing.
KvDecimal decimalOf(const QVariant &value)
{
    bool ok = false;
    const KvDecimal d = DecimalFromVariant(value, &ok);
    return ok ? d : KvDecimal(0);
}

QVariant decimalValue(const KvDecimal &value)
{
    return QVariant::fromValue(value);
}

// The note as a line keeps it: blanks around dropped, no longer than the column, none when
// empty.
QVariant lineNote(const QString &note)
{
    // The note is trimmed again after the cut, because cutting at 20 can leave blanks at the end:
    // "  abc  " becomes "abc", and an all-blank note becomes a null string.
    const QString trimmed = note.trimmed().left(NoteSize).trimmed();
    // A null QString variant makes an empty note compare and store as SQL null.
    return trimmed.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(trimmed);
}

bool nextKey(KvSession &session, const char *sequence, qint64 &key, QString *error)
{
    QString message;
    // Falls back to a generic message when the sequence call gives none.
    if (NextSequenceValue(session, QString::fromLatin1(sequence), key, &message))
        return true;
    SetReason(error,
              message.isEmpty() ? QStringLiteral("Ошибка поиска идентификатора записи") : message);
    return false;
}

bool exec(KvSession &session, const QString &sql, const QVariantList &values, QString *error,
          KvExecResult *result = nullptr)
{
    // The result is copied out even on failure, so callers can read it either way.
    KvExecResult r = session.execute(sql, values);
    if (!r.ok)
        SetReason(error, r.message);
    if (result)
        *result = r;
    return r.ok;
}

bool commit(KvUnitOfWork &work, KvSession &session, QString *error)
{
    if (work.commit())
        return true;
    SetReason(error, session.lastCommitError());
    return false;
}

struct ApplicationLine
{
    QVariant wareTypeId;
    KvDecimal price;
    QVariant taxPercent;
    KvDecimal quantity;
};

bool readLines(KvSession &session, const QVariant &applicationId, QList<ApplicationLine> &lines,
               QString *error)
{
    QSqlQuery query(session.database());
    QString message;
    if (!session.run(query, ApplicationLinesSql, {applicationId}, &message, false)) {
        SetReason(error, message);
        return false;
    }
    // Column 0, the line key, is not kept.
    while (query.next()) {
        lines << ApplicationLine{query.value(1), decimalOf(query.value(2)), query.value(3),
                                 decimalOf(query.value(4))};
    }
    return true;
}

// The store order's items, one per line, onto the cards of the order's store; the cards'
// stock is recomputed afterwards in ascending keys (the order rows are locked in).
bool writeItems(KvSession &session, const QVariant &orderId, const QVariant &storagePlaceId,
                const QList<ApplicationLine> &lines, QString *error)
{
    // Collects the distinct card keys, so that each card is recomputed once however many items use
    // it.
    QList<qint64> cards;
    // Items are numbered from 1 in line order.
    int itemNo = 0;
    for (const ApplicationLine &line : lines) {
        QVariant card;
        // The card and tax are passed to FindOrCreateWareCard as writable values, and the item is
        // inserted with whatever they hold afterwards.
        QVariant tax = line.taxPercent;
        qint64 itemId = 0;
        if (!FindOrCreateWareCard(session, card, tax, storagePlaceId, line.price, line.wareTypeId,
                                  error) ||
            !nextKey(session, "StoreOrderItem_Id_Seq", itemId, error) ||
            !exec(session, InsertItemSql,
                  {itemId, orderId, ++itemNo, card, decimalValue(line.quantity),
                   decimalValue(line.price), tax},
                  error))
            return false;
        if (!cards.contains(card.toLongLong()))
            cards << card.toLongLong();
    }
    // Sorted so that the cards are recomputed in ascending keys: the collected keys 42 and 7
    // become 7, 42.
    std::sort(cards.begin(), cards.end());
    const KvItemStep stock = WareCardStockStep();
    for (qint64 card : std::as_const(cards)) {
        if (!stock.recompute(session, card, error))
            return false;
    }
    return true;
}

} // namespace

DeliveryApplicationDefaults DeliveryApplicationDefaults::fromConfig(const TKV_ClientDataSet *config)
{
    DeliveryApplicationDefaults d;
    // A missing or inactive config leaves both defaults empty.
    if (!config || !config->Active())
        return d;
    d.supplierId = config->FieldValue(QStringLiteral("MAINSUPPLIER_ID"));
    d.workDate = config->FieldValue(QStringLiteral("WORK_DATE"));
    return d;
}

bool InitNewDeliveryApplication(TKV_ClientDataSet &applications,
                                const DeliveryApplicationDefaults &defaults)
{
    KvSession *session = applications.session();
    // Without a session or a new key, no other field is set.
    if (!session || !AssignNextId(applications, QStringLiteral("DELIVERYAPPLICATION_ID"),
                                  QStringLiteral("DeliveryApplication_Id_Seq")))
        return false;
    const qint64 number =
        NextNumber(*session, QStringLiteral("Doc_No"), QStringLiteral("ZOLT.DeliveryApplication"));
    bool ok = false;
    // A failed query or a null person falls back to 0 below.
    const QVariant person = session->selectValue(LastRecipientSql, {}, &ok);
    // The chain stops at the first field that cannot be set, and the fields after it stay unset.
    return SetFieldValue(applications, "DOC_NO", number) &&
           SetFieldValue(applications, "CUR_ID", 112) &&
           SetFieldValue(applications, "STATE_SGN", 1) &&
           SetFieldValue(applications, "PERSON_ID",
                         ok && !person.isNull() ? person.toLongLong() : 0) &&
           SetFieldValue(applications, "SUPPLIER_ID", defaults.supplierId) &&
           SetFieldValue(applications, "DOC_DATE", defaults.workDate);
}

void CalcDeliveryApplication(TKV_ClientDataSet &applications)
{
    const KvField *sum = applications.FindField(QStringLiteral("DOC_SUM"));
    const KvField *tax = applications.FindField(QStringLiteral("TAX_SUM"));
    KvField *full = applications.FindField(QStringLiteral("C_Full_Sum"));
    // Any missing field makes the call do nothing.
    if (!sum || !tax || !full)
        return;
    // If either part is null, the full sum is 0 rather than the other part alone.
    full->setValue(sum->IsNull() || tax->IsNull() ? KvDecimal(0)
                                                  : sum->AsDecimal() + tax->AsDecimal());
}

void CalcDeliveryLine(TKV_ClientDataSet &lines)
{
    const KvField *price = lines.FindField(QStringLiteral("WARECOST"));
    const KvField *quantity = lines.FindField(QStringLiteral("RO_SUM_QUANTITY"));
    const KvField *tax = lines.FindField(QStringLiteral("TAX_PERC"));
    KvField *sum = lines.FindField(QStringLiteral("C_SUM"));
    KvField *taxSum = lines.FindField(QStringLiteral("C_TAX_SUM"));
    KvField *full = lines.FindField(QStringLiteral("C_FULL_SUM"));
    if (!price || !quantity || !tax || !sum || !taxSum || !full)
        return;
    // The product is rounded half away from zero to SumDecimals places; a null price or quantity
    // gives 0.
    const KvDecimal amount =
        price->IsNull() || quantity->IsNull()
            ? KvDecimal(0)
            : RoundHalfAway(SumDecimals, price->AsDecimal() * quantity->AsDecimal());
    // The tax is taken from the already rounded amount and divided with four extra places before
    // the final rounding: an amount of 100 at 18 percent gives 18.
    const KvDecimal taxAmount =
        tax->IsNull()
            ? KvDecimal(0)
            : RoundHalfAway(SumDecimals,
                            (amount * tax->AsDecimal()).divided(KvDecimal(100), SumDecimals + 4));
    sum->setValue(amount);
    taxSum->setValue(taxAmount);
    // The full sum is rounded again, even though both parts are already rounded.
    full->setValue(RoundHalfAway(SumDecimals, amount + taxAmount));
}

bool LastWarePrice(KvSession &session, const QVariant &wareTypeId, KvDecimal &price,
                   int &taxPercent)
{
    price = KvDecimal(0);
    taxPercent = 0;
    // The outputs are zeroed first, so a false return always leaves price 0 and tax 0.
    if (!session.isConnected())
        return false;
    QSqlQuery query(session.database());
    // A ware without any card also returns false.
    if (!session.run(query, LastPriceSql, {wareTypeId}, nullptr, false) || !query.next())
        return false;
    price = decimalOf(query.value(0));
    taxPercent = query.value(1).toInt();
    return true;
}

QVariant FindOrAddDeliveryLine(KvSession &session, const QVariant &applicationId,
                               const QString &note, int taxPercent, const KvDecimal &price,
                               const QVariant &wareTypeId, QString *error)
{
    if (!session.isConnected()) {
        SetReason(error, NoConnection);
        return {};
    }
    // The line is found by the price its column keeps.
    const QVariantList values{applicationId, wareTypeId, decimalValue(RoundHalfAway(2, price)),
                              taxPercent, lineNote(note)};
    KvUnitOfWork work(session);
    KvExecResult found;
    if (!exec(session, FindLineSql, values, error, &found))
        return {};
    // With no line found, the code takes a key, inserts and looks up again. If another session
    // added the same line meanwhile, the insert does nothing and the second lookup finds that
    // session's line.
    if (found.firstValue.isEmpty()) {
        qint64 key = 0;
        // The insert reuses the lookup values: index 4 is the cleaned note and index 2 the rounded
        // price.
        if (!nextKey(session, "deliveryapplst_id_seq", key, error) ||
            !exec(session, AddLineSql,
                  {key, applicationId, wareTypeId, values[4], values[2], taxPercent}, error) ||
            !exec(session, FindLineSql, values, error, &found))
            return {};
    }
    // Still no line after the insert and the second lookup.
    if (found.firstValue.isEmpty()) {
        SetReason(error, QStringLiteral("Строка заявки не найдена и не добавлена"));
        return {};
    }
    if (!commit(work, session, error))
        return {};
    // An empty QVariant is this function's failure value, so success always returns the key as a
    // 64-bit number.
    return QVariant(found.firstValue.toLongLong());
}

bool AddDeliveryQuantity(KvSession &session, const QVariant &lineId, const QVariant &objectId,
                         const KvDecimal &quantity, QString *error)
{
    if (!session.isConnected()) {
        SetReason(error, NoConnection);
        return false;
    }
    KvUnitOfWork work(session);
    // The upsert adds to any quantity already booked for the same line and object.
    return exec(session, AddQuantitySql, {lineId, objectId, decimalValue(quantity)}, error) &&
           commit(work, session, error);
}

bool BookDeliveryQuantity(KvSession &session, const DeliveryBooking &booking, QString *error)
{
    KvUnitOfWork work(session);
    const QVariant line =
        FindOrAddDeliveryLine(session, booking.applicationId, booking.note, booking.taxPercent,
                              booking.price, booking.wareTypeId, error);
    // A null line means the lookup has already set the reason; the quantity, the sums and the
    // commit follow in that order.
    return !line.isNull() &&
           AddDeliveryQuantity(session, line, booking.objectId, booking.quantity, error) &&
           RecalcDeliveryApplicationSums(session, booking.applicationId, error) &&
           commit(work, session, error);
}

bool RecalcDeliveryApplicationSums(KvSession &session, const QVariant &applicationId,
                                   QString *error)
{
    // A null or empty key returns false without setting a reason.
    if (applicationId.isNull() || applicationId.toString().isEmpty())
        return false;
    // compute is handed to WriteStoredSums and appends Doc_Sum first, then Tax_Sum, each rounded
    // to SumDecimals.
    const auto compute = [&](QList<KvStoredSum> &sums, QString *why) {
        for (const auto &[column, sql] :
             {std::pair{"Doc_Sum", &AmountSql}, std::pair{"Tax_Sum", &TaxSql}}) {
            KvExecResult total;
            if (!exec(session, *sql, {applicationId}, why, &total))
                return false;
            bool ok = false;
            // The totals arrive as text and must parse as decimals; on failure the reason quotes
            // the text that was read.
            const KvDecimal value = KvDecimal::fromString(total.firstValue, &ok);
            if (!ok) {
                SetReason(why, QStringLiteral("Сумма заявки не прочитана: ") + total.firstValue);
                return false;
            }
            sums << KvStoredSum{QString::fromLatin1(column), RoundHalfAway(SumDecimals, value)};
        }
        return true;
    };
    return WriteStoredSums(session, QStringLiteral("ZOLT.DeliveryApplication"),
                           QStringLiteral("DeliveryApplication_Id"), applicationId, compute, error);
}

bool DeleteDeliveryLine(KvSession &session, const QVariant &lineId, QString *error)
{
    KvUnitOfWork work(session);
    KvExecResult application;
    // The application key is read before the delete, while the line still exists; a line with no
    // application skips the recalculation.
    return exec(session, LineApplicationSql, {lineId}, error, &application) &&
           RunDeleteCascade(session, DeleteLineSql, lineId, error) &&
           (application.firstValue.isEmpty() ||
            RecalcDeliveryApplicationSums(session, application.firstValue.toLongLong(), error)) &&
           commit(work, session, error);
}

bool DeleteDeliveryApplication(KvSession &session, const QVariant &applicationId, QString *error)
{
    // Unlike the line delete, this opens no unit of work and recomputes no sums.
    return RunDeleteCascade(session, DeleteApplicationSql, applicationId, error);
}

bool CreateStoreOrderFromApplication(KvSession &session, const QVariant &applicationId,
                                     const QDate &receiptDate, const QVariant &storagePlaceId,
                                     QVariant &storeOrderId, QString *error)
{
    if (applicationId.isNull() || !session.isConnected()) {
        // The reason depends on which check failed.
        SetReason(error,
                  applicationId.isNull() ? QStringLiteral("Заявка не выбрана") : NoConnection);
        return false;
    }
    KvUnitOfWork work(session);
    QSqlQuery head(session.database());
    QString message;
    // The row lock lasts until the unit ends, so a second user creating an order from the same
    // application waits and then finds state 0.
    if (!session.run(head, LockApplicationSql, {applicationId}, &message, true) || !head.next()) {
        SetReason(error, message.isEmpty() ? QStringLiteral("Заявка не найдена") : message);
        return false;
    }
    // Only an application in state 1 goes ahead; CloseApplicationSql sets it to 0 at the end.
    if (head.value(0).toInt() != 1) {
        SetReason(error, QStringLiteral("Заявка уже выполнена: приход по ней оформлен"));
        return false;
    }
    const QVariant supplier = head.value(1);
    const QVariant currency = head.value(2);
    // The date as the user reads it, whatever format the session reads dates in.
    const QString note = QStringLiteral("Заявка № ") + head.value(3).toString() +
                         QStringLiteral(" от ") + head.value(4).toString();
    // finish releases the result before the next statements run; the row lock stays until the unit
    // ends.
    head.finish();

    QList<ApplicationLine> lines;
    qint64 orderId = 0;
    // The number lock is taken just before NextNumber, so another writer of order numbers cannot
    // take the same number before this unit ends.
    if (!readLines(session, applicationId, lines, error) ||
        !nextKey(session, "StoreOrder_Id_Seq", orderId, error) ||
        !exec(session, OrderNumberLockSql, {}, error))
        return false;
    const qint64 number =
        NextNumber(session, QStringLiteral("StoreOrder_No"), QStringLiteral("ZOLT.StoreOrder"));
    // A number of zero or less means none was found.
    if (number <= 0) {
        SetReason(error, QStringLiteral("Не найден номер нового ордера"));
        return false;
    }
    // The order head is written first, then the items and stock, then the order sum from the
    // items, and finally the application is closed, all in one commit.
    if (!exec(session, InsertOrderSql,
              {orderId, number, receiptDate, supplier, storagePlaceId, currency, note}, error) ||
        !writeItems(session, orderId, storagePlaceId, lines, error) ||
        !RecalcStoreOrderSum(session, orderId, error) ||
        !exec(session, CloseApplicationSql, {applicationId}, error) ||
        !commit(work, session, error))
        return false;
    // The key is set only after a successful commit; on failure the caller's value is left as it
    // was.
    storeOrderId = orderId;
    return true;
}

QString DeliveryLineText(const TKV_ClientDataSet &lines)
{
    // The item number and the ware name are joined with a space.
    return lines.FieldValue(QStringLiteral("ITEM_NO")).toString() + QLatin1Char(' ') +
           lines.FieldValue(QStringLiteral("L_WareType")).toString();
}
