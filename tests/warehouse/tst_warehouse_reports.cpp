// The stock reports without windows: the balance statement, the stock book's cards and rows,
// its title, and the set-based statements against the statements as first written.

#include "KV_ClientDataSet.h"
#include "KV_Field.h"
#include "KV_SqlParams.h"
#include "StockReportLiteral.h"
#include "StockReportTestData.h"
#include "StockReports.h"
#include "WareTestData.h"
#include "dmuReports.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// A random ledger over three years: 2,000 cards (a tenth of them never moved), 120 orders and
// 80 invoices, some sums and quantities empty, several items of one card in one order, some
// issues cancelling receipts, documents on months' first and last days.
const char *const RandomLedger = R"SQL(
select setseed(0.25);
insert into zolt.storageplace (storageplace_id, storename) values (1, 'Склад');
insert into zolt.company (company_id, company_name) values (5, 'Поставщик');
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id)
select 900 + g, 'Объект ' || g, case when g > 1 then 901 end from generate_series(1, 5) g;
insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no,
                           registrationprice, taxpercent, cur_id)
select g, 101 + g % 4, 1, g, round((random() * 50)::numeric, 2), 20, 112
from generate_series(1, 2000) g;
insert into zolt.storeorder (storeorder_id, storeorder_no, orderdate, supplier_id,
                             storageplace_id, relateddoc, ordersum)
select g, g, case g % 7 when 0 then date_trunc('month', d)::date
                              when 1 then (date_trunc('month', d) + interval '1 month -1 day')::date
                              else d end,
       5, 1, 'ТТН ' || (g % 40), case when g % 23 = 0 then null
                                      else round((random() * 1000)::numeric, 2) end
from (select g, date '2003-01-01' + (random() * 1095)::int as d
      from generate_series(1, 120) g) x;
insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, item_no, warecard_id,
                                 quantity)
select g, 1 + (random() * 119)::int, g, 1 + (random() * 1799)::int,
       case when g % 97 = 0 then null else round((random() * 20)::numeric, 2) end
from generate_series(1, 8000) g;
insert into zolt.constrobjinvoice (constrobjinvoice_id, constrobject_id, docno, invoicedate,
                                   invoicesum)
select g, 901 + g % 5, g, date '2003-01-01' + (random() * 1095)::int,
       case when g % 31 = 0 then null else round((random() * 800)::numeric, 2) end
from generate_series(1, 80) g;
insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id,
                                       warecard_id, quantity)
select g, 1 + (random() * 79)::int, 1 + (random() * 1799)::int,
       round((random() * 10)::numeric, 2)
from generate_series(1, 4000) g;
insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id,
                                       warecard_id, quantity)
select 100000 + i.storeorderitem_id, 1 + i.storeorderitem_id % 80, i.warecard_id, i.quantity
from zolt.storeorderitem i where i.storeorderitem_id % 5 = 0;
analyze;
)SQL";

// A value as the comparison reads it: numbers without trailing zeros, dates ISO.
QString cellText(const QVariant &value)
{
    // A null becomes the word "null", so an empty value and a missing one do not compare equal.
    if (value.isNull())
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    // A date and a timestamp both come down to an ISO date. A column typed as a date by one
    // statement and as a timestamp by the other still compares equal.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(Qt::ISODate);
    bool number = false;
    const KvDecimal decimal = DecimalFromVariant(value, &number);
    QString text = value.toString();
    // Values held as strings are kept as they are, even when they parse as numbers.
    if (number && value.typeId() != QMetaType::QString) {
        text = decimal.toString();
        // Zeros are trimmed only after a decimal point: "2.50" becomes "2.5", "3.00" becomes "3",
        // while "100" is left alone.
        if (text.contains(QLatin1Char('.'))) {
            static const QRegularExpression zeros(QStringLiteral("\\.?0+$"));
            text.remove(zeros);
        }
    }
    return text;
}

// The rows of a statement, in the order it gives them, each "a|b|c".
QStringList statementRows(KvSession &session, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(session.database());
    QString error;
    // On failure the error and the statement are printed, and a single "failed" row is returned,
    // so the comparison that follows fails and shows it.
    if (!session.run(query, sql, values, &error, false)) {
        qWarning("%s\n%s", qPrintable(error), qPrintable(sql));
        return {QStringLiteral("failed")};
    }
    QStringList rows;
    while (query.next()) {
        QStringList cells;
        // Every column of the row is rendered through cellText and joined with "|".
        for (int i = 0; i < query.record().count(); ++i)
            cells << cellText(query.value(i));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// A statement with named parameters run with the values of the map.
QStringList namedRows(KvSession &session, const QString &sql, const QVariantMap &params)
{
    // The named parameters are replaced by positional ones. The names come back in the order the
    // values must follow, and the same name may appear more than once.
    const KvParsedStatement parsed = ParseNamedParametersPositional(sql);
    QVariantList values;
    for (const QString &name : parsed.names)
        values << params.value(name.toUpper());
    return statementRows(session, parsed.sql, values);
}

// The literal statement's rows with a last order by every column, to compare with rows whose
// order the statement leaves open.
QString orderedByAll(const QString &sql, int columns)
{
    // The columns are numbered from 1, so 4 gives "order by 1,2,3,4". Wrapping the statement as a
    // subquery keeps any order by of its own from clashing with this one.
    QStringList order;
    for (int i = 1; i <= columns; ++i)
        order << QString::number(i);
    return QStringLiteral("select * from (") + sql + QStringLiteral(") x order by ") +
           order.join(QLatin1Char(','));
}

// The rows a list shows, each "a:b:c" of the fields' display texts.
QString listRows(TKV_ClientDataSet *list, const QStringList &fields)
{
    QStringList out;
    // An inactive list gives no rows and so an empty string, which matches the empty expectations
    // of the data rows.
    for (int row = 0; list->Active() && row < list->RecordCount(); ++row) {
        QStringList cells;
        for (const QString &name : fields)
            cells << list->FindField(name)->displayTextAt(row);
        out << cells.join(QLatin1Char(':'));
    }
    return out.join(QLatin1Char('|'));
}

} // namespace

// Two scratch databases are opened once and shared by every test. m_book holds the small fixed
// stock book fixture, and m_random holds the random ledger used to compare statements.
class TstWarehouseReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void balanceStatement_data();
    void balanceStatement();
    void stockBook_data();
    void stockBook();
    void stockBookCards_data();
    void stockBookCards();
    void stockBookTitle();
    void sameRowsAsFirstWritten_data();
    void sameRowsAsFirstWritten();

private:
    std::unique_ptr<WareScratch> m_book;
    std::unique_ptr<WareScratch> m_random;
};

void TstWarehouseReports::initTestCase()
{
    QString error;
    m_book = std::make_unique<WareScratch>();
    QVERIFY2(m_book->open(&error), qPrintable(error));
    QVERIFY(m_book->exec(StockBookFixture));
    m_random = std::make_unique<WareScratch>();
    QVERIFY2(m_random->open(&error), qPrintable(error));
    // The random ledger starts with setseed, so every run builds the same data.
    QVERIFY(m_random->exec(QString::fromUtf8(RandomLedger)));
    // The first statements' plans look costly enough for the server to compile them, which
    // takes longer than running them on this ledger; the rows are the same either way.
    QSqlQuery jit(m_random->session.database());
    // The setting is made on the session's own connection, so it holds for every statement later
    // run through that session.
    QVERIFY(jit.exec(QStringLiteral("set jit = off")));
}

void TstWarehouseReports::balanceStatement_data()
{
    QTest::addColumn<QDate>("workDate");
    QTest::addColumn<QString>("rows");
    // Month, caption, in orders, in invoices, in, orders, invoices, out.
    const QString january = QStringLiteral("01/01/2004:Январь 2004 г.:100:0:100:12:0:112");
    const QString february = QStringLiteral("01/02/2004:Февраль 2004 г.:112:0:112:25:12:125");
    // March: in is 137 − 12 = 125 and out is 125 + 500 − 100 = 525. April's in-columns then add
    // March's 500 and 100, giving 637 and 112.
    const QString march = QStringLiteral("01/03/2004:Март 2004 г.:137:12:125:500:100:525");
    const QString april = QStringLiteral("01/04/2004:Апрель 2004 г.:637:112:525:35:0:560");
    const QString may = QStringLiteral("01/05/2004:Май 2004 г.:672:112:560:0:0:560");
    // The statement lists every month from January up to the work date's month, so the work date
    // sets how many rows there are.
    QTest::newRow("a date in January: one month, opening from before the year")
        << QDate(2004, 1, 20) << january;
    QTest::newRow("a date in March: three months, the last day's invoice in March")
        << QDate(2004, 3, 1) << QStringList{january, february, march}.join(u'|');
    QTest::newRow("May without documents: out equals in")
        << QDate(2004, 5, 31) << QStringList{january, february, march, april, may}.join(u'|');
}

void TstWarehouseReports::balanceStatement()
{
    QFETCH(QDate, workDate);
    QFETCH(QString, rows);
    TdmReports reports(m_book->session);
    // The statement is built for the work date first, and the balance list can be opened only
    // after that.
    QVERIFY(reports.BuildBalanceStatement(workDate));
    QVERIFY(reports.cdsBalance()->Open());
    QCOMPARE(listRows(reports.cdsBalance(),
                      {QStringLiteral("REL_DATE"), QStringLiteral("MONTHYEARLINE"),
                       QStringLiteral("IN_ORDERSUM"), QStringLiteral("IN_INVOICESUM"),
                       QStringLiteral("IN_SUM"), QStringLiteral("B_ORDERSUM"),
                       QStringLiteral("B_INVOICESUM"), QStringLiteral("OUT_SUM")}),
             rows);
}

void TstWarehouseReports::stockBook_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<int>("card");
    QTest::addColumn<QString>("rows"); // empty: the card is not in the book
    const QDate march(2004, 3, 1);
    // Operation 1 is the opening balance, 2 a receipt, 3 an issue and 4 the closing balance. The
    // quantity and sum columns run before, in, out, after.
    QTest::newRow("received before, not moved: opening and closing alike")
        << march << 301
        << QStringLiteral("1:01/03/2004:Вх. остаток::10:25:0:0:0:0:0:0|"
                          "4:01/03/2004:Исх. остаток::0:0:0:0:0:0:10:25");
    QTest::newRow("earlier movements cancel out: absent") << march << 302 << QString();
    // Card 303 takes in 5 for 500 and issues 1 for 100, which closes it at 4 for 400.
    QTest::newRow("two items of one order in one row; an issue on the last day")
        << march << 303
        << QStringLiteral("2:05/03/2004:Приход:Док N13 от 05.03.2004 ТТН 13 ЗАО \"Кабельные "
                          "системы\":0:0:5:500:0:0:0:0|"
                          "3:31/03/2004:Расход:Док N21 от 31.03.2004 Дом 1:0:0:0:0:1:100:0:0|"
                          "4:01/03/2004:Исх. остаток::0:0:0:0:0:0:4:400");
    QTest::newRow("received next month: absent") << march << 304 << QString();
    QTest::newRow("the month's first day opens April")
        << QDate(2004, 4, 1) << 304
        << QStringLiteral("2:01/04/2004:Приход:Док N14 от 01.04.2004 ТТН 14 ЗАО \"Кабельные "
                          "системы\":0:0:10:35:0:0:0:0|"
                          "4:01/04/2004:Исх. остаток::0:0:0:0:0:0:10:35");
}

void TstWarehouseReports::stockBook()
{
    QFETCH(QDate, month);
    QFETCH(int, card);
    QFETCH(QString, rows);
    TdmReports reports(m_book->session);
    // The month must be prepared before either list is opened.
    reports.PrepareMonthMovement(month);
    TKV_ClientDataSet *cards = reports.cdsMonthMovement();
    QVERIFY(cards->Open());
    QVERIFY(reports.cdsMonthMovementDetail()->Open());
    // The detail is read after the card is located, so it holds only that card's rows. A card that
    // is not listed must have no expected rows.
    const bool listed = cards->Locate(QStringLiteral("WARECARD_ID"), card);
    QCOMPARE(listed, !rows.isEmpty());
    if (listed) {
        QCOMPARE(listRows(reports.cdsMonthMovementDetail(),
                          {QStringLiteral("OPERATIONID"), QStringLiteral("RECORDDATE"),
                           QStringLiteral("NOTICE"), QStringLiteral("DOCDESCR"),
                           QStringLiteral("BEFORE_Q"), QStringLiteral("BEFORE_SUM"),
                           QStringLiteral("IN_Q"), QStringLiteral("IN_SUM"),
                           QStringLiteral("OUT_Q"), QStringLiteral("OUT_SUM"),
                           QStringLiteral("AFTER_Q"), QStringLiteral("AFTER_SUM")}),
                 rows);
    }
}

void TstWarehouseReports::stockBookCards_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QString>("cards"); // number:ware:price:currency, as the book lists them
    const QString rg11 = QStringLiteral("7:Кабель коаксиальный RG-11:2.5:BYB");
    // The same ware at a second price is a separate card and is listed after the cheaper one.
    const QString rg11Dearer = QStringLiteral("10:Кабель коаксиальный RG-11:3.5:BYB");
    const QString rg6 = QStringLiteral("8:Кабель коаксиальный RG-6:3:BYB");
    const QString amplifier = QStringLiteral("9:Усилитель домовой УД-30:100:BYB");
    QTest::newRow("a card received in the month only") << QDate(2004, 1, 1) << rg6;
    QTest::newRow("a receipt and an issue emptying a card: both listed")
        << QDate(2004, 2, 1) << QStringList{rg11, rg6}.join(u'|');
    QTest::newRow("a card emptied before the month: absent")
        << QDate(2004, 3, 1) << QStringList{rg11, amplifier}.join(u'|');
    QTest::newRow("one ware at two prices: by name, then price")
        << QDate(2004, 4, 1) << QStringList{rg11, rg11Dearer, amplifier}.join(u'|');
    QTest::newRow("no movement: the cards with a balance")
        << QDate(2004, 5, 1) << QStringList{rg11, rg11Dearer, amplifier}.join(u'|');
    // Before any document no card has moved or holds a balance, so the list is empty.
    QTest::newRow("before any document: none") << QDate(2003, 11, 1) << QString();
}

void TstWarehouseReports::stockBookCards()
{
    QFETCH(QDate, month);
    QFETCH(QString, cards);
    TdmReports reports(m_book->session);
    reports.PrepareMonthMovement(month);
    QVERIFY(reports.cdsMonthMovement()->Open());
    QCOMPARE(listRows(reports.cdsMonthMovement(),
                      {QStringLiteral("CARD_NO"), QStringLiteral("WAREFULLNAME"),
                       QStringLiteral("REGISTRATIONPRICE"), QStringLiteral("WARECURRENCY")}),
             cards);
}

void TstWarehouseReports::stockBookTitle()
{
    TdmReports reports(m_book->session);
    // The title text depends on the month prepared here.
    reports.PrepareMonthMovement(QDate(2004, 3, 1));
    QString text = QStringLiteral("Заголовок");
    // Memo10 is replaced with the book's title for the month. Memo11 in the next call is left as
    // it was, so other memos pass through unchanged.
    reports.MonthMovementMemo(QStringLiteral("Memo10"), text);
    QCOMPARE(text, QStringLiteral("Книга учета товаров (за Март 2004 г.)"));
    QString other = QStringLiteral("Подпись");
    reports.MonthMovementMemo(QStringLiteral("Memo11"), other);
    QCOMPARE(other, QStringLiteral("Подпись"));
}

void TstWarehouseReports::sameRowsAsFirstWritten_data()
{
    QTest::addColumn<QDate>("month");
    // The months cover the ledger's first month, a leap February, the middle, the last month and a
    // month after all documents.
    QTest::newRow("the first month of the ledger") << QDate(2003, 1, 1);
    QTest::newRow("February of a leap year") << QDate(2004, 2, 1);
    QTest::newRow("a month in the middle") << QDate(2004, 9, 1);
    QTest::newRow("the last month") << QDate(2005, 12, 1);
    QTest::newRow("after the ledger") << QDate(2006, 3, 1);
}

void TstWarehouseReports::sameRowsAsFirstWritten()
{
    QFETCH(QDate, month);
    KvSession &session = m_random->session;
    // The named statement keeps its own order. The literal statement is ordered by its first
    // column to match it.
    const QStringList balance = namedRows(session, BalanceStatementSql(), BalanceParams(month));
    QVERIFY(!balance.isEmpty());
    QCOMPARE(balance,
             statementRows(session, orderedByAll(literal::balanceStatement(month), 1), {}));

    const QVariantMap params = MonthParams(month);
    const QStringList cards = namedRows(session, MonthCardsSql(), params);
    // The literal card statement takes eight positional parameters, all of them the month.
    QVariantList eight;
    for (int i = 0; i < 8; ++i)
        eight << month;
    // Cards of one ware at one price come by key.
    QCOMPARE(cards, statementRows(session,
                                  QStringLiteral("select * from (") + literal::monthCards() +
                                      QStringLiteral(") x order by 2, 3, 1"),
                                  eight));

    // The list orders the rows itself; both statements are ordered alike to compare them.
    const QStringList rows = namedRows(session, orderedByAll(MonthMovementSql(), 4), params);
    QCOMPARE(rows, statementRows(session, orderedByAll(literal::monthMovement(month), 4), {}));
    // Every listed card has rows and every row's card is listed.
    QSet<QString> listed;
    for (const QString &card : cards)
        listed << card.section(QLatin1Char('|'), 0, 0);
    QSet<QString> moving;
    for (const QString &row : rows)
        moving << row.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(listed, moving);
}

QTEST_GUILESS_MAIN(TstWarehouseReports)
#include "tst_warehouse_reports.moc"
