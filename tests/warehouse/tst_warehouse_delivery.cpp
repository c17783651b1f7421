// The delivery-application operations without a window: the newest card's price, finding or
// adding a line (one line per ware, price, tax and note, also for two users at once; a note
// with an apostrophe), the stored sums taken exactly against the rounded line sums, deleting
// lines and applications whole, a new application's defaults, and a store order made from an
// application: its fields and items, the application closed, and nothing left when a step
// fails.

#include "AppVars.h"
#include "DeliveryRules.h"
#include "DeliveryTestData.h"
#include "KV_ClientDataSet.h"
#include "KV_db.h"
#include "ScriptedPrompts.h"
#include "SessionThread.h"
#include "StoreOrderTestData.h"
#include "WareTestData.h"
#include "dmuDeliveryApplication.h"

#include <QtTest>

#include <memory>

namespace {

// The text is read as Latin-1, so only ASCII numbers such as "2.50" are meant; the result serves
// as an expected amount or an input amount.
KvDecimal dec(const char *text)
{
    return KvDecimal::fromString(QString::fromLatin1(text));
}

// A booking as "object:ware:price:tax:note:quantity".
DeliveryBooking booking(const QString &text)
{
    // The text must have six ':'-separated fields, and the note itself must hold no ':'.
    // "703:101:2.5:20::3" gives an empty note. The application is always 801.
    const QStringList p = text.split(QLatin1Char(':'));
    DeliveryBooking b;
    b.applicationId = 801;
    b.objectId = p[0].toInt();
    b.wareTypeId = p[1].toInt();
    b.price = KvDecimal::fromString(p[2]);
    b.taxPercent = p[3].toInt();
    b.note = p[4];
    b.quantity = KvDecimal::fromString(p[5]);
    return b;
}

// Installs, as the schema owner, a trigger that refuses an insert of a row matching condition.
QString refusal(const QString &table, const QString &condition)
{
    // arg(table, condition) fills both slots in one pass, so a '%' inside the condition is not
    // substituted again. The raised text is what the failing cases look for in the returned error.
    // The trigger is created without "or replace"; each case runs on a database of its own, so no
    // earlier trigger is there.
    return QStringLiteral(
               "create or replace function zolt.test_refuse() returns trigger language plpgsql "
               "as $$ begin if %2 then raise exception 'Запрещено проверкой'; end if; "
               "return new; end $$;"
               "create trigger test_refuse before insert on %1 for each row "
               "execute function zolt.test_refuse()")
        .arg(table, condition);
}

} // namespace

// Each slot runs against a fresh scratch database that init loads with the nomenclature,
// store-order and delivery rows, with DEMO signed in on m_s->session.
class TstWarehouseDelivery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void lastWarePrice_data();
    void lastWarePrice();
    void findOrAddLine_data();
    void findOrAddLine();
    void twoUsersAddOneLine();
    void sumsExactAgainstRoundedLines();
    void deleteLineAndApplication();
    void newApplicationDefaults_data();
    void newApplicationDefaults();
    void storeOrderFromApplication();
    void storeOrderFromEmptyApplication();
    void storeOrderFailureLeavesNothing_data();
    void storeOrderFailureLeavesNothing();

private:
    // Returns the query's value as text, so expectations are written in PostgreSQL's text forms:
    // "2.50" for a two-place numeric, "t" for true.
    QString owner(const QString &sql) const { return m_s->value(sql).toString(); }
    // The lines of application 801 with their distribution:
    // "ware|price|tax|note: object=quantity ..." one per line, by key.
    QString lines801() const
    {
        // Lines come in key order and each line's distribution in object order. A line without a
        // note shows "-", and every distribution entry is "object=quantity" after a blank.
        return owner(QStringLiteral(
            "select string_agg(l.t, ' / ' order by l.id) from (select L.DeliveryAppLst_Id as id, "
            "concat(L.WareType_Id, '|', L.WareCost, '|', L.Tax_Perc, '|', "
            "coalesce(L.ShortNotice, '-'), ':', (select string_agg(concat(' ', "
            "I.ConstrObject_Id, '=', I.WareQuantity), '' order by I.ConstrObject_Id) from "
            "zolt.deliveryappbyconstrobj I where I.DeliveryAppLst_Id = L.DeliveryAppLst_Id)) "
            "as t from zolt.deliveryapplst L where L.DeliveryApplication_Id = 801) l"));
    }

    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<WareScratch> m_s;
};

// The old scratch database is released before the new one is built. The fixtures load in
// dependency order: nomenclature (inside open), store orders, then deliveries. The period is set
// to January 2024, the month the fixture documents fall in.
void TstWarehouseDelivery::init()
{
    m_s.reset();
    m_prompts.reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_s = std::make_unique<WareScratch>();
    QString error;
    QVERIFY2(m_s->open(&error), qPrintable(error));
    QVERIFY(m_s->exec(StoreOrderFixture));
    QVERIFY(m_s->exec(DeliveryFixture));
    PeriodFrom = QDate(2024, 1, 1);
    PeriodTo = QDate(2024, 1, 31);
}

// Dropping the scratch object closes the session; its destructor waits for the server process to
// end.
void TstWarehouseDelivery::cleanup()
{
    m_s.reset();
}

void TstWarehouseDelivery::lastWarePrice_data()
{
    QTest::addColumn<QString>("cards");
    QTest::addColumn<int>("ware");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("tax");
    QTest::newRow("the card of the latest date") << "" << 101 << true << "3.00" << 0;
    // Both added cards share card 302's date 2024-01-12. The highest card number, 30, wins over 29
    // and 302's 8, so the expected result is 2.80 at 18 %.
    QTest::newRow("the same date: the highest number")
        << "(310, 101, 1, 30, date '2024-01-12', 2.80, 18), "
           "(311, 101, 1, 29, date '2024-01-12', 2.90, 10)"
        << 101 << true << "2.80" << 18;
    QTest::newRow("one card") << "" << 103 << true << "100.00" << 20;
    // Ware 104 has no card, and the outputs are expected to read 0 and 0 even though they were
    // seeded with 9.
    QTest::newRow("no card") << "" << 104 << false << "0" << 0;
}

void TstWarehouseDelivery::lastWarePrice()
{
    QFETCH(QString, cards);
    QFETCH(int, ware);
    QFETCH(bool, found);
    QFETCH(QString, price);
    QFETCH(int, tax);
    if (!cards.isEmpty()) {
        QVERIFY(m_s->exec(QStringLiteral("insert into zolt.warecard (warecard_id, waretype_id, "
                                         "storageplace_id, card_no, carddate, "
                                         "registrationprice, taxpercent) values ") +
                          cards));
    }
    // The outputs are seeded with 9 so that each row shows LastWarePrice overwrites them,
    // including when nothing is found.
    KvDecimal gotPrice = dec("9");
    int gotTax = 9;
    QCOMPARE(LastWarePrice(m_s->session, ware, gotPrice, gotTax), found);
    QCOMPARE(gotPrice, KvDecimal::fromString(price));
    QCOMPARE(gotTax, tax);
}

void TstWarehouseDelivery::findOrAddLine_data()
{
    QTest::addColumn<QStringList>("bookings");
    QTest::addColumn<QString>("lines");
    // Prices match as numbers, so 2.5 and 2.50 are one line, and the object's quantities add up: 3
    // + 4.5 = 7.50.
    QTest::newRow("same ware, price, tax and note twice: one line, quantities summed")
        << QStringList{"703:101:2.5:20:Срочно:3", "703:101:2.50:20:Срочно:4.5"}
        << "101|2.50|20|Срочно: 703=7.50";
    QTest::newRow("another object: a second distribution row")
        << QStringList{"703:101:2.5:20::3", "704:101:2.5:20::2"}
        << "101|2.50|20|-: 703=3.00 704=2.00";
    QTest::newRow("another note: a second line")
        << QStringList{"703:101:2.5:20:А:1", "703:101:2.5:20:Б:1"}
        << "101|2.50|20|А: 703=1.00 / 101|2.50|20|Б: 703=1.00";
    QTest::newRow("another price or tax: further lines")
        << QStringList{"703:101:2.5:20::1", "703:101:2.6:20::1", "703:101:2.5:10::1"}
        << "101|2.50|20|-: 703=1.00 / 101|2.60|20|-: 703=1.00 / 101|2.50|10|-: 703=1.00";
    QTest::newRow("a note with an apostrophe")
        << QStringList{"703:102:1.25:10:Д'Артаньян:2", "703:102:1.25:10:Д'Артаньян:1"}
        << "102|1.25|10|Д'Артаньян: 703=3.00";
    // " x " and "x" fall into one line, so the note is trimmed. "  " and "" both book under no
    // note, giving the "-" line.
    QTest::newRow("blanks around a note, a blank note is none")
        << QStringList{"703:101:1:0: x :1", "703:101:1:0:x:1", "703:101:1:0:  :1", "703:101:1:0::1"}
        << "101|1.00|0|x: 703=2.00 / 101|1.00|0|-: 703=2.00";
    // A quantity of 0 and one of -6 each still produce a distribution row.
    QTest::newRow("0 and a negative quantity are booked")
        << QStringList{"703:101:1:0::0", "704:101:1:0::-6"} << "101|1.00|0|-: 703=0.00 704=-6.00";
}

void TstWarehouseDelivery::findOrAddLine()
{
    QFETCH(QStringList, bookings);
    QFETCH(QString, lines);
    for (const QString &b : bookings) {
        QString error;
        QVERIFY2(BookDeliveryQuantity(m_s->session, booking(b), &error), qPrintable(error));
    }
    QCOMPARE(lines801(), lines);
    // The same line is found again, and the sums follow the lines.
    const DeliveryBooking first = booking(bookings.first());
    // Asking again with the first booking's key must return the existing line of 801 rather than
    // add one; the count below checks that the key belongs to 801.
    const QVariant line = FindOrAddDeliveryLine(m_s->session, 801, first.note, first.taxPercent,
                                                first.price, first.wareTypeId);
    QVERIFY(!line.isNull());
    QCOMPARE(owner(QStringLiteral("select count(*) from zolt.deliveryapplst where "
                                  "deliveryapplst_id = %1 and deliveryapplication_id = 801")
                       .arg(line.toLongLong())),
             QStringLiteral("1"));
    // The stored sums must equal the rounded exact sums over all distribution rows; "t|t" is
    // PostgreSQL's text for two true comparisons.
    QCOMPARE(owner(QStringLiteral(
                 "select concat(d.doc_sum = round(s.a, 2), '|', d.tax_sum = round(s.t, 2)) from "
                 "zolt.deliveryapplication d, (select coalesce(sum(l.warecost * i.warequantity), "
                 "0) as a, coalesce(sum(l.warecost * i.warequantity * l.tax_perc / 100), 0) as t "
                 "from zolt.deliveryapplst l join zolt.deliveryappbyconstrobj i on "
                 "i.deliveryapplst_id = l.deliveryapplst_id where l.deliveryapplication_id = "
                 "801) s where d.deliveryapplication_id = 801")),
             QStringLiteral("t|t"));
}

void TstWarehouseDelivery::twoUsersAddOneLine()
{
    // Each user holds its own session on its own thread; the unit of work is opened, committed and
    // released only inside jobs on the first user's thread, which owns that session.
    SessionThread first(m_s->db.params());
    SessionThread second(m_s->db.params());
    std::unique_ptr<KvUnitOfWork> unit;
    QVariant firstLine;
    QVariant secondLine;
    // The first user has added the line and not yet committed.
    QVERIFY(first.call([&](KvSession &s) {
        unit = std::make_unique<KvUnitOfWork>(s);
        firstLine = FindOrAddDeliveryLine(s, 801, QStringLiteral("Срочно"), 20, dec("2.50"), 101);
        return !firstLine.isNull();
    }));
    // The pid is fetched before the blocking job is posted. Jobs run in order, so a BackendPid
    // call queued after that job would wait behind it for as long as the first user holds the
    // lock.
    const int pid = BackendPid(second);
    std::future<bool> adding = second.post([&](KvSession &s) {
        // The second user asks with "2.5", the same price as number as the first's "2.50", so it
        // needs the very line the first has added but not committed.
        secondLine = FindOrAddDeliveryLine(s, 801, QStringLiteral("Срочно"), 20, dec("2.5"), 101);
        return !secondLine.isNull();
    });
    // The second waits for the first's line, then finds it.
    QVERIFY(WaitsForLock(m_s->session, pid));
    QVERIFY(first.call([&](KvSession &) {
        const bool committed = unit->commit();
        unit.reset();
        return committed;
    }));
    // get() blocks until the second user's job has found the now-committed line.
    QVERIFY(adding.get());
    QCOMPARE(secondLine, firstLine);
    QCOMPARE(owner(QStringLiteral(
                 "select count(*) from zolt.deliveryapplst where deliveryapplication_id = 801")),
             QStringLiteral("1"));
}

void TstWarehouseDelivery::sumsExactAgainstRoundedLines()
{
    // Two lines of 1 × 1.03 at 10 %: each line's tax rounds to 0.10, the application's
    // tax is taken from the exact amounts.
    for (const char *b : {"703:101:1.03:10:А:1", "703:101:1.03:10:Б:1"})
        QVERIFY(BookDeliveryQuantity(m_s->session, booking(QString::fromUtf8(b))));
    QVERIFY(RecalcDeliveryApplicationSums(m_s->session, 801));
    QCOMPARE(owner(QStringLiteral("select concat(doc_sum, '|', tax_sum) from "
                                  "zolt.deliveryapplication where deliveryapplication_id = 801")),
             QStringLiteral("2.06|0.21"));

    // Lookups open first, then the application list positioned on 801. The document lists open
    // only after that, so they hold 801's two lines.
    TdmDeliveryApplication dm(m_s->session);
    for (TKV_ClientDataSet *list : dm.applicationLookups())
        QVERIFY(list->Open());
    QVERIFY(dm.cdsDeliveryApplication()->Open());
    QVERIFY(dm.cdsDeliveryApplication()->Locate(QStringLiteral("DELIVERYAPPLICATION_ID"), 801));
    for (TKV_ClientDataSet *list : dm.documentLists())
        QVERIFY(list->Open());
    TKV_ClientDataSet *lines = dm.cdsDeliveryAppLst();
    QCOMPARE(lines->RecordCount(), 2);
    KvDecimal footer;
    for (lines->First(); !lines->Eof(); lines->Next()) {
        QCOMPARE(lines->FieldValue(QStringLiteral("ITEM_NO")).toString().size(), 3);
        QCOMPARE(lines->FieldByName(QStringLiteral("C_SUM"))->AsDecimal(), dec("1.03"));
        QCOMPARE(lines->FieldByName(QStringLiteral("C_TAX_SUM"))->AsDecimal(), dec("0.10"));
        QCOMPARE(lines->FieldByName(QStringLiteral("C_FULL_SUM"))->AsDecimal(), dec("1.13"));
        footer += lines->FieldByName(QStringLiteral("C_TAX_SUM"))->AsDecimal();
    }
    // The footer adds the rounded line taxes to 0.20, while C_Full_Sum is 2.06 + 0.21 = 2.27: the
    // application follows the exact amounts, not the footer.
    QCOMPARE(footer, dec("0.20"));
    QCOMPARE(dm.cdsDeliveryApplication()->FieldByName(QStringLiteral("C_Full_Sum"))->AsDecimal(),
             dec("2.27"));

    // A price changed in the grid recomputes the sums with the line.
    lines->First();
    QVERIFY(lines->Edit());
    QVERIFY(lines->FieldByName(QStringLiteral("WARECOST"))->setValue(dec("2.00")));
    QVERIFY(lines->Post());
    QCOMPARE(owner(QStringLiteral("select concat(doc_sum, '|', tax_sum) from "
                                  "zolt.deliveryapplication where deliveryapplication_id = 801")),
             QStringLiteral("3.03|0.30"));
}

void TstWarehouseDelivery::deleteLineAndApplication()
{
    QString error;
    QVERIFY2(DeleteDeliveryLine(m_s->session, 822, &error), qPrintable(error));
    QCOMPARE(owner(QStringLiteral("select concat(doc_sum, '|', tax_sum, '|', (select count(*) "
                                  "from zolt.deliveryappbyconstrobj where deliveryapplst_id = "
                                  "822)) from zolt.deliveryapplication where "
                                  "deliveryapplication_id = 802")),
             QStringLiteral("35.00|6.00|0"));

    // A refused statement leaves the application whole.
    QVERIFY(m_s->exec(QStringLiteral(
        "create or replace function zolt.test_refuse() returns trigger language plpgsql as $$ "
        "begin raise exception 'Запрещено проверкой'; end $$;"
        "create trigger test_refuse before delete on zolt.deliveryapplication for each row "
        "execute function zolt.test_refuse()")));
    QVERIFY(!DeleteDeliveryApplication(m_s->session, 802, &error));
    QVERIFY2(error.contains(QStringLiteral("Запрещено проверкой")), qPrintable(error));
    const QString whole = QStringLiteral(
        "select concat((select count(*) from zolt.deliveryapplst where deliveryapplication_id = "
        "802), '|', (select count(*) from zolt.deliveryappbyconstrobj where deliveryapplst_id in "
        "(821, 823)))");
    QCOMPARE(owner(whole), QStringLiteral("2|3"));
    QVERIFY(m_s->exec(QStringLiteral("drop trigger test_refuse on zolt.deliveryapplication")));
    // Once the trigger is dropped, the same deletion removes every line and distribution row of
    // 802.
    QVERIFY2(DeleteDeliveryApplication(m_s->session, 802, &error), qPrintable(error));
    QCOMPARE(owner(whole), QStringLiteral("0|0"));
}

void TstWarehouseDelivery::newApplicationDefaults_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("person");
    // 8 is the recipient of application 802, the highest key in the delivery rows.
    QTest::newRow("the recipient of the application with the highest key") << "" << 8;
    QTest::newRow("an empty recipient there reads 0")
        << "update zolt.deliveryapplication set person_id = null where "
           "deliveryapplication_id = 802"
        << 0;
    QTest::newRow("no application") << "delete from zolt.deliveryappbyconstrobj;"
                                       "delete from zolt.deliveryapplst;"
                                       "delete from zolt.deliveryapplication"
                                    << 0;
}

// The defaults hook is replaced to give supplier 5 and 2024-01-25. DOC_NO is one past the highest
// existing number: application 802 is number 6, as its store-order notice below shows, so 7, and 1
// once every application is deleted.
void TstWarehouseDelivery::newApplicationDefaults()
{
    QFETCH(QString, before);
    QFETCH(int, person);
    QVERIFY(m_s->exec(before));
    TdmDeliveryApplication dm(m_s->session);
    dm.defaults = [] { return DeliveryApplicationDefaults{5, QDate(2024, 1, 25)}; };
    TKV_ClientDataSet *apps = dm.cdsDeliveryApplication();
    QVERIFY(apps->Open());
    QVERIFY(apps->Append());
    const auto value = [apps](const char *f) { return apps->FieldValue(QString::fromLatin1(f)); };
    QVERIFY(value("DELIVERYAPPLICATION_ID").toInt() > 900);
    QCOMPARE(value("DOC_NO").toInt(), before.contains(QLatin1String("delete")) ? 1 : 7);
    QCOMPARE(value("CUR_ID").toInt(), 112);
    QCOMPARE(value("STATE_SGN").toInt(), 1);
    QCOMPARE(value("PERSON_ID").toInt(), person);
    QCOMPARE(value("SUPPLIER_ID").toInt(), 5);
    QCOMPARE(value("DOC_DATE").toDate(), QDate(2024, 1, 25));
    // Post must store the appended row; it is found by its date, which no fixture application has.
    QVERIFY(apps->Post());
    QCOMPARE(owner(QStringLiteral("select count(*) from zolt.deliveryapplication where "
                                  "doc_date = date '2024-01-25'")),
             QStringLiteral("1"));
}

void TstWarehouseDelivery::storeOrderFromApplication()
{
    QVariant order;
    QString error;
    QVERIFY2(
        CreateStoreOrderFromApplication(m_s->session, 802, QDate(2024, 1, 22), 1, order, &error),
        qPrintable(error));
    // Order number 13 follows store orders 11 and 12. The sum is 10 × 2.50 + 2 × 100.00 + 8 × 1.25
    // = 235.00.
    QVERIFY(order.toInt() > 500);
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', storeorder_no, orderdate, supplier_id, "
                                  "storageplace_id, cur_id, notice, ordersum) from "
                                  "zolt.storeorder where storeorder_id = %1")
                       .arg(order.toInt())),
             QStringLiteral("13|2024-01-22|5|1|112|Заявка № 6 от 20/01/2024|235.00"));
    // One item per line at its price, tax and quantity, on the card of that price and tax.
    QCOMPARE(
        owner(QStringLiteral(
                  "select string_agg(concat_ws(':', i.item_no, c.waretype_id, i.purchaseprice, "
                  "i.taxpercent, i.quantity, c.registrationprice = i.purchaseprice and "
                  "c.taxpercent = i.taxpercent), ' ' order by i.item_no) from zolt.storeorderitem "
                  "i join zolt.warecard c on c.warecard_id = i.warecard_id where "
                  "i.storeorder_id = %1")
                  .arg(order.toInt())),
        QStringLiteral("1:101:2.50:20:10.00:t 2:103:100.00:20:2.00:t "
                       "3:102:1.25:10:8.00:t"));
    // The order's sum is its items'; the cards hold what they received.
    QCOMPARE(
        owner(QStringLiteral("select sum(quantity * purchaseprice)::text from zolt.storeorderitem "
                             "where storeorder_id = %1")
                  .arg(order.toInt())),
        QStringLiteral("235.0000"));
    // Card 301 held 15 and received 10, giving 25.00. Ware 102 at 1.25 and 10 % had no card, so a
    // new one was made in store 1 holding 8.
    QCOMPARE(owner(QStringLiteral("select currentquantity::text from zolt.warecard where "
                                  "warecard_id = 301")),
             QStringLiteral("25.00"));
    QCOMPARE(owner(QStringLiteral("select concat(storageplace_id, '|', currentquantity) from "
                                  "zolt.warecard where waretype_id = 102")),
             QStringLiteral("1|8.00"));
    QCOMPARE(owner(QStringLiteral("select state_sgn from zolt.deliveryapplication where "
                                  "deliveryapplication_id = 802")),
             QStringLiteral("0"));

    // A closed application makes no second order.
    QVariant again;
    // State 0 marks 802 as closed, so a second call must fail and leave the output null; the store
    // orders are then the two fixture ones plus one.
    QVERIFY(
        !CreateStoreOrderFromApplication(m_s->session, 802, QDate(2024, 1, 23), 1, again, &error));
    QVERIFY(again.isNull());
    QCOMPARE(owner(QStringLiteral("select count(*) from zolt.storeorder")), QStringLiteral("3"));
}

void TstWarehouseDelivery::storeOrderFromEmptyApplication()
{
    QVariant order;
    QString error;
    // Application 801 has no lines, because each case starts on a fresh database: the order is
    // still made, in store 2, with sum 0.00 and no items, and the application is closed.
    QVERIFY2(
        CreateStoreOrderFromApplication(m_s->session, 801, QDate(2024, 1, 22), 2, order, &error),
        qPrintable(error));
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', ordersum, storageplace_id, (select "
                                  "count(*) from zolt.storeorderitem i where i.storeorder_id = "
                                  "o.storeorder_id)) from zolt.storeorder o where "
                                  "storeorder_id = %1")
                       .arg(order.toInt())),
             QStringLiteral("0.00|2|0"));
    QCOMPARE(owner(QStringLiteral("select state_sgn from zolt.deliveryapplication where "
                                  "deliveryapplication_id = 801")),
             QStringLiteral("0"));
}

void TstWarehouseDelivery::storeOrderFailureLeavesNothing_data()
{
    QTest::addColumn<QString>("refuse");
    // The failure is placed at three points: the second item, the new card for ware 102 (the last
    // line's), and the order header itself.
    QTest::newRow("the second item")
        << refusal(QStringLiteral("zolt.storeorderitem"), QStringLiteral("new.item_no = 2"));
    QTest::newRow("the last line's new card")
        << refusal(QStringLiteral("zolt.warecard"), QStringLiteral("new.waretype_id = 102"));
    QTest::newRow("the order") << refusal(QStringLiteral("zolt.storeorder"),
                                          QStringLiteral("true"));
}

void TstWarehouseDelivery::storeOrderFailureLeavesNothing()
{
    QFETCH(QString, refuse);
    QVERIFY(m_s->exec(refuse));
    const QString state = QStringLiteral(
        "select concat_ws('|', (select count(*) from zolt.storeorder), (select count(*) from "
        "zolt.storeorderitem), (select count(*) from zolt.warecard), (select currentquantity "
        "from zolt.warecard where warecard_id = 301), (select state_sgn from "
        "zolt.deliveryapplication where deliveryapplication_id = 802))");
    // The state before the call is 2 orders, 4 items, 3 cards, card 301 at 15.00 and 802 open.
    // After the refused step it must be identical, so every earlier insert and stock change of the
    // call is undone together.
    const QString before = owner(state);
    QCOMPARE(before, QStringLiteral("2|4|3|15.00|1"));
    QVariant order;
    QString error;
    QVERIFY(
        !CreateStoreOrderFromApplication(m_s->session, 802, QDate(2024, 1, 22), 1, order, &error));
    QVERIFY2(error.contains(QStringLiteral("Запрещено проверкой")), qPrintable(error));
    QVERIFY(order.isNull());
    QCOMPARE(owner(state), before);
}

// Runs the slots in order under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstWarehouseDelivery)
#include "tst_warehouse_delivery.moc"
