// "korvel print" run as a user runs it, against the demonstration data: the PDF of a store
// order, an invoice, a delivery application, a month and a summary act reads the same as the
// one the document window's preview prints; the stock reports and a protocol are written;
// wrong connections, passwords, documents and arguments give one line on standard error and a
// non-zero exit, and leave the output file alone.

#include "DocPrintDriver.h"
#include "KV_ClientDataSet.h"
#include "KvWindowRegistry.h"
#include "PdfText.h"
#include "SchemaScripts.h"
#include "ShellFixture.h"
#include "WarehouseRegistration.h"
#include "WorksRegistration.h"
#include "frmuDocWindow.h"
#include "uPeriodActions.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

// m_db, m_dm, m_main, m_dir and the case methods used below come from CaseShellFixture.
class TstAppPrintCommand : public QObject, private CaseShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void printsAsThePreview_data();
    void printsAsThePreview();
    void printsWithoutPreviewWindow_data();
    void printsWithoutPreviewWindow();
    void refusals_data();
    void refusals();
    void helpListsTheCommand();

private:
    // The connections folder inside the current case's folder, passed to every run.
    QString connections() const { return m_dir->filePath(QStringLiteral("CONNECTIONS")); }
    // Runs the staged program with the arguments after "print" and the password given
    // (null: KORVEL_PASSWORD not set); the process has finished.
    QProcess *korvel(const QStringList &arguments, const QString &password = "vyrt");
    // The arguments every successful run shares: the DEMO connection, the DEMO user, the case's
    // connections folder and the output path.
    QStringList common(const QString &output) const;
};

void TstAppPrintCommand::initTestCase()
{
    // Test mode points QStandardPaths at test locations, away from the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    registerWarehouse();
    registerWorks();
}

void TstAppPrintCommand::init()
{
    newCase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    const QString demo = demonstrationData();
    QVERIFY(!demo.isEmpty());
    QVERIFY(showShellOnCase({demo}));
    ReportFormsPath = QStringLiteral(KORVEL_FORMS_DIR "/"); // after the main window's defaults
    // Polls for up to 10 s until the configuration dataset is open before any test body runs.
    QTRY_VERIFY_WITH_TIMEOUT(m_dm->cdsMainCFG()->Active(), 10000);
}

void TstAppPrintCommand::cleanup()
{
    closeCase();
}

QProcess *TstAppPrintCommand::korvel(const QStringList &arguments, const QString &password)
{
    // Parented to the test object, so each process is deleted with it rather than at the end of
    // each test function.
    auto *process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the command chooses its own
    // DISPLAY is removed as well, so the command cannot reach a display either.
    env.remove(QStringLiteral("DISPLAY"));
    // A null password removes the variable, while an empty one would still set it to "".
    if (password.isNull())
        env.remove(QStringLiteral("KORVEL_PASSWORD"));
    else
        env.insert(QStringLiteral("KORVEL_PASSWORD"), password);
    process->setProcessEnvironment(env);
    // No terminal to ask the password on.
    process->setStandardInputFile(QProcess::nullDevice());
    // setsid in the child leaves the controlling terminal, so with standard input null there is
    // nowhere to ask for a password; the "no password, no terminal" row depends on this.
    process->setChildProcessModifier([] { ::setsid(); });
    process->start(QStringLiteral(KORVEL_PROGRAM), QStringList{QStringLiteral("print")} + arguments);
    // The result is not checked; callers read the exit code and standard error afterwards.
    process->waitForFinished(120000);
    return process;
}

QStringList TstAppPrintCommand::common(const QString &output) const
{
    return {QStringLiteral("--connection"), QStringLiteral("DEMO"), QStringLiteral("--user"),
            QStringLiteral("DEMO"), QStringLiteral("--connections"), connections(),
            QStringLiteral("--output"), output};
}

void TstAppPrintCommand::printsAsThePreview_data()
{
    // doc is the --doc name, window the document window's class, and table the zolt table whose
    // largest id is printed.
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");

    QTest::newRow("store order") << "storeorder"
                                 << "TfrmStoreOrder"
                                 << "StoreOrder";
    QTest::newRow("invoice") << "invoice"
                             << "TfrmConstrObjInvoice"
                             << "ConstrObjInvoice";
    QTest::newRow("month act") << "monthact"
                               << "TfrmMonthWorkAct"
                               << "MonthWorkAct";
    QTest::newRow("delivery application") << "application"
                                          << "TfrmDeliveryApplication"
                                          << "DeliveryApplication";
    QTest::newRow("summary act") << "summaryact"
                                 << "TfrmCommonWorkAct"
                                 << "CommonWorkAct";
}

void TstAppPrintCommand::printsAsThePreview()
{
    QFETCH(QString, doc);
    QFETCH(QString, window);
    QFETCH(QString, table);
    // For table StoreOrder this runs select max(StoreOrder_Id)::text from zolt.StoreOrder; the
    // text goes to --id unchanged.
    const QString id =
        m_db->valueAsOwner(QStringLiteral("select max(%1_Id)::text from zolt.%1").arg(table))
            .toString();
    QVERIFY(!id.isEmpty());

    KvOpenChildWindow(window, 1);
    QMdiSubWindow *sub = m_main->mdiArea()->activeSubWindow();
    auto *w = sub ? qobject_cast<TfrmDocWindow *>(sub->widget()) : nullptr;
    QVERIFY(w);
    w->periodActions()->SetPeriodKind(0);
    QVERIFY(w->LocateDocument(id.toLongLong()));
    // The preview's text is the reference the command's PDF must match.
    const QString preview =
        printedText(w, m_main->mdiArea(), m_dir->filePath(QStringLiteral("preview.pdf")));
    QVERIFY(!preview.isEmpty());

    const QString pdf = m_dir->filePath(QStringLiteral("printed.pdf"));
    QProcess *p = korvel(common(pdf) + QStringList{QStringLiteral("--doc"), doc,
                                                   QStringLiteral("--id"), id});
    QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    // The command's PDF is extracted with -raw and its whitespace collapsed before the comparison.
    QCOMPARE(pdfText(pdf, QStringLiteral("-raw")).simplified(), preview);
}

void TstAppPrintCommand::printsWithoutPreviewWindow_data()
{
    QTest::addColumn<QStringList>("arguments"); // MONTH: the first store order's month
    QTest::addColumn<QString>("expected");

    QTest::newRow("balance") << QStringList{"--report", "balance", "--month", "MONTH"}
                             << "Январь";
    QTest::newRow("stock book") << QStringList{"--report", "stockbook", "--month", "MONTH"}
                                << "Книга учета товаров";
    QTest::newRow("protocol") << QStringList{"--doc", "protocol", "--id", "1"}
                              << "ПРОТОКОЛ № 1";
}

// The stock reports and the quality protocol, whose previews are modal or stand alone.
void TstAppPrintCommand::printsWithoutPreviewWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // The month of the earliest store order; a first date of 2004-01-15 turns MONTH into
    // "2004-01".
    const QDate first =
        m_db->valueAsOwner(QStringLiteral("select min(OrderDate) from zolt.StoreOrder")).toDate();
    QVERIFY(first.isValid());
    arguments.replaceInStrings(QStringLiteral("MONTH"), first.toString(QStringLiteral("yyyy-MM")));
    const QString pdf = m_dir->filePath(QStringLiteral("printed.pdf"));
    QProcess *p = korvel(common(pdf) + arguments);
    QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    // Here the text only needs to contain the expected heading, not match a preview.
    const QString text = pdfText(pdf).simplified();
    QVERIFY2(text.contains(expected), qPrintable(text));
}

void TstAppPrintCommand::refusals_data()
{
    QTest::addColumn<QStringList>("arguments"); // "OUT" stands for the output file
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("exitCode");

    // The shared prefix for most rows; its OUT is replaced in refusals.
    const QStringList demo{"--connection", "DEMO", "--user", "DEMO", "--output", "OUT"};
    const QStringList order{"--doc", "storeorder", "--id", "1"};
    QTest::newRow("unknown connection")
        << QStringList{"--connection", "NOSUCH", "--user", "DEMO", "--output", "OUT"} + order
        << "vyrt"
        << "подключения NOSUCH нет" << 1;
    QTest::newRow("wrong password") << demo + order << "wrong"
                                    << "не удалось войти в DEMO как DEMO" << 1;
    // A null QString removes KORVEL_PASSWORD. Rows that exit with 2 are argument or setup
    // problems, while an unknown connection, a failed login and a missing record exit with 1.
    QTest::newRow("no password, no terminal") << demo + order << QString() << "пароль не задан"
                                              << 2;
    QTest::newRow("no such document")
        << demo + QStringList{"--doc", "invoice", "--id", "987654"} << "vyrt"
        << "документа с кодом 987654 нет" << 1;
    QTest::newRow("no such protocol")
        << demo + QStringList{"--doc", "protocol", "--id", "987654"} << "vyrt"
        << "протокола с кодом 987654 нет" << 1;
    QTest::newRow("bad --doc") << demo + QStringList{"--doc", "receipt", "--id", "1"} << "vyrt"
                               << "неизвестный документ receipt" << 2;
    QTest::newRow("id not a number") << demo + QStringList{"--doc", "invoice", "--id", "first"}
                                     << "vyrt"
                                     << "код документа first не число" << 2;
    // Giving --doc and --report together is refused.
    QTest::newRow("doc and report") << demo + order + QStringList{"--report", "balance"} << "vyrt"
                                    << "задайте --doc и --id или --report и --month" << 2;
    // Month 13 is refused, not carried into the next year.
    QTest::newRow("bad month") << demo + QStringList{"--report", "balance", "--month", "2004-13"}
                               << "vyrt"
                               << "месяц 2004-13 не в виде ГГГГ-ММ" << 2;
    QTest::newRow("password argument") << demo + order + QStringList{"--password", "vyrt"}
                                       << "vyrt"
                                       << "пароль не передается в командной строке" << 2;
    QTest::newRow("no output") << QStringList{"--connection", "DEMO", "--user", "DEMO"} + order
                               << "vyrt"
                               << "не задан параметр --output" << 2;
}

void TstAppPrintCommand::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, password);
    QFETCH(QString, said);
    QFETCH(int, exitCode);
    // A file of the name is there from before: a refusal leaves it as it was.
    const QString pdf = m_dir->filePath(QStringLiteral("refused.pdf"));
    QFile earlier(pdf);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    // The anchored pattern replaces only an argument equal to OUT, not one that merely contains
    // it.
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^OUT$")), pdf);
    // --connections is appended to every row, so even the row without --output names the folder.
    QProcess *p = korvel(arguments + QStringList{QStringLiteral("--connections"), connections()},
                         password);
    const QString err = QString::fromUtf8(p->readAllStandardError());
    QCOMPARE(p->exitCode(), exitCode);
    QVERIFY2(err.startsWith(QStringLiteral("korvel print: ")) && err.contains(said),
             qPrintable(err));
    // After trimming, no newline may remain: the whole message is one line.
    QCOMPARE(err.trimmed().count(QLatin1Char('\n')), 0); // one line
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    // Nor may a file named like the output with .part appended be left behind.
    QVERIFY(!QFile::exists(pdf + QStringLiteral(".part")));
}

void TstAppPrintCommand::helpListsTheCommand()
{
    QProcess p;
    // --help is given without print, and the environment is inherited, unlike in korvel().
    p.start(QStringLiteral(KORVEL_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Each expected string must appear in the help on standard output.
    for (const char *expected : {"korvel print --connection", "--doc", "--report", "--month",
                                 "KORVEL_PASSWORD"})
        QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
}

QTEST_MAIN(TstAppPrintCommand)
#include "tst_app_print_command.moc"
