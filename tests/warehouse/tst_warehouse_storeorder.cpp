// The store-order operations without a window: the card a receipt goes onto, a new card's
// fields, the order's stored sum against the rounded item sums, the item sums with and
// without tax, the period end moved by a later order, the delete cascade all or nothing and the
// stock after it, receiving an item (and what stays when a step fails), editing and deleting
// items with their recomputations, and the refusal of a change that takes away receipts
// already issued from a card.

#include "AppVars.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_ClientDataSet.h"
#include "KV_db.h"
#include "ScriptedPrompts.h"
#include "StoreOrderRules.h"
#include "StoreOrderTestData.h"
#include "WareTestData.h"
#include "dmuStoreOrder.h"

#include <QtTest>

#include <memory>

namespace {

// Wraps an id as a 64-bit QVariant so that Locate and the data-module calls all get their keys in
// one type.
QVariant key(qint64 id)
{
    return QVariant::fromValue(id);
}

// Maps a null value to an empty string, so a data row can use "" to mean that the field stayed
// null.
QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Installs, as the schema owner, a trigger that refuses every change of a kind on a table.
QString refusal(const QString &table, const QString &kind)
{
    // Fills %1 with the table and %2 with the kind ("delete", "insert", "update"). The trigger is
    // per row, so the first row of that kind the code touches raises the exception, and its text
    // is what the tests look for in errors and prompts.
    return QStringLiteral(
               "create or replace function zolt.test_refuse() returns trigger language plpgsql "
               "as $$ begin raise exception 'Запрещено проверкой'; end $$;"
               "create trigger test_refuse before %2 on %1 for each row "
               "execute function zolt.test_refuse()")
        .arg(table, kind);
}

} // namespace

// Each slot runs against a fresh scratch database loaded with StoreOrderFixture. The fixture facts
// the checks rely on: card 301 holds 15, order 401 sums 225.00 over items 4011 and 4012, and order
// 402 holds item 4021.
class TstWarehouseStoreOrder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void findOrCreateCard_data();
    void findOrCreateCard();
    void newCardFields();
    void orderSum_data();
    void orderSum();
    void itemSums_data();
    void itemSums();
    void periodEndMovedByLaterOrder_data();
    void periodEndMovedByLaterOrder();
    void cascadeIsAtomic_data();
    void cascadeIsAtomic();
    void stockRightAfterDeletingOrder();
    void receiveItems();
    void newOrderNamesOnlyExistingRows_data();
    void newOrderNamesOnlyExistingRows();
    void receiveItemFailure_data();
    void receiveItemFailure();
    void editAndDeleteItems();
    void receiptUnderIssuedWares_data();
    void receiptUnderIssuedWares();

private:
    // The order's window lists on the scratch session, standing on the order.
    bool openOrder(qint64 orderId);
    // Reads a single value on the scratch session as text, with null becoming "".
    QString owner(const QString &sql) const { return text(m_s->value(sql)); }
    // Casts to text on the server, so the numeric column keeps its scale: 15 reads "15.00", not
    // "15".
    QString stock(int card) const
    {
        return owner(QStringLiteral("select currentquantity::text from zolt.warecard where "
                                    "warecard_id = %1")
                         .arg(card));
    }
    QString orderSum(int order) const
    {
        return owner(
            QStringLiteral("select ordersum::text from zolt.storeorder where storeorder_id = %1")
                .arg(order));
    }
    // Counts rows on the same scratch session that owner() uses.
    int count(const QString &sql) const { return m_s->count(sql); }

    // Kept in unique_ptrs so init() and cleanup() control the order of teardown: the data module
    // is reset before the scratch session it was built on.
    std::unique_ptr<WareScratch> m_s;
    // Collects the texts the code under test would have shown the user, so a check can require no
    // prompt or exactly one.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TdmStoreOrder> m_dm;
};

// Rebuilds everything for each test row, so a trigger installed by refusal() or a changed default
// never leaks into the next row.
void TstWarehouseStoreOrder::init()
{
    // The data module goes first, because it was constructed on the scratch session that is reset
    // next.
    m_dm.reset();
    m_s.reset();
    m_prompts.reset(); // the prompts in force go back to the previous ones first
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_s = std::make_unique<WareScratch>();
    QString error;
    QVERIFY2(m_s->open(&error), qPrintable(error));
    QVERIFY(m_s->exec(StoreOrderFixture));
    // Sets the working period to January 2024. periodEndMovedByLaterOrder checks how posting an
    // order moves its end.
    PeriodFrom = QDate(2024, 1, 1);
    PeriodTo = QDate(2024, 1, 31);
    // Built only after the fixture is loaded, on the session that holds it.
    m_dm = std::make_unique<TdmStoreOrder>(m_s->session);
    // Store 1, supplier 5, order date 15 January and tax percent 20. The order and item tests
    // expect these as the defaults of a new row.
    m_dm->defaults = [] { return StoreOrderDefaults{1, 5, QDate(2024, 1, 15), 20}; };
}

void TstWarehouseStoreOrder::cleanup()
{
    m_dm.reset();
    m_s.reset();
}

// Opens the lookups before the order list, so lookup fields resolve. It then opens the document
// lists only once the order is current, because they stand on it. It returns false if the order
// list fails to open, the order is not found, or any document list fails.
bool TstWarehouseStoreOrder::openOrder(qint64 orderId)
{
    // The lookups' own results are not checked; only the order and its document lists decide the
    // outcome.
    for (TKV_ClientDataSet *list : m_dm->orderLookups())
        list->Open();
    TKV_ClientDataSet *orders = m_dm->cdsStoreOrder();
    if (!orders->Open() || !orders->Locate(QStringLiteral("STOREORDER_ID"), key(orderId)))
        return false;
    for (TKV_ClientDataSet *list : m_dm->documentLists()) {
        if (!list->Open())
            return false;
    }
    return true;
}

// Cards 301 and 302 both carry ware 101. Card 301 is priced 2.50 at 20 %, and card 302 is priced
// 3.00 with an empty tax percent. A match needs the same ware, price and tax; the store of the
// receipt does not matter for an existing card.
void TstWarehouseStoreOrder::findOrCreateCard_data()
{
    QTest::addColumn<int>("wareType");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QVariant>("tax");
    QTest::addColumn<int>("store");
    QTest::addColumn<int>("card"); // 0: a new card
    QTest::addColumn<int>("cardTax");
    // The expected card column holds 0 where no existing card matches and a new one must be made.
    QTest::newRow("same price and tax, kept in another store")
        << 101 << "2.50" << QVariant(20) << 1 << 301 << 20;
    QTest::newRow("empty tax percent reads 0") << 101 << "3.00" << QVariant() << 2 << 302 << 0;
    QTest::newRow("another price") << 101 << "2.60" << QVariant(20) << 1 << 0 << 20;
    QTest::newRow("another tax percent") << 101 << "2.50" << QVariant(10) << 2 << 0 << 10;
    QTest::newRow("another ware") << 102 << "2.50" << QVariant(20) << 1 << 0 << 20;
}

// Runs FindOrCreateWareCard inside the caller's unit of work and commits it. It then checks either
// the card that was reused, with the card count unchanged at 3, or the fields of the new card.
void TstWarehouseStoreOrder::findOrCreateCard()
{
    QFETCH(int, wareType);
    QFETCH(QString, price);
    QFETCH(QVariant, tax);
    QFETCH(int, store);
    QFETCH(int, card);
    QFETCH(int, cardTax);
    QVariant found;
    // Passed by reference, so it also carries back the card's tax percent. An empty percent comes
    // back as 0.
    QVariant foundTax = tax;
    QString error;
    // The caller owns the transaction; the function does not commit on its own.
    KvUnitOfWork work(m_s->session);
    QVERIFY2(FindOrCreateWareCard(m_s->session, found, foundTax, store,
                                  KvDecimal::fromString(price), wareType, &error),
             qPrintable(error));
    // The new card is committed here, before the owner-side queries below read it.
    QVERIFY(work.commit());
    QCOMPARE(foundTax.toInt(), cardTax);
    // A match must not add a card, so the three fixture cards stay the only rows.
    if (card != 0) {
        QCOMPARE(found.toInt(), card);
        QCOMPARE(count(QStringLiteral("select count(*) from zolt.warecard")), 3);
        return;
    }
    // A new card with the next number, in the store of the receipt.
    QVERIFY(found.toInt() > 400);
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', waretype_id, storageplace_id, card_no, "
                                  "registrationprice, taxpercent) from zolt.warecard where "
                                  "warecard_id = %1")
                       .arg(found.toInt())),
             QStringLiteral("%1|%2|10|%3|%4").arg(wareType).arg(store).arg(price).arg(cardTax));
}

// Passes an explicit card date to a new card of ware 102 in store 2. It then checks every stored
// field: the card starts with zero current and minimum quantity, currency 112, and zeros in the
// four grouping columns.
void TstWarehouseStoreOrder::newCardFields()
{
    QVariant card;
    // A 64-bit or int QVariant both work here; the card gets 18 as its tax percent because no
    // existing card matches.
    QVariant tax = 18;
    QString error;
    {
        KvUnitOfWork work(m_s->session);
        // The final argument sets carddate; it is stored as 2024-02-03.
        QVERIFY2(FindOrCreateWareCard(m_s->session, card, tax, 2, KvDecimal::fromString(u"7.35"),
                                      102, &error, QDate(2024, 2, 3)),
                 qPrintable(error));
        // Nothing is seen by others before the caller's unit of work commits.
        QCOMPARE(count(QStringLiteral("select count(*) from zolt.warecard")), 3);
        QVERIFY(work.commit());
    }
    // concat_ws joins the columns with '|'. Each numeric column keeps its scale, so the price
    // reads 7.35 and the quantities read 0.00.
    QCOMPARE(owner(QStringLiteral(
                       "select concat_ws('|', waretype_id, storageplace_id, card_no, carddate, "
                       "registrationprice, taxpercent, currentquantity, minquantity, cur_id, "
                       "warestoretype_id, waregrade_id, warestructure_id, waredimension_id) "
                       "from zolt.warecard where warecard_id = %1")
                       .arg(card.toInt())),
             QStringLiteral("102|2|10|2024-02-03|7.35|18|0.00|0.00|112|0|0|0|0"));
}

// Each row lists quantity*price pairs for order 402's items, the stored sum RecalcStoreOrderSum
// must write, and the total of the grid's per-item C_SUM.
void TstWarehouseStoreOrder::orderSum_data()
{
    QTest::addColumn<QString>("items"); // quantity*price;...
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("footer");
    // The stored sum adds the exact products; the grid rounds each item to cents first.
    QTest::newRow("plain total against rounded items") << "0.50*0.01;0.50*0.01;0.50*0.01"
                                                       << "0.02"
                                                       << "0.03";
    // 2 × 1.25 = 2.50 and 3 × 0.10 = 0.30, so both ways give 2.80.
    QTest::newRow("exact sums agree") << "2*1.25;3*0.10"
                                      << "2.80"
                                      << "2.80";
    QTest::newRow("a return to the supplier") << "-1*5.00;2*5.00"
                                              << "5.00"
                                              << "5.00";
    // With no items the stored sum is 0.00. The footer stays at KvDecimal(0), whose text is "0".
    QTest::newRow("no items") << ""
                              << "0.00"
                              << "0";
}

// Replaces order 402's items with the row's list, recomputes the stored sum, and then reopens the
// order to add up the grid. The first row shows the two totals differing: three 0.005 products add
// to 0.015 and store as 0.02, while each rounds to 0.01 in the grid, giving 0.03.
void TstWarehouseStoreOrder::orderSum()
{
    QFETCH(QString, items);
    QFETCH(QString, stored);
    QFETCH(QString, footer);
    // The quality-control tables are cleared before the items, in the same order the delete
    // cascade takes them.
    QString sql = QStringLiteral("delete from zolt.inq_ctrl_item; delete from zolt.inqualityctrl;"
                                 "delete from zolt.storeorderitem where storeorder_id = 402;");
    int n = 0;
    // Item ids start at 7001 and item numbers at 1. All items go onto card 301 at 20 %.
    for (const QString &item : items.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        ++n;
        sql += QStringLiteral("insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, "
                              "item_no, warecard_id, quantity, purchaseprice, taxpercent) values "
                              "(%1, 402, %2, 301, %3, %4, 20);")
                   .arg(7000 + n)
                   .arg(n)
                   .arg(item.section(QLatin1Char('*'), 0, 0), item.section(QLatin1Char('*'), 1));
    }
    QVERIFY(m_s->exec(sql));
    QString error;
    // Recomputes from the current item rows and writes the result to storeorder.ordersum.
    QVERIFY2(RecalcStoreOrderSum(m_s->session, key(402), &error), qPrintable(error));
    QCOMPARE(orderSum(402), stored);
    // Written only when it differs: a second recomputation leaves the row alone.
    const QString version =
        owner(QStringLiteral("select xmin::text from zolt.storeorder where storeorder_id = 402"));
    // PostgreSQL gives a row a new xmin on every update. An unchanged xmin after this second call
    // shows the sum was not rewritten.
    QVERIFY(RecalcStoreOrderSum(m_s->session, key(402), &error));
    QCOMPARE(owner(QStringLiteral("select xmin::text from zolt.storeorder where "
                                  "storeorder_id = 402")),
             version);

    // Opens order 402 through the data module so that the item list's calculated C_SUM is filled
    // per row.
    QVERIFY(openOrder(402));
    TKV_ClientDataSet *list = m_dm->cdsStoreOrderItem();
    // Summed exactly, so the footer reflects the per-item rounding and nothing else.
    KvDecimal total(0);
    for (int row = 0; row < list->RecordCount(); ++row) {
        list->setCurrentRow(row);
        total += list->FieldByName(QStringLiteral("C_SUM"))->AsDecimal();
    }
    QCOMPARE(total.toString(), footer);
}

// Each row gives the inputs of one item and the three calculated fields as text. An empty string
// means the field stays null.
void TstWarehouseStoreOrder::itemSums_data()
{
    QTest::addColumn<QVariant>("quantity");
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QVariant>("tax");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("taxSum");
    QTest::addColumn<QString>("fullSum");
    // 3 × 1.15 = 3.45; 20 % of it is 0.69; 3.45 + 0.69 = 4.14.
    QTest::newRow("20 %") << QVariant("3") << QVariant("1.15") << QVariant(20) << "3.45"
                          << "0.69"
                          << "4.14";
    QTest::newRow("tax percent 0") << QVariant("4") << QVariant("3.00") << QVariant(0) << "12.00"
                                   << "0.00"
                                   << "12.00";
    // -0.50 × 0.01 = -0.005 rounds away from zero to -0.01. Its 20 % is -0.002, which rounds to
    // 0.00, so the full sum is -0.01.
    QTest::newRow("halves away from zero")
        << QVariant("-0.50") << QVariant("0.01") << QVariant(20) << "-0.01"
        << "0.00"
        << "-0.01";
    // Without a tax percent only the plain sum is given; without a price none of the three are.
    QTest::newRow("no tax percent") << QVariant("2") << QVariant("1.00") << QVariant() << "2.00"
                                    << ""
                                    << "";
    QTest::newRow("no price") << QVariant("2") << QVariant() << QVariant(20) << ""
                              << ""
                              << "";
}

// Runs CalcStoreOrderItem on a standalone in-memory dataset holding only the three inputs it
// reads. This shows the calculation needs no session and no other field.
void TstWarehouseStoreOrder::itemSums()
{
    QFETCH(QVariant, quantity);
    QFETCH(QVariant, price);
    QFETCH(QVariant, tax);
    QFETCH(QString, sum);
    QFETCH(QString, taxSum);
    QFETCH(QString, fullSum);
    // Field names must match what CalcStoreOrderItem reads, including the mixed case of
    // C_Full_Sum.
    TKV_ClientDataSet items;
    items.AddField(QStringLiteral("QUANTITY"), KvFieldType::Decimal);
    items.AddField(QStringLiteral("PURCHASEPRICE"), KvFieldType::Decimal);
    items.AddField(QStringLiteral("TAXPERCENT"), KvFieldType::Integer);
    for (const char *name : {"C_SUM", "C_SUM_TAX", "C_Full_Sum"})
        items.AddCalcField(QString::fromLatin1(name), KvFieldType::Decimal);
    // Called by the dataset when the row is posted, filling the calculated fields of that row.
    items.OnCalcFields = [](TKV_ClientDataSet &ds) { CalcStoreOrderItem(ds); };
    QVERIFY(items.CreateDataSet());
    QVERIFY(items.Append());
    items.FieldByName(QStringLiteral("QUANTITY"))->setValue(quantity);
    items.FieldByName(QStringLiteral("PURCHASEPRICE"))->setValue(price);
    items.FieldByName(QStringLiteral("TAXPERCENT"))->setValue(tax);
    // The calculated fields are read after Post.
    QVERIFY(items.Post());
    QCOMPARE(text(items.FieldValue(QStringLiteral("C_SUM"))), sum);
    QCOMPARE(text(items.FieldValue(QStringLiteral("C_SUM_TAX"))), taxSum);
    QCOMPARE(text(items.FieldValue(QStringLiteral("C_Full_Sum"))), fullSum);
}

// Posting an order dated after PeriodTo moves PeriodTo up to that date, while a date inside the
// period leaves it alone.
void TstWarehouseStoreOrder::periodEndMovedByLaterOrder_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<QDate>("periodTo");
    // Read when the rows are built, so the "no date" row expects the date the test runs on.
    const QDate today = QDate::currentDate();
    QTest::newRow("after the period")
        << QDate(2024, 2, 5) << QDate(2024, 2, 5) << QDate(2024, 2, 5);
    QTest::newRow("inside the period")
        << QDate(2024, 1, 20) << QDate(2024, 1, 20) << QDate(2024, 1, 31);
    // A cleared order date is stored as today, and the period end becomes whichever of today and
    // 31 January is later.
    QTest::newRow("no date: today") << QDate() << today << std::max(today, QDate(2024, 1, 31));
}

// Appends an order to the list opened on order 401, checks the defaults a new order gets, sets or
// clears its date, and posts it. It then checks PeriodTo, the stored date, that the row is still
// found after a refetch, and that no prompt was shown.
void TstWarehouseStoreOrder::periodEndMovedByLaterOrder()
{
    QFETCH(QDate, date);
    QFETCH(QDate, stored);
    QFETCH(QDate, periodTo);
    QVERIFY(openOrder(401));
    TKV_ClientDataSet *orders = m_dm->cdsStoreOrder();
    QVERIFY(orders->Append());
    // The defaults of the working configuration.
    QCOMPARE(orders->FieldValue(QStringLiteral("STOREORDER_NO")).toInt(), 13);
    // The currency, store, supplier and date come from the defaults set in init(); the number 13
    // follows from the fixture's orders.
    QCOMPARE(orders->FieldValue(QStringLiteral("CUR_ID")).toInt(), 112);
    QCOMPARE(orders->FieldValue(QStringLiteral("STORAGEPLACE_ID")).toInt(), 1);
    QCOMPARE(orders->FieldValue(QStringLiteral("SUPPLIER_ID")).toInt(), 5);
    QCOMPARE(orders->FieldValue(QStringLiteral("ORDERDATE")).toDate(), QDate(2024, 1, 15));
    const QVariant id = orders->FieldValue(QStringLiteral("STOREORDER_ID"));
    KvField *orderDate = orders->FieldByName(QStringLiteral("ORDERDATE"));
    // Clear stands for the user emptying the date, which posting turns into today.
    QVERIFY(date.isValid() ? orderDate->setValue(date) : orderDate->Clear());
    QVERIFY(orders->Post());
    // PeriodTo is a global that Post changes directly.
    QCOMPARE(PeriodTo, periodTo);
    QCOMPARE(owner(QStringLiteral("select orderdate::text from zolt.storeorder where "
                                  "storeorder_id = %1")
                       .arg(id.toInt())),
             stored.toString(Qt::ISODate));
    // The list refetched keeps showing it.
    QVERIFY(orders->Refresh());
    QVERIFY(orders->Locate(QStringLiteral("STOREORDER_ID"), id));
    QVERIFY(m_prompts->texts().isEmpty());
}

// Each row refuses deletes on one table the cascade goes through, from the measurements up to the
// order itself.
void TstWarehouseStoreOrder::cascadeIsAtomic_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("measurements") << "zolt.inq_ctrl_item";
    QTest::newRow("protocols") << "zolt.inqualityctrl";
    QTest::newRow("items") << "zolt.storeorderitem";
    QTest::newRow("the order") << "zolt.storeorder";
}

// Whichever table refuses, DeleteStoreOrder must fail with the server's text and leave order 401
// whole. That means its row, its 2 items, the protocol and its 2 measurements, and card 301 at
// 15.00. The session must also stay usable.
void TstWarehouseStoreOrder::cascadeIsAtomic()
{
    QFETCH(QString, table);
    // Installed as the schema owner, so it applies to the session the code under test uses.
    QVERIFY(m_s->exec(refusal(table, QStringLiteral("delete"))));
    QString error;
    // Only order 401 is deleted; order 402 and its items are what stays if the delete succeeds.
    QVERIFY(!DeleteStoreOrder(m_s->session, key(401), &error));
    QVERIFY2(error.contains(QStringLiteral("Запрещено проверкой")), qPrintable(error));
    // Nothing of the order went.
    QCOMPARE(count(QStringLiteral("select count(*) from zolt.storeorder where storeorder_id = "
                                  "401")),
             1);
    QCOMPARE(count(QStringLiteral("select count(*) from zolt.storeorderitem where "
                                  "storeorder_id = 401")),
             2);
    QCOMPARE(count(QStringLiteral("select count(*) from zolt.inqualityctrl")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from zolt.inq_ctrl_item")), 2);
    // Order 401's items came onto card 301, so a partly done cascade would show here as lowered
    // stock.
    QCOMPARE(stock(301), QStringLiteral("15.00"));
    // The session works on.
    QVERIFY(m_s->session.isConnected());
    QVERIFY(RecalcStoreOrderSum(m_s->session, key(402), &error));
}

// Deletes order 401 and checks that only its own rows go, and that each card's stock falls by
// exactly what this order brought.
void TstWarehouseStoreOrder::stockRightAfterDeletingOrder()
{
    QString error;
    QVERIFY2(DeleteStoreOrder(m_s->session, key(401), &error), qPrintable(error));
    // Order 402 and its two items remain; the quality-control rows all belonged to order 401.
    QCOMPARE(count(QStringLiteral("select count(*) from zolt.storeorder")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from zolt.storeorderitem")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from zolt.inqualityctrl")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from zolt.inq_ctrl_item")), 0);
    // The cards its items were on keep what other orders brought.
    QCOMPARE(stock(301), QStringLiteral("5.00"));
    // Card 301 falls from 15 to 5, the 10 of item 4011. Card 303 falls to zero and card 302 keeps
    // its 4.
    QCOMPARE(stock(303), QStringLiteral("0.00"));
    QCOMPARE(stock(302), QStringLiteral("4.00"));
}

// Receives two items into order 401 through ReceiveItem. The first lands on an existing card and
// the second on a new one. Each must be applied at once: the card's stock and the order's sum
// change on the server, and the list is left with no pending changes.
void TstWarehouseStoreOrder::receiveItems()
{
    QVERIFY(openOrder(401));
    TKV_ClientDataSet *items = m_dm->cdsStoreOrderItem();
    QCOMPARE(items->RecordCount(), 2);
    // Appends an item row, sets price and quantity as text, and lets ReceiveItem find or make the
    // card and post. It returns false as soon as Append fails.
    const auto receive = [&](int ware, const char *price, const char *quantity, int tax) {
        if (!items->Append())
            return false;
        items->FieldByName(QStringLiteral("PURCHASEPRICE"))->setValue(QString::fromLatin1(price));
        items->FieldByName(QStringLiteral("QUANTITY"))->setValue(QString::fromLatin1(quantity));
        return m_dm->ReceiveItem(ware, tax);
    };
    // The new item's defaults.
    QVERIFY(items->Append());
    // The next item number follows the two existing items. No card is set yet, and the tax percent
    // comes from the defaults in init().
    QCOMPARE(items->FieldValue(QStringLiteral("ITEM_NO")).toInt(), 3);
    QCOMPARE(items->FieldValue(QStringLiteral("WARECARD_ID")).toInt(), 0);
    QCOMPARE(items->FieldValue(QStringLiteral("TAXPERCENT")).toInt(), 20);
    QCOMPARE(text(items->FieldValue(QStringLiteral("QUANTITY"))), QStringLiteral("0"));
    // Drops the probing row, so the receipts below start from the two fixture items.
    items->Cancel();

    // Onto the card kept in the other store, at the price the column keeps.
    QVERIFY(receive(101, "2.504", "6", 20));
    // Ware 101 at 2.50 and 20 % matches card 301 even though this order is for store 1. The price
    // 2.504 is stored as 2.50 because the column keeps two decimals, which is what makes it match.
    QCOMPARE(items->FieldValue(QStringLiteral("WARECARD_ID")).toInt(), 301);
    // The price shown is the one the column kept, 2.50, not the one typed.
    QCOMPARE(text(items->FieldValue(QStringLiteral("PURCHASEPRICE"))), QStringLiteral("2.50"));
    QCOMPARE(items->FieldValue(QStringLiteral("L_WareFullName")).toString(),
             QStringLiteral("Кабель коаксиальный RG-11"));
    // The stock goes from 15 to 21 with the 6 received. The order sum goes from 225.00 to 240.00
    // with 6 × 2.50.
    QCOMPARE(stock(301), QStringLiteral("21.00"));
    QCOMPARE(orderSum(401), QStringLiteral("240.00"));

    // A new card, named in the list at once.
    QVERIFY(receive(102, "1.20", "100", 10));
    // No card of ware 102 at 1.20 and 10 % exists, so a new one is made. Its lookup fields resolve
    // at once.
    const int card = items->FieldValue(QStringLiteral("WARECARD_ID")).toInt();
    QVERIFY(card > 400);
    QCOMPARE(items->FieldValue(QStringLiteral("L_WareFullName")).toString(),
             QStringLiteral("Кабель коаксиальный RG-6"));
    QCOMPARE(items->FieldValue(QStringLiteral("L_Measure")).toString(), QStringLiteral("м"));
    QCOMPARE(items->FieldValue(QStringLiteral("TAXPERCENT")).toInt(), 10);
    QCOMPARE(stock(card), QStringLiteral("100.00"));
    // Adds 100 × 1.20 = 120.00 to 240.00.
    QCOMPARE(orderSum(401), QStringLiteral("360.00"));
    QCOMPARE(items->RecordCount(), 4);
    // ReceiveItem applies the row to the server itself, so nothing is left pending in the list.
    QCOMPARE(items->ChangeCount(), 0);
    QVERIFY(m_prompts->texts().isEmpty());
}

// A new order takes its store and supplier from the defaults only where such a row exists;
// otherwise the field is left null. The checks then require the order to save with no prompt.
void TstWarehouseStoreOrder::newOrderNamesOnlyExistingRows_data()
{
    QTest::addColumn<int>("store");    // the configuration's storage place
    QTest::addColumn<int>("supplier"); // and main supplier
    QTest::addColumn<QVariant>("storeAfter");
    QTest::addColumn<QVariant>("supplierAfter");
    QTest::newRow("both exist") << 1 << 5 << QVariant(1) << QVariant(5);
    QTest::newRow("the store is missing") << 77 << 5 << QVariant() << QVariant(5);
    QTest::newRow("no row named exists") << 77 << 88 << QVariant() << QVariant();
}

// Swaps in defaults naming the row's store and supplier, appends an order, checks the two fields,
// posts, and reads the order back from the server by its id.
void TstWarehouseStoreOrder::newOrderNamesOnlyExistingRows()
{
    QFETCH(int, store);
    QFETCH(int, supplier);
    QFETCH(QVariant, storeAfter);
    QFETCH(QVariant, supplierAfter);
    // Captured by value, because the lambda is called after this function's locals are used.
    m_dm->defaults = [=] { return StoreOrderDefaults{store, supplier, QDate(2024, 1, 15), 20}; };
    for (TKV_ClientDataSet *list : m_dm->orderLookups())
        list->Open();
    TKV_ClientDataSet *orders = m_dm->cdsStoreOrder();
    QVERIFY(orders->Open());
    QVERIFY(orders->Append());
    // Null matches only null. Two non-null values match when they are equal as 64-bit integers, so
    // an int and a qint64 compare equal.
    const auto same = [](const QVariant &a, const QVariant &b) {
        return a.isNull() ? b.isNull() : !b.isNull() && a.toLongLong() == b.toLongLong();
    };
    QVERIFY(same(orders->FieldValue(QStringLiteral("STORAGEPLACE_ID")), storeAfter));
    QVERIFY(same(orders->FieldValue(QStringLiteral("SUPPLIER_ID")), supplierAfter));
    // Saved without a refusal of the server.
    const QVariant id = orders->FieldValue(QStringLiteral("STOREORDER_ID"));
    // Post may already apply the row. The check accepts either that or a later ApplyAndCommit, but
    // in both cases no prompt may appear.
    QVERIFY(orders->Post());
    QVERIFY(orders->ChangeCount() == 0 || ApplyAndCommit(*orders));
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    QCOMPARE(m_s->value(QStringLiteral("select storeorder_id from zolt.storeorder where "
                                       "storeorder_id = %1")
                            .arg(id.toLongLong()))
                 .toLongLong(),
             id.toLongLong());
}

// Three ways ReceiveItem can fail: the server refuses the item insert, no card can be found for
// ware 999, or the server refuses the stock update. Each row gives the start of the one prompt
// expected.
void TstWarehouseStoreOrder::receiveItemFailure_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("ware");
    QTest::addColumn<QString>("message");
    // a rule of the database's own speaks in Russian: its words are shown
    QTest::newRow("the server refuses the item")
        << refusal(QStringLiteral("zolt.storeorderitem"), QStringLiteral("insert")) << 102
        << "Запрещено проверкой";
    // The empty fixture installs nothing; ware 999 exists in no card.
    QTest::newRow("the card lookup fails")
        << QString() << 999 << "Товар не добавлен: карточка товара не найдена";
    // Only the prefix is fixed; the rest is the server's refusal text.
    QTest::newRow("the stock recomputation fails")
        << refusal(QStringLiteral("zolt.warecard"), QStringLiteral("update")) << 102
        << "Изменение не записано: ";
}

// After a failed receipt nothing may remain: no new card, still two items on order 401, the sum
// still 225.00, and the list back in browse with no pending change. The same session must then
// receive the item once the triggers are dropped.
void TstWarehouseStoreOrder::receiveItemFailure()
{
    QFETCH(QString, fixture);
    QFETCH(int, ware);
    QFETCH(QString, message);
    // Sets up this row's refusal, if any, before the order is opened.
    QVERIFY(m_s->exec(fixture));
    QVERIFY(openOrder(401));
    TKV_ClientDataSet *items = m_dm->cdsStoreOrderItem();
    QVERIFY(items->Append());
    items->FieldByName(QStringLiteral("PURCHASEPRICE"))->setValue(QStringLiteral("1.20"));
    items->FieldByName(QStringLiteral("QUANTITY"))->setValue(QStringLiteral("100"));
    // Ware 102 at 1.20 and 10 % has no card, so every path first creates one. Asserting 3 cards
    // below shows that creation was undone too.
    QVERIFY(!m_dm->ReceiveItem(ware, 10));
    QCOMPARE(m_prompts->texts().size(), 1);
    QVERIFY2(m_prompts->texts().constFirst().startsWith(message),
             qPrintable(m_prompts->texts().constFirst()));
    // Neither item nor card stayed; the order is as it was, in the list too.
    QCOMPARE(count(QStringLiteral("select count(*) from zolt.warecard")), 3);
    // The insert never reached the order, neither on the server nor in the list, counted below.
    QCOMPARE(count(QStringLiteral("select count(*) from zolt.storeorderitem where "
                                  "storeorder_id = 401")),
             2);
    // The order sum and the list's state show that no half-applied receipt was left behind.
    QCOMPARE(orderSum(401), QStringLiteral("225.00"));
    QCOMPARE(items->State(), KvDataSetState::Browse);
    QCOMPARE(items->RecordCount(), 2);
    QCOMPARE(items->ChangeCount(), 0);
    // The session goes on: the next receipt is saved.
    QVERIFY(m_s->exec(QStringLiteral("drop trigger if exists test_refuse on zolt.storeorderitem;"
                                     "drop trigger if exists test_refuse on zolt.warecard")));
    // Clears the prompt from the failure, so the successful receipt can be judged on its own.
    m_prompts->clear();
    QVERIFY(items->Append());
    items->FieldByName(QStringLiteral("PURCHASEPRICE"))->setValue(QStringLiteral("1.20"));
    items->FieldByName(QStringLiteral("QUANTITY"))->setValue(QStringLiteral("100"));
    QVERIFY(m_dm->ReceiveItem(102, 10));
    // 225.00 + 100 × 1.20 = 345.00.
    QCOMPARE(orderSum(401), QStringLiteral("345.00"));
}

// Edits and deletes items of order 401 and follows the recomputations. Item 4011 goes from 10 to 4
// on card 301, item 4012 moves from card 303 to card 302, and then item 4012 is deleted.
void TstWarehouseStoreOrder::editAndDeleteItems()
{
    QVERIFY(openOrder(401));
    TKV_ClientDataSet *items = m_dm->cdsStoreOrderItem();
    // A quantity edited in the grid: the card's stock and the order's sum follow.
    QVERIFY(items->Locate(QStringLiteral("STOREORDERITEM_ID"), key(4011)));
    // Lowering 10 to 4 takes 6 off card 301, so 15 becomes 9. The sum drops by 6 × 2.50 = 15.00,
    // to 210.00.
    QVERIFY(items->Edit());
    items->FieldByName(QStringLiteral("QUANTITY"))->setValue(QStringLiteral("4"));
    QVERIFY(items->Post());
    QCOMPARE(stock(301), QStringLiteral("9.00"));
    QCOMPARE(orderSum(401), QStringLiteral("210.00"));
    // Another card for an item: both cards come right.
    QVERIFY(items->Locate(QStringLiteral("STOREORDERITEM_ID"), key(4012)));
    QVERIFY(items->Edit());
    // Sets the item's card inside the edit; the move is applied on Post.
    QVERIFY(m_dm->SetItemCard(302));
    QVERIFY(items->Post());
    // Item 4012's 2 leave card 303 for card 302, so card 303 goes to 0 and card 302 goes from 4 to
    // 6. The lookup name follows the new card.
    QCOMPARE(stock(303), QStringLiteral("0.00"));
    QCOMPARE(stock(302), QStringLiteral("6.00"));
    QCOMPARE(items->FieldValue(QStringLiteral("L_WareFullName")).toString(),
             QStringLiteral("Кабель коаксиальный RG-11"));
    // Deleting an item.
    QVERIFY(items->Locate(QStringLiteral("STOREORDERITEM_ID"), key(4012)));
    // Delete is applied at once: card 302 goes back to 4, and the sum loses the item's 200.00 and
    // keeps only item 4011's 10.00.
    QVERIFY(items->Delete());
    QCOMPARE(stock(302), QStringLiteral("4.00"));
    QCOMPARE(orderSum(401), QStringLiteral("10.00"));
    QCOMPARE(items->RecordCount(), 1);
    QVERIFY(m_prompts->texts().isEmpty());
}

// A change is refused when it would leave a card below what was already issued from it. The
// message gives what the receipt would become and the resulting stock.
void TstWarehouseStoreOrder::receiptUnderIssuedWares_data()
{
    QTest::addColumn<QString>("change"); // "order", "delete", "quantity=<q>" or "card=<id>"
    QTest::addColumn<int>("id");         // the order or the item
    QTest::addColumn<QString>("told");   // the message; empty: done
    QTest::addColumn<QString>("after");  // card 301's stock afterwards

    // Card 301 received 10 (item 4011 of order 401) and 5 (item 4021 of order 402); 12 of
    // them were issued.
    const QString card = QStringLiteral(
        "по карточке №7 (Кабель коаксиальный RG-11) уже отпущено 12, а приход стал бы %1: "
        "остаток ушел бы в минус (%2)");
    // Card 301 received 15 and 12 were issued. Deleting order 401 leaves a receipt of 5, and 5 −
    // 12 = −7, so the delete is refused and the stock stays 3.00.
    QTest::newRow("the order deleted")
        << "order" << 401 << QStringLiteral("Ордер не удален: ") + card.arg("5", "-7") << "3.00";
    QTest::newRow("the other order deleted")
        << "order" << 402 << QStringLiteral("Ордер не удален: ") + card.arg("10", "-2") << "3.00";
    QTest::newRow("an item deleted")
        << "delete" << 4021 << QStringLiteral("Запись не удалена: ") + card.arg("10", "-2")
        << "3.00";
    // 6.99 + 5 = 11.99 against 12 issued gives −0.01, so even a hundredth below is refused.
    QTest::newRow("an item lowered below the issued quantity")
        << "quantity=6.99" << 4011
        << QStringLiteral("Изменение не записано: ") + card.arg("11.99", "-0.01") << "3.00";
    QTest::newRow("an item moved to another card")
        << "card=302" << 4021 << QStringLiteral("Изменение не записано: ") + card.arg("10", "-2")
        << "3.00";
    // 7 + 5 = 12 equals what was issued, so the change is taken and the stock becomes 0.00.
    QTest::newRow("an item lowered to the issued quantity")
        << "quantity=7" << 4011 << QString() << "0.00";
}

// Issues 12 from card 301 and sets its stock to 3, then applies the row's change through the data
// module. A refusal must show exactly one prompt, leave every item, sum and stock as it was, leave
// no open transaction, and show the item unchanged in the list.
void TstWarehouseStoreOrder::receiptUnderIssuedWares()
{
    QFETCH(QString, change);
    QFETCH(int, id);
    QFETCH(QString, told);
    QFETCH(QString, after);
    // Two invoice items take 8 and 4 from card 301. Setting the stock to 3 makes it agree with 15
    // received minus 12 issued.
    QVERIFY(m_s->exec(QStringLiteral(
        "insert into zolt.constrobjinvoice (constrobjinvoice_id, constrobject_id, docno, "
        "invoicedate, invoicesum) values (1, 501, 1, date '2024-01-20', 30);"
        "insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id, "
        "warecard_id, constrobject_id, quantity, itemcost) values (1, 1, 301, 501, 8, 2.50), "
        "(2, 1, 301, 501, 4, 2.50);"
        "update zolt.warecard set currentquantity = 3 where warecard_id = 301")));
    // Snapshots all items (card and quantity), all order sums and all card stocks in id order, so
    // any stray change on the server shows up as a difference.
    const auto ledger = [this] {
        return owner(QStringLiteral(
            "select concat_ws('|', (select string_agg(storeorderitem_id || ':' || warecard_id "
            "|| ':' || quantity, ' ' order by storeorderitem_id) from zolt.storeorderitem), "
            "(select string_agg(storeorder_id || ':' || ordersum, ' ' order by storeorder_id) "
            "from zolt.storeorder), (select string_agg(warecard_id || ':' || currentquantity, "
            "' ' order by warecard_id) from zolt.warecard))"));
    };
    const QString before = ledger();

    // Order rows carry the order id. Item rows carry an item id whose order is its first three
    // digits: 4011 / 10 = 401 and 4021 / 10 = 402.
    const bool order = change == QLatin1String("order");
    const int orderId = order ? id : id / 10;
    QVERIFY(openOrder(orderId));
    TKV_ClientDataSet *items = m_dm->cdsStoreOrderItem();
    QString listed;
    if (order) {
        // DeleteCurrentOrder must return true exactly when no message is expected.
        QCOMPARE(m_dm->DeleteCurrentOrder(), told.isEmpty());
    } else {
        QVERIFY(items->Locate(QStringLiteral("STOREORDERITEM_ID"), key(id)));
        // Kept to check that a refused change leaves the list showing the old quantity.
        listed = items->FieldValue(QStringLiteral("QUANTITY")).toString();
        if (change == QLatin1String("delete")) {
            QVERIFY(items->Delete());
        } else {
            QVERIFY(items->Edit());
            const QString value = change.section(QLatin1Char('='), 1);
            if (change.startsWith(QLatin1String("card")))
                QVERIFY(m_dm->SetItemCard(value.toInt()));
            else
                items->FieldByName(QStringLiteral("QUANTITY"))->setValue(value);
            // The outcome is judged below by the prompt, the stock and the ledger, not by the
            // return value.
            items->Post();
        }
    }
    // A refusal gives exactly the expected message once; a change that is taken gives no prompt at
    // all.
    QCOMPARE(m_prompts->texts(), told.isEmpty() ? QStringList() : QStringList{told});
    // On success the stock reflects the change; on a refusal it is still 3.00.
    QCOMPARE(stock(301), after);
    if (told.isEmpty())
        return;
    // Refused: nothing changed on the server, and the list shows the item as it was.
    QCOMPARE(ledger(), before);
    // A refusal must end the transaction and not the connection.
    QVERIFY(m_s->session.isConnected() && !m_s->session.inTransaction());
    // For item changes, the list must drop the refused edit and show item id's quantity and card
    // 301 again.
    if (!order) {
        QCOMPARE(items->ChangeCount(), 0);
        QVERIFY(items->Locate(QStringLiteral("STOREORDERITEM_ID"), key(id)));
        QCOMPARE(items->FieldValue(QStringLiteral("QUANTITY")).toString(), listed);
        QCOMPARE(items->FieldValue(QStringLiteral("WARECARD_ID")).toInt(), 301);
    }
}

// Runs the slots without a GUI application, since no window is created.
QTEST_GUILESS_MAIN(TstWarehouseStoreOrder)
#include "tst_warehouse_storeorder.moc"
