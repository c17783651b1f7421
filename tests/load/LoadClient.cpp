/*
 * Drives one simulated user of the load test: it signs in, then until the deadline runs weighted
 * random operations on store orders, invoices, delivery applications and work acts. Each operation
 * builds a Unit of a name, claims and an optional findOut probe. Claims are '+table:id[=quantity]'
 * for a created row, '-table:id' for a deleted one and '^table:id' for the parent of the created
 * rows. record journals the Unit with its commit result. It tells a refusal on a live connection
 * from a lost answer; for a lost answer it signs in again, asks findOut whether the commit landed,
 * and otherwise sets m_pendingRedo so that runOperation repeats the operation once. Ware cards are
 * split among clients by card id modulo the client count for issuing, while receipts, the shared
 * order and month acts are reached by several clients at once.
 */
#include "LoadClient.h"

#include "LoadDocuments.h"

#include "AppVars.h"
#include "CommonWorkActRules.h"
#include "DeliveryRules.h"
#include "InvoiceRules.h"
#include "KV_ClientDataSet.h"
#include "KV_Field.h"
#include "MonthWorkActRules.h"
#include "StoreOrderRules.h"
#include "WareCardStock.h"
#include "dmuDeliveryApplication.h"
#include "dmuMonthWorkAct.h"
#include "dmuStoreOrder.h"

#include <QSqlQuery>
#include <QThread>

namespace {
// Builds the "table:id" form that the checker splits at the first colon: key("storeorder", 7)
// gives "storeorder:7".
QString key(const char *table, const QVariant &id)
{
    return QStringLiteral("%1:%2").arg(QLatin1String(table)).arg(id.toLongLong());
}

// Gives "?,?,?" for 3 and an empty string for 0, to fill an "in (...)" list.
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}
} // namespace

// The seed mixes the client index with the start time, so clients started in the same millisecond
// still draw different sequences. The sum is truncated to 32 bits.
KvLoadClient::KvLoadClient(const KvLoadSetup &setup, int index, int clients, const QString &user,
                           const QString &password)
    : m_setup(setup)
    , m_index(index)
    , m_clients(clients)
    , m_params(setup.params(user, password))
    , m_random(quint32(index * 7919 + QDateTime::currentMSecsSinceEpoch()))
{}

int KvLoadClient::run(const QString &journalFile, int seconds)
{
    // Returns 2 when the journal cannot be opened or the first sign-in fails, and 0 after a full
    // run.
    if (!m_journal.open(journalFile)) {
        qCritical("the journal %s cannot be written", qPrintable(journalFile));
        return 2;
    }
    m_deadline = QDeadlineTimer(qint64(seconds) * 1000);
    // PeriodFrom and PeriodTo span the whole month of the work date: its 1st through the day
    // before the next month's 1st.
    PeriodFrom = QDate(m_setup.workDate.year(), m_setup.workDate.month(), 1);
    PeriodTo = PeriodFrom.addMonths(1).addDays(-1);
    if (!signIn()) {
        m_journal.note(QStringLiteral("no sign-in"));
        return 2;
    }
    // The weights sum to 92, and an operation's chance is its weight over that sum. Issues (25)
    // are the most frequent and recomputing all cards (1) the rarest.
    const QList<std::pair<Op, int>> weights = {
        {Op::Receipt, 20},   {Op::SharedReceipt, 8}, {Op::EditShared, 5}, {Op::Issue, 25},
        {Op::DeleteIssue, 4}, {Op::DeleteReceipt, 5}, {Op::Application, 8}, {Op::MonthAct, 8},
        {Op::DeleteAct, 2},  {Op::RecalcCard, 6},   {Op::RecalcAll, 1}};
    int total = 0;
    for (const auto &w : weights)
        total += w.second;
    QElapsedTimer clock;
    clock.start();
    // The deadline is checked only between operations, so the last operation may run past it.
    while (!m_deadline.hasExpired()) {
        // Subtracts each weight from pick until pick falls below one. A pick of 30 passes Receipt
        // (30-20=10) and SharedReceipt (10-8=2), then lands on EditShared because 2 < 5.
        int pick = m_random.bounded(total);
        Op op = weights.first().first;
        for (const auto &w : weights) {
            if (pick < w.second) {
                op = w.first;
                break;
            }
            pick -= w.second;
        }
        runOperation(op);
    }
    const double elapsed = clock.elapsed() / 1000.0;
    m_journal.note(QStringLiteral("operations=%1 seconds=%2 lost=%3 redone=%4 refused=%5")
                       .arg(m_operations)
                       .arg(elapsed, 0, 'f', 1)
                       .arg(m_lostConnections)
                       .arg(m_redone)
                       .arg(m_refused));
    m_session.close();
    return 0;
}

void KvLoadClient::runOperation(Op op)
{
    // A unit lost with the connection and not found afterwards is done again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_pendingRedo.clear();
        // A connection lost by an earlier operation is recovered before anything runs. If the
        // server never answers, the operation is skipped.
        if (!m_session.isConnected() && !signInAgain())
            return;
        switch (op) {
        case Op::Receipt: newReceipt(); break;
        case Op::SharedReceipt: receipt(m_setup.sharedOrderId.toLongLong(), true); break;
        case Op::EditShared: editShared(); break;
        case Op::Issue: issue(); break;
        case Op::DeleteIssue: deleteIssue(); break;
        case Op::DeleteReceipt: deleteReceipt(); break;
        case Op::Application: application(); break;
        case Op::MonthAct: monthAct(); break;
        case Op::DeleteAct: deleteAct(); break;
        case Op::RecalcCard: recalcCard(); break;
        case Op::RecalcAll: recalcAll(); break;
        }
        // Counted once per attempt, so a redone operation counts twice.
        ++m_operations;
        if (m_pendingRedo.isEmpty() || m_deadline.hasExpired())
            return;
        ++m_redone;
        m_journal.note(QStringLiteral("redo ") + m_pendingRedo);
    }
}

bool KvLoadClient::record(const Unit &unit, bool ok, const QString &why)
{
    if (!ok && !why.isEmpty())
        qWarning("%s: %s", qPrintable(unit.operation), qPrintable(why));
    // Returns true when the commit succeeded or was refused on a live connection. Returns false
    // when the connection went, whether the unit was then found, was queued for a redo or sign-in
    // failed. Callers stop on false, and on a refusal through their own check of ok.
    if (ok) {
        m_journal.write(KvUnitOutcome::Committed, unit.operation, unit.claims);
        return true;
    }
    // A failure on a connection that is still up is a refusal, journaled as Failed, so the checker
    // expects none of the unit's rows.
    if (m_session.isConnected() && !m_session.connectionLost()) {
        ++m_refused;
        m_journal.write(KvUnitOutcome::Failed, unit.operation, unit.claims);
        return true;
    }
    // The commit may or may not have reached the server: all of the unit or none of it.
    m_journal.write(KvUnitOutcome::Unknown, unit.operation, unit.claims);
    if (!signInAgain())
        return false;
    // findOut runs on the new session and may append claims to the unit (see issue); the Found
    // line then carries them. A unit without findOut is always queued for a redo.
    if (unit.findOut) {
        const bool there = unit.findOut();
        m_journal.write(there ? KvUnitOutcome::Found : KvUnitOutcome::NotFound, unit.operation,
                        unit.claims);
        if (there)
            return false;
    }
    m_pendingRedo = unit.operation;
    return false;
}

bool KvLoadClient::signIn()
{
    QString error;
    if (!m_session.open(m_params, &error)) {
        qWarning("sign-in of %s: %s", qPrintable(m_params.userName), qPrintable(error));
        return false;
    }
    // The user id is looked up only on a sign-in while m_userId is still negative, and it is set
    // again on every later session.
    if (m_userId < 0) {
        m_userId = m_session
                       .selectValue(QStringLiteral("select USER_ID from ZOLT.APP_USER where "
                                                   "LOGIN_NAME = ?"),
                                    {m_params.userName})
                       .toInt();
    }
    m_session.setSignedInUserId(m_userId);
    return true;
}

bool KvLoadClient::signInAgain()
{
    // Counted here: a loss met by a read (picking a card, a part) is signed in again too.
    ++m_lostConnections;
    // The server may be restarting: try until it answers, a little past the run's end.
    QDeadlineTimer patience(m_deadline.remainingTime() + 60000);
    while (!patience.hasExpired()) {
        if (signIn())
            return true;
        QThread::msleep(200);
    }
    return false;
}

QVariant KvLoadClient::value(const QString &sql, const QVariantList &values)
{
    return m_session.selectValue(sql, values);
}

QList<QVariantList> KvLoadClient::rows(const QString &sql, const QVariantList &values, int columns)
{
    QList<QVariantList> result;
    QSqlQuery query(m_session.database());
    // A failing statement yields an empty list, which callers treat as nothing to pick.
    if (!m_session.run(query, sql, values, nullptr, false))
        return result;
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row << query.value(c);
        result << row;
    }
    return result;
}

// A receipt of one to three items onto the order: each item onto the card of its ware at its
// price (an existing card's price, or a new price that makes a new card).
bool KvLoadClient::receipt(qint64 orderId, bool shared)
{
    TdmStoreOrder dm(m_session);
    dm.defaults = [this] {
        return StoreOrderDefaults{m_setup.storagePlaceId, m_setup.supplierId, m_setup.workDate,
                                  m_setup.taxPercent};
    };
    TKV_ClientDataSet *orders = dm.cdsStoreOrder();
    // The steps run in this order: lookups, the orders, locating orderId, then the document lists.
    // A failure at any step is journaled without claims.
    if (!OpenLists(dm.orderLookups()) || !OpenLists({orders})
        || !orders->Locate(QStringLiteral("STOREORDER_ID"), orderId)
        || !OpenLists(dm.documentLists()))
        return record({QStringLiteral("open order"), {}, {}}, false);
    const QString sites = placeholders(m_setup.sites.size());
    QVariantList siteKeys;
    for (qint64 site : m_setup.sites)
        siteKeys << site;
    const int count = 1 + m_random.bounded(3);
    for (int n = 0; n < count; ++n) {
        // Every other item goes onto the first card of the wares the sites need, at its
        // price: the clients receive onto one card at once (and issue from it).
        const bool hot = m_random.bounded(2) == 0;
        const QList<QVariantList> ware = rows(
            QStringLiteral("select c.WARETYPE_ID, c.REGISTRATIONPRICE, coalesce(c.TAXPERCENT, 0) "
                           "from ZOLT.WARECARD c join ZOLT.WARETYPE t on t.WARETYPE_ID = "
                           "c.WARETYPE_ID where t.WAREKIND_ID in (select r.WAREKIND_ID from "
                           "ZOLT.REQUIREDPART r join ZOLT.CONSTROBJECT o on o.CONSTROBJECT_ID = "
                           "r.CONSTROBJECT_ID where o.PARENTOBJECT_ID in (%1)) "
                           "order by %2 limit 1")
                .arg(sites, hot ? QStringLiteral("c.WARECARD_ID") : QStringLiteral("random()")),
            siteKeys, 3);
        if (ware.isEmpty())
            return record({QStringLiteral("pick ware"), {}, {}}, false);
        KvDecimal price = KvDecimal::fromString(ware[0][1].toString());
        // Only non-hot items change price. Half of them get fromUnits(1..99, 2) added to the
        // card's price, giving a price that card does not hold.
        if (!hot && m_random.bounded(2) == 0)
            price += KvDecimal::fromUnits(1 + m_random.bounded(99), 2);
        // The quantity is 5 to 40, kept as text for both the field and the claim.
        const QString quantity = QString::number(5 + m_random.bounded(36));
        TKV_ClientDataSet *items = dm.cdsStoreOrderItem();
        if (!items->Append())
            return record({QStringLiteral("append item"), {}, {}}, false);
        // The item's key is read right after Append, before ReceiveItem commits, so it can be
        // claimed and probed for.
        const QVariant itemId = items->FieldValue(QStringLiteral("STOREORDERITEM_ID"));
        items->FieldByName(QStringLiteral("PURCHASEPRICE"))->setValue(price);
        items->FieldByName(QStringLiteral("QUANTITY"))->setValue(quantity);
        // editShared also raises items of the shared order, so their quantity is not claimed. The
        // '^' claim makes the item count as deleted once its order is.
        Unit unit{shared ? QStringLiteral("receive into the shared order")
                         : QStringLiteral("receive"),
                  {QStringLiteral("+") + key("storeorderitem", itemId)
                       + (shared ? QString() : QLatin1Char('=') + quantity),
                   QStringLiteral("^") + key("storeorder", orderId)},
                  [this, itemId] {
                      return value(QStringLiteral("select count(*) from ZOLT.STOREORDERITEM "
                                                  "where STOREORDERITEM_ID = ?"),
                                   {itemId})
                                 .toInt()
                             > 0;
                  }};
        QString why;
        const bool ok = dm.ReceiveItem(ware[0][0], ware[0][2], &why);
        // Stops at the first item that fails in any way, leaving the earlier items committed.
        if (!record(unit, ok, why) || !ok)
            return false;
    }
    return true;
}

bool KvLoadClient::newReceipt()
{
    TdmStoreOrder dm(m_session);
    dm.defaults = [this] {
        return StoreOrderDefaults{m_setup.storagePlaceId, m_setup.supplierId, m_setup.workDate,
                                  m_setup.taxPercent};
    };
    TKV_ClientDataSet *orders = dm.cdsStoreOrder();
    QVariant orderId;
    // The callback captures the new record's key and sets the notice that deleteReceipt later
    // matches. orderId stays null if the callback never ran, and id is null when the post failed.
    const QVariant id = PostNewDocument(dm.orderLookups(), *orders,
                                        QStringLiteral("STOREORDER_ID"), [&] {
                                            orderId = orders->FieldValue(
                                                QStringLiteral("STOREORDER_ID"));
                                            return orders->FieldByName(QStringLiteral("NOTICE"))
                                                ->setValue(LoadOrderNotice(m_index));
                                        });
    if (orderId.isNull())
        return record({QStringLiteral("new order"), {}, {}}, false);
    Unit unit{QStringLiteral("new order"),
              {QStringLiteral("+") + key("storeorder", orderId)},
              [this, orderId] {
                  return value(QStringLiteral("select count(*) from ZOLT.STOREORDER where "
                                              "STOREORDER_ID = ?"),
                               {orderId})
                             .toInt()
                         > 0;
              }};
    // Items are received only once the order itself is committed.
    if (!record(unit, !id.isNull()) || id.isNull())
        return false;
    return receipt(id.toLongLong(), false);
}

// Two users change the same document: one item of the shared order gets one more.
bool KvLoadClient::editShared()
{
    TdmStoreOrder dm(m_session);
    TKV_ClientDataSet *orders = dm.cdsStoreOrder();
    TKV_ClientDataSet *items = dm.cdsStoreOrderItem();
    if (!OpenLists(dm.orderLookups()) || !OpenLists({orders})
        || !orders->Locate(QStringLiteral("STOREORDER_ID"), m_setup.sharedOrderId)
        || !OpenLists(dm.documentLists()) || items->RecordCount() == 0)
        return record({QStringLiteral("open shared order"), {}, {}}, false);
    items->First();
    // First plus n calls to Next, with n drawn below RecordCount, lands on a uniformly chosen
    // item.
    for (int n = m_random.bounded(items->RecordCount()); n > 0; --n)
        items->Next();
    const KvDecimal quantity = KvDecimal::fromString(
        items->FieldValue(QStringLiteral("QUANTITY")).toString());
    if (!items->Edit())
        return record({QStringLiteral("edit shared item"), {}, {}}, false);
    // Adds one to the quantity just read, while other clients may post over the same item. There
    // are no claims, and without findOut a lost post is simply redone.
    items->FieldByName(QStringLiteral("QUANTITY"))
        ->setValue(quantity + KvDecimal::fromUnits(1, 0));
    return record({QStringLiteral("edit shared item"), {}, {}}, items->Post());
}

// Issues to one of the shared invoices, to one of the few parts everybody issues to, from a
// card of this client's own.
bool KvLoadClient::issue()
{
    const int s = m_random.bounded(m_setup.sites.size());
    // Lists parts of objects under site s whose ware kind has a stocked card with card id modulo
    // the client count equal to this client's index. Ordering by part id and taking three gives
    // the same few parts to every client.
    const QList<QVariantList> parts = rows(
        QStringLiteral("select r.REQUIREDPART_ID, r.CONSTROBJECT_ID, r.WAREKIND_ID, "
                       "coalesce(k.DESCR, '') from ZOLT.REQUIREDPART r join ZOLT.CONSTROBJECT o "
                       "on o.CONSTROBJECT_ID = r.CONSTROBJECT_ID left join ZOLT.SUBWAREKIND k on "
                       "k.SUBWAREKIND_ID = r.SUBWAREKIND_ID where o.PARENTOBJECT_ID = ? and "
                       "exists (select 1 from ZOLT.WARECARD c join ZOLT.WARETYPE t on "
                       "t.WARETYPE_ID = c.WARETYPE_ID where t.WAREKIND_ID = r.WAREKIND_ID and "
                       "c.CURRENTQUANTITY > 0 and mod(c.WARECARD_ID, ?) = ?) "
                       "order by r.REQUIREDPART_ID limit 3"),
        {m_setup.sites[s], m_clients, m_index}, 4);
    if (parts.isEmpty())
        return record({QStringLiteral("pick part"), {}, {}}, false);
    const QVariantList part = parts[m_random.bounded(parts.size())];
    // The same modulo split means the card is one that no other client issues from.
    const QList<QVariantList> cards = rows(
        QStringLiteral("select c.WARECARD_ID, c.CURRENTQUANTITY from ZOLT.WARECARD c join "
                       "ZOLT.WARETYPE t on t.WARETYPE_ID = c.WARETYPE_ID where t.WAREKIND_ID = ? "
                       "and c.CURRENTQUANTITY > 0 and mod(c.WARECARD_ID, ?) = ? "
                       "order by random() limit 1"),
        {part[2], m_clients, m_index}, 2);
    if (cards.isEmpty())
        return record({QStringLiteral("pick card"), {}, {}}, false);
    const KvDecimal stock = KvDecimal::fromString(cards[0][1].toString());
    // The quantity is 1 to 5, capped at the card's stock: a stock of 3 and a draw of 5 issue 3.
    KvDecimal quantity = KvDecimal::fromUnits(1 + m_random.bounded(5), 0);
    if (stock < quantity)
        quantity = stock;
    InvoiceIssue line{m_setup.invoices[s], cards[0][0], part[0], part[1], quantity,
                      part[3].toString()};
    QVariant itemId;
    QString error;
    const IssueResult result = IssueInvoiceItem(
        m_session, line, [](const KvDecimal &) { return false; }, &itemId, &error);
    Unit unit{QStringLiteral("issue"), {}, {}};
    if (result == IssueResult::Issued) {
        unit.claims << QStringLiteral("+") + key("constrobjinvoiceitem", itemId) + QLatin1Char('=')
                           + quantity.toString();
        m_myIssues.insert(itemId.toLongLong());
    }
    // The new item's key is not known when the answer was lost: it is the item on this
    // client's card that the client does not know of.
    unit.findOut = [this, line, &unit] {
        const QList<QVariantList> found = rows(
            QStringLiteral("select CONSTROBJINVOICEITEM_ID from ZOLT.CONSTROBJINVOICEITEM "
                           "where CONSTROBJINVOICE_ID = ? and WARECARD_ID = ? and QUANTITY = ?"),
            {line.invoiceId, line.wareCardId, line.quantity.toString()}, 1);
        for (const QVariantList &row : found) {
            if (!m_myIssues.contains(row[0].toLongLong())) {
                m_myIssues.insert(row[0].toLongLong());
                unit.claims << QStringLiteral("+") + key("constrobjinvoiceitem", row[0])
                                   + QLatin1Char('=') + line.quantity.toString();
                return true;
            }
        }
        return false;
    };
    return record(unit, result == IssueResult::Issued, error);
}

bool KvLoadClient::deleteIssue()
{
    // Only items this client issued are deleted. When there are none, nothing is journaled.
    if (m_myIssues.isEmpty())
        return true;
    const QList<qint64> mine = m_myIssues.values();
    const qint64 itemId = mine[m_random.bounded(mine.size())];
    // For a deletion, findOut answers true when the item is no longer there.
    const auto gone = [this, itemId] {
        return value(QStringLiteral("select count(*) from ZOLT.CONSTROBJINVOICEITEM where "
                                    "CONSTROBJINVOICEITEM_ID = ?"),
                     {itemId})
                   .toInt()
               == 0;
    };
    QString error;
    const bool ok = DeleteInvoiceItem(m_session, itemId, &error);
    if (ok)
        m_myIssues.remove(itemId);
    return record({QStringLiteral("delete issue"),
                   {QStringLiteral("-") + key("constrobjinvoiceitem", itemId)},
                   gone},
                  ok, error);
}

// Deletes a receipt, mostly another client's, while others may be issuing from its cards.
bool KvLoadClient::deleteReceipt()
{
    // In ascending order false sorts before true, so "NOTICE = ?" puts other clients' load orders
    // first. An order of this client's own is picked only when no other client's order matches.
    const QVariant orderId = value(
        QStringLiteral("select STOREORDER_ID from ZOLT.STOREORDER where NOTICE like ? "
                       "order by (NOTICE = ?), random() limit 1"),
        {QStringLiteral("Нагрузка: клиент %"), LoadOrderNotice(m_index)});
    if (orderId.isNull())
        return true;
    QString error;
    const bool ok = DeleteStoreOrder(m_session, orderId, &error);
    // The "-storeorder" claim also covers the order's items through their '^' parent claims.
    return record({QStringLiteral("delete receipt"),
                   {QStringLiteral("-") + key("storeorder", orderId)},
                   [this, orderId] {
                       return value(QStringLiteral("select count(*) from ZOLT.STOREORDER "
                                                   "where STOREORDER_ID = ?"),
                                    {orderId})
                                  .toInt()
                              == 0;
                   }},
                  ok, error);
}

// A delivery application filled from what one installation place still needs; every other
// one is turned into a receipt at once.
bool KvLoadClient::application()
{
    TdmDeliveryApplication dm(m_session);
    dm.defaults = [this] {
        return DeliveryApplicationDefaults{m_setup.supplierId, m_setup.workDate};
    };
    TKV_ClientDataSet *apps = dm.cdsDeliveryApplication();
    QVariant appId;
    const QVariant id = PostNewDocument(dm.applicationLookups(), *apps,
                                        QStringLiteral("DELIVERYAPPLICATION_ID"), [&] {
                                            appId = apps->FieldValue(
                                                QStringLiteral("DELIVERYAPPLICATION_ID"));
                                            return true;
                                        });
    if (appId.isNull())
        return record({QStringLiteral("new application"), {}, {}}, false);
    const auto exists = [this, appId] {
        return value(QStringLiteral("select count(*) from ZOLT.DELIVERYAPPLICATION where "
                                    "DELIVERYAPPLICATION_ID = ?"),
                     {appId})
                   .toInt()
               > 0;
    };
    // Bookings go only onto an application that committed.
    if (!record({QStringLiteral("new application"),
                 {QStringLiteral("+") + key("deliveryapplication", appId)},
                 exists},
                !id.isNull())
        || id.isNull())
        return false;
    const qint64 site = m_setup.sites[m_random.bounded(m_setup.sites.size())];
    // Takes up to three random required parts under one site. Each booking is for what is still
    // needed, at least 1: required 10 with 4 in place books 6, and 10 with 12 in place books 1.
    const QList<QVariantList> needs = rows(
        QStringLiteral("select r.CONSTROBJECT_ID, r.WAREKIND_ID, greatest(coalesce("
                       "r.REQUIREDQUANTITY, 0) - coalesce(r.CURRENTQUANTITY, 0), 1) from "
                       "ZOLT.REQUIREDPART r join ZOLT.CONSTROBJECT o on o.CONSTROBJECT_ID = "
                       "r.CONSTROBJECT_ID where o.PARENTOBJECT_ID = ? order by random() limit 3"),
        {site}, 3);
    for (const QVariantList &need : needs) {
        const QVariant ware = value(
            QStringLiteral("select c.WARETYPE_ID from ZOLT.WARECARD c join ZOLT.WARETYPE t on "
                           "t.WARETYPE_ID = c.WARETYPE_ID where t.WAREKIND_ID = ? "
                           "order by random() limit 1"),
            {need[1]});
        // A ware kind with no ware card is skipped.
        if (ware.isNull())
            continue;
        DeliveryBooking booking;
        booking.applicationId = id;
        booking.wareTypeId = ware;
        booking.objectId = need[0];
        booking.quantity = KvDecimal::fromString(need[2].toString());
        // A failed price lookup on a live connection does not stop the booking. Only a lost
        // connection is journaled, as an unknown unit.
        if (!LastWarePrice(m_session, ware, booking.price, booking.taxPercent)
            && m_session.connectionLost())
            return record({QStringLiteral("last price"), {}, {}}, false);
        QString error;
        // Bookings carry no claims; they are journaled for their outcome alone.
        if (!record({QStringLiteral("book"), {}, {}},
                    BookDeliveryQuantity(m_session, booking, &error), error))
            return false;
    }
    // Half of the applications stay open, and the checker expects no store order for them.
    if (m_random.bounded(2) == 0)
        return true;
    QVariant orderId;
    QString error;
    const bool ok = CreateStoreOrderFromApplication(m_session, id, m_setup.workDate,
                                                    m_setup.storagePlaceId, orderId, &error);
    // "closedapplication" asks the checker for this application with STATE_SGN 0. The order's
    // claim is added only after a success, when its key is known.
    Unit unit{QStringLiteral("receipt from application"),
              {QStringLiteral("+") + key("closedapplication", id)},
              [this, id] {
                  return value(QStringLiteral("select STATE_SGN from ZOLT.DELIVERYAPPLICATION "
                                              "where DELIVERYAPPLICATION_ID = ?"),
                               {id})
                             .toInt()
                         == 0;
              }};
    if (ok)
        unit.claims << QStringLiteral("+") + key("storeorder", orderId);
    return record(unit, ok, error);
}

// A month act of a shared site with its materials from the month's invoices, then a month
// act of that site not yet gathered (maybe another client's) gathered into the site's
// summary act: two clients may reach for the same act.
bool KvLoadClient::monthAct()
{
    const int s = m_random.bounded(m_setup.sites.size());
    const QVariant site = m_setup.sites[s];
    TdmMonthWorkAct dm(m_session);
    dm.defaults = [this] {
        MonthActDefaults d;
        d.workDate = m_setup.workDate;
        d.companyId = m_setup.companyId;
        d.kindOfWorkId = m_setup.kindOfWorkId;
        d.wayOfWorkId = m_setup.wayOfWorkId;
        d.customerId = m_setup.customerId;
        d.contractorId = m_setup.contractorId;
        d.taxPercent = m_setup.taxPercent;
        return d;
    };
    TKV_ClientDataSet *acts = dm.cdsMonthWorkAct();
    QVariant actId;
    // Besides capturing the key, the callback ties the new act to the chosen site.
    const QVariant id = PostNewDocument(dm.actLookups(), *acts, QStringLiteral("MONTHWORKACT_ID"),
                                        [&] {
                                            actId = acts->FieldValue(
                                                QStringLiteral("MONTHWORKACT_ID"));
                                            return dm.SetActObject(site);
                                        });
    if (actId.isNull())
        return record({QStringLiteral("new month act"), {}, {}}, false);
    if (!record({QStringLiteral("new month act"),
                 {QStringLiteral("+") + key("monthworkact", actId)},
                 [this, actId] {
                     return value(QStringLiteral("select count(*) from ZOLT.MONTHWORKACT where "
                                                 "MONTHWORKACT_ID = ?"),
                                  {actId})
                                .toInt()
                            > 0;
                 }},
                !id.isNull())
        || id.isNull())
        return false;
    // Only acts that this client created and committed are offered to deleteAct.
    m_myActs << id.toLongLong();
    QString error;
    // The materials refresh names the act only as a parent, with no row of its own for the
    // checker.
    if (!record({QStringLiteral("materials"), {QStringLiteral("^") + key("monthworkact", id)}, {}},
                RefreshMaterialsLine(m_session, id, m_userId, &error), error))
        return false;
    // Picks any month act of this site created during the run and in no summary act, possibly
    // another client's. Two clients can pick the same act, which gatheredOnce detects.
    const QVariant open = value(
        QStringLiteral("select m.MONTHWORKACT_ID from ZOLT.MONTHWORKACT m where "
                       "m.CONSTROBJECT_ID = ? and m.MONTHWORKACT_ID > ? and not exists (select 1 "
                       "from ZOLT.COMMONWORKACTITEM i where i.MONTHWORKACT_ID = "
                       "m.MONTHWORKACT_ID) order by random() limit 1"),
        {site, m_setup.baseline.value(QStringLiteral("monthworkact"))});
    if (open.isNull())
        return true;
    const QVariant summary = m_setup.summaries[s];
    // The "gathered" claim names the month act's id, and findOut looks for it in this site's
    // summary act only.
    return record({QStringLiteral("gather"),
                   {QStringLiteral("+") + key("gathered", open)},
                   [this, open, summary] {
                       return value(QStringLiteral("select count(*) from ZOLT.COMMONWORKACTITEM "
                                                   "where COMMONWORKACT_ID = ? and "
                                                   "MONTHWORKACT_ID = ?"),
                                    {summary, open})
                                  .toInt()
                              > 0;
                   }},
                  GatherMonthAct(m_session, summary, open, &error), error);
}

bool KvLoadClient::deleteAct()
{
    if (m_myActs.isEmpty())
        return true;
    // The act is removed from m_myActs only when the deletion succeeds.
    const int n = m_random.bounded(m_myActs.size());
    const qint64 actId = m_myActs[n];
    QString error;
    const bool ok = DeleteMonthWorkAct(m_session, actId, &error);
    if (ok)
        m_myActs.removeAt(n);
    return record({QStringLiteral("delete month act"),
                   {QStringLiteral("-") + key("monthworkact", actId)},
                   [this, actId] {
                       return value(QStringLiteral("select count(*) from ZOLT.MONTHWORKACT "
                                                   "where MONTHWORKACT_ID = ?"),
                                    {actId})
                                  .toInt()
                              == 0;
                   }},
                  ok, error);
}

bool KvLoadClient::recalcCard()
{
    // Half of the time the card every client receives onto at once.
    const QVariant card =
        m_random.bounded(2) == 0
            ? value(QStringLiteral("select min(i.WARECARD_ID) from ZOLT.STOREORDERITEM i where "
                                   "i.STOREORDER_ID > ?"),
                    {m_setup.baseline.value(QStringLiteral("storeorder"))})
            : value(QStringLiteral("select WARECARD_ID from ZOLT.WARECARD "
                                   "order by random() limit 1"));
    if (card.isNull())
        return true;
    // findOut always answers false, so a recompute whose answer was lost is journaled NotFound and
    // run once more.
    return record({QStringLiteral("recompute card"), {}, [] { return false; }},
                  RecalcWareCardQuantity(m_session, card));
}

bool KvLoadClient::recalcAll()
{
    // Like recalcCard, a lost answer leads to NotFound and one redo.
    return record({QStringLiteral("recompute all cards"), {}, [] { return false; }},
                  RecalcAllWareCardQuantities(m_session));
}
