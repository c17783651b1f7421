// The session modules against the real server: sign-in, the user lookup, the session's date
// format, ExecSql and the unit of work, the event log and the error log file, sign-out.

#include "AppVars.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "dmuDM.h"
#include "dmuRDM.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// Drives the session modules TDM and TDMR against a live test database through sign-in, the user
// lookup, ExecSql with its unit of work, the event and error logs, and sign-out. init builds fresh
// ScriptedPrompts, TDMR and TDM objects for every test and installs DialogAnswer as the sign-in
// dialog, so Login receives fixed credentials. cleanup destroys them in the reverse order and
// checks that the global DM and DMR pointers are cleared. initTestCase writes the connection files
// once: a working one for DEMO, one naming an unsupported provider, and one whose server is not
// running. Password is the password the DEMO account signs in with.
const QString Password = QStringLiteral("vyrt");

// Answers the sign-in dialog with fixed values and remembers what it was offered.
struct DialogAnswer
{
    QString user;
    QString password;
    QString dataBase;
    // Returned by the dialog; false makes Login treat the dialog as cancelled.
    bool accept = true;
    // Filled on each call with the database names the dialog was offered.
    QStringList offered;
    // The credentials Login passed in, captured before they are overwritten.
    TDM::Credentials shown;

    // Also resets accept to true, so a cancellation set by one test never carries into the next
    // answer.
    void set(const QString &u, const QString &p, const QString &d)
    {
        user = u;
        password = p;
        dataBase = d;
        accept = true;
    }
    // The lambda captures this, so it can only be called while this DialogAnswer is alive; cleanup
    // resets m_dm after every test, well before m_answer goes away.
    TDM::CredentialsDialog dialog()
    {
        return [this](TDM::Credentials &c, const QStringList &dataBases) {
            shown = c;
            offered = dataBases;
            // The answer reaches Login only through this reference and the returned flag.
            c = {user, password, dataBase};
            return accept;
        };
    }
};

// Returns an empty string when the file cannot be opened, so checks on a missing log fail on
// contains rather than erroring.
QString fileText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TstAppSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void signsInAndSetsDateFormat();
    void lowerCaseUserSignsInUpperCase();
    void userIdOfLatestRow_data();
    void userIdOfLatestRow();
    void signInFailures_data();
    void signInFailures();
    void cancelledDialogDoesNotConnect();
    void execSqlRunsEveryStatement();
    void execSqlFailureRollsBackAndReports();
    void semicolonInsideQuotes();
    void eventLogKeepsNewestHundred();
    void logOutClosesDatasetsFirst();
    void remoteServerKindReportsNoConnection();

private:
    // Sets only the user name; the password and database are whatever m_answer holds from init or
    // from the test.
    bool signIn(const QString &user = QStringLiteral("DEMO"));

    // Also reads rows as the schema owner, outside the session's unit of work, to show what is
    // committed.
    TestDatabase m_db;
    // Holds the .udl connection files; ConnectionsPath points here during every test.
    QTemporaryDir m_connections;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TDMR> m_dmr;
    std::unique_ptr<TDM> m_dm;
    DialogAnswer m_answer;
};

void TstAppSession::initTestCase()
{
    // Stops the whole run with the database's own error text if the test server cannot be used.
    QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
    QVERIFY(!m_db.writeUdl(m_connections.path(), QStringLiteral("DEMO")).isEmpty());
    // A provider this program cannot use, and a server that is not there.
    QFile other(m_connections.filePath(QStringLiteral("ACCESS.udl")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    // signInFailures expects this provider to be reported as not supported.
    other.write("[oledb]\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\db.mdb\r\n");
    other.close();
    QFile down(m_connections.filePath(QStringLiteral("DOWN.udl")));
    QVERIFY(down.open(QIODevice::WriteOnly));
    // The data source names a place where no server listens, so connecting fails.
    down.write("Provider=PostgreSQL;Data Source=/tmp/korvel-no-server-here;Initial Catalog=x");
    down.close();
}

void TstAppSession::init()
{
    // Resets the application variables for every test; ConnectionsPath is then overridden with a
    // trailing slash so file names can be appended.
    InitAppVars(QStringLiteral("/nowhere/bin"));
    ConnectionsPath = m_connections.path() + QLatin1Char('/');
    // Each test starts with no error log file, so it sees only its own entries.
    QFile::remove(TDMR::DefaultErrorLogFile());
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_dmr = std::make_unique<TDMR>();
    // TDM keeps the TDMR pointer, so it is built after the TDMR and destroyed before it in
    // cleanup.
    m_dm = std::make_unique<TDM>(m_dmr.get());
    // Default answer is the DEMO account, so signIn() with no argument connects.
    m_answer.set(QStringLiteral("DEMO"), Password, QStringLiteral("DEMO"));
    m_dm->setCredentialsDialog(m_answer.dialog());
    // Empties APP_USER so the user lookup starts from no rows; tests insert the rows they need.
    QVERIFY(m_db.execAsOwner(QStringLiteral("delete from zolt.APP_USER")));
}

void TstAppSession::cleanup()
{
    // TDM goes first because it points at the TDMR.
    m_dm.reset();
    m_dmr.reset();
    m_prompts.reset();
    // DM and DMR are globals the modules set while alive; both must be null once the objects are
    // gone.
    QVERIFY(!DM && !DMR);
}

bool TstAppSession::signIn(const QString &user)
{
    m_answer.user = user;
    return m_dm->Login();
}

void TstAppSession::signsInAndSetsDateFormat()
{
    // Counts connection changes: the test expects one on sign-in and one on sign-out.
    QSignalSpy changed(m_dm.get(), &TDM::connectionStateChanged);
    QStringList busy;
    // The first callback receives the busy text, the second marks its end, recorded here as "end".
    m_dm->setBusyFeedback(
        {[&](const QString &text) { busy << text; }, [&] { busy << QStringLiteral("end"); }});
    QVERIFY(m_dm->InitDM());

    QVERIFY(signIn());
    QVERIFY(m_dm->IsDatabaseConnected());
    QCOMPARE(changed.count(), 1);
    // Exactly one busy message and one end for a sign-in.
    QCOMPARE(busy, (QStringList{"Устанавливается соединение с БД ..", "end"}));
    // The dialog saw the remembered values and the databases of the folder.
    QCOMPARE(m_answer.shown.userName, QStringLiteral("DEMO"));
    QCOMPARE(m_answer.shown.dataBase, QStringLiteral("DEMO"));
    // The offered names are the .udl files of ConnectionsPath without their extension.
    QCOMPARE(m_answer.offered, (QStringList{"ACCESS", "DEMO", "DOWN"}));
    QCOMPARE(m_dmr->DataBaseName(), QStringLiteral("DEMO"));
    QCOMPARE(m_dmr->DbmsName(), QStringLiteral("PostgreSQL"));
    // On failure the message prints the actual version string.
    QVERIFY2(m_dmr->DbmsVersion().startsWith(QStringLiteral("15")),
             qPrintable(m_dmr->DbmsVersion()));
    // Sign-in writes the server version into the event log.
    QVERIFY(m_dmr->session().eventLog().lines().contains(QStringLiteral("DBMS Version=") +
                                                         m_dmr->DbmsVersion()));

    // Dates travel as DD/MM/YYYY in both directions.
    KvSession &session = m_dmr->session();
    // Dates come out day first with slashes: a date literal turned to text reads 17/03/2024.
    QCOMPARE(session.selectValue(QStringLiteral("select DATE '2024-03-17'::text")).toString(),
             QStringLiteral("17/03/2024"));
    // Date strings going in are read day first too: '05/04/2024' is the fifth of April.
    QCOMPARE(session.selectValue(QStringLiteral("select '05/04/2024'::date = DATE '2024-04-05'"))
                 .toBool(),
             true);

    m_dm->LogOut();
    QVERIFY(!m_dm->IsDatabaseConnected());
    QVERIFY(!m_dmr->Get_DatabaseConnectStatus());
    // CurrentUserId falls back to -1 once signed out.
    QCOMPARE(m_dm->CurrentUserId(), -1);
    QCOMPARE(changed.count(), 2);
}

void TstAppSession::lowerCaseUserSignsInUpperCase()
{
    // The login name is stored in capitals.
    QVERIFY(m_db.execAsOwner(
        QStringLiteral("insert into zolt.APP_USER (USER_ID, STATUS_ID, LOGIN_NAME, VALID_TO) "
                       "values (4, 1, 'DEMO', DATE '4712-12-31')")));
    // Typed in lower case, yet the server session and GetLoginName both report DEMO.
    QVERIFY(signIn(QStringLiteral("demo")));
    QCOMPARE(m_dm->GetLoginName(), QStringLiteral("DEMO"));
    QCOMPARE(m_dmr->session().selectValue(QStringLiteral("select current_user")).toString(),
             QStringLiteral("DEMO"));
    // The id comes from the inserted row.
    QCOMPARE(m_dm->CurrentUserId(), 4);
    // Kept as typed for the next sign-in.
    QCOMPARE(LogonUserName, QStringLiteral("demo"));
    QCOMPARE(LogonPassword, Password);
}

void TstAppSession::userIdOfLatestRow_data()
{
    // rows is a VALUES list spliced into an insert; an empty one means no insert at all.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("userId");
    QTest::addColumn<bool>("found");

    // With no matching row Login still succeeds, the id is -1 and GetUserId reports false.
    QTest::newRow("no row: signed in all the same") << "" << -1 << false;
    // Rows 5 and 6 are both DEMO; 5 carries the later VALID_TO, so it is chosen over the higher id
    // 6; row 9 belongs to another login and is ignored.
    QTest::newRow("latest VALID_TO wins over a higher id")
        << "(5, 'DEMO', DATE '4712-12-31'), (6, 'DEMO', DATE '2001-01-01'), "
           "(9, 'OTHER', DATE '4712-12-31')"
        << 5 << true;
    // Row 7 has the later VALID_TO, so it wins although row 3 has the lower id.
    QTest::newRow("latest VALID_TO wins over a lower id")
        << "(3, 'DEMO', DATE '2001-01-01'), (7, 'DEMO', DATE '2010-06-30')" << 7 << true;
    // DEMOX is not taken as a match for DEMO, so nothing is found.
    QTest::newRow("rows of other names only") << "(2, 'DEMOX', DATE '4712-12-31')" << -1 << false;
}

void TstAppSession::userIdOfLatestRow()
{
    QFETCH(QString, rows);
    QFETCH(int, userId);
    if (!rows.isEmpty()) {
        // STATUS_ID is left out of this insert.
        QVERIFY(m_db.execAsOwner(
            QStringLiteral("insert into zolt.APP_USER (USER_ID, LOGIN_NAME, VALID_TO) values ") +
            rows));
    }
    QVERIFY(signIn());
    QVERIFY(m_dm->IsDatabaseConnected());
    QCOMPARE(m_dm->CurrentUserId(), userId);
    // The TDM and the TDMR report the same id.
    QCOMPARE(m_dmr->CurrentUserId(), userId);
    // GetUserId tells whether a matching row was found.
    QTEST(m_dmr->GetUserId(), "found");
    // The lookup leaves no transaction open behind it.
    QVERIFY(!m_dmr->session().inTransaction());
}

void TstAppSession::signInFailures_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("dataBase");
    QTest::addColumn<QString>("cause");

    // Used as the wrong password in every row; the test checks it never reaches either log.
    const QString secret = QStringLiteral("Secret-7731");
    QTest::newRow("wrong password") << "DEMO" << secret << "DEMO"
                                    << "password authentication failed for user \"DEMO\"";
    // The server reports the user name in capitals: nobody becomes NOBODY.
    QTest::newRow("unknown user") << "nobody" << secret << "DEMO"
                                  << "password authentication failed for user \"NOBODY\"";
    // No connection file of this name exists in the folder.
    QTest::newRow("missing udl") << "DEMO" << secret << "NOSUCH"
                                 << "NOSUCH.udl не найден";
    QTest::newRow("unknown provider") << "DEMO" << secret << "ACCESS"
                                      << "\"Microsoft.Jet.OLEDB.4.0\" не поддерживается";
    // The cause checked is the unreachable data source named in the error.
    QTest::newRow("server down") << "DEMO" << secret << "DOWN"
                                 << "/tmp/korvel-no-server-here";
}

void TstAppSession::signInFailures()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, dataBase);
    QFETCH(QString, cause);
    // With the monitor on, the connection's properties go to the event log too.
    DebugMode = true;
    m_dmr->session().setDebugMode(true);
    m_answer.set(user, password, dataBase);

    QVERIFY(!m_dm->Login());
    QVERIFY(!m_dm->IsDatabaseConnected());
    QCOMPARE(m_dm->CurrentUserId(), -1);
    const QStringList lines = m_dmr->session().eventLog().lines();
    bool logged = false;
    // Passes if any line starts with ERROR: and contains the expected cause.
    for (const QString &line : lines)
        logged = logged || (line.startsWith(QStringLiteral("ERROR: ")) && line.contains(cause));
    QVERIFY2(logged, qPrintable(lines.join(QLatin1Char('\n'))));
    // The password is absent from the event log even with debug mode on.
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(password));
    // The same cause is written to the error log file.
    const QString logFile = fileText(TDMR::DefaultErrorLogFile());
    QVERIFY2(logFile.contains(cause), qPrintable(logFile));
    QVERIFY(!logFile.contains(password));

    // Still usable: the right credentials connect.
    m_answer.set(QStringLiteral("DEMO"), Password, QStringLiteral("DEMO"));
    // A failed attempt leaves the TDM able to sign in again.
    QVERIFY(m_dm->Login());
}

void TstAppSession::cancelledDialogDoesNotConnect()
{
    // The dialog returns false; the password is changed so a leak of its values into LogonPassword
    // would show.
    m_answer.accept = false;
    m_answer.password = QStringLiteral("typed but cancelled");
    QVERIFY(!m_dm->Login());
    QVERIFY(!m_dm->IsDatabaseConnected());
    QCOMPARE(LogonPassword, Password); // values of a cancelled dialog are not taken
}

void TstAppSession::execSqlRunsEveryStatement()
{
    QVERIFY(signIn());
    // Each piece is trimmed and the empty piece after the last semicolon is dropped: " a = 1 ; b =
    // 2;  " gives two statements.
    QCOMPARE(KvSession::splitStatements(QStringLiteral(" a = 1 ; b = 2;  ")),
             (QStringList{"a = 1", "b = 2"}));
    // Both updates run in one call, in the order written.
    QVERIFY(m_dm->ExecSql(
        QStringLiteral("update zolt.MEASURE set SHORTNAME = 'ш1' where MEASURE_ID = 0;\n"
                       "update zolt.MEASURE set MEASURENAME = 'имя 1' where MEASURE_ID = 0;")));
    KvSession &session = m_dmr->session();
    QCOMPARE(
        session
            .selectValue(QStringLiteral("select SHORTNAME || '/' || MEASURENAME from zolt.MEASURE "
                                        "where MEASURE_ID = 0"))
            .toString(),
        QStringLiteral("ш1/имя 1"));
    // Others see the change only once the unit of work is committed.
    QCOMPARE(
        m_db.valueAsOwner(QStringLiteral("select SHORTNAME from zolt.MEASURE where MEASURE_ID = 0"))
            .toString(),
        QStringLiteral(" "));
    // After CommitWork the owner sees the new value.
    QVERIFY(m_dm->CommitWork());
    QCOMPARE(m_db.valueAsOwner(
                     QStringLiteral("select MEASURENAME from zolt.MEASURE where MEASURE_ID = 0"))
                 .toString(),
             QStringLiteral("имя 1"));
    // A successful ExecSql shows no prompt.
    QVERIFY(m_prompts->shown().isEmpty());
}

void TstAppSession::execSqlFailureRollsBackAndReports()
{
    QVERIFY(signIn());
    const QString failing = QStringLiteral("insert into zolt.NO_SUCH_TABLE (X) values (1)");
    // Three statements: 901 succeeds, the second fails, 902 comes after the failure.
    QVERIFY(!m_dmr->ExecSql(
        QStringLiteral("insert into zolt.MEASURE (MEASURE_ID, SHORTNAME) values (901, 'a');") +
        failing +
        QStringLiteral(";insert into zolt.MEASURE (MEASURE_ID, SHORTNAME) values (902, 'b')")));

    // The statement before the failing one is undone, the one after never ran.
    QVERIFY(!m_dmr->session().inTransaction());
    QCOMPARE(m_dmr->session()
                 .selectValue(QStringLiteral(
                     "select count(*) from zolt.MEASURE where MEASURE_ID in (901, 902)"))
                 .toInt(),
             0);
    const QStringList lines = m_dmr->session().eventLog().lines();
    QCOMPARE(lines.value(0), QStringLiteral("ERROR: ") + failing);
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("ERROR: ")) &&
                 lines.value(1).contains(QStringLiteral("no_such_table")),
             qPrintable(lines.value(1)));
    // The problem report shows the message, in Russian (the server's words are in the log),
    // and the statement.
    QCOMPARE(m_prompts->texts(Prompts::Kind::Error),
             QStringList{QStringLiteral("Сервер БД не выполнил операцию (код ошибки 42P01). "
                                        "Подробности записаны в журнал ошибок.\r") +
                         failing});
    // The error log file records the failing statement as well.
    QVERIFY(fileText(TDMR::DefaultErrorLogFile()).contains(failing));

    // The session goes on working.
    QVERIFY(m_dmr->ExecSql(
        QStringLiteral("insert into zolt.MEASURE (MEASURE_ID, SHORTNAME) values (903, 'c')")));
    QVERIFY(m_dmr->CommitWork());
    QCOMPARE(m_db.valueAsOwner(
                     QStringLiteral("select SHORTNAME from zolt.MEASURE where MEASURE_ID = 903"))
                 .toString(),
             QStringLiteral("c"));
}

void TstAppSession::semicolonInsideQuotes()
{
    QVERIFY(signIn());
    // Semicolons inside single quotes, including after a doubled quote and around double quotes,
    // must not split the text; only two statements result.
    QVERIFY(m_dm->ExecSql(
        QStringLiteral("insert into zolt.MEASURE (MEASURE_ID, SHORTNAME, MEASURENAME) "
                       "values (911, 'a;b', 'it''s; \"x;y\"');"
                       "update zolt.MEASURE set RECALCFACTOR = 2 where MEASURE_ID = 911;")));
    QVERIFY(m_dm->CommitWork());
    QCOMPARE(m_db.valueAsOwner(
                     QStringLiteral("select SHORTNAME || '|' || MEASURENAME || '|' || RECALCFACTOR "
                                    "from zolt.MEASURE where MEASURE_ID = 911"))
                 .toString(),
             QStringLiteral("a;b|it's; \"x;y\"|2.000000"));
}

void TstAppSession::eventLogKeepsNewestHundred()
{
    // One line more than the log keeps.
    for (int i = 1; i <= 101; ++i)
        m_dmr->LogEvent(QStringLiteral("line %1").arg(i));
    const QStringList lines = m_dmr->session().eventLog().lines();
    QCOMPARE(lines.size(), 100);
    QCOMPARE(lines.first(), QStringLiteral("line 101"));
    QCOMPARE(lines.last(), QStringLiteral("line 2"));
    QVERIFY(!lines.contains(QStringLiteral("line 1")));

    // LogError adds the ERROR: prefix in the event log and writes the text, indented by three
    // spaces, to the error log file.
    m_dmr->LogError(QStringLiteral("disk full"));
    QCOMPARE(m_dmr->session().eventLog().lines().first(), QStringLiteral("ERROR: disk full"));
    QVERIFY(fileText(TDMR::DefaultErrorLogFile()).contains(QStringLiteral("   disk full")));
}

void TstAppSession::logOutClosesDatasetsFirst()
{
    QVERIFY(signIn());
    // Records whether the connection was open at the moment each close callback ran.
    QList<bool> connectedWhenClosed;
    QObject shared;
    m_dm->registerDataset(&shared,
                          [&] { connectedWhenClosed << m_dmr->Get_DatabaseConnectStatus(); });
    {
        QObject gone;
        // This object is destroyed before sign-out, and its callback must not be called then.
        m_dm->registerDataset(&gone, [&] { QFAIL("a destroyed dataset was closed"); });
    }
    // Pending work of the unit is committed when the connection closes.
    QVERIFY(m_dm->ExecSql(QStringLiteral(
        "update zolt.MEASURE set MEASURENAME = 'at sign-out' where MEASURE_ID = 0")));
    m_dm->LogOut();
    // Exactly one callback ran, and it ran while the connection was still open.
    QCOMPARE(connectedWhenClosed, QList<bool>{true});
    QVERIFY(!m_dm->IsDatabaseConnected());
    // The owner sees the update that was never committed explicitly, so closing the connection
    // committed it.
    QCOMPARE(m_db.valueAsOwner(
                     QStringLiteral("select MEASURENAME from zolt.MEASURE where MEASURE_ID = 0"))
                 .toString(),
             QStringLiteral("at sign-out"));
}

void TstAppSession::remoteServerKindReportsNoConnection()
{
    // Built with kind 0 on the same TDMR as m_dm.
    TDM remote(m_dmr.get(), 0);
    QCOMPARE(remote.GetKindDM(), 0);
    QVERIFY(signIn());
    QVERIFY(m_dmr->Get_DatabaseConnectStatus());
    // A TDM of kind 0 reports no connection even while the shared TDMR is connected.
    QVERIFY(!remote.IsDatabaseConnected());
    remote.LogOut(); // skips the server module
    // Its LogOut leaves the TDMR connected.
    QVERIFY(m_dmr->Get_DatabaseConnectStatus());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Set before the test object exists, so standard locations point at Qt's test folders instead
    // of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    TstAppSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_session.moc"
