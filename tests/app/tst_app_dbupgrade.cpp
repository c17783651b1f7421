// The schema's version check and the structure update against the real server: the check at
// sign-in, the upgrade of older layouts, of a current schema and twice in a row, a failing
// step, and the administrator's command korvel-db upgrade.

#include "AppVars.h"
#include "DbUpgrade.h"
#include "DbVersion.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "dmuRDM.h"

#include <QProcess>
#include <QtTest>

// Tests the schema's version check and the structure upgrade against a live server, each case on
// its own database cloned by preparedDatabase and reshaped by owner-run SQL into an older layout.
// versionCheckAtSignIn signs in through TDMR with a connection file named CASE and compares the
// info prompts captured by ScriptedPrompts with the warning text. The upgrade cases open an owner
// session, run UpdateDbStructure and compare the step numbers it applied and the DB_VERSION rows
// read through stamps. korvelDbUpgrade runs the administrator's script through bash and reads its
// output and exit code. The QList<int> metatype lets the applied steps be a test data column.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Older layouts of the schema, made from the current one.
const char *OldVersionTable = "DROP TABLE zolt.DB_VERSION;"
                              "CREATE TABLE zolt.DB_VERSION (MODULEVERSION varchar(20));"
                              "INSERT INTO zolt.DB_VERSION VALUES ('1.0')";
// The upgrade test expects step 2 alone to bring the table back.
const char *NoVersionTable = "DROP TABLE zolt.DB_VERSION";
// The stamp rows are left without a module; the upgrade test expects step 3 to add the column and
// the old stamp to end up under module 1.
const char *NoModuleColumn = "ALTER TABLE zolt.DB_VERSION DROP COLUMN MODULE_ID";
// V_WARETYPE is dropped with CASCADE first because it depends on the columns dropped next; the row
// with MEASURE_ID 0 goes too, and steps 5, 6 and 7 are expected to restore all three.
const char *NoWareWeight = "DROP VIEW zolt.V_WARETYPE CASCADE;"
                           "ALTER TABLE zolt.WARETYPE DROP COLUMN WEIGHT, "
                           "DROP COLUMN WEIGHTMEASUREID;"
                           "DELETE FROM zolt.MEASURE WHERE MEASURE_ID = 0";
// Swaps the unique constraint for a plain index on the same column, so duplicates are possible
// until step 8 runs.
const char *NoQualityUnique =
    "ALTER TABLE zolt.INQUALITYCTRL DROP CONSTRAINT UQ_INQUALITYCTRL_ITEM;"
    "CREATE INDEX IX_INQUALITYCTRL_ITEM ON zolt.INQUALITYCTRL (STOREORDERITEM_ID)";
// Only step 9 is expected to restore this index.
const char *NoDeliveryLineUnique = "DROP INDEX zolt.UX_DELIVERYAPPLST_LINE";
// Only step 10 is expected to restore this index.
const char *NoGatheredActUnique = "DROP INDEX zolt.UX_COMMONWORKACTITEM_MONTHACT";

// Joins every DB_VERSION row into "module:stamp" pairs sorted by module, then stamp, so the result
// doesn't depend on row order: rows (2, 'B') and (1, 'A') give "1:A 2:B".
QString stamps(const TestDatabase &db)
{
    return db
        .valueAsOwner(QStringLiteral("select string_agg(MODULE_ID || ':' || DB_VERSION, ' ' "
                                     "order by MODULE_ID, DB_VERSION) from zolt.DB_VERSION"))
        .toString();
}

} // namespace

class TstAppDbUpgrade : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void versionCheckAtSignIn_data();
    void versionCheckAtSignIn();
    void upgrade_data();
    void upgrade();
    void stampIsNeverLowered();
    void failedStepStopsTheUpgrade();
    void wrongOwnerPasswordRunsNoStep();
    void korvelDbUpgrade_data();
    void korvelDbUpgrade();

private:
    // A database of its own for a case, cloned from the schema template and prepared.
    std::unique_ptr<TestDatabase> preparedDatabase(const QString &name, const QString &prepare);
    // Starts the korvel-db script with the given arguments and waits for it to end; the process is
    // parented to the test object, which frees it.
    QProcess *runKorvelDb(const QStringList &args);

    // The shared database: initTestCase checks it and writes its connection file DEMO once for the
    // whole run.
    TestDatabase m_db;
    // Holds the connection files; init points ConnectionsPath here before each case.
    QTemporaryDir m_connections;
    // Made anew in init and dropped in cleanup, so texts() returns only the prompts of the running
    // case.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Counter behind the names of the prepared databases.
    int m_cases = 0;
};

void TstAppDbUpgrade::initTestCase()
{
    QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
    // writeUdl returns an empty string when the file wasn't written.
    QVERIFY(!m_db.writeUdl(m_connections.path(), QStringLiteral("DEMO")).isEmpty());
}

void TstAppDbUpgrade::init()
{
    InitAppVars(QStringLiteral("/nowhere/bin"));
    // Set after InitAppVars, so whatever that call sets, connection files are looked up in the
    // temporary directory.
    ConnectionsPath = m_connections.path() + QLatin1Char('/');
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TstAppDbUpgrade::cleanup()
{
    m_prompts.reset();
}

std::unique_ptr<TestDatabase> TstAppDbUpgrade::preparedDatabase(const QString &name,
                                                                const QString &prepare)
{
    // The counter is raised before use: the first case gets c1, the next c2, so no two cases share
    // a database.
    auto db = std::make_unique<TestDatabase>(QStringLiteral("c%1").arg(++m_cases));
    // Only a warning, since QVERIFY can't return from a function that returns a value; callers
    // find the failure by their own checks.
    if (!db->isValid())
        qWarning("%s: %s", qPrintable(name), qPrintable(db->error()));
    // An empty script keeps the clone as the current schema.
    if (!prepare.isEmpty() && !db->execAsOwner(prepare))
        qWarning("%s: the layout was not made", qPrintable(name));
    return db;
}

void TstAppDbUpgrade::versionCheckAtSignIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<bool>("warned");

    const QString demo = QStringLiteral("DEMO");
    const QString owner = QStringLiteral("ZOLT");
    const QString ownerPassword = TestDatabase::ownerPassword();
    // The stamp of the "older stamp" and owner rows.
    const QString older = QStringLiteral("update zolt.DB_VERSION set DB_VERSION = '200701010000'");
    // The DEMO user is warned about every older stamp or layout; a later stamp passes, and the
    // owner ZOLT is never warned, even with no version table.
    QTest::newRow("current stamp") << demo << "vyrt"
                                   << "" << false;
    QTest::newRow("older stamp") << demo << "vyrt" << older << true;
    QTest::newRow("later stamp") << demo << "vyrt"
                                 << "update zolt.DB_VERSION set DB_VERSION = '209912312359'"
                                 << false;
    QTest::newRow("stamp of another module") << demo << "vyrt"
                                             << "update zolt.DB_VERSION set MODULE_ID = 1" << true;
    QTest::newRow("old layout") << demo << "vyrt" << OldVersionTable << true;
    QTest::newRow("no version table") << demo << "vyrt" << NoVersionTable << true;
    QTest::newRow("no MODULE_ID column") << demo << "vyrt" << NoModuleColumn << true;
    QTest::newRow("owner, older stamp") << owner << ownerPassword << older << false;
    QTest::newRow("owner, no version table") << owner << ownerPassword << NoVersionTable << false;
}

void TstAppDbUpgrade::versionCheckAtSignIn()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, prepare);
    QFETCH(bool, warned);
    auto db = preparedDatabase(QString::fromUtf8(QTest::currentDataTag()), prepare);
    // CASE is rewritten for each row so that it points at this row's database; DbLogON picks the
    // connection by that name.
    QVERIFY(!db->writeUdl(m_connections.path(), QStringLiteral("CASE")).isEmpty());

    TDMR dmr;
    dmr.DbLogON(user, password, QStringLiteral("CASE"));
    // The sign-in succeeds whether the check warned or not.
    QVERIFY(dmr.Get_DatabaseConnectStatus());
    QCOMPARE(m_prompts->texts(Prompts::Kind::Info),
             warned ? QStringList{DbVersionWarningText()} : QStringList{});
    // The user works on all the same.
    QVERIFY(
        dmr.session().selectValue(QStringLiteral("select count(*) from zolt.MEASURE")).isValid());
}

void TstAppDbUpgrade::upgrade_data()
{
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<bool>("checkedBefore"); // the version check passes before the upgrade
    QTest::addColumn<QList<int>>("applied");
    QTest::addColumn<QString>("stampsAfter");

    // Module 2 with this program's stamp is the row every upgrade case must end with.
    const QString stamp = QStringLiteral("2:") + DbVersion::ProgramStamp();
    QTest::newRow("current schema: the stamp alone") << "" << true << QList<int>{} << stamp;
    // The old MODULEVERSION table needs step 1 and then step 2.
    QTest::newRow("old MODULEVERSION layout")
        << OldVersionTable << false << QList<int>{1, 2} << stamp;
    QTest::newRow("no version table") << NoVersionTable << false << QList<int>{2} << stamp;
    // The stamp already there becomes one of module 1, the column's default.
    QTest::newRow("no MODULE_ID column")
        << NoModuleColumn << false << QList<int>{3}
        << QStringLiteral("1:") + DbVersion::ProgramStamp() + QLatin1Char(' ') + stamp;
    // The stamp says nothing of the columns: the check passes, the steps find the gaps.
    QTest::newRow("no weight, no empty measure")
        << NoWareWeight << true << QList<int>{5, 6, 7} << stamp;
    // The stamp is current here, so only the step's own check finds the missing constraint.
    QTest::newRow("several protocols allowed for one item")
        << NoQualityUnique << true << QList<int>{8} << stamp;
    QTest::newRow("equal application lines allowed")
        << NoDeliveryLineUnique << true << QList<int>{9} << stamp;
    QTest::newRow("a month act in two summary acts allowed")
        << NoGatheredActUnique << true << QList<int>{10} << stamp;
}

// The callback is called for every defined step in order, applied or not, so announced must equal
// the full list while appliedSteps holds only the steps that ran.
void TstAppDbUpgrade::upgrade()
{
    QFETCH(QString, prepare);
    QFETCH(bool, checkedBefore);
    QFETCH(QList<int>, applied);
    QFETCH(QString, stampsAfter);
    auto db = preparedDatabase(QString::fromUtf8(QTest::currentDataTag()), prepare);
    QVERIFY(db->isValid());

    KvSession demo;
    QVERIFY(demo.open(db->params()));
    // The check as a user sees it, before the owner changes anything.
    QCOMPARE(CheckDbVersion(demo), checkedBefore);

    KvSession owner;
    QString error;
    // Steps run only in a session of the schema owner; its error text explains a failed open.
    QVERIFY2(OpenOwnerSession(owner, db->params(), TestDatabase::ownerPassword(), &error),
             qPrintable(error));
    QList<int> announced;
    DbUpgradeResult result =
        UpdateDbStructure(owner, [&](const DbUpgradeStep &step) { announced << step.number; });
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.appliedSteps, applied);
    QList<int> every;
    for (const DbUpgradeStep &step : DbUpgradeSteps())
        every << step.number;
    QCOMPARE(announced, every);
    QCOMPARE(stamps(*db), stampsAfter);
    // The same user session passes the check once the upgrade is done.
    QVERIFY(CheckDbVersion(demo));

    // What the steps bring is there: the table's layout, the weight and its measure.
    QCOMPARE(db->valueAsOwner(
                   QStringLiteral("select string_agg(column_name, ',' order by column_name) "
                                  "from information_schema.columns where table_schema = 'zolt' "
                                  "and table_name = 'db_version'"))
                 .toString(),
             QStringLiteral("db_version,module_id"));
    QCOMPARE(db->valueAsOwner(QStringLiteral("select count(*) from information_schema.columns "
                                             "where table_schema = 'zolt' and table_name = "
                                             "'waretype' and column_name in ('weight', "
                                             "'weightmeasureid')"))
                 .toInt(),
             2);
    // Each field is closed by a bar so that blank values stay visible; a NULL in either field
    // would make the whole concatenation NULL.
    QCOMPARE(db->valueAsOwner(QStringLiteral("select SHORTNAME || '|' || MEASURENAME || '|' "
                                             "from zolt.MEASURE where MEASURE_ID = 0"))
                 .toString(),
             QStringLiteral(" |  |"));
    // Users reach a table the upgrade made.
    QVERIFY(demo.execute(QStringLiteral("select count(*) from zolt.DB_VERSION"), {}).ok);

    // Twice in a row: nothing the second time.
    result = UpdateDbStructure(owner);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.appliedSteps, QList<int>{});
    QCOMPARE(stamps(*db), stampsAfter);
}

// Extra stamp rows are added before the upgrade: module 2 at 200001010000 and 209912312359, module
// 1 at 199901010000.
void TstAppDbUpgrade::stampIsNeverLowered()
{
    auto db = preparedDatabase(QStringLiteral("later"),
                               QStringLiteral("insert into zolt.DB_VERSION values "
                                              "(2, '200001010000'), (2, '209912312359'), "
                                              "(1, '199901010000')"));
    KvSession owner;
    QVERIFY(OpenOwnerSession(owner, db->params(), TestDatabase::ownerPassword()));
    // After the run, 2:200001010000 is gone, the program's stamp and 2:209912312359 remain, and
    // module 1 is untouched.
    QVERIFY(UpdateDbStructure(owner).ok);
    // Older stamps of the module go; this program's, a later one and other modules stay.
    QCOMPARE(stamps(*db),
             QStringLiteral("1:199901010000 2:%1 2:209912312359").arg(DbVersion::ProgramStamp()));
}

// Runs three made-up steps; the second step's first insert works and its second hits a missing
// table.
void TstAppDbUpgrade::failedStepStopsTheUpgrade()
{
    auto db = preparedDatabase(QStringLiteral("failing"),
                               QStringLiteral("update zolt.DB_VERSION set DB_VERSION = "
                                              "'200701010000'"));
    // The insert each step performs, by id.
    const auto measure = [](int id) {
        return QStringLiteral("insert into zolt.MEASURE (MEASURE_ID, SHORTNAME) values (%1, 'x')")
            .arg(id);
    };
    // Builds each step's check from a count query on that step's id; its sql, values and when
    // fields are copied into the step below.
    const auto missing = [](int id) {
        return DbUpgradeCheck::RowsMissing(
            QStringLiteral("select count(*) from zolt.MEASURE where MEASURE_ID = ?"), {id});
    };
    const DbUpgradeCheck m1 = missing(901), m2 = missing(902), m3 = missing(903);
    // Fields in order: number, stamp, name, the check's query, its values and condition, then the
    // statements run in the step.
    const QList<DbUpgradeStep> steps = {
        {1,
         QStringLiteral("200712140000"),
         QStringLiteral("первый"),
         m1.sql,
         m1.values,
         m1.when,
         {measure(901)}},
        {2,
         QStringLiteral("200712140000"),
         QStringLiteral("второй"),
         m2.sql,
         m2.values,
         m2.when,
         {measure(902), QStringLiteral("insert into zolt.NO_SUCH_TABLE values (1)")}},
        {3,
         QStringLiteral("200712140000"),
         QStringLiteral("третий"),
         m3.sql,
         m3.values,
         m3.when,
         {measure(903)}},
    };
    KvSession owner;
    QVERIFY(OpenOwnerSession(owner, db->params(), TestDatabase::ownerPassword()));
    // The overload taking an explicit step list instead of DbUpgradeSteps.
    const DbUpgradeResult result = UpdateDbStructure(owner, steps);
    QVERIFY(!result.ok);
    QCOMPARE(result.failedStep, 2);
    QCOMPARE(result.appliedSteps, QList<int>{1});
    // The message begins with the step's number and name.
    QVERIFY2(result.error.startsWith(QStringLiteral("Шаг 2 обновления структуры БД (второй)")),
             qPrintable(result.error));
    // the server's words are in the log, the step's message names the error's code
    QVERIFY2(result.error.contains(QStringLiteral("(код ошибки 42P01)")), qPrintable(result.error));
    QVERIFY(!owner.eventLog().lines().filter(QStringLiteral("no_such_table")).isEmpty());
    // The failed step is undone whole, the next one never ran, the stamp stays old.
    QCOMPARE(db->valueAsOwner(QStringLiteral("select string_agg(MEASURE_ID::text, ',' order by "
                                             "MEASURE_ID) from zolt.MEASURE where MEASURE_ID "
                                             "between 901 and 903"))
                 .toString(),
             QStringLiteral("901"));
    // The stamp stays at its old value because the run did not finish.
    QCOMPARE(stamps(*db), QStringLiteral("2:200701010000"));
}

// Upgrades through TDMR before anyone has signed in; the database comes from LogonDataBase and the
// owner's password is the only credential given.
void TstAppDbUpgrade::wrongOwnerPasswordRunsNoStep()
{
    auto db = preparedDatabase(QStringLiteral("wrong password"), QString::fromUtf8(NoVersionTable));
    QVERIFY(!db->writeUdl(m_connections.path(), QStringLiteral("CASE")).isEmpty());
    TDMR dmr;
    // With no sign-in, this global alone chooses the connection file CASE.
    LogonDataBase = QStringLiteral("CASE");
    const DbUpgradeResult result = dmr.UpdateDbStructure(QStringLiteral("not-the-password"));
    QVERIFY(!result.ok);
    // The failed owner sign-in stops the run before any step.
    QCOMPARE(result.appliedSteps, QList<int>{});
    QVERIFY2(result.error.contains(QStringLiteral("владельца схемы ZOLT")),
             qPrintable(result.error));
    // The failed attempt leaves TDMR without a connection.
    QVERIFY(!dmr.Get_DatabaseConnectStatus());
    // The table dropped in preparation is still absent, so nothing ran.
    QCOMPARE(db->valueAsOwner(QStringLiteral("select count(*) from pg_tables where schemaname = "
                                             "'zolt' and tablename = 'db_version'"))
                 .toInt(),
             0);

    // With the right password, before any sign-in: the database of LogonDataBase.
    const DbUpgradeResult done = dmr.UpdateDbStructure(TestDatabase::ownerPassword());
    QVERIFY2(done.ok, qPrintable(done.error));
    QCOMPARE(done.appliedSteps, QList<int>{2});
    // The session left open belongs to the owner, not to a signed-in user.
    QCOMPARE(dmr.session().selectValue(QStringLiteral("select current_user")).toString(),
             QStringLiteral("ZOLT"));
    // No login name is recorded by an upgrade.
    QCOMPARE(dmr.GetLoginName(), QString());
}

QProcess *TstAppDbUpgrade::runKorvelDb(const QStringList &args)
{
    auto *process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Tells the script which upgrade program to run.
    env.insert(QStringLiteral("KORVEL_DB_UPGRADE"), QStringLiteral(KORVEL_DB_UPGRADE_PROGRAM));
    // Removed so that the script can get the password only from the file it is given.
    env.remove(QStringLiteral("PGPASSWORD"));
    process->setProcessEnvironment(env);
    // The script path goes to bash first, then the caller's arguments.
    process->start(QStringLiteral("bash"), QStringList{QStringLiteral(KORVEL_DB_SCRIPT)} + args);
    // Waits up to 120000 ms, two minutes; the caller reads the exit status and output.
    process->waitForFinished(120000);
    return process;
}

void TstAppDbUpgrade::korvelDbUpgrade_data()
{
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QString>("firstRun");
    // The first run's expected report: the steps applied to the old layout, or that nothing was
    // needed.
    QTest::newRow("old layout") << OldVersionTable << "applied steps 1 2;";
    QTest::newRow("current schema") << ""
                                    << "the schema was up to date;";
}

void TstAppDbUpgrade::korvelDbUpgrade()
{
    QFETCH(QString, prepare);
    QFETCH(QString, firstRun);
    auto db = preparedDatabase(QString::fromUtf8(QTest::currentDataTag()), prepare);
    // The owner's password file sits in the directory named by TestDatabase::host().
    const QString passwordFile =
        QDir(TestDatabase::host()).filePath(QStringLiteral("owner.password"));
    const QStringList args{QStringLiteral("upgrade"),
                           QStringLiteral("-h"),
                           TestDatabase::host(),
                           QStringLiteral("-d"),
                           db->name(),
                           QStringLiteral("--password-file"),
                           passwordFile};
    // Two runs on the same database: the first must print the row's expected report, the second
    // must find the schema up to date, and both must leave just module 2's program stamp.
    for (const QString &expected : {firstRun, QStringLiteral("the schema was up to date;")}) {
        QProcess *run = runKorvelDb(args);
        const QString output = QString::fromUtf8(run->readAllStandardOutput());
        QVERIFY2(run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0,
                 qPrintable(output + QString::fromUtf8(run->readAllStandardError())));
        QVERIFY2(output.contains(QStringLiteral("korvel-db: ") + expected), qPrintable(output));
        QCOMPARE(stamps(*db), QStringLiteral("2:") + DbVersion::ProgramStamp());
    }

    // A wrong password changes nothing and says why.
    QTemporaryFile wrong;
    QVERIFY(wrong.open());
    wrong.write("not-the-password\n");
    wrong.close();
    QProcess *run = runKorvelDb({QStringLiteral("upgrade"), QStringLiteral("-h"),
                                 TestDatabase::host(), QStringLiteral("-d"), db->name(),
                                 QStringLiteral("--password-file"), wrong.fileName()});
    // Exit code 1, with the error naming the owner ZOLT on standard error.
    QCOMPARE(run->exitCode(), 1);
    QVERIFY(QString::fromUtf8(run->readAllStandardError()).contains(QStringLiteral("ZOLT")));
}

// A test main with no GUI application, since no widgets are used.
QTEST_GUILESS_MAIN(TstAppDbUpgrade)
#include "tst_app_dbupgrade.moc"
