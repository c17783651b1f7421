// The service and help windows in the running shell: the event monitor, the SQL console, the
// problem report, About and the help collection.

#include "BugReport.h"
#include "DiagnosticsRegistration.h"
#include "KV_ClientDataSet.h"
#include "KvApplication.h"
#include "KvHelp.h"
#include "KvWindowRegistry.h"
#include "ProgramVersion.h"
#include "ShellFixture.h"
#include "frmuAbout.h"
#include "frmuBugDebug.h"
#include "frmuBugReport.h"
#include "frmuHelp.h"
#include "frmuTestSql.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHelpEngine>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QtTest>

// Drives the diagnostics and help windows inside a running shell; the fixture supplies the shell,
// the data module, the main window and scripted answers to prompts and dialogs.
class TstAppDiagnosticsWindows : public QObject, public ShellFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void eventMonitorOnlyInDebugMode();
    void consoleOpenToggles();
    void consoleExecutesInOrder_data();
    void consoleExecutesInOrder();
    void failingStatementOpensProblemReport();
    void exceptionOpensProblemReport();
    void problemReportSendsThroughTransport();
    void aboutWindow();
    void helpTopicOfEveryContext_data();
    void helpTopicOfEveryContext();
    void helpPagesLinked();
    void f1ShowsTopicOfModalWindow();

private:
    // Signs in first when the shell is not connected, then opens or activates the SQL console.
    TfrmTestSql *openConsole();
    // A copy of the built help collection in dir; its file name.
    static QString copyHelpCollection(const QTemporaryDir &dir);

    // One database and one directory serve every test; the shell itself is created again for each
    // test.
    TestDatabase m_db;
    QTemporaryDir m_dir;
};

void TstAppDiagnosticsWindows::initTestCase()
{
    // Test mode redirects standard paths, so settings and logs written by the shell stay out of
    // the user's own directories.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
    QString error;
    // The connections file is written once into the shared directory, and init points each new
    // shell at it.
    QVERIFY2(prepareDatabase(m_db, {}, m_dir.filePath(QStringLiteral("CONNECTIONS")), &error),
             qPrintable(error));
}

void TstAppDiagnosticsWindows::init()
{
    // Fresh scripted prompts per test, so answers and recorded texts do not carry over from the
    // previous test.
    m_prompts = std::make_unique<ScriptedPrompts>();
    createShell(m_dir.filePath(QStringLiteral("CONNECTIONS")),
                m_dir.filePath(QStringLiteral("s.xml")));
    // Diagnostics are registered again on each new shell, which is what makes the console and the
    // event monitor available.
    RegisterDiagnostics();
}

void TstAppDiagnosticsWindows::cleanup()
{
    // The event monitor can outlive the shell's windows, so it is deleted here and the next test
    // starts without one.
    if (TfrmBugDebug *monitor = EventMonitor())
        delete monitor;
    closeShell();
    // Waits until other connections to the test database are gone before the next test reconnects.
    waitForOtherConnections(m_db);
}

void TstAppDiagnosticsWindows::eventMonitorOnlyInDebugMode()
{
    KvSession &session = m_dmr->session();
    // With debug mode off, an open monitor still receives nothing; events only go to the session's
    // log.
    session.setDebugMode(false);
    TfrmBugDebug *monitor = OpenEventMonitor(session);
    QCOMPARE(monitor->windowTitle(), QStringLiteral("Монитор событий"));
    QCOMPARE(monitor->property("helpContext").toInt(), 6300);
    QStringList items;
    // Each menu item is recorded as text and shortcut, so both the order and the key bindings are
    // checked.
    for (QAction *action : monitor->popupMenu()->actions())
        items << action->text() + QLatin1Char('|') + action->shortcut().toString();
    QCOMPARE(items, (QStringList{"Clear All|", "&Copy|Ctrl+C", "Cu&t|Ctrl+X", "&Paste|Ctrl+V",
                                 "Select &All|Ctrl+A", "&Undo|Alt+Backspace"}));

    m_dmr->LogEvent(QStringLiteral("не видно"));
    QCOMPARE(monitor->memoEvents()->toPlainText(), QString());
    // The newest event is the first line of the session log.
    QCOMPARE(session.eventLog().lines().first(), QStringLiteral("не видно"));

    session.setDebugMode(true);
    m_dmr->LogEvent(QStringLiteral("первая"));
    m_dmr->LogError(QStringLiteral("вторая"));
    // Errors appear in the monitor with an "ERROR: " prefix, one line per event.
    QCOMPARE(monitor->memoEvents()->toPlainText(),
             QStringLiteral("первая\nERROR: вторая"));
    // The same window comes to the front.
    QCOMPARE(OpenEventMonitor(session), monitor);

    // Closed and opened again: a new, empty window.
    QPointer<TfrmBugDebug> closed = monitor;
    monitor->close();
    // Closing deletes the window, so QPointer turns null; QTRY waits for the deferred delete.
    QTRY_VERIFY(!closed);
    TfrmBugDebug *reopened = OpenEventMonitor(session);
    QCOMPARE(reopened->memoEvents()->toPlainText(), QString());
    m_dmr->LogEvent(QStringLiteral("третья"));
    QCOMPARE(reopened->memoEvents()->toPlainText(), QStringLiteral("третья"));
}

TfrmTestSql *TstAppDiagnosticsWindows::openConsole()
{
    // The scripted sign-in dialog answers the connect command's dialog; without a connection the
    // console could not run statements.
    if (!m_dm->IsDatabaseConnected()) {
        m_prompts->onDialog(signInAs());
        m_main->FileDatabaseConnectExecute();
    }
    return qobject_cast<TfrmTestSql *>(m_main->OpenChildWindow(QStringLiteral("TfrmTestSql"), 1));
}

void TstAppDiagnosticsWindows::consoleOpenToggles()
{
    TfrmTestSql *console = openConsole();
    QVERIFY(console);
    QCOMPARE(console->windowTitle(), QStringLiteral("Запрос SQL"));
    QCOMPARE(console->openAction()->shortcut(), QKeySequence(Qt::Key_F8));
    // The statement it starts with runs on this server.
    QCOMPARE(console->queryMemo()->toPlainText(),
             QStringLiteral("select * from information_schema.tables"));
    // The first press runs the statement the console starts with and the second closes it again,
    // so the toggle starts the next part closed.
    console->actOpenQryExecute();
    QVERIFY(console->result()->Active());
    console->actOpenQryExecute();

    console->queryMemo()->setPlainText(
        QStringLiteral("select MEASURE_ID from zolt.MEASURE where MEASURE_ID < 0"));
    console->actOpenQryExecute();
    QVERIFY(console->result()->Active());
    QCOMPARE(console->openAction()->text(), QStringLiteral("Close"));
    // The status reads "Selected <n>rec. Time: <s> sec", with seconds printed as in
    // consoleSeconds, so "3" and "0.25" both match.
    static const QRegularExpression selected(
        QStringLiteral("^Selected 0rec\\. Time: \\d+(\\.\\d+)? sec$"));
    QVERIFY2(selected.match(console->statusBar()->currentMessage()).hasMatch(),
             qPrintable(console->statusBar()->currentMessage()));

    // The toggle closes the result.
    console->actOpenQryExecute();
    QVERIFY(!console->result()->Active());
    QCOMPARE(console->openAction()->text(), QStringLiteral("Open"));
    QCOMPARE(console->statusBar()->currentMessage(), QString());

    // A failing query: its message in the status bar and the event log, the console usable.
    console->queryMemo()->setPlainText(QStringLiteral("select * from no_such_table"));
    console->actOpenQryExecute();
    QVERIFY(!console->result()->Active());
    QVERIFY(!console->statusBar()->currentMessage().isEmpty());
    QVERIFY(m_dmr->session().eventLog().lines().first().startsWith(QStringLiteral("ERROR: ")));
    console->queryMemo()->setPlainText(QStringLiteral("select 1 as N"));
    console->actOpenQryExecute();
    QCOMPARE(console->result()->RecordCount(), 1);

    // A window activated again closes its result.
    m_main->OpenChildWindow(QStringLiteral("TfrmTestSql"), 1);
    QVERIFY(!console->result()->Active());
}

void TstAppDiagnosticsWindows::consoleExecutesInOrder_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("stored");
    // Answering Yes keeps both statements' work, giving "a" then "ab"; answering No undoes the
    // insert, so the row is missing and the value reads as an empty string.
    QTest::newRow("kept") << true << QStringLiteral("ab");
    QTest::newRow("undone") << false << QString();
}

void TstAppDiagnosticsWindows::consoleExecutesInOrder()
{
    QFETCH(bool, keep);
    QFETCH(QString, stored);
    // Removes any row left by an earlier run, so the insert cannot collide with it.
    QVERIFY(m_db.execAsOwner(QStringLiteral("delete from zolt.MEASURE where MEASURE_ID = 951")));
    TfrmTestSql *console = openConsole();
    QVERIFY(console);
    // The update only finds the row the insert before it wrote.
    console->queryMemo()->setPlainText(QStringLiteral(
        "insert into zolt.MEASURE (MEASURE_ID, SHORTNAME) values (951, 'a');\n"
        "update zolt.MEASURE set SHORTNAME = SHORTNAME || 'b' where MEASURE_ID = 951;"));
    // The answer is queued before executing because the question comes up in the middle of the
    // execution.
    m_prompts->answer(keep ? Prompts::Yes : Prompts::No);
    console->actExecuteQryExecute();
    // The counts add up: one inserted row plus one updated row make 2.
    QCOMPARE(m_prompts->texts(Prompts::Kind::Question),
             QStringList{QStringLiteral("Изменено строк: 2.\nСохранить изменения в базе данных?")});
    static const QRegularExpression timing(QStringLiteral("^Execute time: \\d+(\\.\\d+)? sec$"));
    QVERIFY2(timing.match(console->statusBar()->currentMessage()).hasMatch(),
             qPrintable(console->statusBar()->currentMessage()));
    QCOMPARE(m_db.valueAsOwner(
                     QStringLiteral("select SHORTNAME from zolt.MEASURE where MEASURE_ID = 951"))
                 .toString(),
             stored);
    // Whether kept or undone, the transaction is finished afterwards.
    QVERIFY(!m_dmr->session().inTransaction());
}

void TstAppDiagnosticsWindows::failingStatementOpensProblemReport()
{
    TfrmTestSql *console = openConsole();
    QVERIFY(console);
    QString errors;
    QString title;
    // Rejecting the dialog both records the report and lets the execution return.
    m_prompts->onDialog([&](QDialog *dialog) {
        title = dialog->windowTitle();
        if (auto *report = qobject_cast<TfrmBugReport *>(dialog))
            errors = report->errorText();
        return int(QDialog::Rejected);
    });
    // The first statement succeeds and the second fails, so the report comes from part way through
    // the script.
    console->queryMemo()->setPlainText(QStringLiteral("select 1; drop table zolt.no_such_table"));
    console->actExecuteQryExecute();
    QCOMPARE(title, QStringLiteral("Отчет о проблеме"));
    // The error text ends with a carriage return followed by the failing statement.
    QVERIFY2(errors.endsWith(QStringLiteral("\rdrop table zolt.no_such_table")),
             qPrintable(errors));
    // Even after the failure, the status bar shows the execution time.
    QVERIFY(console->statusBar()->currentMessage().startsWith(QStringLiteral("Execute time: ")));

    // Any error text, as the exception handler hands it, appears as given.
    m_prompts->onDialog([&](QDialog *dialog) {
        errors = dialog->findChild<QPlainTextEdit *>(QStringLiteral("memoErrors"))->toPlainText();
        return int(QDialog::Rejected);
    });
    // Returns false when the report is rejected; the text shows in the errors memo exactly as
    // given.
    QVERIFY(!ShowBugReport(QStringLiteral("Access violation at address 0")));
    QCOMPARE(errors, QStringLiteral("Access violation at address 0"));
}

namespace {

// Throws from its event handler on a user event, so an exception passes through event delivery.
class Faulty : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("ware card 17 has no type");
        return QObject::event(event);
    }
};

} // namespace

void TstAppDiagnosticsWindows::exceptionOpensProblemReport()
{
    QStringList reports;
    const auto capture = [&](QDialog *dialog) {
        if (auto *report = qobject_cast<TfrmBugReport *>(dialog))
            reports << report->errorText();
        return int(QDialog::Rejected);
    };
    m_prompts->onDialog(capture);
    Faulty faulty;
    QEvent event(QEvent::User);
    // The exception is caught during delivery, and sendEvent reports the event as not handled
    // instead of letting it escape.
    QCOMPARE(QCoreApplication::sendEvent(&faulty, &event), false);
    // The exception's message reaches the problem report once, and no plain error box is shown
    // next to it.
    QCOMPARE(reports, QStringList{QStringLiteral("ware card 17 has no type")});
    QVERIFY(m_prompts->texts(Prompts::Kind::Error).isEmpty());
}

void TstAppDiagnosticsWindows::problemReportSendsThroughTransport()
{
    // Removes the error log so that its presence at the end shows the report wrote it before
    // attaching.
    QFile::remove(m_dmr->session().errorLogFile());
    m_dmr->session().eventLog().clear();
    // Logged in order one, two, three; the trace lists them newest first.
    for (const char *line : {"one", "two", "three"})
        m_dmr->LogEvent(QString::fromLatin1(line));
    QStringList arguments;
    int exitCode = 0;
    // The runner's exit code comes from exitCode, which stays 0 here, so the send succeeds.
    KvMailTransport transport{QStringLiteral("xdg-email"),
                              [&](const QString &, const QStringList &a) {
                                  arguments = a;
                                  return exitCode;
                              },
                              {}};
    TfrmBugReport report(TfrmBugReport::Kind::Bug, QStringLiteral("X"), &m_dmr->session(),
                         transport);
    // Preview is on by default; after a successful send the comment memo shows the body.
    QCOMPARE(report.findChild<QCheckBox *>(QStringLiteral("chkPreview"))->isChecked(), true);
    auto *comment = report.findChild<QPlainTextEdit *>(QStringLiteral("memoMsgContent"));
    comment->setPlainText(QStringLiteral("comment"));

    // Without the sender's address nothing is sent and the window stays.
    report.findChild<QLineEdit *>(QStringLiteral("edtSenderAddr"))->clear();
    report.SendExecute();
    QCOMPARE(report.lastMailError(), QStringLiteral("Unable to send email message.\n\nReason: "
                                                    "Sender email address not specified."));
    // A refused send leaves the dialog open with no result, and the runner is never called.
    QCOMPARE(report.result(), 0);
    QVERIFY(arguments.isEmpty());

    report.findChild<QLineEdit *>(QStringLiteral("edtSenderAddr"))
        ->setText(QStringLiteral("me@example.com"));
    // The comment is set again so the body's comment section holds just "comment".
    comment->setPlainText(QStringLiteral("comment"));
    report.SendExecute();
    QCOMPARE(report.result(), int(QDialog::Accepted));
    const QString body = arguments.value(arguments.indexOf(QStringLiteral("--body")) + 1);
    // The window shows what it sent.
    QCOMPARE(comment->toPlainText(), QString(body).replace(QStringLiteral("\r\n"), "\n"));
    QVERIFY2(body.startsWith(QStringLiteral("[comment]\r\ncomment\r\n[/comment]\r\n[bug]\r\nX\r\n"
                                            "[/bug]\r\n[trace]\r\n")),
             qPrintable(body));
    QVERIFY2(body.endsWith(QStringLiteral("three\r\ntwo\r\none\r\n\r\n[/trace]\r\n")),
             qPrintable(body));
    QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("--subject")) + 1),
             "[BUG] korvel " + GetProgramVersion());
    // The program's log file goes along.
    QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("--attach")) + 1),
             m_dmr->session().errorLogFile());
    QVERIFY(QFile(m_dmr->session().errorLogFile()).exists());
}

void TstAppDiagnosticsWindows::aboutWindow()
{
    TfrmAbout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("О программе.."));
    QCOMPARE(about.property("helpContext").toInt(), 20000);
    // About stays above the other windows.
    QVERIFY(about.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("Версия: ") + GetProgramVersion());
    // The version shown is also pinned to the exact version string.
    QCOMPARE(GetProgramVersion(), QStringLiteral("0.1.0.0"));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblWeb"))->text(),
             QStringLiteral("Web сайт:"));
    auto *close = about.findChild<QPushButton *>(QStringLiteral("btnClose"));
    QCOMPARE(close->text(), QStringLiteral("Закрыть"));
    about.show();
    close->click();
    QVERIFY(!about.isVisible());
}

void TstAppDiagnosticsWindows::helpTopicOfEveryContext_data()
{
    QTest::addColumn<int>("context");
    // Every help context used by the program's windows must resolve to a topic in the built
    // collection.
    for (int context : {3000, 4100, 4300, 6100, 6200, 6300, 6400, 7100, 7410, 7110, 7200, 7300,
                        7310, 7400, 7500, 7510, 20000, 7000, 7010, 7020, 7030, 7040, 7050, 7060,
                        7070, 7080, 7085, 7090, 7095, 7096, 7097})
        QTest::addRow("%d", context) << context;
}

QString TstAppDiagnosticsWindows::copyHelpCollection(const QTemporaryDir &dir)
{
    // The engine writes beside the collection: a copy keeps the staged one as built.
    const QDir built = QFileInfo(QStringLiteral(KORVEL_HELP_COLLECTION)).dir();
    for (const QString &name : {QStringLiteral("korvel.qhc"), QStringLiteral("korvel.qch")})
        QFile::copy(built.filePath(name), dir.filePath(name));
    return dir.filePath(QStringLiteral("korvel.qhc"));
}

void TstAppDiagnosticsWindows::helpTopicOfEveryContext()
{
    QFETCH(int, context);
    QTemporaryDir copy;
    TfrmHelp help(copyHelpCollection(copy));
    const QUrl topic = help.TopicUrl(context);
    QVERIFY2(topic.isValid(), "no topic for the context");
    // Showing a context must load exactly the page that TopicUrl resolves to.
    QVERIFY(help.ShowContext(context));
    QCOMPARE(help.browser()->source(), topic);
    // The page has a heading and leads back to the contents.
    const QString page = QString::fromUtf8(help.engine()->fileData(topic));
    QVERIFY2(page.contains(QStringLiteral("<h1>")), qPrintable(topic.toString()));
    QVERIFY(page.contains(QStringLiteral("href=\"index.html\"")));
    // The rendered page has a see-also section.
    QVERIFY(help.browser()->toPlainText().contains(QStringLiteral("См. также")));
}

void TstAppDiagnosticsWindows::helpPagesLinked()
{
    // Every link of every page leads to a page of the help, and every page is reached from
    // some other page.
    const QDir sources(QStringLiteral(KORVEL_HELP_SOURCES));
    const QStringList pages = sources.entryList({QStringLiteral("*.html")}, QDir::Files);
    // Only links of the form href="file" match; links that carry a fragment and fragment-only
    // links do not match, so they are not checked.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)\""));
    QSet<QString> reached;
    for (const QString &name : pages) {
        QFile file(sources.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &m : link.globalMatch(text)) {
            const QString target = m.captured(1);
            // Style sheets are not pages, so they are left out of both checks.
            if (target.endsWith(QLatin1String(".css")))
                continue;
            QVERIFY2(pages.contains(target), qPrintable(name + QStringLiteral(" -> ") + target));
            // A page linking to itself does not count as reaching it.
            if (target != name)
                reached.insert(target);
        }
    }
    for (const QString &name : pages)
        QVERIFY2(name == QLatin1String("index.html") || reached.contains(name), qPrintable(name));
}

void TstAppDiagnosticsWindows::f1ShowsTopicOfModalWindow()
{
    QTemporaryDir copy;
    // HelpFileName is global, so it is saved here and restored at the end for the tests that
    // follow.
    const QString installed = HelpFileName;
    HelpFileName = copyHelpCollection(copy);
    {
        TfrmAbout about;
        about.setWindowModality(Qt::ApplicationModal);
        about.show();
        QCOMPARE(QApplication::activeModalWidget(), &about);
        // F1 goes to the active modal window, which opens help as its child at its own context,
        // 20000.
        QTest::keyClick(about.findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::Key_F1);
        auto *help = about.findChild<TfrmHelp *>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->browser()->source(), help->TopicUrl(20000));
        QVERIFY(help->browser()->source().path().endsWith(QStringLiteral("/about.html")));
    }
    // In the main window F1 asks for the topic of the main window itself when no child window
    // has one.
    QCOMPARE(KvHelp::CurrentHelpContext(), 3000);

    HelpFileName = QStringLiteral("/nowhere/DOC/korvel.qhc");
    // A collection that is missing fails to show and reports its path in an error prompt.
    QVERIFY(!KvHelp::ShowHelpContext(3000));
    QCOMPARE(m_prompts->texts(Prompts::Kind::Error),
             QStringList{QStringLiteral("Файл: /nowhere/DOC/korvel.qhc не найден")});
    HelpFileName = installed;
}

int main(int argc, char *argv[])
{
    // The program's application object: it reports exceptions of the event loop.
    KvApplication app(argc, argv);
    // Without this, closing the shell's windows in cleanup would make the application quit before
    // the remaining tests run.
    QApplication::setQuitOnLastWindowClosed(false);
    TstAppDiagnosticsWindows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app_diagnostics_windows.moc"
