// The ledger check on the demonstration data: a stored figure set wrong by hand is found with
// its document and left alone, then mended by the fix; a repeated number is reported; the
// administration command does the same with its exit status.

#include "DbUpgrade.h"
#include "KV_LedgerCheck.h"
#include "KV_db.h"
#include "SchemaScripts.h"
#include "TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <memory>

// Each test function gets its own database loaded with the demonstration data; the checks run
// through an owner session or through the administration script.
class TstAppLedgerCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void demonstrationDataAgrees();
    void wrongFigureFoundThenMended_data();
    void wrongFigureFoundThenMended();
    void repeatedNumberReported_data();
    void repeatedNumberReported();
    void administrationCommand();

private:
    // Returns a bool and prints a warning instead of using QVERIFY, because QVERIFY returns void
    // and so can only be used in void test functions.
    bool openOwner();
    // Runs a single-value query as the owner and returns it as text; callers pass the select with
    // its from/where part.
    QString owner(const QString &sql) const { return m_db->valueAsOwner(sql).toString(); }
    // Starts the script and blocks until it finishes, then returns the process so the caller can
    // read its exit code and output.
    QProcess *runKorvelDb(const QStringList &args);

    // Built anew in init and destroyed in cleanup, so a change one test makes never reaches the
    // next.
    std::unique_ptr<TestDatabase> m_db;
    // Replaced on every openOwner call and reset in cleanup before the database.
    std::unique_ptr<KvSession> m_session;
};

void TstAppLedgerCheck::init()
{
    // Each test starts from a freshly created database with the demonstration script applied.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    const QString demo = demonstrationData();
    // An empty script means the demonstration data could not be found, and the test stops here.
    QVERIFY(!demo.isEmpty());
    QString error;
    QVERIFY2(m_db->execAsOwner(demo, &error), qPrintable(error));
}

void TstAppLedgerCheck::cleanup()
{
    // The session goes first because it holds a connection to the database destroyed on the next
    // line.
    m_session.reset();
    m_db.reset();
}

bool TstAppLedgerCheck::openOwner()
{
    // The previous session, if any, is replaced, so the new one sees changes made directly as
    // owner.
    m_session = std::make_unique<KvSession>();
    QString error;
    if (OpenOwnerSession(*m_session, m_db->params(), TestDatabase::ownerPassword(), &error))
        return true;
    qWarning("%s", qPrintable(error));
    return false;
}

void TstAppLedgerCheck::demonstrationDataAgrees()
{
    QVERIFY(openOwner());
    // Passing false makes this a check only; nothing is written.
    const KvLedgerResult result = CheckLedger(*m_session, false);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Duplicates and difference texts are collected only so that a failure shows every finding.
    QStringList found = result.duplicates;
    for (const KvLedgerDifference &d : result.differences)
        found << LedgerDifferenceText(d);
    QVERIFY2(result.clean(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TstAppLedgerCheck::wrongFigureFoundThenMended_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("column");
    // Each row names a table, its key column, the stored figure column, the document prefix the
    // difference carries, and the figure's label.
    QTest::addColumn<QString>("document"); // how the difference names the document
    QTest::addColumn<QString>("figure");

    QTest::newRow("card stock") << "WareCard"
                                << "WareCard_Id"
                                << "CurrentQuantity"
                                << "Карточка № "
                                << "остаток";
    QTest::newRow("required part") << "RequiredPart"
                                   << "RequiredPart_Id"
                                   << "CurrentQuantity"
                                   << "Объект "
                                   << "установленное количество";
    QTest::newRow("store order sum") << "StoreOrder"
                                     << "StoreOrder_Id"
                                     << "OrderSum"
                                     << "Приходный ордер № "
                                     << "сумма";
    QTest::newRow("invoice sum") << "ConstrObjInvoice"
                                 << "ConstrObjInvoice_Id"
                                 << "InvoiceSum"
                                 << "Накладная № "
                                 << "сумма";
    QTest::newRow("application tax") << "DeliveryApplication"
                                     << "DeliveryApplication_Id"
                                     << "Tax_Sum"
                                     << "Заявка № "
                                     << "сумма НДС";
    QTest::newRow("deduction") << "PercDeductionLst"
                               << "PercDeductionLst_Id"
                               << "PercDeduction_Sum"
                               << "Месячный акт № "
                               << "сумма удержания";
    QTest::newRow("month act sum") << "MonthWorkAct"
                                   << "MonthWorkAct_Id"
                                   << "Doc_Sum"
                                   << "Месячный акт № "
                                   << "сумма";
    QTest::newRow("summary act sum") << "CommonWorkAct"
                                     << "CommonWorkAct_Id"
                                     << "Doc_Sum"
                                     << "Сводный акт № "
                                     << "сумма";
}

void TstAppLedgerCheck::wrongFigureFoundThenMended()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, column);
    QFETCH(QString, document);
    QFETCH(QString, figure);
    // The first row of the table, its figure moved by 7.5.
    const QString where =
        QStringLiteral(" from zolt.%1 where %2 = (select min(%2) from zolt.%1)").arg(table, key);
    // Both values are read as text so they can be compared directly with the stored and computed
    // strings of a difference.
    const QString right = owner(QStringLiteral("select %1::text").arg(column) + where);
    QVERIFY(!right.isEmpty());
    // The figure is moved by 7.5 in the stored row only; for example a stored 10 becomes 17.5
    // while the value the check computes stays 10.
    QVERIFY(m_db->execAsOwner(
        QStringLiteral("update zolt.%1 set %2 = %2 + 7.5 where %3 = (select min(%3) from zolt.%1)")
            .arg(table, column, key)));
    const QString wrong = owner(QStringLiteral("select %1::text").arg(column) + where);
    // The session is opened after the change, so the check sees the altered figure.
    QVERIFY(openOwner());

    const KvLedgerResult check = CheckLedger(*m_session, false);
    QVERIFY2(check.ok, qPrintable(check.error));
    QVERIFY(!check.fixed);
    QStringList lines;
    bool found = false;
    for (const KvLedgerDifference &d : check.differences) {
        lines << LedgerDifferenceText(d);
        // A difference counts only if it names the document, the figure, the wrong stored value
        // and the right computed value; any other differences are listed on failure.
        found = found || (d.document.startsWith(document) && d.figure == figure &&
                          d.stored == wrong && d.computed == right);
    }
    QVERIFY2(found, qPrintable(lines.join(QLatin1Char('\n'))));
    // The check alone changes nothing.
    QCOMPARE(owner(QStringLiteral("select %1::text").arg(column) + where), wrong);

    // With true the check writes the computed figures back and sets fixed.
    const KvLedgerResult fix = CheckLedger(*m_session, true);
    QVERIFY2(fix.ok, qPrintable(fix.error));
    QVERIFY(fix.fixed);
    QCOMPARE(owner(QStringLiteral("select %1::text").arg(column) + where), right);
    // A fresh check confirms that no difference remains in any table, not just in the altered row.
    const KvLedgerResult after = CheckLedger(*m_session, false);
    QVERIFY2(after.ok, qPrintable(after.error));
    QVERIFY(after.differences.isEmpty());
}

void TstAppLedgerCheck::repeatedNumberReported_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("name");

    QTest::newRow("card") << "WareCard"
                          << "WareCard_Id"
                          << "Card_No"
                          << "UX_WARECARD_CARD_NO"
                          << "Карточка";
    QTest::newRow("store order") << "StoreOrder"
                                 << "StoreOrder_Id"
                                 << "StoreOrder_No"
                                 << "UX_STOREORDER_NO"
                                 << "Приходный ордер";
    QTest::newRow("invoice") << "ConstrObjInvoice"
                             << "ConstrObjInvoice_Id"
                             << "DocNo"
                             << "UX_CONSTROBJINVOICE_DOCNO"
                             << "Накладная";
    QTest::newRow("summary act") << "CommonWorkAct"
                                 << "CommonWorkAct_Id"
                                 << "Doc_No"
                                 << "UX_COMMONWORKACT_DOC_NO"
                                 << "Сводный акт";
}

void TstAppLedgerCheck::repeatedNumberReported()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, number);
    QFETCH(QString, index);
    QFETCH(QString, name);
    // A database restored without its unique index, a copy of the first row under a new key.
    QString error;
    QVERIFY2(m_db->execAsOwner(
                 QStringLiteral("drop index zolt.%3; "
                                "create temp table c as select * from zolt.%1 "
                                "where %2 = (select min(%2) from zolt.%1); "
                                "update c set %2 = %2 + 100000; "
                                "insert into zolt.%1 select * from c")
                     .arg(table, key, index),
                 &error),
             qPrintable(error));
    // The lowest key is the original row, since the copy's key is 100000 higher.
    const QString first = owner(
        QStringLiteral("select min(%1)::text from zolt.%2").arg(key, table));
    // The number shared by the original and its copy.
    const QString repeated = owner(QStringLiteral("select %1::text from zolt.%2 where %3 = %4")
                                       .arg(number, table, key, first));
    // The session is opened after the copy is inserted, so the check sees both rows.
    QVERIFY(openOwner());

    // With name "Карточка", number 12, key WareCard_Id and first key 3, the expected line is
    // "Карточка № 12 повторяется: WARECARD_ID 3, 100003".
    const QString expected = QStringLiteral("%1 № %2 повторяется: %3 %4, %5")
                                 .arg(name, repeated, key.toUpper(), first,
                                      QString::number(first.toLongLong() + 100000));
    // Even with fix set to true the duplicate is still reported, and the recheck below shows it
    // remains.
    const KvLedgerResult check = CheckLedger(*m_session, true);
    QVERIFY2(check.ok, qPrintable(check.error));
    QVERIFY2(check.duplicates.contains(expected), qPrintable(check.duplicates.join('\n')));
    // The fix leaves numbers to a person.
    const KvLedgerResult again = CheckLedger(*m_session, false);
    QVERIFY2(again.duplicates.contains(expected), qPrintable(again.duplicates.join('\n')));
}

QProcess *TstAppLedgerCheck::runKorvelDb(const QStringList &args)
{
    // The process is parented to the test object, so it lives until the test object is destroyed,
    // not only until the end of the test function.
    auto *process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEL_DB_CHECK"), QStringLiteral(KORVEL_DB_CHECK_PROGRAM));
    // PGPASSWORD is removed from the environment, so the script can only use the password file
    // passed below.
    env.remove(QStringLiteral("PGPASSWORD"));
    process->setProcessEnvironment(env);
    // The value of host() is used here both as the host and as the directory holding
    // owner.password.
    const QStringList connection{
        QStringLiteral("-h"), TestDatabase::host(), QStringLiteral("-d"), m_db->name(),
        QStringLiteral("--password-file"),
        QDir(TestDatabase::host()).filePath(QStringLiteral("owner.password"))};
    process->start(QStringLiteral("bash"), QStringList{QStringLiteral(KORVEL_DB_SCRIPT),
                                                       QStringLiteral("check")} +
                                               connection + args);
    // Waits up to two minutes; the process is returned even if it has not finished by then.
    process->waitForFinished(120000);
    return process;
}

void TstAppLedgerCheck::administrationCommand()
{
    const QString card = QStringLiteral(
        "select CurrentQuantity::text from zolt.WareCard where WareCard_Id = "
        "(select min(WareCard_Id) from zolt.WareCard)");
    const QString right = owner(card);
    // The first card's stock is lowered by one, so the stored value no longer matches what the
    // check computes.
    QVERIFY(m_db->execAsOwner(QStringLiteral(
        "update zolt.WareCard set CurrentQuantity = CurrentQuantity - 1 "
        "where WareCard_Id = (select min(WareCard_Id) from zolt.WareCard)")));
    const QString number = owner(QStringLiteral(
        "select Card_No::text from zolt.WareCard where WareCard_Id = "
        "(select min(WareCard_Id) from zolt.WareCard)"));

    QProcess *check = runKorvelDb({});
    QString out = QString::fromUtf8(check->readAllStandardOutput());
    // Exit code 1 means differences were found; the output must name the card by number, state the
    // stored stock, and mention the --fix option.
    QCOMPARE(check->exitCode(), 1);
    QVERIFY2(out.contains(QStringLiteral("Карточка № %1 ").arg(number)) &&
                 out.contains(QStringLiteral("остаток хранится")) && out.contains("--fix"),
             qPrintable(out + check->readAllStandardError()));
    // A plain check leaves the wrong value in place.
    QVERIFY(owner(card) != right);

    QProcess *fix = runKorvelDb({QStringLiteral("--fix")});
    out = QString::fromUtf8(fix->readAllStandardOutput());
    QCOMPARE(fix->exitCode(), 1); // it found a difference, and wrote it anew
    QVERIFY2(out.contains(QStringLiteral("written anew")), qPrintable(out));
    // The fix writes the computed stock back, so the value matches the one read before the change.
    QCOMPARE(owner(card), right);

    QProcess *clean = runKorvelDb({});
    // Exit code 0 when nothing differs.
    QCOMPARE(clean->exitCode(), 0);
    QProcess *bad = runKorvelDb({QStringLiteral("--mend")});
    // Exit code 2 for an option the script does not know.
    QCOMPARE(bad->exitCode(), 2);
}

QTEST_GUILESS_MAIN(TstAppLedgerCheck)
#include "tst_app_ledger_check.moc"
