// The cached client dataset: states, master and detail, lookup and calculated fields,
// copying a row, display formats, statement templates, filters and totals.

#include "DataFixture.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_DisplayFormat.h"
#include "KV_LIB.h"
#include "KV_MemDataSet.h"
#include "KV_ServerQueries.h"
#include "ScriptedPrompts.h"

#include <QtTest>

// Qt Test case that runs the cached client dataset against a shared database fixture, covering
// editing states, refusals, master and detail links, lookup and calculated fields, row copies,
// number formatting, statement templates, filters with totals and a memory-only dataset. The
// fixture is built once in initTestCase, and init resets the table rows before every slot, so each
// slot starts from the same data. Each slot builds datasets through f->clientDataSet over a
// provider, opens them, then checks cursor state, field values, shown prompts and, after
// ApplyAndCommit or CommitWork, what a separate query reads back through otherValue. Data-driven
// slots pair a _data method that adds rows with a slot that QFETCHes them.
class TstClientDataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every other slot; if the fixture reports itself invalid, the check fails
    // with the fixture's own error text and Qt Test skips the remaining slots.
    void initTestCase();
    void init();
    void browsingAndEditingStates();
    void refusedOperations_data();
    void refusedOperations();
    void masterDetail_data();
    void masterDetail();
    void lookupAndCalculatedFields();
    void appendCopyOfAWareCard();
    void displayFormats_data();
    void displayFormats();
    void commandTextWithSubstitutions();
    void filterAndTotals();
    void memoryDataSet();

private:
    // Owned fixture shared by all slots; it stays null until initTestCase creates it.
    std::unique_ptr<DataFixture> f;
};

void TstClientDataSet::initTestCase()
{
    f = std::make_unique<DataFixture>();
    QVERIFY2(f->isValid(), qPrintable(f->error()));
}

void TstClientDataSet::init()
{
    // Puts the rows back before each slot, so values that earlier slots committed, such as card 41
    // or the note of unit 4, cannot leak into later checks.
    QVERIFY(f->resetRows());
}

void TstClientDataSet::browsingAndEditingStates()
{
    // The ordered statement makes the walk below see ids 1 to 8 in order; the table and key name
    // the rows that changes are written to.
    auto ds =
        f->clientDataSet(QStringLiteral("cdsUnit"),
                         f->provider(QStringLiteral("UnitStates"),
                                     QStringLiteral("select * from zolt.t_unit order by unit_id"),
                                     QStringLiteral("zolt.t_unit"), QStringLiteral("UNIT_ID")));
    QStringList events;
    // The handlers capture events by reference, so the list records the order in which the dataset
    // fires them.
    ds->BeforePost = [&](TKV_ClientDataSet &) { events << QStringLiteral("BeforePost"); };
    ds->AfterPost = [&](TKV_ClientDataSet &) { events << QStringLiteral("AfterPost"); };
    // Gives every new row the key 60 as its only default, which is why a freshly appended row
    // still reports itself unmodified.
    ds->OnNewRecord = [&](TKV_ClientDataSet &d) {
        events << QStringLiteral("OnNewRecord");
        d.FieldByName(QStringLiteral("UNIT_ID"))->setValue(60);
    };
    QCOMPARE(ds->State(), KvDataSetState::Inactive);
    QVERIFY(ds->Open());
    QCOMPARE(ds->State(), KvDataSetState::Browse);

    // Walking the rows the usual way visits each once, in order.
    QList<qint64> ids;
    // Eof turns true only after Next moves past the last row, so every row is read once.
    for (ds->First(); !ds->Eof(); ds->Next())
        ids << ds->FieldByName(QStringLiteral("unit_id"))->AsLargeInt();
    QCOMPARE(ids, (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));

    // An untouched new row (defaults from OnNewRecord only) goes when the user moves on.
    QVERIFY(ds->Append());
    QCOMPARE(ds->State(), KvDataSetState::Insert);
    QCOMPARE(ds->FieldByName(QStringLiteral("UNIT_ID"))->AsInteger(), 60);
    QVERIFY(!ds->Modified());
    QVERIFY(ds->First());
    QCOMPARE(ds->State(), KvDataSetState::Browse);
    QVERIFY(!ds->Locate(QStringLiteral("UNIT_ID"), 60));
    QCOMPARE(ds->ChangeCount(), 0);

    // Edited values live in the edit buffer until posted; Cancel brings the old ones back.
    QVERIFY(ds->Edit());
    ds->FieldByName(QStringLiteral("SHORTNAME"))->setValue(QStringLiteral("шт."));
    QCOMPARE(ds->FieldByName(QStringLiteral("SHORTNAME"))->AsString(), QStringLiteral("шт."));
    // Cancel throws away the edit buffer, so the field reads "шт" again.
    ds->Cancel();
    QCOMPARE(ds->FieldByName(QStringLiteral("SHORTNAME"))->AsString(), QStringLiteral("шт"));

    // A modified row posts when the user moves to another row.
    QVERIFY(ds->Edit());
    ds->FieldByName(QStringLiteral("SHORTNAME"))->setValue(QStringLiteral("шт."));
    // Moving on from a modified row posts it implicitly, firing BeforePost then AfterPost; the
    // change stays pending in the cache, giving ChangeCount 1, while the row now current is
    // expected to report no change.
    QVERIFY(ds->Next());
    QCOMPARE(events, (QStringList{"OnNewRecord", "BeforePost", "AfterPost"}));
    QCOMPARE(ds->ChangeCount(), 1);
    QVERIFY(ds->IsRowChanged() == false);
    // Drops every pending change, so unit 1 reads its old name again.
    ds->CancelUpdates();
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 1));
    QCOMPARE(ds->FieldByName(QStringLiteral("SHORTNAME"))->AsString(), QStringLiteral("шт"));

    // Insert puts the new row before the current one, and it stays there when posted.
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 3));
    // With unit 3 current at position 3, the new row takes position 3 and pushes unit 3 to 4, so
    // Next lands on unit 3; the row also gets UNIT_ID 60 from OnNewRecord.
    QVERIFY(ds->Insert());
    ds->FieldByName(QStringLiteral("SHORTNAME"))->setValue(QStringLiteral("новая"));
    QVERIFY(ds->Post());
    QCOMPARE(ds->RecNo(), 3);
    QVERIFY(ds->Next());
    QCOMPARE(ds->FieldByName(QStringLiteral("UNIT_ID"))->AsInteger(), 3);

    // Bookmarks survive other rows coming and going.
    const KvBookmark mark = ds->Bookmark();
    QVERIFY(ds->First());
    QVERIFY(ds->Delete());
    QVERIFY(ds->GotoBookmark(mark));
    QCOMPARE(ds->FieldByName(QStringLiteral("UNIT_ID"))->AsInteger(), 3);
}

void TstClientDataSet::refusedOperations_data()
{
    // operation picks the branch in the slot; message is the exact prompt text and the expected
    // end of LastError.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    QTest::newRow("edit a read-only list") << "readonly-edit"
                                           << "cdsRO: Cannot modify a read-only dataset";
    QTest::newRow("write outside edit") << "browse-write"
                                        << "cdsRO: Dataset not in edit or insert mode";
    QTest::newRow("refresh with pending changes")
        << "refresh-pending"
        << "cdsRO: Must apply updates before refreshing data";
    QTest::newRow("unknown field") << "unknown-field"
                                   << "cdsRO: Field 'NO_SUCH' not found";
    QTest::newRow("value that does not convert")
        << "bad-value"
        << "В поле «factor» нужно ввести число: «двенадцать» не подходит.";
}

void TstClientDataSet::refusedOperations()
{
    QFETCH(QString, operation);
    QFETCH(QString, message);
    // Collects every prompt shown while it lives, so the slot can check that exactly one error was
    // shown.
    ScriptedPrompts prompts;
    // Appending the operation gives each data row a provider with its own name.
    auto ds =
        f->clientDataSet(QStringLiteral("cdsRO"),
                         f->provider(QStringLiteral("UnitRO") + operation,
                                     QStringLiteral("select * from zolt.t_unit"),
                                     QStringLiteral("zolt.t_unit"), QStringLiteral("UNIT_ID")));
    QVERIFY(ds->Open());
    // Every branch overwrites done with the result of the refused call; an operation matching no
    // branch leaves it true and the check below fails.
    bool done = true;
    if (operation == QLatin1String("readonly-edit")) {
        ds->setReadOnly(true);
        done = ds->Edit();
    } else if (operation == QLatin1String("browse-write")) {
        // Writing while the dataset is in Browse state is refused and setValue returns false.
        done = ds->FieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("x"));
    } else if (operation == QLatin1String("refresh-pending")) {
        // The delete leaves a pending change, which is what makes Refresh refuse.
        QVERIFY(ds->Delete());
        done = ds->Refresh();
    } else if (operation == QLatin1String("unknown-field")) {
        // FieldByName is dereferenced directly, so for an unknown name it must hand back a field
        // object, one whose FieldName is empty.
        done = !ds->FieldByName(QStringLiteral("NO_SUCH"))->FieldName().isEmpty();
        // A second lookup that differs only in case must not show a second prompt, which keeps the
        // prompt list at one entry.
        ds->FieldByName(QStringLiteral("no_such")); // reported once only
    } else if (operation == QLatin1String("bad-value")) {
        QVERIFY(ds->Edit());
        // The text cannot convert to a number, so the write is refused even in Edit state; its
        // message carries no dataset prefix.
        done = ds->FieldByName(QStringLiteral("FACTOR"))->setValue(QStringLiteral("двенадцать"));
    }
    QVERIFY(!done);
    // The user's text; the dataset's own error names the dataset too.
    QVERIFY2(ds->LastError().toUpper().endsWith(message.toUpper()), qPrintable(ds->LastError()));
    QCOMPARE(prompts.texts(Prompts::Kind::Error), QStringList{message});
}

void TstClientDataSet::masterDetail_data()
{
    QTest::addColumn<QString>("detailStatement");
    // per master row, through the statement's parameter named like the master field
    QTest::newRow("fetched per master row")
        << "select * from zolt.t_order_item where order_id = :ORDER_ID order by item_no";
    // all rows at once, the detail shows the master's range
    QTest::newRow("fetched once") << "select * from zolt.t_order_item order by item_no";
}

void TstClientDataSet::masterDetail()
{
    QFETCH(QString, detailStatement);
    // Hashing the statement into the provider names gives each data row its own pair of providers.
    auto orders = f->clientDataSet(
        QStringLiteral("cdsOrder"),
        f->provider(QStringLiteral("Order") + QString::number(qHash(detailStatement)),
                    QStringLiteral("select * from zolt.t_order order by order_id"),
                    QStringLiteral("zolt.t_order"), QStringLiteral("ORDER_ID")));
    auto items = f->clientDataSet(
        QStringLiteral("cdsOrderItem"),
        f->provider(QStringLiteral("OrderItem") + QString::number(qHash(detailStatement)),
                    detailStatement, QStringLiteral("zolt.t_order_item"),
                    QStringLiteral("ITEM_ID")));
    // The index on ORDER_ID and the master field ORDER_ID are set before Open, so the detail shows
    // only the rows of the current order; with the parameterised statement, :ORDER_ID takes the
    // master's value.
    items->setIndexFieldNames(QStringLiteral("ORDER_ID"));
    items->setMasterSource(orders.get());
    items->setMasterFields(QStringLiteral("ORDER_ID"));
    UseReconcileReport(*items);
    QVERIFY(orders->Open());
    QVERIFY2(items->Open(), qPrintable(items->LastError()));

    // Reads each visible row by index with valueAt, so the list shows the current order's items
    // without moving the detail cursor.
    auto itemIds = [&] {
        QList<qint64> ids;
        for (int row = 0; row < items->RecordCount(); ++row)
            ids << items->FieldByName(QStringLiteral("ITEM_ID"))->valueAt(row).toLongLong();
        return ids;
    };
    // Items 1000 and 1001 belong to the first order, 1002 to the second, and the third order, key
    // 102 as the Append below shows, has none.
    QCOMPARE(itemIds(), (QList<qint64>{1000, 1001}));
    QVERIFY(orders->Next());
    QCOMPARE(itemIds(), QList<qint64>{1002});
    QVERIFY(orders->Next());
    QVERIFY(items->IsEmpty());

    // A new item belongs to the current order by itself.
    QVERIFY(items->Append());
    QCOMPARE(items->FieldByName(QStringLiteral("ORDER_ID"))->AsInteger(), 102);
    items->FieldByName(QStringLiteral("ITEM_ID"))->setValue(1003);
    items->FieldByName(QStringLiteral("ITEM_NO"))->setValue(1);
    QVERIFY(items->Post());
    // After the write, a separate query confirms that the stored row carries order 102.
    ApplyAndCommit(*items);
    QCOMPARE(f->otherValue(QStringLiteral("select order_id from zolt.t_order_item "
                                          "where item_id = 1003"))
                 .toInt(),
             102);
    QCOMPARE(itemIds(), QList<qint64>{1003});
    // Returning to the first order shows its two items again, with the detail cursor on the first
    // of them, 1000.
    QVERIFY(orders->First());
    QCOMPARE(itemIds(), (QList<qint64>{1000, 1001}));
    QCOMPARE(items->FieldByName(QStringLiteral("ITEM_ID"))->AsInteger(), 1000);

    // No master row, no detail rows.
    orders->Close();
    QVERIFY(items->Active());
    QVERIFY(items->IsEmpty());
}

void TstClientDataSet::lookupAndCalculatedFields()
{
    auto wareTypes = f->clientDataSet(
        QStringLiteral("cdsWareType"),
        f->provider(QStringLiteral("WareTypeList"),
                    QStringLiteral("select waretype_id, waretypename from zolt.t_waretype")));
    auto items = f->clientDataSet(
        QStringLiteral("cdsItem"),
        f->provider(QStringLiteral("ItemCalc"),
                    QStringLiteral("select * from zolt.t_order_item order by item_id"),
                    QStringLiteral("zolt.t_order_item"), QStringLiteral("ITEM_ID")));
    // Only these four columns are declared; the other columns of the statement are still present
    // but hidden, as the ORDER_ID check below shows.
    items->AddField(QStringLiteral("ITEM_ID"), KvFieldType::Integer);
    items->AddField(QStringLiteral("WARETYPE_ID"), KvFieldType::Integer);
    items->AddField(QStringLiteral("QUANTITY"), KvFieldType::Float);
    items->AddField(QStringLiteral("PRICE"), KvFieldType::Float);
    // Matches the item's WARETYPE_ID against WARETYPE_ID in wareTypes and shows that row's
    // WARETYPENAME, sized 60.
    KvField *name = items->AddLookupField(
        QStringLiteral("L_WareName"), KvFieldType::String, QStringLiteral("WARETYPE_ID"),
        wareTypes.get(), QStringLiteral("WARETYPE_ID"), QStringLiteral("WARETYPENAME"), 60);
    KvField *sum = items->AddCalcField(QStringLiteral("C_SUM"), KvFieldType::Float);
    int calculations = 0;
    // Counts its calls and leaves C_SUM empty when either operand is null; otherwise the product
    // of the decimal values is rounded half away to two places: 2 × 10.005 = 20.010 gives 20.01,
    // and after QUANTITY becomes 4, 40.020 gives 40.02.
    items->OnCalcFields = [&](TKV_ClientDataSet &ds) {
        ++calculations;
        KvField *quantity = ds.FieldByName(QStringLiteral("QUANTITY"));
        KvField *price = ds.FieldByName(QStringLiteral("PRICE"));
        if (quantity->IsNull() || price->IsNull())
            return;
        ds.FieldByName(QStringLiteral("C_SUM"))
            ->setValue(RoundHalfAway(2, quantity->AsDecimal() * price->AsDecimal()));
    };
    // The lookup source is opened first, so names can resolve when items fetches its rows.
    QVERIFY(wareTypes->Open());
    QVERIFY2(items->Open(), qPrintable(items->LastError()));

    QCOMPARE(name->AsString(), QStringLiteral("Кабель РК-75"));
    QCOMPARE(sum->AsFloat(), 20.01); // 2 x 10.005
    QCOMPARE(sum->valueAt(2).toDouble(), 2.0);
    // the undefined columns are there, hidden
    QVERIFY(!items->FieldByName(QStringLiteral("ORDER_ID"))->Visible);

    // Outside the dataset's own computation a calculated field cannot be written.
    {
        ScriptedPrompts prompts;
        QVERIFY(items->Edit());
        // Outside OnCalcFields a calculated field refuses writes even in Edit state, and shows an
        // error naming the dataset and the field.
        QVERIFY(!sum->setValue(1.0));
        QCOMPARE(prompts.texts(Prompts::Kind::Error),
                 QStringList{QStringLiteral("cdsItem: Field 'C_SUM' cannot be modified")});
    }
    // Editing recomputes at once; the lookup follows the key, and setting the lookup sets
    // the key.
    items->FieldByName(QStringLiteral("QUANTITY"))->setValue(4);
    QCOMPARE(sum->AsFloat(), 40.02);
    items->FieldByName(QStringLiteral("WARETYPE_ID"))->setValue(11);
    QCOMPARE(name->AsString(), QStringLiteral("Усилитель"));
    // Writing a name into the lookup finds the row with that WARETYPENAME and copies its
    // WARETYPE_ID, 12, into the key.
    QVERIFY(name->setValue(QStringLiteral("Разветвитель")));
    QCOMPARE(items->FieldByName(QStringLiteral("WARETYPE_ID"))->AsInteger(), 12);
    QVERIFY(items->Post());
    QCOMPARE(sum->valueAt(0).toDouble(), 40.02);
    QCOMPARE(name->valueAt(0).toString(), QStringLiteral("Разветвитель"));

    // Values are computed once per row version, not at every read.
    const int before = calculations;
    for (int i = 0; i < 3; ++i)
        sum->valueAt(1);
    QVERIFY(calculations - before <= 1);
    // A row whose key has no match in the list shows nothing.
    QVERIFY(items->Edit());
    // No list row has key 99, so the lookup reads null; Cancel then drops the edit.
    items->FieldByName(QStringLiteral("WARETYPE_ID"))->setValue(99);
    QVERIFY(name->IsNull());
    items->Cancel();
}

void TstClientDataSet::appendCopyOfAWareCard()
{
    auto cards = f->clientDataSet(
        QStringLiteral("cdsWareCard"),
        f->provider(QStringLiteral("WareCard"), QStringLiteral("select * from zolt.t_card"),
                    QStringLiteral("zolt.t_card"), QStringLiteral("CARD_ID")));
    const QDate workDate(2004, 6, 1);
    // Draws CARD_ID from the sequence and returns early if that fails, leaving the other defaults
    // unset; otherwise it sets the next card number from the session, the work date, quantity 0
    // and tax 18.
    cards->OnNewRecord = [&](TKV_ClientDataSet &ds) {
        if (!AssignNextId(ds, QStringLiteral("CARD_ID"), QStringLiteral("t_card_id_seq")))
            return;
        ds.FieldByName(QStringLiteral("CARD_NO"))
            ->setValue(
                NextNumber(f->session, QStringLiteral("Card_No"), QStringLiteral("ZOLT.t_card")));
        ds.FieldByName(QStringLiteral("CARDDATE"))->setValue(workDate);
        ds.FieldByName(QStringLiteral("CURRENTQUANTITY"))->setValue(0);
        ds.FieldByName(QStringLiteral("TAXPERCENT"))->setValue(18);
    };
    // The names are given separated by semicolons; the expected getter value holds the same names
    // with their spelling kept, ordered as they sort when case is ignored.
    cards->setExcludeCopyFields(QStringLiteral("Card_No;CardDate;CurrentQuantity;Card_Id"));
    QCOMPARE(cards->ExcludeCopyFields(),
             QStringLiteral("Card_Id;Card_No;CardDate;CurrentQuantity"));
    UseReconcileReport(*cards);
    QVERIFY(cards->Open());
    // Sets the sequence through the other connection, so the next id drawn is 41.
    QVERIFY(f->asOther(QStringLiteral("select setval('zolt.t_card_id_seq', 40)")));

    QVERIFY(cards->Locate(QStringLiteral("CARD_ID"), 1));
    // The copy first gets the OnNewRecord defaults, then takes every field of card 1 that is not
    // excluded, so TAXPERCENT 20 replaces the default 18 while the excluded fields keep 41, 4, the
    // work date and 0.
    QVERIFY(cards->AppendCopy());
    auto value = [&](const char *field) {
        return cards->FieldByName(QLatin1String(field))->Value();
    };
    // what any new card gets
    QCOMPARE(value("CARD_ID").toInt(), 41);
    QCOMPARE(value("CARD_NO").toInt(), 4);
    QCOMPARE(value("CARDDATE").toDate(), workDate);
    QCOMPARE(value("CURRENTQUANTITY").toDouble(), 0.0);
    // everything else from the card copied, the defaults of OnNewRecord overwritten
    QCOMPARE(value("WARETYPE_ID").toInt(), 10);
    QCOMPARE(value("PRICE").toDouble(), 12.5);
    QCOMPARE(value("TAXPERCENT").toInt(), 20);
    QCOMPARE(value("STORAGEPLACE_ID").toInt(), 3);
    QCOMPARE(value("RACKCODE").toString(), QStringLiteral("A1"));
    QCOMPARE(value("NOTICE").toString(), QStringLiteral("первая"));
    // The copied values mark the row modified, so Post keeps it rather than dropping it.
    QVERIFY(cards->Modified());
    QVERIFY(cards->Post());
    ApplyAndCommit(*cards);
    QCOMPARE(cards->ChangeCount(), 0);
    // Reads the stored row back as one string; the price comes back with two decimals, as 12.50.
    QCOMPARE(f->otherValue(QStringLiteral("select card_no || '/' || rackcode || '/' || price "
                                          "from zolt.t_card where card_id = 41"))
                 .toString(),
             QStringLiteral("4/A1/12.50"));
}

void TstClientDataSet::displayFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // '#' is an optional digit and '0' a required one; blanks inside the integer part mark groups
    // of three.
    const QString money = QStringLiteral("### ### ### ### ##0.##");
    QTest::newRow("thousands with blanks") << money << 1234567.5 << "1 234 567.5";
    QTest::newRow("zero") << money << 0.0 << "0";
    // -1234.565 rounds half away from zero to -1234.57, then groups as "-1 234.57".
    QTest::newRow("negative, rounded half away") << money << -1234.565 << "-1 234.57";
    // 0.004 rounds to 0.00, and both optional decimals drop, leaving "0".
    QTest::newRow("small") << money << 0.004 << "0";
    QTest::newRow("three decimals")
        << QStringLiteral("### ### ### ### ##0.###") << 2.0005 << "2.001";
    QTest::newRow("fixed decimals") << QStringLiteral("0.00") << 2.345 << "2.35";
    // A comma in the pattern still groups with a blank.
    QTest::newRow("comma grouping") << QStringLiteral("#,##0.000") << 1234.5 << "1 234.500";
    // Sections are positive;negative;zero, so -3.5 prints as "(3.5)" and zero prints the third
    // section's text.
    QTest::newRow("negative section") << QStringLiteral("0.##;(0.##);нет") << -3.5 << "(3.5)";
    QTest::newRow("zero section") << QStringLiteral("0.##;(0.##);нет") << 0.0 << "нет";
    // 999.96 rounds to 1000.0, gaining a digit and with it a group separator.
    QTest::newRow("carry into a new digit") << QStringLiteral("# ##0.0") << 999.96 << "1 000.0";
    // With no pattern the value prints plainly, without grouping.
    QTest::newRow("no format") << QString() << 1e6 + 0.25 << "1000000.25";
    // "0" after the point is always printed, "#" only when the digit is not a trailing zero.
    QTest::newRow("optional decimals kept") << money << 1234.5 << "1 234.5";
    QTest::newRow("optional decimals dropped") << money << 1010.0 << "1 010";
    const QString fixed = QStringLiteral("### ### ##0.00");
    QTest::newRow("required decimals, whole") << fixed << 1010.0 << "1 010.00";
    QTest::newRow("required decimals, short")
        << QStringLiteral("### ##0.00") << 1010.0 << "1 010.00";
    QTest::newRow("required decimals, zero") << QStringLiteral("### ##0.00") << 0.0 << "0.00";
    QTest::newRow("required decimals, negative")
        << QStringLiteral("### ##0.00") << -1234.5 << "-1 234.50";
    QTest::newRow("required decimals, round whole") << fixed << 100.0 << "100.00";
    // One required and one optional decimal: 1000 keeps "0" and drops "#", giving "1 000.0".
    QTest::newRow("required and optional decimals")
        << QStringLiteral("#,##0.0#") << 1000.0 << "1 000.0";
}

void TstClientDataSet::displayFormats()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatFloat(format, value), text);
}

void TstClientDataSet::commandTextWithSubstitutions()
{
    ScriptedPrompts prompts;
    TKV_DataSetProvider *open =
        f->provider(QStringLiteral("UnitOpen"), QStringLiteral("select * from zolt.t_unit"),
                    QStringLiteral("zolt.t_unit"), QStringLiteral("UNIT_ID"));
    // Allows a client's CommandText to replace the provider's own statement; both datasets below
    // share this provider.
    open->setAllowCommandText(true);
    auto ds = f->clientDataSet(QStringLiteral("cdsUnits"), open);
    // &where_str marks a substitution; expanding it with " where factor = 12" between "unit " and
    // the two blanks before order gives the doubled blanks in the expected text.
    ds->setCommandText(QStringLiteral("select * from zolt.t_unit &where_str  order by unit_id"));
    ds->SqlSubstitutions().Add(QStringLiteral("where_str"), " where factor = 12");
    QVERIFY2(ds->Open(), qPrintable(ds->LastError()));
    QCOMPARE(ds->RecordCount(), 3);
    QCOMPARE(ds->RealCommandText(),
             QStringLiteral("select * from zolt.t_unit  where factor = 12  order by unit_id"));
    // each fetch expands anew
    ds->SubstitutionByName(QStringLiteral("WHERE_STR"))->clear();
    QVERIFY(ds->Refresh());
    QCOMPARE(ds->RecordCount(), 8);
    QCOMPARE(ds->CommandText(),
             QStringLiteral("select * from zolt.t_unit &where_str  order by unit_id"));
    // an empty template: the provider's own statement
    ds->Close();
    // An empty template makes the dataset fetch with the provider's own statement.
    ds->setCommandText(QString());
    QVERIFY(ds->Open());
    QCOMPARE(ds->RecordCount(), 8);
    QVERIFY(prompts.shown().isEmpty());

    // A command: substitutions expanded, parameters bound, in the unit of work.
    auto command = f->clientDataSet(QStringLiteral("cdsCommand"), open);
    command->setCommandText(
        QStringLiteral("update zolt.t_unit set note = :NOTE where unit_id = &ID"));
    // &ID is expanded into the text as the integer 4, while :NOTE is bound as a parameter, so the
    // apostrophe in the value needs no quoting.
    command->SqlSubstitutions().Add(QStringLiteral("ID"), KvSqlFragment::integer(4));
    command->Params().setValue(QStringLiteral("NOTE"), QStringLiteral("it's ok"));
    QVERIFY2(command->Execute(), qPrintable(command->LastError()));
    // Execute runs inside the session's unit of work; the other connection sees the note only
    // after this commit.
    QVERIFY(f->session.CommitWork());
    QCOMPARE(
        f->otherValue(QStringLiteral("select note from zolt.t_unit where unit_id = 4")).toString(),
        QStringLiteral("it's ok"));

    // A provider that does not accept statement text refuses a template.
    auto closed = f->clientDataSet(
        QStringLiteral("cdsClosed"),
        f->provider(QStringLiteral("UnitClosed"), QStringLiteral("select * from zolt.t_unit")));
    closed->setCommandText(QStringLiteral("select 1"));
    QVERIFY(!closed->Open());
    QCOMPARE(prompts.texts(Prompts::Kind::Error),
             QStringList{QStringLiteral("cdsClosed: dspUnitClosed: CommandText changes are not "
                                        "allowed")});
    // An unknown substitution name returns null and adds one more error prompt.
    QVERIFY(!closed->SubstitutionByName(QStringLiteral("nope")));
    QCOMPARE(prompts.texts(Prompts::Kind::Error).last(),
             QStringLiteral("cdsClosed: nope SqlSubstitution Not Found"));
}

void TstClientDataSet::filterAndTotals()
{
    auto ds =
        f->clientDataSet(QStringLiteral("cdsUnitTotals"),
                         f->provider(QStringLiteral("UnitTotals"),
                                     QStringLiteral("select * from zolt.t_unit order by unit_id")));
    // Two named totals are set up before Open; names are looked up ignoring case, as the
    // lower-case "total" shows.
    ds->Aggregates() << KvAggregate{QStringLiteral("TOTAL"), QStringLiteral("SUM(FACTOR)")}
                     << KvAggregate{QStringLiteral("ROWS"), QStringLiteral("COUNT(*)")};
    ds->setAggregatesActive(true);
    QVERIFY(ds->Open());
    QCOMPARE(ds->AggregateValue(QStringLiteral("total")).toDouble(), 1054.807);
    ds->setFilter(QStringLiteral("FACTOR = 12 or SHORTNAME = 'шт'"));
    // With filtering on, totals and ad hoc aggregates count only matching rows: 4 rows, the
    // largest UNIT_ID among them being 8.
    ds->setFiltered(true);
    QCOMPARE(ds->AggregateValue(QStringLiteral("ROWS")).toInt(), 4);
    QCOMPARE(ds->Aggregate(QStringLiteral("MAX"), QStringLiteral("UNIT_ID")).toInt(), 8);
    // Changing the filter while filtering is on applies at once; "NOTE = null" matches rows with
    // no note, here units 2 to 5.
    ds->setFilter(QStringLiteral("FACTOR <> 12 and NOTE = null"));
    QCOMPARE(ds->Aggregate(QStringLiteral("SUM"), QStringLiteral("UNIT_ID")).toInt(),
             2 + 3 + 4 + 5);
    ds->setFiltered(false);
    // Turning filtering off brings the totals back over all 8 rows.
    QCOMPARE(ds->AggregateValue(QStringLiteral("ROWS")).toInt(), 8);
}

void TstClientDataSet::memoryDataSet()
{
    // A memory-only dataset: fields are declared with AddField, then CreateDataSet builds it
    // without any provider.
    TKV_MemDataSet events;
    events.AddField(QStringLiteral("EVENT_TIME"), KvFieldType::DateTime);
    events.AddField(QStringLiteral("TEXT"), KvFieldType::String, 255);
    QVERIFY(events.CreateDataSet());
    QVERIFY(events.Insert());
    events.FieldByName(QStringLiteral("TEXT"))->setValue(QStringLiteral("первое"));
    QVERIFY(events.Post());
    // Insert places the new row before the current one, so "второе" becomes row 0; ChangeCount
    // stays 0 after both posts.
    QVERIFY(events.Insert());
    events.FieldByName(QStringLiteral("TEXT"))->setValue(QStringLiteral("второе"));
    QVERIFY(events.Post());
    QCOMPARE(events.ChangeCount(), 0);
    QCOMPARE(events.FieldByName(QStringLiteral("TEXT"))->valueAt(0).toString(),
             QStringLiteral("второе"));
    // Sorting by TEXT puts "второе" before "первое", so row 0 stays the same.
    events.setIndexFieldNames(QStringLiteral("TEXT"));
    QCOMPARE(events.FieldByName(QStringLiteral("TEXT"))->valueAt(0).toString(),
             QStringLiteral("второе"));
    // The case-insensitive partial key "ПЕР" matches "первое", the second row.
    QVERIFY(events.Locate(QStringLiteral("TEXT"), QStringLiteral("ПЕР"),
                          loCaseInsensitive | loPartialKey));
    QCOMPARE(events.RecNo(), 2);
    // Removes every row while keeping the field definitions.
    events.EmptyDataSet();
    QVERIFY(events.IsEmpty());
}

// Generates main for the test class; the moc include that follows is needed because the Q_OBJECT
// class is declared in this file.
QTEST_MAIN(TstClientDataSet)
#include "tst_data_clientdataset.moc"
