// The diagnostics engine: system information, mail to the maker, the log file's rotation.

#include "AppVars.h"
#include "KV_LogRotation.h"
#include "KV_MailMessage.h"
#include "KV_SqlConsole.h"
#include "KV_SupportMail.h"
#include "KV_SystemInfo.h"
#include "ProgramVersion.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

// Tests the diagnostics helpers without any window: memory figures parsed from meminfo text and
// formatted, the operating-system line, console timings in seconds, mail validation and the two
// mail transports, and log rotation by size.
class TstAppDiagnostics : public QObject
{
    Q_OBJECT
private slots:
    // Each test starts from application variables set up for the same program directory, so no
    // test depends on what an earlier one changed.
    void init() { InitAppVars(QStringLiteral("/opt/korvel/bin")); }
    void memoryLoad_data();
    void memoryLoad();
    void systemInfoText();
    void operatingSystemLine();
    void consoleSeconds_data();
    void consoleSeconds();
    void mailRefused_data();
    void mailRefused();
    void bugReportThroughXdgEmail();
    void tipWithoutMailProgramUsesMailto();
    void logFileRotates();
};

// Each row gives the raw meminfo text and the expected first line of the system-information text,
// which carries the load as a percentage with two decimals.
void TstAppDiagnostics::memoryLoad_data()
{
    QTest::addColumn<QByteArray>("meminfo");
    QTest::addColumn<QString>("firstLine");
    // Load is the used share of MemTotal: 524288 kB total with 131072 kB available leaves 393216
    // kB used, which is 75.00%; MemFree is ignored once MemAvailable is present.
    QTest::newRow("512 MB, 128 MB free")
        << QByteArray("MemTotal:         524288 kB\nMemFree:           65536 kB\n"
                      "MemAvailable:     131072 kB\nSwapTotal:        0 kB\n")
        << QStringLiteral("Загрузка памяти: 75.00%");
    // Two thirds used: 66.666... rounds half up to 66.67.
    QTest::newRow("rounded") << QByteArray("MemTotal: 3 kB\nMemAvailable: 1 kB\n")
                             << QStringLiteral("Загрузка памяти: 66.67%");
    // An old kernel without MemAvailable: free + buffers + cached.
    QTest::newRow("no MemAvailable")
        << QByteArray("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 100 kB\n")
        << QStringLiteral("Загрузка памяти: 75.00%");
    // With available equal to total, nothing is used, so the load is 0.00%.
    QTest::newRow("all free") << QByteArray("MemTotal: 1000 kB\nMemAvailable: 1000 kB\n")
                              << QStringLiteral("Загрузка памяти: 0.00%");
}

// Only the first line of the text is compared, so the operating-system name passed here has no
// effect on the result.
void TstAppDiagnostics::memoryLoad()
{
    QFETCH(QByteArray, meminfo);
    KvMemoryStatus status;
    QVERIFY(ParseMemInfo(meminfo, &status));
    QTEST(SystemInfoText(status, QStringLiteral("Linux")).section(QLatin1Char('\n'), 0, 0),
          "firstLine");
}

// Reads a meminfo file from disk rather than a byte array; the values are in kB and come back in
// bytes.
void TstAppDiagnostics::systemInfoText()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meminfo"));
    QFile fake(file);
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("MemTotal:  524288 kB\nMemAvailable:  131072 kB\nSwapTotal:  1024 kB\n"
               "SwapFree:  512 kB\n");
    fake.close();
    const KvMemoryStatus status = ReadMemoryStatus(file);
    // Physical sizes are kB times 1024 (524288 kB gives 536870912). The virtual sizes add swap:
    // 524288 + 1024 = 525312 kB gives 537919488, and 131072 + 512 = 131584 kB gives 134742016. The
    // OS line is followed by an empty line.
    QCOMPARE(SystemInfoText(status, QStringLiteral("Linux 6.1 (Build 0 Debian)")),
             QStringLiteral("Загрузка памяти: 75.00%\n"
                            "Всего физической: 536870912\n"
                            "Доступно физической: 134217728\n"
                            "Всего виртуальной: 537919488\n"
                            "Доступно виртуальной: 134742016\n\n"
                            "Linux 6.1 (Build 0 Debian)\n\n"));
    // No file: zeros, no division by zero.
    QCOMPARE(MemoryLoadHundredths(ReadMemoryStatus(dir.filePath(QStringLiteral("none")))), 0);
    // Text without MemTotal is refused, and a null status pointer is accepted when parsing fails.
    QVERIFY(!ParseMemInfo("SwapTotal: 5 kB\n", nullptr));
}

void TstAppDiagnostics::operatingSystemLine()
{
    // The kernel release keeps only major.minor for the version, its third number becomes the
    // build (76), and the distribution name follows it inside the parentheses.
    QCOMPARE(OperatingSystemLine(QStringLiteral("linux"), QStringLiteral("6.1.76-1-amd64"),
                                 QStringLiteral("Debian GNU/Linux 12 (bookworm)")),
             QStringLiteral("Linux 6.1 (Build 76 Debian GNU/Linux 12 (bookworm))"));
    // A release with no third number gives build 0, and an empty distribution name leaves nothing
    // after it.
    QCOMPARE(OperatingSystemLine(QStringLiteral("linux"), QStringLiteral("5.10"), QString()),
             QStringLiteral("Linux 5.10 (Build 0)"));
}

// Milliseconds become seconds with no trailing zeros: 3000 gives "3", not "3.0", and 1 ms keeps
// all three decimals.
void TstAppDiagnostics::consoleSeconds_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0");
    QTest::newRow("quarter") << qint64(250) << QStringLiteral("0.25");
    QTest::newRow("whole") << qint64(3000) << QStringLiteral("3");
    QTest::newRow("one ms") << qint64(1) << QStringLiteral("0.001");
}

void TstAppDiagnostics::consoleSeconds()
{
    QFETCH(qint64, ms);
    QTEST(ConsoleSeconds(ms), "seconds");
}

// Each row leaves out one required part; the reason is wrapped in the common "Unable to send"
// message with a final period.
void TstAppDiagnostics::mailRefused_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no recipient") << "" << "me@example.com" << "text"
                                  << "Target email address not specified";
    QTest::newRow("no sender") << "to@example.com" << "" << "text"
                               << "Sender email address not specified";
    QTest::newRow("nothing to send") << "to@example.com" << "me@example.com" << ""
                                     << "Tried to send an empty message (no content or "
                                        "attachment)";
}

void TstAppDiagnostics::mailRefused()
{
    QFETCH(QString, recipient);
    QFETCH(QString, sender);
    QFETCH(QString, body);
    QFETCH(QString, reason);
    KvMailMessage message;
    message.recipientAddress = recipient;
    message.senderAddress = sender;
    message.body = body;
    bool ran = false;
    // The runner only records that it was called; the empty URL opener is never needed because
    // validation fails first.
    KvMailTransport transport{QStringLiteral("/usr/bin/xdg-email"),
                              [&](const QString &, const QStringList &) {
                                  ran = true;
                                  return 0;
                              },
                              {}};
    QCOMPARE(SendMailMessage(message, transport),
             QStringLiteral("Unable to send email message.\n\nReason: %1.").arg(reason));
    // Validation happens before the transport, so a refused message never starts the mail program.
    QVERIFY(!ran);
}

void TstAppDiagnostics::bugReportThroughXdgEmail()
{
    // The trace lines are given newest first and the body keeps that order.
    const QStringList trace{QStringLiteral("third"), QStringLiteral("second"),
                            QStringLiteral("first")};
    const QString body = KvSupport::BugReportBody(QStringLiteral("Нажал «Сохранить»"),
                                                  QStringLiteral("Деление на ноль"), &trace);
    // Each section is wrapped in bracket markers with CRLF line ends; the trace section ends its
    // last line and then adds one more empty line.
    QCOMPARE(body, QStringLiteral("[comment]\r\nНажал «Сохранить»\r\n[/comment]\r\n"
                                  "[bug]\r\nДеление на ноль\r\n[/bug]\r\n"
                                  "[trace]\r\nthird\r\nsecond\r\nfirst\r\n\r\n[/trace]\r\n"));
    // The two files become --attach arguments in the order given.
    const KvMailMessage message = KvSupport::BugReportMessage(
        QString(), QStringLiteral("ivanov@example.com"), body,
        {QStringLiteral("/tmp/shot.png"), QStringLiteral("/home/u/korvel.log")}, true);
    QString program;
    QStringList arguments;
    KvMailTransport transport{QStringLiteral("/usr/bin/xdg-email"),
                              [&](const QString &p, const QStringList &a) {
                                  program = p;
                                  arguments = a;
                                  return 0;
                              },
                              {}};
    QCOMPARE(SendMailMessage(message, transport), QString());
    QCOMPARE(program, QStringLiteral("/usr/bin/xdg-email"));
    // The argument order is fixed: encoding flag, subject with the program version, body, one
    // --attach per file, and the support address last.
    QCOMPARE(arguments,
             (QStringList{"--utf8", "--subject", "[BUG] korvel " + GetProgramVersion(), "--body",
                          body, "--attach", "/tmp/shot.png", "--attach", "/home/u/korvel.log",
                          KvSupport::SupportAddress()}));
    QCOMPARE(message.recipientName, QStringLiteral("korvel-bug"));

    // An empty comment still sends: the markers make the body.
    const QString empty = KvSupport::BugReportBody(QString(), QString(), nullptr);
    // With no trace pointer, the trace section is left out and the body has no closing CRLF.
    QCOMPARE(empty, QStringLiteral("[comment]\r\n\r\n[/comment]\r\n[bug]\r\n\r\n[/bug]"));

    // The mail program's failure reaches the user with its reason.
    transport.run = [](const QString &, const QStringList &) { return 2; };
    QCOMPARE(SendMailMessage(message, transport),
             QStringLiteral("Unable to send email message.\n\nReason: xdg-email triggered an "
                            "error (Attachment not found)."));
}

// With no program path and no runner, only the URL opener is available, so the message is opened
// as a mailto link.
void TstAppDiagnostics::tipWithoutMailProgramUsesMailto()
{
    const KvMailMessage message = KvSupport::TipMessage(
        QStringLiteral("Иван"), QStringLiteral("ivanov@example.com"),
        KvSupport::TipBody(QStringLiteral("Добавить отчёт & итоги")), {}, false);
    // The ampersand stays literal in the body and is only escaped later inside the URL query.
    QCOMPARE(message.body, QStringLiteral("[tip]\r\nДобавить отчёт & итоги\r\n[/tip]"));
    QUrl opened;
    KvMailTransport transport{QString(), {}, [&](const QUrl &url) {
                                  opened = url;
                                  return true;
                              }};
    QCOMPARE(SendMailMessage(message, transport), QString());
    QCOMPARE(opened.scheme(), QStringLiteral("mailto"));
    QCOMPARE(opened.path(), KvSupport::SupportAddress());
    const QUrlQuery query(opened);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             "[TIP] korvel " + GetProgramVersion());
    // Fully decoding the query must give back the body exactly, which shows that the ampersand and
    // the CRLFs were encoded.
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), message.body);
}

// RotateIfFull(path, limit, copies) returns whether it moved the log aside; a log that was moved
// no longer exists under its own name.
void TstAppDiagnostics::logFileRotates()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("korvel.log"));
    // Each call rewrites the log from scratch, so its size is exactly the length of the text.
    const auto write = [&](const QByteArray &text) {
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("small");
    // Five bytes are below the 100-byte limit, so nothing rotates and the log stays.
    QVERIFY(!KvLogRotation::RotateIfFull(log, 100, 2));
    QVERIFY(QFile::exists(log));

    // Each generation is exactly 100 bytes; reaching the limit is enough to rotate, so three
    // writes cause three rotations.
    for (const QByteArray &generation : {QByteArray(100, 'a'), QByteArray(100, 'b'),
                                         QByteArray(100, 'c')}) {
        write(generation);
        QVERIFY(KvLogRotation::RotateIfFull(log, 100, 2));
        QVERIFY(!QFile::exists(log));
    }
    // Two copies kept, newest first; the oldest gone.
    const auto content = [&](int n) {
        // Copy n is read by its first byte only, which tells the generations apart; a missing copy
        // reads as empty.
        QFile file(KvLogRotation::CopyName(log, n));
        return file.open(QIODevice::ReadOnly) ? file.readAll().left(1) : QByteArray();
    };
    QCOMPARE(content(1), QByteArray("c"));
    QCOMPARE(content(2), QByteArray("b"));
    // With two copies kept, the third rotation pushed "a" out instead of keeping it as copy 3.
    QVERIFY(!QFile::exists(KvLogRotation::CopyName(log, 3)));
}

QTEST_GUILESS_MAIN(TstAppDiagnostics)
#include "tst_app_diagnostics.moc"
