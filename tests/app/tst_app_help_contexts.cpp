// Every window of the program asks the help for the topic of its own context: the windows the
// main menu opens, as child windows or modally, signed in on a real database.

#include "AdminRegistration.h"
#include "DiagnosticsRegistration.h"
#include "GuideRegistration.h"
#include "KvHelp.h"
#include "ShellFixture.h"
#include "WarehouseRegistration.h"
#include "WorksRegistration.h"
#include "frmuBugDebug.h"
#include "frmuCFG.h"

#include <QAction>
#include <QMdiArea>
#include <QStandardPaths>
#include <QtTest>

// Test object that signs in once for the whole run and reuses one shell for every case; m_main,
// m_dm, m_dmr and m_prompts are not declared here and come through the private ShellFixture base.
class TstAppHelpContexts : public QObject, private ShellFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void menuWindows_data();
    void menuWindows();
    void signInDialog();

private:
    // Prompts without the handlers a case left unused.
    void freshPrompts()
    {
        // The old prompts object is destroyed before the new one is built, so the two never exist
        // at the same time.
        m_prompts.reset();
        m_prompts = std::make_unique<ScriptedPrompts>();
    }

    // One database for every case of the run, checked in initTestCase before anything else uses
    // it.
    TestDatabase m_db;
    // Holds the connections directory and the settings file, and is removed together with the test
    // object.
    QTemporaryDir m_dir;
};

void TstAppHelpContexts::initTestCase()
{
    // Test mode points standard locations at test directories, so the run does not touch the
    // user's real settings.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
    const QString connections = m_dir.filePath(QStringLiteral("CONNECTIONS"));
    QString error;
    // Must succeed before the shell is built, because createShell reads the connections path
    // prepared here.
    QVERIFY2(prepareDatabase(m_db, {}, connections, &error), qPrintable(error));
    // Window registrations come before the shell is created; only the diagnostics registration
    // follows createShell.
    registerGuides();
    registerWarehouse();
    registerWorks();
    RegisterConfigWindow();
    RegisterAdminWindows();
    m_prompts = std::make_unique<ScriptedPrompts>();
    createShell(connections, m_dir.filePath(QStringLiteral("s.xml")));
    RegisterDiagnostics();
    // The handler is queued before the connect call, because that call shows the sign-in dialog
    // and signInAs() fills it in.
    m_prompts->onDialog(signInAs());
    m_main->FileDatabaseConnectExecute();
    // Every menuWindows row depends on this connection, since the menu actions are disabled
    // without it.
    QVERIFY(m_dm->IsDatabaseConnected());
}

void TstAppHelpContexts::cleanupTestCase()
{
    // Deleting a null pointer does nothing, so this is harmless when signInDialog did not create
    // the event monitor.
    delete EventMonitor();
    m_main->CloseAllChildWindows();
    closeShell();
}

void TstAppHelpContexts::menuWindows_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("context");
    // Each row pairs an action's object name with the help context its window must report; the row
    // is named after the action, so a failure names it.
    const struct
    {
        const char *action;
        int context;
    } rows[] = {
        {"actStoreOrderList", 7100},       {"actConstrObjInvoiceList", 7200},
        {"actConstrObject", 7110},         {"actDeliveryApplication", 6400},
        {"actWareCard", 7400},             {"actCompanyGuide", 7000},
        {"actWareGroupGuide", 7010},       {"actWareKindGuide", 7020},
        {"actMeasureGuide", 7030},         {"actPersonnelGuide", 7040},
        {"actCommissionGuide", 7070},      {"actStorage_PlaceGuide", 7050},
        {"actWareType", 7060},             {"actPatternGroupGuide", 7310},
        {"actGetSWPattern", 7300},         {"actExpenseDescrGuide", 7080},
        {"actPercentDeductionGuide", 7085}, {"actKindOfWorkGuide", 7095},
        {"actWayOfWorkGuide", 7090},       {"actBankGuide", 7096},
        {"actBankAccGuide", 7097},         {"actMonthWorkAct", 7500},
        {"actFullAct", 7510},              {"actServisConfig", 6100},
        {"actAppUsers", 6200},             {"actChangePassword", 4300},
        {"HelpAbout", 20000},
    };
    for (const auto &row : rows)
        QTest::newRow(row.action) << QString::fromLatin1(row.action) << row.context;
}

void TstAppHelpContexts::menuWindows()
{
    QFETCH(QString, action);
    QFETCH(int, context);
    QAction *act = m_main->action(action);
    QVERIFY(act);
    // Actions whose window is not registered are skipped rather than failed.
    if (!m_main->isAvailable(act))
        QSKIP("the window of this action is not in the program yet");
    freshPrompts();
    // A modal window tells its context itself (F1 there); a child window through the main
    // window's context help (actHelp).
    int asked = -1;
    // A modal dialog opened by the action records its context and is rejected, so it closes
    // without effect; if no dialog appears, asked stays -1.
    m_prompts->onDialog([&](QDialog *dialog) {
        asked = KvHelp::HelpContextOf(dialog);
        return int(QDialog::Rejected);
    });
    act->trigger();
    if (asked < 0)
        asked = KvHelp::CurrentHelpContext();
    // Closing every child window means the next row cannot read its context from a window a
    // previous row left open.
    m_main->CloseAllChildWindows();
    QCOMPARE(asked, context);
}

void TstAppHelpContexts::signInDialog()
{
    // The main window and the connect action carry their contexts as a "helpContext" property.
    QCOMPARE(m_main->property("helpContext").toInt(), 3000);
    QCOMPARE(m_main->action(QStringLiteral("FileDatabaseConnect"))->property("helpContext").toInt(),
             4100);
    freshPrompts();
    int asked = -1;
    m_prompts->onDialog([&](QDialog *dialog) {
        asked = KvHelp::HelpContextOf(dialog);
        return int(QDialog::Rejected);
    });
    // initTestCase left the program signed in, so the first call signs out and only the second one
    // shows the dialog.
    m_main->FileDatabaseConnectExecute(); // signs out
    m_main->FileDatabaseConnectExecute(); // the dialog, cancelled
    QCOMPARE(asked, 4100);

    // The global flag and the session are both put in debug mode before actDebugMode is triggered,
    // and that action creates the event monitor checked next.
    DebugMode = true;
    m_dmr->session().setDebugMode(true);
    m_main->action(QStringLiteral("actDebugMode"))->trigger();
    QVERIFY(EventMonitor());
    QCOMPARE(KvHelp::HelpContextOf(EventMonitor()), 6300);
}

QTEST_MAIN(TstAppHelpContexts)
#include "tst_app_help_contexts.moc"
