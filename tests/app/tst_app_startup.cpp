// The installation folders, the start parameters and the session's date format.

#include "AppVars.h"
#include "StartParams.h"
#include "dmuRDM.h"

#include <QtTest>

// Each slot tests one startup function on plain values, without a database; the _data slots supply
// the rows that QTest runs the matching slot with, one call per row.
class TstAppStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void installFolders_data();
    void installFolders();
    void installedFolders_data();
    void installedFolders();
    void startParams_data();
    void startParams();
    void initAppVarsGivesStartValues();
    void dateStyle_data();
    void dateStyle();
};

// The rule the rows pin down: every whole path component equal to "bin", in any case, becomes
// FR_FORMS, CONNECTIONS or DOC. Without such a component all three results are the program folder
// itself. Results always end in a slash, and the help file is korvel.qhc inside that folder.
void TstAppStartup::installFolders_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("reportForms");
    QTest::addColumn<QString>("connections");
    QTest::addColumn<QString>("helpFile");

    QTest::newRow("BIN folder") << "/opt/app/BIN/"
                                << "/opt/app/FR_FORMS/"
                                << "/opt/app/CONNECTIONS/"
                                << "/opt/app/DOC/korvel.qhc";
    // The input lacks a trailing slash, yet every result gets one. Only the bin component is
    // replaced; the other components keep their case.
    QTest::newRow("bin without trailing slash, case of the rest kept")
        << "/home/Ivanov/Korvel/bin"
        << "/home/Ivanov/Korvel/FR_FORMS/"
        << "/home/Ivanov/Korvel/CONNECTIONS/"
        << "/home/Ivanov/Korvel/DOC/korvel.qhc";
    QTest::newRow("mixed case Bin") << "/srv/Bin/"
                                    << "/srv/FR_FORMS/"
                                    << "/srv/CONNECTIONS/"
                                    << "/srv/DOC/korvel.qhc";
    QTest::newRow("no bin folder: the program folder") << "/opt/app/"
                                                       << "/opt/app/"
                                                       << "/opt/app/"
                                                       << "/opt/app/korvel.qhc";
    // "cabinet" and "binary" only contain "bin", so nothing is replaced and the folder is used as
    // it is.
    QTest::newRow("bin only as part of a name") << "/opt/cabinet/binary/"
                                                << "/opt/cabinet/binary/"
                                                << "/opt/cabinet/binary/"
                                                << "/opt/cabinet/binary/korvel.qhc";
    // Both bin components are replaced, not just the last: "/usr/bin/korvel/bin/" becomes
    // "/usr/FR_FORMS/korvel/FR_FORMS/".
    QTest::newRow("every bin component") << "/usr/bin/korvel/bin/"
                                         << "/usr/FR_FORMS/korvel/FR_FORMS/"
                                         << "/usr/CONNECTIONS/korvel/CONNECTIONS/"
                                         << "/usr/DOC/korvel/DOC/korvel.qhc";
}

void TstAppStartup::installFolders()
{
    QFETCH(QString, program);
    // None of these paths exist, and that matters: as installedFolders shows, a share/korvel
    // folder beside bin would switch to the installed layout.
    const InstallFolders folders = InstallFoldersFor(program);
    QTEST(folders.reportForms, "reportForms");
    QTEST(folders.connections, "connections");
    QTEST(folders.helpFile, "helpFile");
}

// An installed prefix ending in usr takes its configuration from the sibling etc; any other prefix
// uses its own etc subfolder.
void TstAppStartup::installedFolders_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("etc");
    // "root/usr" becomes "root/etc", not "root/usr/etc".
    QTest::newRow("a package's /usr: configuration in /etc") << "root/usr" << "root/etc";
    QTest::newRow("another prefix: its own etc") << "opt/korvel" << "opt/korvel/etc";
}

// Installed (bin beside share/korvel): templates and help from share, connections from the
// user's folder first, then the administrator's.
void TstAppStartup::installedFolders()
{
    QFETCH(QString, prefix);
    QFETCH(QString, etc);
    // Every folder is made under this temporary folder, so the layout exists only for this test
    // and is removed with it.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(prefix + QStringLiteral("/bin")));
    QVERIFY(QDir(dir.path()).mkpath(prefix + QStringLiteral("/share/korvel")));
    const QString root = dir.path() + QLatin1Char('/');
    // Test mode makes QStandardPaths return a test location instead of the user's real
    // configuration folder. It must be on before both writableLocation and InstallFoldersFor, so
    // that they see the same folder.
    QStandardPaths::setTestModeEnabled(true);
    const QString own =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);

    const InstallFolders folders = InstallFoldersFor(root + prefix + QStringLiteral("/bin"));
    QCOMPARE(folders.reportForms, root + prefix + QStringLiteral("/share/korvel/FR_FORMS/"));
    QCOMPARE(folders.helpFile, root + prefix + QStringLiteral("/share/korvel/DOC/korvel.qhc"));
    // The connections value is a list of two folders joined by QDir::listSeparator(), ':' on Unix
    // and ';' on Windows. The user's own folder comes first, then the etc folder.
    QCOMPARE(folders.connections, own + QStringLiteral("/korvel/CONNECTIONS/") +
                                      QDir::listSeparator() + root + etc +
                                      QStringLiteral("/korvel/CONNECTIONS/"));
    // Test mode is switched off once the layout that needs it has been checked.
    QStandardPaths::setTestModeEnabled(false);

    // Without share/korvel beside it, a bin folder is a staged installation as before.
    QVERIFY(QDir(root + prefix + QStringLiteral("/share/korvel")).removeRecursively());
    // With share/korvel removed, the bin rule applies again: prefix/bin gives prefix/FR_FORMS/.
    QCOMPARE(InstallFoldersFor(root + prefix + QStringLiteral("/bin")).reportForms,
             root + prefix + QStringLiteral("/FR_FORMS/"));
}

// A parameter counts only with a single leading '/' or '-' and matches in any case. "--debug" and
// a bare "debug" do not set debug. The row with "RemoteServer" shows that one taken without a
// sign.
void TstAppStartup::startParams_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("design");
    QTest::addColumn<bool>("remoteServer");

    QTest::newRow("none") << QStringList{"korvel"} << false << false << false;
    QTest::newRow("/debug") << QStringList{"korvel", "/debug"} << true << false << false;
    QTest::newRow("-DEBUG in capitals")
        << QStringList{"korvel", "-DEBUG"} << true << false << false;
    QTest::newRow("debug without sign")
        << QStringList{"korvel", "debug"} << false << false << false;
    QTest::newRow("design and remoteserver")
        << QStringList{"korvel", "-Design", "RemoteServer"} << false << true << true;
    // The first argument is always skipped as the program name, even when it looks like a
    // parameter.
    QTest::newRow("the program name is no parameter")
        << QStringList{"/debug"} << false << false << false;
    // Unknown parameters such as "/x" are dropped without error, and later known ones are still
    // read.
    QTest::newRow("unknown ones ignored")
        << QStringList{"korvel", "--debug", "/x", "/design"} << false << true << false;
}

void TstAppStartup::startParams()
{
    QFETCH(QStringList, arguments);
    const StartParams params = ParseStartParams(arguments);
    QTEST(params.debug, "debug");
    QTEST(params.design, "design");
    QTEST(params.remoteServer, "remoteServer");
}

// Each global is first given a value other than its start value, so the checks prove that
// InitAppVars overwrites them.
void TstAppStartup::initAppVarsGivesStartValues()
{
    DebugMode = DesignMode = AppClosing = UseMemoryManager = true;
    SumDecimals = 5;
    DecimalSeparator = QLatin1Char(',');
    ShortDateFormat = QStringLiteral("YYYY-MM-DD");
    InitAppVars(QStringLiteral("/opt/app/bin"));
    QVERIFY(!DebugMode && !DesignMode && !AppClosing && !UseMemoryManager);
    QVERIFY(SqlMonitorOn);
    QCOMPARE(SumDecimals, 2);
    // The same far date is expected as VALID_TO for new users in the users test.
    QCOMPARE(InfiniteDate, QDate(4712, 12, 31));
    QCOMPARE(PeriodFrom, QDate::currentDate());
    QCOMPARE(PeriodTo, QDate::currentDate());
    QCOMPARE(ShortDateFormat, QStringLiteral("DD/MM/YYYY"));
    QCOMPARE(DecimalSeparator, QLatin1Char('.'));
    QCOMPARE(ThousandSeparator, QLatin1Char(' '));
    // The connections folder follows the bin rule of installFolders: "/opt/app/bin" gives
    // "/opt/app/CONNECTIONS/".
    QCOMPARE(ConnectionsPath, QStringLiteral("/opt/app/CONNECTIONS/"));
    // QtDateFormat turns the session's upper-case tokens into Qt's: DD becomes dd and YYYY becomes
    // yyyy, while MM stays MM.
    QCOMPARE(QtDateFormat(ShortDateFormat), QStringLiteral("dd/MM/yyyy"));
}

// The separator and the order of fields choose the PostgreSQL DateStyle. '/' gives SQL, with DMY
// or MDY depending on whether the day or the month comes first. '.' gives German, and a year-first
// '-' format gives ISO, YMD. The lower-case row shows that tokens match in any case.
void TstAppStartup::dateStyle_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("statement");
    QTest::newRow("DD/MM/YYYY") << "DD/MM/YYYY"
                                << "SET DateStyle TO 'SQL, DMY'";
    QTest::newRow("dd/mm/yyyy") << "dd/mm/yyyy"
                                << "SET DateStyle TO 'SQL, DMY'";
    QTest::newRow("MM/DD/YYYY") << "MM/DD/YYYY"
                                << "SET DateStyle TO 'SQL, MDY'";
    QTest::newRow("DD.MM.YYYY") << "DD.MM.YYYY"
                                << "SET DateStyle TO 'German, DMY'";
    QTest::newRow("YYYY-MM-DD") << "YYYY-MM-DD"
                                << "SET DateStyle TO 'ISO, YMD'";
}

void TstAppStartup::dateStyle()
{
    QFETCH(QString, format);
    QTEST(TDMR::DateStyleStatement(format), "statement");
}

// Only a QCoreApplication is created, so the tests run without a display.
QTEST_GUILESS_MAIN(TstAppStartup)
#include "tst_app_startup.moc"
