// The stock of the ware cards against the real server, without windows: one card in one round
// trip and its commit, a failing recomputation, the set-based recomputation of every card
// against the per-card one on a random data set, and several users receiving, issuing and
// recomputing the same cards at once.

#include "SessionThread.h"
#include "WareCardStock.h"
#include "WareTestData.h"

#include <QRandomGenerator>
#include <QtTest>

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Cards 1 to 3 of ware 101 in store 1, stock 0; a store order and an invoice to put items on.
const char *const SharedCards = R"SQL(
insert into zolt.storageplace (storageplace_id, storename) values (1, 'Центральный');
insert into zolt.company (company_id, company_name) values (1, 'Кабельный завод');
insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no, registrationprice,
                           taxpercent, currentquantity, cur_id)
select g, 101, 1, g, 10, 20, 0, 112 from generate_series(1, 3) g;
insert into zolt.storeorder (storeorder_id, storeorder_no, orderdate, supplier_id, storageplace_id)
values (1, 1, date '2024-03-05', 1, 1);
insert into zolt.constrobjinvoice (constrobjinvoice_id, constrobject_id, docno, invoicedate)
values (1, 501, 1, date '2024-03-06')
)SQL";

// Cards whose stored quantity differs from received minus issued.
const QString Mismatches = QStringLiteral(
    "select count(*) from zolt.warecard c where c.currentquantity is distinct from "
    "coalesce((select sum(quantity) from zolt.storeorderitem i where i.warecard_id = "
    "c.warecard_id), 0) - coalesce((select sum(quantity) from zolt.constrobjinvoiceitem i "
    "where i.warecard_id = c.warecard_id), 0)");

QVariant key(qint64 id)
{
    return QVariant::fromValue(id);
}

// Round trips in a libpq protocol trace: each simple query and each synchronisation point
// waits for the server once.
int roundTrips(FILE *trace)
{
    std::rewind(trace);
    char line[4096];
    int trips = 0;
    while (std::fgets(line, sizeof line, trace)) {
        const char *from = std::strstr(line, "\tF\t");
        if (from && (std::strstr(from, "\tQuery\t") || std::strstr(from, "\tSync")))
            ++trips;
    }
    return trips;
}

// One user of the interleaving: a session on its own thread and the unit of work it holds
// open (touched on that thread only).
struct User
{
    explicit User(const ConnectionParams &params)
        : thread(std::make_unique<SessionThread>(params))
    {}
    std::unique_ptr<SessionThread> thread;
    std::unique_ptr<KvUnitOfWork> unit;
    int pid = 0;
};

// A random interleaving of two users on cards 1 to 3. Each user recomputes every card it
// changed: inside its open unit of work or after the commit. A recomputation of a card the
// other user holds (recomputed inside its open unit) waits: the other's commit comes with it.
QStringList randomScript(quint32 seed)
{
    QRandomGenerator random(seed);
    QStringList script;
    struct State
    {
        bool unit = false; // a unit of work opened with "u"
        QSet<int> changed; // cards changed in the open transaction, not recomputed in it
        QSet<int> locked;  // cards recomputed inside the open unit
        QSet<int> owed;    // committed changes still to recompute
        void committed()
        {
            owed += changed;
            changed.clear();
            locked.clear();
            unit = false;
        }
    } state[2];
    const auto name = [](int u) { return QString(QChar(u ? 'B' : 'A')) + QLatin1Char(':'); };
    for (int n = 0; n < 80; ++n) {
        const int u = int(random.bounded(2));
        State &me = state[u];
        State &them = state[1 - u];
        const int roll = int(random.bounded(100));
        if (roll < 45) {
            const int card = 1 + int(random.bounded(3));
            const int cents = int(random.bounded(1, 2000));
            script << name(u) + QLatin1Char(roll % 2 ? 'r' : 'i') + QString::number(card) +
                          QStringLiteral("=%1.%2")
                              .arg(cents / 100)
                              .arg(cents % 100, 2, 10, QLatin1Char('0'));
            me.changed << card;
        } else if (roll < 65) {
            if (me.unit || !me.changed.isEmpty()) {
                script << name(u) + QLatin1Char('c');
                me.committed();
            }
        } else if (roll < 90) {
            const int card = me.owed.isEmpty() ? 1 + int(random.bounded(3)) : *me.owed.cbegin();
            const bool waits = them.locked.contains(card);
            script << name(u) + QLatin1Char('q') + QString::number(card) +
                          (waits ? QStringLiteral("~") : QString());
            if (waits)
                them.committed();
            if (me.unit) {
                me.changed.remove(card);
                me.locked << card;
                me.owed.remove(card);
            } else {
                // Committed with the recomputation: other cards changed in it are owed.
                me.changed.remove(card);
                me.committed();
                me.owed.remove(card);
            }
        } else if (!me.unit && me.changed.isEmpty()) {
            script << name(u) + QLatin1Char('u');
            me.unit = true;
        }
    }
    for (int u = 0; u < 2; ++u) {
        if (state[u].unit || !state[u].changed.isEmpty()) {
            script << name(u) + QLatin1Char('c');
            state[u].committed();
        }
    }
    for (int u = 0; u < 2; ++u) {
        for (const int card : std::as_const(state[u].owed))
            script << name(u) + QLatin1Char('q') + QString::number(card);
    }
    return script;
}

} // namespace

class TstWarehouseStock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void oneRoundTripAndCommit();
    void failingRecalcKeepsTheStoredValue();
    void setBasedEqualsPerCard();
    void severalUsersEndWithTheLedger_data();
    void severalUsersEndWithTheLedger();

private:
    bool runStep(User &user, User &other, const QString &step);

    std::unique_ptr<WareScratch> m_s;
};

void TstWarehouseStock::init()
{
    m_s = std::make_unique<WareScratch>();
    QString error;
    QVERIFY2(m_s->open(&error), qPrintable(error));
    QVERIFY(m_s->exec(QString::fromUtf8(SharedCards)));
}

void TstWarehouseStock::cleanup()
{
    m_s.reset();
}

void TstWarehouseStock::oneRoundTripAndCommit()
{
    QVERIFY(m_s->exec(QStringLiteral(
        "insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, warecard_id, quantity) "
        "values (1, 1, 2, 7.5)")));
    KvSession &session = m_s->session;
    for (const qint64 card : {2, 2, 99}) {
        FILE *trace = std::tmpfile();
        PQtrace(session.pgConnection(), trace);
        const bool ok = RecalcWareCardQuantity(session, key(card));
        PQuntrace(session.pgConnection());
        const int trips = roundTrips(trace);
        std::fclose(trace);
        QVERIFY(ok); // a card that does not exist too
        // The lock, the sums and the write in one trip (the transaction begun in it); COMMIT.
        QCOMPARE(trips, 2);
        QVERIFY(!session.inTransaction());
    }
    QCOMPARE(m_s->value(QStringLiteral("select currentquantity::text from zolt.warecard "
                                       "where warecard_id = 2"))
                 .toString(),
             QStringLiteral("7.50"));
}

void TstWarehouseStock::failingRecalcKeepsTheStoredValue()
{
    // Two receipts that fit an item each but not the card's stock column together.
    QVERIFY(m_s->exec(QStringLiteral(
        "insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, warecard_id, quantity) "
        "values (1, 1, 1, 9000000000000000), (2, 1, 1, 9000000000000000), (3, 1, 3, 4);"
        "update zolt.warecard set currentquantity = 5 where warecard_id = 1")));
    KvSession &session = m_s->session;
    // The caller's own pending work is committed all the same.
    QVERIFY(session
                .execute(QStringLiteral("update zolt.warecard set rackcode = 'R7' "
                                        "where warecard_id = 2"),
                         {})
                .ok);
    QVERIFY(!RecalcWareCardQuantity(session, key(1)));
    QVERIFY(!session.inTransaction());
    QCOMPARE(m_s->value(QStringLiteral("select currentquantity::text from zolt.warecard "
                                       "where warecard_id = 1"))
                 .toString(),
             QStringLiteral("5.00"));
    QCOMPARE(m_s->value(QStringLiteral("select rackcode from zolt.warecard where warecard_id = 2"))
                 .toString(),
             QStringLiteral("R7"));
    QVERIFY(session.eventLog().lines().constFirst().startsWith(
        QStringLiteral("ERROR: Пересчет количества по карточке WARECARD_ID=1: ")));

    // All cards: nothing written, card 3 keeps its old value as well.
    int written = -1;
    QVERIFY(!RecalcAllWareCardQuantities(session, &written));
    QCOMPARE(written, 0);
    QCOMPARE(m_s->count(QStringLiteral("select count(*) from zolt.warecard "
                                       "where currentquantity = 0 and warecard_id = 3")),
             1);
    QVERIFY(session.eventLog().lines().constFirst().startsWith(
        QStringLiteral("ERROR: Пересчет количества по всем карточкам: ")));
}

void TstWarehouseStock::setBasedEqualsPerCard()
{
    // 10,000 cards, 30,000 receipts and 20,000 issues at random; stored values right for a
    // fifth of the cards, empty for a seventh, wrong for the rest.
    QVERIFY(m_s->exec(QStringLiteral(R"SQL(
select setseed(0.42);
insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no, registrationprice,
                           taxpercent, currentquantity, cur_id)
select g, 101 + g % 4, 1, g, g % 50 + 0.5, 20,
       case when g % 7 = 0 then null else round((random() * 100)::numeric, 2) end, 112
from generate_series(10, 10009) g;
insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, warecard_id, quantity)
select g, 1, 10 + (random() * 9999)::int, round((random() * 50)::numeric, 2)
from generate_series(1, 30000) g;
insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id, warecard_id,
                                       quantity)
select g, 1, 10 + (random() * 9999)::int, round((random() * 40)::numeric, 2)
from generate_series(1, 20000) g;
update zolt.warecard c set currentquantity =
    coalesce((select sum(quantity) from zolt.storeorderitem i
              where i.warecard_id = c.warecard_id), 0)
  - coalesce((select sum(quantity) from zolt.constrobjinvoiceitem i
              where i.warecard_id = c.warecard_id), 0)
where c.warecard_id % 5 = 0;
create table zolt.start_quantity as select warecard_id, currentquantity from zolt.warecard;
)SQL")));
    const int wrong = m_s->count(Mismatches);
    QVERIFY(wrong > 7000 && wrong < 8500);

    int written = -1;
    QVERIFY(RecalcAllWareCardQuantities(m_s->session, &written));
    QCOMPARE(written, wrong);
    QCOMPARE(m_s->count(Mismatches), 0);
    QVERIFY(m_s->exec(QStringLiteral(
        "create table zolt.set_based as select warecard_id, currentquantity from zolt.warecard;"
        "update zolt.warecard w set currentquantity = s.currentquantity "
        "from zolt.start_quantity s where s.warecard_id = w.warecard_id")));
    QCOMPARE(m_s->count(Mismatches), wrong);

    for (qint64 card = 1; card <= 10009; ++card)
        QVERIFY(RecalcWareCardQuantity(m_s->session, key(card)));
    QCOMPARE(m_s->count(QStringLiteral(
                 "select count(*) from zolt.warecard w join zolt.set_based s using (warecard_id) "
                 "where w.currentquantity is distinct from s.currentquantity")),
             0);
    // Nothing left to write.
    QVERIFY(RecalcAllWareCardQuantities(m_s->session, &written));
    QCOMPARE(written, 0);
}

// A step of a user: "u" opens a unit of work, "r<card>=<q>" receives and "i<card>=<q>" issues
// (an item statement in the open unit), "c" commits, "q<card>" recomputes the card (inside an
// open unit: in it, else on its own) and "a" recomputes all cards. A step ending in "~" waits
// for the other user's lock: the test goes on and the step ends once the other commits.
bool TstWarehouseStock::runStep(User &user, User &other, const QString &step)
{
    const bool waits = step.endsWith(QLatin1Char('~'));
    const QString op = waits ? step.chopped(1) : step;
    const QChar kind = op.at(0);
    const QStringList args = op.mid(1).split(QLatin1Char('='));
    const QVariant card = args.value(0).isEmpty() ? QVariant() : key(args.value(0).toLongLong());
    const QString quantity = args.value(1);
    SessionThread::Job job;
    if (kind == QLatin1Char('u')) {
        job = [&user](KvSession &s) {
            user.unit = std::make_unique<KvUnitOfWork>(s);
            return true;
        };
    } else if (kind == QLatin1Char('r') || kind == QLatin1Char('i')) {
        const QString sql =
            kind == QLatin1Char('r')
                ? QStringLiteral("insert into zolt.StoreOrderItem (StoreOrderItem_Id, "
                                 "StoreOrder_Id, WareCard_Id, Quantity) values "
                                 "(nextval('zolt.StoreOrderItem_Id_Seq'), 1, ?, ?)")
                : QStringLiteral("insert into zolt.ConstrObjInvoiceItem (ConstrObjInvoiceItem_Id, "
                                 "ConstrObjInvoice_Id, WareCard_Id, Quantity) values "
                                 "(nextval('zolt.ConstrObjInvoiceItem_Seq'), 1, ?, ?)");
        job = [sql, card, quantity](KvSession &s) { return s.execute(sql, {card, quantity}).ok; };
    } else if (kind == QLatin1Char('c')) {
        job = [&user](KvSession &s) {
            if (!user.unit)
                return s.CommitWork();
            const bool ok = user.unit->commit();
            user.unit.reset();
            return ok;
        };
    } else if (kind == QLatin1Char('q')) {
        job = [card](KvSession &s) { return RecalcWareCardQuantity(s, card); };
    } else if (kind == QLatin1Char('a')) {
        job = [](KvSession &s) { return RecalcAllWareCardQuantities(s); };
    } else {
        qWarning("unknown step %s", qPrintable(step));
        return false;
    }
    std::future<bool> done = user.thread->post(std::move(job));
    bool waited = true;
    if (waits) {
        // Blocked until the other commits, which comes with the step.
        waited = WaitsForLock(m_s->session, user.pid);
        if (!waited)
            qWarning("step %s did not wait for a lock", qPrintable(step));
        std::future<bool> release = other.thread->post([&other](KvSession &s) {
            if (!other.unit)
                return s.CommitWork();
            const bool ok = other.unit->commit();
            other.unit.reset();
            return ok;
        });
        if (!release.get())
            return false;
    }
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        qWarning("step %s hangs", qPrintable(step));
        return false;
    }
    return done.get() && waited;
}

void TstWarehouseStock::severalUsersEndWithTheLedger_data()
{
    QTest::addColumn<QStringList>("script");
    // A's recomputation holds the card until A commits; B's issue is committed meanwhile and
    // B's recomputation, waiting for the lock, must still count A's receipt.
    QTest::newRow("recomputation waits for a unit that holds the card")
        << QStringList{"A:u", "A:r1=10", "A:q1", "B:i1=3", "B:c", "B:q1~", "A:i2=1", "A:c", "A:q2"};
    // Both recompute after their commits, the commits crossing the other's work; the last
    // recomputation waits for B's unit, which counted B's receipt but not A's issue.
    QTest::newRow("commits crossing")
        << QStringList{"A:r1=10.25", "B:i1=4", "B:r2=6", "B:c",  "B:q1", "B:q2",  "A:c", "A:q1",
                       "A:i3=2",     "B:u",    "B:r3=1", "B:q3", "A:c",  "A:q3~", "A:a"};
    // All cards wait for a unit that added an item and holds a card; then the other user
    // changes a card again and recomputes it.
    QTest::newRow("all cards wait for a unit")
        << QStringList{"B:u", "B:r1=5", "B:q1", "A:i2=2", "A:c", "A:a~", "B:r2=1", "B:c", "B:q2"};
    // Random scripts: three cards, each change recomputed by its user after its commit or
    // inside its unit; a recomputation that meets the other's lock waits for its commit.
    for (const quint32 seed : {7u, 11u, 2024u})
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed))) << randomScript(seed);
}

void TstWarehouseStock::severalUsersEndWithTheLedger()
{
    QFETCH(QStringList, script);
    User a(m_s->db.params());
    User b(m_s->db.params());
    for (User *u : {&a, &b}) {
        u->pid = BackendPid(*u->thread);
        QVERIFY(u->pid > 0);
    }
    for (const QString &step : std::as_const(script)) {
        const bool first = step.startsWith(QLatin1Char('A'));
        QVERIFY2(runStep(first ? a : b, first ? b : a, step.mid(2)), qPrintable(step));
    }
    QCOMPARE(m_s->count(Mismatches), 0);
    // Stock did move: the script is not empty of effect.
    QVERIFY(m_s->count(QStringLiteral("select count(*) from zolt.warecard "
                                      "where currentquantity <> 0")) > 0);
}

QTEST_GUILESS_MAIN(TstWarehouseStock)
#include "tst_warehouse_stock.moc"
