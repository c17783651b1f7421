// Data that can be trusted: exact sums and roundings as the server computes them, changes
// that stay in the change log until they are durable, a lost connection, two users numbering
// documents at once.

#include "DataFixture.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_DisplayFormat.h"
#include "KV_LIB.h"
#include "KV_ServerQueries.h"
#include "ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

// Declared ahead so TstTrust can hold a unique_ptr to it; the class is defined further down,
// before the tests that use it.
class OwnServer;

class TstTrust : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void roundsAsTheServer_data();
    void roundsAsTheServer();
    void sumsAsTheServer();

    void failedUnitKeepsAppliedRows_data();
    void failedUnitKeepsAppliedRows();
    void unitOfWorkIsAllOrNothing();

    void lostServerKeepsEditsAndSavesAfterSignIn_data();
    void lostServerKeepsEditsAndSavesAfterSignIn();
    void disconnectedSessionRunsNothing();

    void twoUsersNumberDocuments_data();
    void twoUsersNumberDocuments();

    void splitStatements_data();
    void splitStatements();

private:
    // A client dataset over zolt.t_doc in the given session.
    std::unique_ptr<TKV_ClientDataSet> docs(KvSession &session, const QString &name);
    // Counts through otherValue, read as a long long.
    qlonglong serverCount(const QString &sql) { return f->otherValue(sql).toLongLong(); }
    void addDoc(TKV_ClientDataSet &ds, int id, const QString &note);

    std::unique_ptr<DataFixture> f;
    std::unique_ptr<OwnServer> m_ownServer; // made by the first test that stops one
};

void TstTrust::initTestCase()
{
    f = std::make_unique<DataFixture>();
    QVERIFY2(f->isValid(), qPrintable(f->error()));
    QString error;
    // Made once for the whole case as the schema owner: t_doc with a unique doc_no, which the
    // two-user test collides on, and a self reference checked only at commit, which the
    // failed-unit test uses; t_money holds the amounts sumsAsTheServer adds up.
    QVERIFY2(f->db.execAsOwner(QStringLiteral(
                                   "CREATE TABLE zolt.t_doc (doc_id integer PRIMARY KEY, "
                                   "doc_no integer, note varchar(20), amount numeric(18,2), "
                                   "parent_id integer);"
                                   "CREATE UNIQUE INDEX ux_t_doc_no ON zolt.t_doc (doc_no);"
                                   "CREATE TABLE zolt.t_money (v numeric(18,2));"
                                   // a check only the commit makes: a deferred reference
                                   "ALTER TABLE zolt.t_doc ADD CONSTRAINT fk_t_doc_parent "
                                   "FOREIGN KEY (parent_id) REFERENCES zolt.t_doc (doc_id) "
                                   "DEFERRABLE INITIALLY DEFERRED"),
                               &error),
             qPrintable(error));
}

void TstTrust::cleanupTestCase()
{
    // Destroying the server runs the stop in ~OwnServer, and only if a test made one.
    m_ownServer.reset();
}

void TstTrust::init()
{
    QVERIFY(f->resetRows());
    // t_doc is emptied here as well as the fixture rows, so every test starts without documents.
    QVERIFY(f->asOther(QStringLiteral("DELETE FROM zolt.t_doc")));
}

std::unique_ptr<TKV_ClientDataSet> TstTrust::docs(KvSession &session, const QString &name)
{
    // The SQL dataset and the provider are parented to the server module.
    auto *sql = new TKV_ADODataSet(&session, &f->serverModule);
    sql->setCommandText(QStringLiteral("select * from zolt.t_doc order by doc_id"));
    // DOC_ID becomes the dataset's key field.
    sql->setUniqueFields(QStringLiteral("DOC_ID"));
    auto *provider = new TKV_DataSetProvider(sql, &f->serverModule);
    // The name given here keeps two lists in one session from sharing a provider or dataset name.
    provider->setObjectName(QStringLiteral("dsp") + name);
    provider->setTableName(QStringLiteral("zolt.t_doc"));
    auto ds = f->clientDataSet(QStringLiteral("cds") + name, provider);
    // Every list the tests make uses the reconcile report.
    UseReconcileReport(*ds);
    // A failed open is only logged; the caller still gets the dataset, and its next steps fail.
    if (!ds->Open())
        qWarning("%s", qPrintable(ds->LastError()));
    return ds;
}

// Appends and posts one document without sending it: DOC_ID and DOC_NO both equal id, amount
// 10.05.
void TstTrust::addDoc(TKV_ClientDataSet &ds, int id, const QString &note)
{
    QVERIFY(ds.Append());
    ds.FieldByName(QStringLiteral("DOC_ID"))->setValue(id);
    ds.FieldByName(QStringLiteral("DOC_NO"))->setValue(id);
    ds.FieldByName(QStringLiteral("NOTE"))->setValue(note);
    // Set as text so the amount goes in as an exact decimal.
    ds.FieldByName(QStringLiteral("AMOUNT"))->setAsString(QStringLiteral("10.05"));
    QVERIFY(ds.Post());
}

// ---- exact numbers -------------------------------------------------------------------------

void TstTrust::roundsAsTheServer_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("places");
    // Values with a five in the last place, negatives, and two with more digits than a double
    // holds exactly; each is rounded to 2 places.
    for (const char *v : {"1.115", "2.345", "10.235", "-0.005", "2.675", "1.005", "0.125",
                          "-1234.565", "99999999999999.995", "123456789012345678.885",
                          "0.0049999999"})
        QTest::newRow(v) << QString::fromLatin1(v) << 2;
    // 2.5 to 0 places gives 3, rounding away from zero.
    QTest::newRow("to whole") << "2.5" << 0;
    // Negative places round left of the point: -15 to tens gives -20.
    QTest::newRow("to tens") << "-15" << -1;
}

void TstTrust::roundsAsTheServer()
{
    QFETCH(QString, value);
    QFETCH(int, places);
    bool ok = false;
    // The server rounds as numeric and returns text, so both sides are compared as strings with no
    // binary floating point in between.
    const QVariant server = f->session.selectValue(
        QStringLiteral("select round(cast(? as numeric), ?)::text"), {value, places}, &ok);
    QVERIFY(ok);
    // The client rounds from the string, never through a double.
    const KvDecimal client = RoundHalfAway(places, KvDecimal::fromString(value));
    QCOMPARE(client.toString(), server.toString());
    // and a numeric(18,2) column stores what the client computed
    if (places == 2 && value.size() < 18) {
        // Reached only for values under 18 characters; 123456789012345678.885, for one, has more
        // integer digits than numeric(18,2) allows.
        const QVariant stored = f->session.selectValue(
            QStringLiteral("select cast(cast(? as numeric) as numeric(18,2))::text"), {value});
        QCOMPARE(client.toString(), stored.toString());
    }
}

void TstTrust::sumsAsTheServer()
{
    // 10,000 random amounts, fetched and added up in the client
    QStringList values;
    // A fixed seed, so every run sums the same amounts.
    QRandomGenerator random(20261212);
    for (int i = 0; i < 10000; ++i) {
        // Amounts in hundredths from -50000LL * 1000000000, that is -5e13, up to (2000000000 - 1)
        // * 50000 + 49999 - 5e13 = 5e13 - 1. Ten thousand of them can add up past the range a
        // double holds exactly, so an inexact sum would show.
        const qint64 kopecks = qint64(random.bounded(2000000000)) * 50000 +
                               random.bounded(50000) - 50000LL * 1000000000;
        // fromUnits with 2 places turns 12345 into "123.45".
        values << KvDecimal::fromUnits(kopecks, 2).toString();
    }
    // All amounts go in by one statement, as one comma-separated text split on the server.
    QVERIFY(f->asOther(QStringLiteral("DELETE FROM zolt.t_money; INSERT INTO zolt.t_money "
                                      "SELECT unnest(string_to_array('%1', ','))::numeric")
                           .arg(values.join(QLatin1Char(',')))));
    auto ds = f->clientDataSet(
        QStringLiteral("cdsMoney"),
        f->provider(QStringLiteral("Money"), QStringLiteral("select v from zolt.t_money")));
    QVERIFY2(ds->Open(), qPrintable(ds->LastError()));
    QCOMPARE(ds->RecordCount(), 10000);
    const QString server = f->otherValue(QStringLiteral("select sum(v)::text from zolt.t_money"))
                               .toString();
    // The client's sum must match the server's text to the last digit.
    QCOMPARE(ds->Aggregate(QStringLiteral("SUM"), QStringLiteral("V")).toString(), server);
    // the footer's text is the same number, grouped
    const KvDecimal sum = DecimalFromVariant(ds->Aggregate(QStringLiteral("SUM"), QStringLiteral("V")));
    // Groups of three separated by blanks; removing the blanks must give the server's text back.
    QString grouped = FormatFloat(QStringLiteral("### ### ### ### ### ##0.00"), sum);
    QCOMPARE(grouped.remove(QLatin1Char(' ')), server);
}

// ---- units of work -------------------------------------------------------------------------

void TstTrust::failedUnitKeepsAppliedRows_data()
{
    QTest::addColumn<QString>("failure");
    // Three ways the unit can fail after the rows were sent.
    QTest::newRow("connection killed between apply and commit") << "kill";
    QTest::newRow("commit refused") << "commit";
    QTest::newRow("a later statement fails") << "statement";
}

void TstTrust::failedUnitKeepsAppliedRows()
{
    QFETCH(QString, failure);
    ScriptedPrompts prompts;
    // A session of the test's own, so ending its connection leaves the shared fixture session
    // alone.
    KvSession session;
    QStringList reported;
    // Bug reports are collected rather than shown; the single notice expected below may come as a
    // prompt or as a report.
    session.setBugReportHandler([&](const QString &text) { reported << text; });
    QVERIFY(session.open(f->db.params()));
    auto ds = docs(session, QStringLiteral("Doc"));
    addDoc(*ds, 1, QStringLiteral("первый"));
    addDoc(*ds, 2, QStringLiteral("второй"));
    // Only in the commit row does document 2 get parent 99; the deferred reference lets the rows
    // be sent and refuses them at commit.
    if (failure == QLatin1String("commit")) {
        QVERIFY(ds->Edit()); // refers to no document: refused only by the commit
        QVERIFY(ds->FieldByName(QStringLiteral("PARENT_ID"))->setValue(99));
        QVERIFY(ds->Post());
    }

    // ApplyUpdates(-1) sends the rows with no errors, inside the open transaction.
    QCOMPARE(ds->ApplyUpdates(-1), 0);
    QCOMPARE(ds->ChangeCount(), 2); // sent, not durable yet
    QCOMPARE(ds->PendingCount(), 0);

    bool committed = true;
    if (failure == QLatin1String("kill")) {
        // The backend ends its own connection, so the commit that follows finds it gone.
        session.selectValue(QStringLiteral("select pg_terminate_backend(pg_backend_pid())"));
        committed = session.CommitWork();
    } else if (failure == QLatin1String("commit")) {
        // Nothing is left to send, so ApplyAndCommit only commits, and the deferred check refuses
        // it.
        committed = ApplyAndCommit(*ds);
    } else {
        // A failing statement after the rows were sent; the test expects no transaction to be left
        // open afterwards.
        QVERIFY(!session.ExecSql(QStringLiteral("select 1/0")));
        committed = session.inTransaction();
    }
    QVERIFY(!committed);
    // both rows are pending again, with what the user typed
    QCOMPARE(ds->PendingCount(), 2);
    QVERIFY(ds->Locate(QStringLiteral("DOC_ID"), 2));
    QCOMPARE(ds->FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("второй"));
    QCOMPARE(ds->FieldByName(QStringLiteral("AMOUNT"))->AsDecimal().toString(),
             QStringLiteral("10.05"));
    // The server holds no document: both sent rows were undone.
    QCOMPARE(serverCount(QStringLiteral("select count(*) from zolt.t_doc")), 0);
    // and the user was told, once
    QCOMPARE(prompts.texts(Prompts::Kind::Error).size() + reported.size(), 1);

    // once the cause is gone the same change log saves both rows
    if (failure == QLatin1String("kill"))
        QVERIFY(session.open(f->db.params()));
    // In the commit row the reference to document 99 is removed first.
    if (failure == QLatin1String("commit")) {
        QVERIFY(ds->Edit());
        ds->FieldByName(QStringLiteral("PARENT_ID"))->Clear();
        QVERIFY(ds->Post());
    }
    // The same change log sends both rows again and commits them.
    QVERIFY(ApplyAndCommit(*ds));
    QCOMPARE(ds->ChangeCount(), 0);
    QCOMPARE(serverCount(QStringLiteral("select count(*) from zolt.t_doc")), 2);
}

void TstTrust::unitOfWorkIsAllOrNothing()
{
    // Nested units on the shared fixture session.
    ScriptedPrompts prompts;
    KvSession &session = f->session;
    {
        KvUnitOfWork work(session);
        QVERIFY(session.ExecSql(QStringLiteral(
            "insert into zolt.t_doc (doc_id, doc_no, note) values (1, 1, 'a')")));
        {
            // The inner unit commits while the outer one is still open.
            KvUnitOfWork inner(session);
            // an inner commit waits for the outer one
            QVERIFY(session.ExecSql(QStringLiteral(
                "insert into zolt.t_doc (doc_id, doc_no, note) values (2, 2, 'b')")));
            QVERIFY(inner.commit());
            // Read through the other connection while the outer unit is open: nothing is committed
            // yet.
            QCOMPARE(serverCount(QStringLiteral("select count(*) from zolt.t_doc")), 0);
        }
        QVERIFY(work.commit());
    }
    // The outer commit made both inserts visible.
    QCOMPARE(serverCount(QStringLiteral("select count(*) from zolt.t_doc")), 2);

    {
        KvUnitOfWork work(session);
        QVERIFY(session.ExecSql(QStringLiteral("delete from zolt.t_doc where doc_id = 1")));
        // A failing statement inside the unit.
        QVERIFY(!session.ExecSql(QStringLiteral("delete from zolt.t_no_such_table")));
        // after a failed step nothing more is written in this unit
        QVERIFY(!session.ExecSql(QStringLiteral("delete from zolt.t_doc where doc_id = 2")));
        // The commit fails too, so the earlier delete of document 1 is undone.
        QVERIFY(!work.commit());
    }
    {
        // This unit ends without a commit.
        KvUnitOfWork work(session);
        QVERIFY(session.ExecSql(QStringLiteral("delete from zolt.t_doc")));
        // leaves without commit: rolled back
    }
    // Both documents survived the two units that did not commit.
    QCOMPARE(serverCount(QStringLiteral("select count(*) from zolt.t_doc")), 2);
    // No transaction is left open after them.
    QVERIFY(!session.inTransaction());
    // a new unit works again
    KvUnitOfWork work(session);
    QVERIFY(session.ExecSql(QStringLiteral("delete from zolt.t_doc where doc_id = 2")));
    QVERIFY(work.commit());
    // One document remains: document 2 was deleted.
    QCOMPARE(serverCount(QStringLiteral("select count(*) from zolt.t_doc")), 1);
}

// ---- a lost server -------------------------------------------------------------------------

// A server of the test's own, to be stopped under a signed-in session (the shared one serves
// the other tests).
class OwnServer
{
public:
    // Needs the KORVEL_DB_TOOL script and a usable temporary folder; sets up a cluster in the
    // folder's "c" subfolder with the tool's init command and reads the owner password it writes.
    OwnServer()
    {
        m_tool = qEnvironmentVariable("KORVEL_DB_TOOL");
        // Clearing the tool marks the server as never made, so the destructor does not try to stop
        // it.
        if (m_tool.isEmpty() || !m_parent.isValid()) {
            m_error = QStringLiteral("KORVEL_DB_TOOL is not set: run the tests through ctest");
            m_tool.clear();
            return;
        }
        // the server's account must reach the folder
        QFile::setPermissions(m_parent.path(), QFile::permissions(m_parent.path()) |
                                                   QFile::ReadOther | QFile::ExeOther |
                                                   QFile::ReadGroup | QFile::ExeGroup);
        // run keeps the tool's output as the error when init fails, so isValid turns false.
        if (!run({QStringLiteral("init"), dir(), QStringLiteral("--no-demo"),
                  QStringLiteral("--fast")}))
            return;
        QFile file(QDir(dir()).filePath(QStringLiteral("owner.password")));
        // If the password file cannot be read, the password stays empty.
        if (file.open(QIODevice::ReadOnly))
            m_password = QString::fromUtf8(file.readLine()).trimmed();
    }
    // Runs before the members are destroyed, so the cluster stops before the temporary folder is
    // removed.
    ~OwnServer()
    {
        if (!m_tool.isEmpty())
            run({QStringLiteral("stop"), dir(), QStringLiteral("--immediate")});
    }
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The schema owner signs in: the test makes its own table.
    ConnectionParams params() const
    {
        ConnectionParams p;
        // The host is the cluster's folder path rather than a network name.
        p.host = dir();
        p.database = QStringLiteral("korvel");
        p.userName = QStringLiteral("ZOLT");
        p.password = m_password;
        return p;
    }
    // immediate adds --immediate; the "fast" row stops without it.
    bool stop(bool immediate)
    {
        QStringList args{QStringLiteral("stop"), dir()};
        if (immediate)
            args << QStringLiteral("--immediate");
        return run(args);
    }
    bool start() { return run({QStringLiteral("start"), dir()}); }

private:
    QString dir() const { return m_parent.filePath(QStringLiteral("c")); }
    // Runs the tool through bash with the given arguments, its standard output and error merged
    // into one channel.
    bool run(const QStringList &args)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("bash"), QStringList{m_tool} + args);
        // Success only if the tool ends normally with exit code 0 within 120000 ms, two minutes;
        // otherwise its output becomes the error.
        if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0)
            return true;
        m_error = QString::fromUtf8(process.readAll());
        return false;
    }

    // The temporary folder holding the cluster; QTemporaryDir removes it when destroyed.
    QTemporaryDir m_parent;
    QString m_tool;
    QString m_password;
    QString m_error;
};

void TstTrust::lostServerKeepsEditsAndSavesAfterSignIn_data()
{
    QTest::addColumn<QString>("end");     // how the connection ends
    QTest::addColumn<QString>("noticed"); // the first call that fails on it
    // "terminate" rows end the backend on the shared server; "immediate" and "fast" rows stop a
    // server of the test's own.
    QTest::newRow("backend ended while idle, the save notices") << "terminate" << "save";
    QTest::newRow("backend ended inside a transaction, the save notices")
        << "terminate in transaction" << "save";
    QTest::newRow("backend ended, a helper query notices") << "terminate" << "helper";
    QTest::newRow("backend ended, a statement notices") << "terminate" << "statement";
    QTest::newRow("server stopped immediately, the save notices") << "immediate" << "save";
    QTest::newRow("server stopped immediately, a statement notices")
        << "immediate" << "statement";
    QTest::newRow("server stopped fast, the save notices") << "fast" << "save";
}

void TstTrust::lostServerKeepsEditsAndSavesAfterSignIn()
{
    QFETCH(QString, end);
    QFETCH(QString, noticed);
    const bool ownServer = !end.startsWith(QLatin1String("terminate"));
    // The own server and its t_doc are made once, by the first row that needs them, and then
    // reused.
    if (ownServer && !m_ownServer) {
        m_ownServer = std::make_unique<OwnServer>();
        QVERIFY2(m_ownServer->isValid(), qPrintable(m_ownServer->error()));
        KvSession owner;
        QVERIFY(owner.open(m_ownServer->params()));
        // A fast test cluster acknowledges commits before they are on disk; a commit the
        // test counts on must survive the immediate stop.
        QVERIFY(owner.ExecSql(QStringLiteral("ALTER ROLE CURRENT_USER SET synchronous_commit = on;"
                                             "SET synchronous_commit = on")));
        QVERIFY(owner.ExecSql(QStringLiteral(
            "CREATE TABLE zolt.t_doc (doc_id integer PRIMARY KEY, doc_no integer, "
            "note varchar(20), amount numeric(18,2), parent_id integer)")));
        QVERIFY(owner.CommitWork());
    }
    const ConnectionParams params = ownServer ? m_ownServer->params() : f->db.params();
    // Reads the notes through a new session, in doc_id order and joined by commas, or gives "no
    // sign-in" if that session cannot open.
    const auto serverNotes = [&params] {
        KvSession reader;
        return reader.open(params)
                   ? reader.selectValue(QStringLiteral("select string_agg(note, ',' order by "
                                                       "doc_id) from zolt.t_doc"))
                         .toString()
                   : QStringLiteral("no sign-in");
    };

    ScriptedPrompts prompts;
    KvSession session;
    QVERIFY(session.open(params));
    // init does not empty the own server, so the table is cleared here on whichever server the row
    // uses.
    QVERIFY(session.ExecSql(QStringLiteral("delete from zolt.t_doc")));
    QVERIFY(session.CommitWork());
    // connectionChanged must fire once, with false, when the loss is noticed.
    QSignalSpy changed(&session, &KvSession::connectionChanged);
    auto ds = docs(session, QStringLiteral("Lost"));
    // Document 1 is saved; then document 2 is added and document 1 edited, so ds holds two pending
    // changes.
    addDoc(*ds, 1, QStringLiteral("сохранён"));
    QVERIFY(ApplyAndCommit(*ds));
    addDoc(*ds, 2, QStringLiteral("ждёт"));
    QVERIFY(ds->Locate(QStringLiteral("DOC_ID"), 1));
    QVERIFY(ds->Edit());
    ds->FieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("изменён"));
    QVERIFY(ds->Post());
    // a second open list with an edit of its own, as several windows are
    auto other = docs(session, QStringLiteral("Other"));
    // A second list on the same session, with one pending insert.
    addDoc(*other, 3, QStringLiteral("второе окно"));
    if (end == QLatin1String("terminate in transaction"))
        QVERIFY(session.ExecSql(QStringLiteral("select 1"))); // idle in a transaction

    // The connection ends under the idle session.
    if (ownServer) {
        QVERIFY2(m_ownServer->stop(end == QLatin1String("immediate")),
                 qPrintable(m_ownServer->error()));
    } else {
        // The session's own backend pid, ended from a second session.
        const QVariant pid = session.selectValue(QStringLiteral("select pg_backend_pid()"));
        KvSession killer;
        QVERIFY(killer.open(params));
        QVERIFY(killer.selectValue(QStringLiteral("select pg_terminate_backend(?)"), {pid})
                    .toBool());
    }
    QVERIFY(session.isConnected()); // nobody has noticed yet

    // The first call to meet the dead connection: a save, a helper query or a plain statement.
    if (noticed == QLatin1String("save")) {
        QVERIFY(!ApplyAndCommit(*ds));
    } else if (noticed == QLatin1String("helper")) {
        qint64 value = 0;
        QString error;
        QVERIFY(!NextSequenceValue(session, QStringLiteral("t_doc_seq"), value, &error));
    } else {
        QVERIFY(!session.ExecSql(QStringLiteral("update zolt.t_doc set note = note")));
    }
    // marked disconnected at the first failing call
    QVERIFY(!session.isConnected());
    QVERIFY(session.connectionLost());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toBool(), false);
    // the rest fails quietly: the lists keep their rows (as closing their windows does)
    QVERIFY(!ApplyAndCommit(*ds));
    QVERIFY(!ApplyAndCommit(*other));
    QVERIFY(!session.ExecSql(QStringLiteral("select 1")));
    QVERIFY(!session.CommitWork());
    // told once, in Russian, without the library's words; nothing refused
    QCOMPARE(prompts.texts().size(), 1);
    QVERIFY2(prompts.texts(Prompts::Kind::Error)
                 .value(0)
                 .startsWith(QStringLiteral("Соединение с сервером БД потеряно.")),
             qPrintable(prompts.texts().join(QLatin1Char('\n'))));
    // Nothing unsaved was lost: ds still holds 2 pending changes, other holds 1, and the edited
    // note is kept.
    QCOMPARE(ds->PendingCount(), 2);
    QCOMPARE(other->PendingCount(), 1);
    QCOMPARE(ds->FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("изменён"));
    // the server's words are in the log
    QVERIFY(!session.eventLog().lines().filter(QStringLiteral("ERROR: Соединение с сервером БД "
                                                              "потеряно: ")).isEmpty());

    // signing in again saves what waited, in every list
    if (ownServer)
        QVERIFY2(m_ownServer->start(), qPrintable(m_ownServer->error()));
    // Signing in again on the same session; the waiting lists save on their own, so QTRY_COMPARE
    // keeps polling until their change logs are empty.
    QVERIFY(session.open(params));
    QTRY_COMPARE(ds->ChangeCount(), 0);
    QTRY_COMPARE(other->ChangeCount(), 0);
    // Document 1 with its edit, document 2, then the second window's document 3.
    QCOMPARE(serverNotes(), QStringLiteral("изменён,ждёт,второе окно"));
    // Signing in and saving added no prompt.
    QCOMPARE(prompts.texts().size(), 1);
    // The session runs statements again.
    QVERIFY(session.ExecSql(QStringLiteral("select 1")));
}

// A session that was never opened: every call fails.
void TstTrust::disconnectedSessionRunsNothing()
{
    ScriptedPrompts prompts;
    KvSession session;
    QVERIFY(!session.ExecSql(QStringLiteral("select 1")));
    // Either the commit fails or no transaction is open.
    QVERIFY(!session.CommitWork() || !session.inTransaction());
    QCOMPARE(session.execute(QStringLiteral("select 1"), {}).ok, false);
}

// ---- numbers under several users -----------------------------------------------------------

void TstTrust::twoUsersNumberDocuments_data()
{
    QTest::addColumn<bool>("key"); // the number is the row's key (MAX+1), told to nobody
    QTest::newRow("document number") << false;
    QTest::newRow("key taken as MAX+1") << true;
}

void TstTrust::twoUsersNumberDocuments()
{
    QFETCH(bool, key);
    ScriptedPrompts prompts;
    KvSession first;
    KvSession second;
    QVERIFY(first.open(f->db.params()));
    QVERIFY(second.open(f->db.params()));
    auto a = docs(first, QStringLiteral("First"));
    auto b = docs(second, QStringLiteral("Second"));
    // Both lists number the same field, DOC_ID in the key row and DOC_NO in the other; the last
    // argument is true only in the document-number row.
    for (TKV_ClientDataSet *ds : {a.get(), b.get()})
        ds->provider()->addNumberField(key ? QStringLiteral("DOC_ID") : QStringLiteral("DOC_NO"),
                                       {}, !key);

    // both users see the same next number on their new rows
    const qint64 number = NextNumber(first, QStringLiteral("DOC_NO"), QStringLiteral("zolt.t_doc"));
    QCOMPARE(NextNumber(second, QStringLiteral("DOC_NO"), QStringLiteral("zolt.t_doc")), number);
    QVERIFY(a->Append());
    // The numbered field gets number, the other field a value of its own: 100 for the first user,
    // 200 for the second.
    a->FieldByName(QStringLiteral("DOC_ID"))->setValue(key ? number : 100);
    a->FieldByName(QStringLiteral("DOC_NO"))->setValue(key ? 100 : number);
    QVERIFY(a->Post());
    QVERIFY(b->Append());
    b->FieldByName(QStringLiteral("DOC_ID"))->setValue(key ? number : 200);
    b->FieldByName(QStringLiteral("DOC_NO"))->setValue(key ? 200 : number);
    QVERIFY(b->Post());

    // The first user saves with number; the second save collides with it on the key or on
    // ux_t_doc_no and must still succeed.
    QVERIFY(ApplyAndCommit(*a));
    QVERIFY(ApplyAndCommit(*b));
    QVERIFY(prompts.texts(Prompts::Kind::Error).isEmpty());
    const QString column = key ? QStringLiteral("doc_id") : QStringLiteral("doc_no");
    // The two saved rows hold two different values in the numbered column.
    QCOMPARE(serverCount(QStringLiteral("select count(distinct %1) from zolt.t_doc").arg(column)),
             2);
    // the second user's row holds the next free number, and so does his list
    QCOMPARE(b->FieldByName(column)->AsLargeInt(), number + 1);
    // A key taken as MAX+1 changes silently; a document number changed under the user is reported
    // in one info prompt naming both numbers.
    if (key) {
        QVERIFY(prompts.texts(Prompts::Kind::Info).isEmpty());
    } else {
        QCOMPARE(prompts.texts(Prompts::Kind::Info),
                 QStringList{QStringLiteral("Номер %1 уже занят другим пользователем; записи "
                                            "присвоен номер %2.")
                                 .arg(number)
                                 .arg(number + 1)});
    }
}

// ---- statement text --------------------------------------------------------------------------

void TstTrust::splitStatements_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    // Statements are split at semicolons and trimmed, and empty pieces are dropped.
    QTest::newRow("plain") << " a = 1 ; b = 2;  " << QStringList{"a = 1", "b = 2"};
    // A semicolon inside a quoted literal does not split.
    QTest::newRow("quoted semicolon") << "select ';' ; x" << QStringList{"select ';'", "x"};
    // Semicolons inside $$ or $tag$ bodies do not split; the "$$;" inside the tagged body is text.
    QTest::newRow("dollar body")
        << "do $$ begin perform 1; end $$; select 2"
        << QStringList{"do $$ begin perform 1; end $$", "select 2"};
    QTest::newRow("tagged dollar body")
        << "do $f$ begin raise notice '$$;'; end $f$;x"
        << QStringList{"do $f$ begin raise notice '$$;'; end $f$", "x"};
    // A line comment runs to the line end, so its apostrophe opens no literal, and the comment is
    // left out of the piece.
    QTest::newRow("apostrophe in a comment")
        << "select 1 -- it's a comment\n; select 2" << QStringList{"select 1", "select 2"};
    // The block comment becomes one blank between the two already there, so "select   1" has
    // three.
    QTest::newRow("block comment") << "select /* ; ' */ 1; 2" << QStringList{"select   1", "2"};
    // $1 is a parameter, not the start of a dollar quote.
    QTest::newRow("parameter is no dollar quote") << "select $1; select 2"
                                                  << QStringList{"select $1", "select 2"};
}

void TstTrust::splitStatements()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(KvSession::splitStatements(text), pieces);
}

QTEST_MAIN(TstTrust)
#include "tst_data_trust.moc"
