// How often the session waits for the server: a helper query or statement is one trip in and
// out of a unit of work, its savepoint sent with it, and a failing one still undoes only itself.

#include "DataFixture.h"
#include "KV_RoundTrips.h"
#include "KV_ServerQueries.h"
#include "ScriptedPrompts.h"

#include <QSqlQuery>
#include <QtTest>

#include <functional>

using Helper = std::function<bool(DataFixture &)>;
// Registers the std::function type with Qt's meta-type system, which QTest needs before a data
// column can carry a Helper and QFETCH can take it back out.
Q_DECLARE_METATYPE(Helper)

class TstRoundTrips : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void oneTrip_data();
    void oneTrip();
    void failureUndoesOnlyItself_data();
    void failureUndoesOnlyItself();
    void queryValues_data();
    void queryValues();
    void rowsOutliveTheNextStatement();

private:
    // Made once in initTestCase and shared by every test function; init resets its rows before
    // each one, so no test may count on another's changes.
    std::unique_ptr<DataFixture> f;
};

namespace {

// Passes only if the value comes back as 99.99 and ok was set; ok starts false, so a call that
// never sets it counts as a failure.
bool selectValue(DataFixture &f)
{
    bool ok = false;
    return f.session.selectValue(QStringLiteral("select price from zolt.t_card where card_id = ?"),
                                 {2}, &ok)
                   .toDouble() == 99.99 &&
           ok;
}

// Uses a caller-owned QSqlQuery so the affected-row count can be read afterwards, and exactly one
// row, card 3, must change. failureUndoesOnlyItself also calls it as the good statement after a
// failing one and later reads card 3's notice 'x'.
bool runChange(DataFixture &f)
{
    QSqlQuery q(f.session.database());
    return f.session.run(q, QStringLiteral("update zolt.t_card set notice = ? where card_id = ?"),
                         {QStringLiteral("x"), 3}) &&
           q.numRowsAffected() == 1;
}

bool execute(DataFixture &f)
{
    return f.session.execute(QStringLiteral("update zolt.t_card set rackcode = ? where card_id = ?"),
                             {QStringLiteral("C3"), 3})
        .ok;
}

// value starts at 0, so value > 0 proves the call wrote a number rather than leaving the variable
// untouched.
bool nextSequence(DataFixture &f)
{
    qint64 value = 0;
    return NextSequenceValue(f.session, QStringLiteral("t_card_id_seq"), value) && value > 0;
}

// The :WARETYPE_ID parameter is bound through the client dataset's Params, not written into the
// text; the reset rows hold two cards of ware type 10.
bool fetch(DataFixture &f)
{
    auto *provider = f.provider(QStringLiteral("dspTrip"),
                                QStringLiteral("select * from zolt.t_card where waretype_id = "
                                               ":WARETYPE_ID"));
    auto cards = f.clientDataSet(QStringLiteral("cdsTrip"), provider);
    cards->Params().setValue(QStringLiteral("WARETYPE_ID"), 10);
    return cards->Open() && cards->RecordCount() == 2;
}

} // namespace

void TstRoundTrips::initTestCase()
{
    f = std::make_unique<DataFixture>();
    QVERIFY2(f->isValid(), qPrintable(f->error()));
}

// The rollback makes the "none" state really start with no transaction, even if an earlier test
// left one open.
void TstRoundTrips::init()
{
    QVERIFY(f->resetRows());
    f->session.Rollback();
}

void TstRoundTrips::oneTrip_data()
{
    QTest::addColumn<Helper>("helper");
    // none: no transaction open; begun: a unit whose transaction a change already opened;
    // fresh: a unit whose first statement this is
    QTest::addColumn<QString>("state");
    // Each of the five helpers is paired with each of the three states, giving 15 data rows named
    // like "execute, fresh".
    const QList<std::pair<const char *, Helper>> helpers{
        {"selectValue", selectValue}, {"run, a change", runChange}, {"execute", execute},
        {"next sequence value", nextSequence}, {"list fetch", fetch}};
    for (const auto &[name, helper] : helpers) {
        for (const char *state : {"none", "begun", "fresh"})
            QTest::addRow("%s, %s", name, state) << helper << QString::fromLatin1(state);
    }
}

void TstRoundTrips::oneTrip()
{
    QFETCH(Helper, helper);
    QFETCH(QString, state);
    // Stays empty in the "none" state, so there the helper runs with no unit of work at all.
    std::optional<KvUnitOfWork> work;
    if (state != QLatin1String("none"))
        work.emplace(f->session);
    // This earlier change opens the transaction before counting starts, so the helper meets a
    // transaction already begun.
    if (state == QLatin1String("begun"))
        QVERIFY(f->session.execute(QStringLiteral("update zolt.t_card set rackcode = 'Z' where "
                                                  "card_id = 1"),
                                   {})
                    .ok);
    // Constructed only after the setup, so the count covers the helper's own traffic; a count of 1
    // in all three states means no extra trip to start a transaction or set a savepoint.
    KvRoundTrips trips(f->session);
    QVERIFY(helper(*f));
    QCOMPARE(trips.count(), 1);
    // Committing proves the unit is still usable after the helper ran inside it.
    if (work)
        QVERIFY(work->commit());
}

void TstRoundTrips::failureUndoesOnlyItself_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("changesData");
    QTest::addColumn<bool>("inUnit");
    // Three failing statements, each run once inside a unit and once alone: six rows.
    for (const bool inUnit : {true, false}) {
        const char *where = inUnit ? "in a unit" : "alone";
        // Card 1 already exists, so the insert fails on the key.
        QTest::addRow("duplicate key, %s", where)
            << "insert into zolt.t_card (card_id, card_no) values (1, 9)" << true << inUnit;
        // count(*) - count(*) is always 0, so the select fails at run time although it changes
        // nothing; changesData is false for it.
        QTest::addRow("division by zero in a query, %s", where)
            << "select 1 / (count(*) - count(*)) from zolt.t_card" << false << inUnit;
        QTest::addRow("no such column, %s", where)
            << "update zolt.t_card set no_such = 1" << true << inUnit;
    }
}

void TstRoundTrips::failureUndoesOnlyItself()
{
    QFETCH(QString, failing);
    QFETCH(bool, changesData);
    QFETCH(bool, inUnit);
    ScriptedPrompts prompts;
    std::optional<KvUnitOfWork> work;
    if (inUnit)
        work.emplace(f->session);
    // A change made before the failure; after the commit it must still read 'before'.
    QVERIFY(f->session.execute(QStringLiteral("update zolt.t_card set notice = ? where card_id = ?"),
                               {QStringLiteral("before"), 1})
                .ok);
    QSqlQuery q(f->session.database());
    QString error;
    // The last argument tells run whether the statement changes data; the call must fail and fill
    // error.
    QVERIFY(!f->session.run(q, failing, {}, &error, changesData));
    QVERIFY(!error.isEmpty());
    QVERIFY(!error.contains(QLatin1String("ERROR"))); // the user's sentence, not the server's
    // The failure left the transaction open, so the statements before and after it can still be
    // committed.
    QVERIFY(f->session.inTransaction());
    QVERIFY(runChange(*f)); // the good statement after the failing one
    QVERIFY(work ? work->commit() : f->session.CommitWork());
    // Read through otherValue after the commit: card 1 keeps 'before', card 3 holds runChange's
    // 'x', and card 1's card_no is still 1, so the failing statement changed nothing.
    QCOMPARE(f->otherValue(QStringLiteral("select notice from zolt.t_card where card_id = 1"))
                 .toString(),
             QStringLiteral("before"));
    QCOMPARE(f->otherValue(QStringLiteral("select notice from zolt.t_card where card_id = 3"))
                 .toString(),
             QStringLiteral("x"));
    QCOMPARE(f->otherValue(QStringLiteral("select card_no from zolt.t_card where card_id = 1"))
                 .toInt(),
             1);
}

void TstRoundTrips::queryValues_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    // Each row binds a value as a parameter, casts it on the server and expects the same type and
    // value back.
    QTest::newRow("integer") << "cast(? as integer)" << QVariant(42);
    QTest::newRow("big integer") << "cast(? as bigint)" << QVariant(qlonglong(5000000000LL));
    QTest::newRow("numeric") << "cast(? as numeric(18,2))" << QVariant(12.5);
    QTest::newRow("date") << "cast(? as date)" << QVariant(QDate(2004, 2, 29));
    QTest::newRow("timestamp") << "cast(? as timestamp)"
                               << QVariant(QDateTime(QDate(2004, 2, 29), QTime(13, 5, 7)));
    QTest::newRow("text") << "cast(? as varchar(20))" << QVariant(QStringLiteral("Кабель ё"));
    QTest::newRow("boolean") << "cast(? as boolean)" << QVariant(true);
    // The explicit length of 4 keeps the embedded zero byte and the 0xff byte in the array.
    QTest::newRow("bytes") << "cast(? as bytea)" << QVariant(QByteArray("a\0b\xff", 4));
    // A QVariant of type QDate with no value: a null that still carries its type, so the type
    // check below applies to nulls too.
    QTest::newRow("null date") << "cast(? as date)" << QVariant(QMetaType(QMetaType::QDate));
}

void TstRoundTrips::queryValues()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    QSqlQuery q(f->session.database());
    // The false last argument marks the statement as one that changes no data.
    QVERIFY(f->session.run(q, QStringLiteral("select %1 as v").arg(expression), {expected},
                           nullptr, false));
    QVERIFY(q.isSelect());
    QVERIFY(q.next());
    QCOMPARE(q.value(0).typeId(), expected.typeId());
    // The column is read by the name "V" while the alias is lowercase v; for non-null values the
    // comparison below only holds if that lookup finds the column.
    QCOMPARE(q.value(QStringLiteral("V")).isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(q.value(0), expected);
    // The select must yield exactly one row.
    QVERIFY(!q.next());
}

// A unit's recomputation reads a list forward only and writes between its rows: the rows are
// the statement's whole answer, not a cursor the next statement (or its savepoint) discards.
void TstRoundTrips::rowsOutliveTheNextStatement()
{
    // The first update inside the unit opens the transaction, so every later statement runs in a
    // transaction already begun.
    KvUnitOfWork work(f->session);
    QVERIFY(f->session.execute(QStringLiteral("update zolt.t_card set rackcode = 'Z' where "
                                              "card_id = 1"),
                               {})
                .ok);
    QSqlQuery rows(f->session.database());
    rows.setForwardOnly(true);
    // 3000 rows are generated on the server from one bound parameter.
    QVERIFY(f->session.run(rows, QStringLiteral("select g from generate_series(1, cast(? as "
                                                "integer)) g"),
                           {3000}, nullptr, false));
    int count = 0;
    while (rows.next()) {
        ++count;
        // A write after the first row, while the other 2999 are still unread.
        if (count == 1)
            QVERIFY(f->session.execute(QStringLiteral("update zolt.t_card set rackcode = 'Y' "
                                                      "where card_id = 2"),
                                       {})
                        .ok);
    }
    // All 3000 rows still arrive after the write in between.
    QCOMPARE(count, 3000);
    QVERIFY(work.commit());
}

QTEST_GUILESS_MAIN(TstRoundTrips)
#include "tst_data_roundtrips.moc"
