// Orders and searches: sort indexes from grid title markers, Locate and LocateByText.

#include "DataFixture.h"
#include "KV_SortByMarkers.h"
#include "ScriptedPrompts.h"

#include <QtTest>

// Registers the marker list with Qt's meta-type system so that the data-driven tests can store it
// in QTest columns and read it back with QFETCH.
Q_DECLARE_METATYPE(QList<KvColumnMarker>)

namespace {

// Each helper builds a column marker for one field in one of the three states a grid title can
// show: up, down or none. This keeps the test rows short.
KvColumnMarker up(const char *field)
{
    return KvColumnMarker{QLatin1String(field), KvSortMarker::Up};
}

KvColumnMarker down(const char *field)
{
    return KvColumnMarker{QLatin1String(field), KvSortMarker::Down};
}

KvColumnMarker none(const char *field)
{
    return KvColumnMarker{QLatin1String(field), KvSortMarker::None};
}

} // namespace

// Each slot ending in _data fills the rows for the slot of the same name. All slots share the
// fixture and the units provider that initTestCase creates once.
class TstIndexes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void markerIndexNames_data();
    void markerIndexNames();
    void sortGridByMarkers();
    void longIndexNamesAreRebuilt();
    void indexOnLookupField_data();
    void indexOnLookupField();
    void locate_data();
    void locate();
    void locateByText_data();
    void locateByText();

private:
    std::unique_ptr<TKV_ClientDataSet> units();
    QStringList shortNames(TKV_ClientDataSet &ds);

    // Owns the fixture for the whole run; every data set in these tests is built from it.
    std::unique_ptr<DataFixture> f;
    // Taken from the fixture and never deleted here; each test opens a fresh client data set on
    // it.
    TKV_DataSetProvider *m_units = nullptr;
};

// Runs once before every other slot. resetRows puts the table back to known rows so the expected
// orders hold. The provider query orders by unit_id, so a data set with no index lists rows in
// unit_id order.
void TstIndexes::initTestCase()
{
    f = std::make_unique<DataFixture>();
    QVERIFY2(f->isValid(), qPrintable(f->error()));
    QVERIFY(f->resetRows());
    m_units = f->provider(QStringLiteral("Unit"),
                          QStringLiteral("select * from zolt.t_unit order by unit_id"),
                          QStringLiteral("zolt.t_unit"), QStringLiteral("UNIT_ID"));
}

// A failed Open only logs the error, so a test that needs the data goes on and fails at its first
// check, with the reason in the log.
std::unique_ptr<TKV_ClientDataSet> TstIndexes::units()
{
    auto ds = f->clientDataSet(QStringLiteral("cdsMaster"), m_units);
    if (!ds->Open())
        qWarning("%s", qPrintable(ds->LastError()));
    return ds;
}

// Reads by row position with valueAt, so the list follows the active index order without moving
// the current row.
QStringList TstIndexes::shortNames(TKV_ClientDataSet &ds)
{
    QStringList names;
    for (int row = 0; row < ds.RecordCount(); ++row)
        names << ds.FieldByName(QStringLiteral("SHORTNAME"))->valueAt(row).toString();
    return names;
}

// The expected name is "i" followed by the marked fields joined with underscores, with "Desc"
// added when any of them is descending. fields lists the marked fields in column order, separated
// by semicolons. descFields lists only the descending ones. Columns marked none are skipped.
void TstIndexes::markerIndexNames_data()
{
    QTest::addColumn<QList<KvColumnMarker>>("columns");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("descFields");
    QTest::addColumn<bool>("cut");
    QTest::newRow("one column descending")
        << QList<KvColumnMarker>{none("SHORTNAME"), down("MEASURENAME")} << "iMEASURENAMEDesc"
        << "MEASURENAME"
        << "MEASURENAME" << false;
    QTest::newRow("ascending then descending, in column order")
        << QList<KvColumnMarker>{up("SHORTNAME"), down("MEASURENAME")}
        << "iSHORTNAME_MEASURENAMEDesc"
        << "SHORTNAME;MEASURENAME"
        << "MEASURENAME" << false;
    QTest::newRow("one column ascending") << QList<KvColumnMarker>{up("STORENAME")} << "iSTORENAME"
                                          << "STORENAME"
                                          << "" << false;
    QTest::newRow("a digit 1 stays in the names")
        << QList<KvColumnMarker>{up("PHONE1"), up("ADRESS_STREET1")} << "iPHONE1_ADRESS_STREET1"
        << "PHONE1;ADRESS_STREET1"
        << "" << false;
    // A name over 30 characters is shortened, and cut reports that this happened.
    QTest::newRow("longer than 30 characters is cut")
        << QList<KvColumnMarker>{up("COMPANY_CODE"), down("COMPANY_NAME"), up("UNN")}
        << "iCOMPANY_CODE_COMPANY_NAMEDesc"
        << "COMPANY_CODE;COMPANY_NAME;UNN"
        << "COMPANY_NAME" << true;
    // With no marked column every part is empty, which SortGridByMarkers treats as keeping the
    // current order.
    QTest::newRow("nothing marked") << QList<KvColumnMarker>{none("A"), none("B")} << ""
                                    << ""
                                    << "" << false;
}

void TstIndexes::markerIndexNames()
{
    QFETCH(QList<KvColumnMarker>, columns);
    QFETCH(QString, name);
    QFETCH(QString, fields);
    QFETCH(QString, descFields);
    QFETCH(bool, cut);
    const KvMarkerIndex index = MarkerIndexFor(columns);
    QCOMPARE(index.name, name);
    QCOMPARE(index.fields, fields);
    QCOMPARE(index.descFields, descFields);
    QCOMPARE(index.cut, cut);
}

// ScriptedPrompts collects the prompts shown during the test, so the error text can be checked
// instead of being shown to a user.
void TstIndexes::sortGridByMarkers()
{
    ScriptedPrompts prompts;
    // Both a null data set and a closed one are rejected with false.
    QVERIFY(!SortGridByMarkers(nullptr, {up("SHORTNAME")}));
    auto ds = units();
    ds->Close();
    QVERIFY(!SortGridByMarkers(ds.get(), {up("SHORTNAME")}));
    QVERIFY(ds->Open());

    // case-insensitive, "ё" with "е"
    QVERIFY(SortGridByMarkers(ds.get(), {up("SHORTNAME"), none("UNITNAME")}));
    QCOMPARE(ds->IndexName(), QStringLiteral("iSHORTNAME"));
    QCOMPARE(shortNames(*ds), (QStringList{"abc", "Abc", "ABCD", "abx", "m", "кг", "КГС", "шт"}));
    // Puts the cursor on unit 7 before reversing the order, so the next check can prove that the
    // same record is still current.
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 7));
    QVERIFY(SortGridByMarkers(ds.get(), {down("SHORTNAME")}));
    QCOMPARE(shortNames(*ds), (QStringList{"шт", "КГС", "кг", "m", "abx", "ABCD", "abc", "Abc"}));
    // the current row stays current across orders
    QCOMPARE(ds->FieldByName(QStringLiteral("UNIT_ID"))->AsInteger(), 7);
    // choosing a sort again selects the index made before
    QVERIFY(SortGridByMarkers(ds.get(), {up("SHORTNAME")}));
    // Choosing up SHORTNAME again adds no index definition. The count stays at the two built-in
    // orders plus iSHORTNAME and iSHORTNAMEDesc.
    QCOMPARE(ds->IndexDefs().size(), 4); // DEFAULT_ORDER, CHANGEINDEX and the two sorts
    // a field with the digit 1 sorts like any other
    QVERIFY(SortGridByMarkers(ds.get(), {down("PHONE1")}));
    QCOMPARE(ds->IndexName(), QStringLiteral("iPHONE1Desc"));
    // PHONE1 holds text, so it sorts as text: "108" comes first in descending order.
    QCOMPARE(ds->FieldByName(QStringLiteral("PHONE1"))->valueAt(0).toString(),
             QStringLiteral("108"));
    // no marked column: the order stays
    QVERIFY(SortGridByMarkers(ds.get(), {none("PHONE1")}));
    QCOMPARE(ds->IndexName(), QStringLiteral("iPHONE1Desc"));
    // a field the list does not have
    QVERIFY(SortGridByMarkers(ds.get(), {up("NO_SUCH")}));
    QCOMPARE(prompts.texts(Prompts::Kind::Error),
             QStringList{QStringLiteral("Can not create index iNO_SUCH")});
    QCOMPARE(ds->IndexName(), QStringLiteral("iPHONE1Desc"));

    // A new row takes its place in the order when posted.
    QVERIFY(ds->Append());
    ds->FieldByName(QStringLiteral("UNIT_ID"))->setValue(9);
    ds->FieldByName(QStringLiteral("PHONE1"))->setValue(QStringLiteral("1045"));
    QVERIFY(ds->Post());
    // Because the comparison is on text, "1045" falls between "105" and "104". RecNo counts from
    // 1, so it is the fifth row.
    QCOMPARE(ds->RecNo(), 5); // 108 107 106 105 1045 104 ...

    // Dropping the sorts keeps the built-in orders; closing drops them as well.
    ds->DeleteSortIndexes();
    // Dropping the sort indexes also clears the active index name.
    QCOMPARE(ds->IndexName(), QString());
    QStringList names;
    for (const KvIndexDef &def : ds->IndexDefs())
        names << def.Name;
    QCOMPARE(names, (QStringList{"DEFAULT_ORDER", "CHANGEINDEX"}));
    // Builds a sort index again, then discards the appended row and closes the data set. This
    // shows that Close alone brings the definitions back to the two built-in ones.
    QVERIFY(SortGridByMarkers(ds.get(), {up("SHORTNAME")}));
    ds->CancelUpdates();
    ds->Close();
    QCOMPARE(ds->IndexDefs().size(), 2);
}

// Two different sorts can shorten to the same name. The data set must replace the index rather
// than reuse it, or the second sort would keep the first one's direction.
void TstIndexes::longIndexNamesAreRebuilt()
{
    auto ds = units();
    const QList<KvColumnMarker> first{up("SHORTNAME"), up("UNITNAME"), up("PHONE1"),
                                      down("FACTOR")};
    const QList<KvColumnMarker> second{up("SHORTNAME"), up("UNITNAME"), up("PHONE1"), up("FACTOR")};
    QVERIFY(MarkerIndexFor(first).cut);
    // Worked example: "iSHORTNAME_UNITNAME_PHONE1_FACTORDesc" has 37 characters and
    // "iSHORTNAME_UNITNAME_PHONE1_FACTOR" has 33. Both shorten to the same first 30 characters,
    // "iSHORTNAME_UNITNAME_PHONE1_FAC".
    QCOMPARE(MarkerIndexFor(first).name, MarkerIndexFor(second).name);

    QVERIFY(SortGridByMarkers(ds.get(), first));
    QCOMPARE(ds->IndexName(), QStringLiteral("iSHORTNAME_UNITNAME_PHONE1_FAC"));
    QCOMPARE(ds->FieldByName(QStringLiteral("SHORTNAME"))->valueAt(0).toString(),
             QStringLiteral("Abc")); // "abc another twelve" before "abc one"
    // Both sorts cut to the same name: choosing one rebuilds the index for it.
    QVERIFY(SortGridByMarkers(ds.get(), second));
    // Three definitions, not four: the rebuilt index takes the place of the earlier one with the
    // same name.
    QCOMPARE(ds->IndexDefs().size(), 3);
    QCOMPARE(ds->IndexDefs().last().DescFields, QString());
    QVERIFY(SortGridByMarkers(ds.get(), first));
    QCOMPARE(ds->IndexDefs().last().DescFields, QStringLiteral("FACTOR"));
}

// descFields is the only thing that changes between rows. In "ascending", only UNIT_ID is
// descending. So unit 4, with no letter, comes first. Then come the a/A units as 8, 7, 6, 5, then
// к/К as 3, 2, then ш as 1.
void TstIndexes::indexOnLookupField_data()
{
    QTest::addColumn<QString>("descFields");
    QTest::addColumn<QList<int>>("expected");
    // A letter per unit, any case, none for unit 4: none first, equal letters by the key.
    QTest::newRow("ascending") << "UNIT_ID" << QList<int>{4, 8, 7, 6, 5, 3, 2, 1};
    QTest::newRow("descending") << "L_LETTER;UNIT_ID" << QList<int>{1, 3, 2, 8, 7, 6, 5, 4};
}

void TstIndexes::indexOnLookupField()
{
    QFETCH(QString, descFields);
    QFETCH(QList<int>, expected);
    // An in-memory data set that serves as the lookup source. Unit 4 is left out, so its L_LETTER
    // lookup is empty.
    TKV_ClientDataSet letters;
    letters.AddField(QStringLiteral("UNIT_ID"), KvFieldType::Integer);
    letters.AddField(QStringLiteral("LETTER"), KvFieldType::String, 1);
    QVERIFY(letters.CreateDataSet());
    const std::pair<int, const char *> rows[] = {{1, "ш"}, {2, "к"}, {3, "К"}, {5, "a"},
                                                 {6, "A"}, {7, "a"}, {8, "A"}};
    for (const auto &[id, letter] : rows) {
        QVERIFY(letters.Append());
        letters.FieldByName(QStringLiteral("UNIT_ID"))->setValue(id);
        letters.FieldByName(QStringLiteral("LETTER"))->setValue(QString::fromUtf8(letter));
        QVERIFY(letters.Post());
    }
    auto ds = f->clientDataSet(QStringLiteral("cdsMaster"), m_units);
    ds->AddLookupField(QStringLiteral("L_LETTER"), KvFieldType::String, QStringLiteral("UNIT_ID"),
                       &letters, QStringLiteral("UNIT_ID"), QStringLiteral("LETTER"), 1);
    QVERIFY(ds->Open());
    // The last argument names L_LETTER. The expected orders, which mix "a" and "A", show that its
    // letters are compared without case.
    QVERIFY(ds->AddIndex(QStringLiteral("byLetter"), QStringLiteral("L_LETTER;UNIT_ID"), 0,
                         descFields, QStringLiteral("L_LETTER")));
    QVERIFY(ds->setIndexName(QStringLiteral("byLetter")));
    QList<int> ids;
    for (int row = 0; row < ds->RecordCount(); ++row)
        ids << ds->FieldByName(QStringLiteral("UNIT_ID"))->valueAt(row).toInt();
    QCOMPARE(ids, expected);
}

void TstIndexes::locate_data()
{
    QTest::addColumn<QString>("order"); // IndexFieldNames, or "i" + marker sort
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("unitId"); // 0: not found
    // Options are passed as plain ints so that rows can combine them with | and use 0 for none.
    const int ci = loCaseInsensitive;
    const int partial = loPartialKey;
    const QString ciSort = QStringLiteral("iSHORTNAME");
    QTest::newRow("exact on the index") << ciSort << "SHORTNAME" << QVariant("кг") << ci << 2;
    QTest::newRow("partial, any case, first in order")
        << ciSort << "SHORTNAME" << QVariant("AB") << (ci | partial) << 5;
    QTest::newRow("partial, no match")
        << ciSort << "SHORTNAME" << QVariant("zz") << (ci | partial) << 0;
    QTest::newRow("case-sensitive search on a case-insensitive index")
        << ciSort << "SHORTNAME" << QVariant("Abc") << 0 << 8;
    QTest::newRow("case-sensitive index, search without case")
        << "SHORTNAME"
        << "SHORTNAME" << QVariant("abcd") << ci << 6;
    // The field order differs from the index order, and the values follow the order of the fields
    // argument.
    QTest::newRow("two fields on the index")
        << "FACTOR;UNIT_ID"
        << "UNIT_ID;FACTOR" << QVariant(QVariantList{7, "12"}) << 0 << 7;
    // The partial-key option does not turn a number into a prefix match; 9.807 still finds unit 3
    // by equality.
    QTest::newRow("number equal, not partial") << "FACTOR"
                                               << "FACTOR" << QVariant(9.807) << partial << 3;
    QTest::newRow("no index") << ""
                              << "UNITNAME" << QVariant("метр") << 0 << 4;
    // A null QVariant matches the row whose NOTE is null, together with UNIT_ID 2.
    QTest::newRow("null value") << ""
                                << "NOTE;UNIT_ID" << QVariant(QVariantList{QVariant(), 2}) << 0
                                << 2;
    // A value that cannot be converted to the field's type finds nothing, and the cursor stays on
    // unit 1.
    QTest::newRow("value that does not convert") << ""
                                                 << "FACTOR" << QVariant("много") << 0 << 0;
}

// An order that starts with "i" stands for the marker sort on SHORTNAME. Anything else goes to
// setIndexFieldNames, where an empty string means no index.
void TstIndexes::locate()
{
    QFETCH(QString, order);
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(int, unitId);
    auto ds = units();
    if (order.startsWith(QLatin1Char('i')))
        SortGridByMarkers(ds.get(), {up("SHORTNAME")});
    else
        ds->setIndexFieldNames(order);
    // Starting on unit 1 lets a failed search show up as the cursor staying on unit 1.
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 1));
    QCOMPARE(ds->Locate(fields, values, options), unitId != 0);
    QCOMPARE(ds->FieldByName(QStringLiteral("UNIT_ID"))->AsInteger(), unitId ? unitId : 1);
}

// The text is split at ";" following the index fields SHORTNAME and FACTOR. The first part matches
// as a case-insensitive prefix of SHORTNAME, and the second is converted to a number for FACTOR.
void TstIndexes::locateByText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unitId"); // 0: nothing found, the current row stays
    // "abc" (7) does not hold 12; "Abc" (12) comes before "ABCD" (12) in the order
    QTest::newRow("text and number") << "abc;12" << 8;
    // A ";" followed by nothing gives an empty number that matches no row. Empty text alone
    // matches the first row in index order.
    QTest::newRow("text and an empty number") << "abc;" << 0;
    QTest::newRow("text prefix in any case") << "ABX" << 7;
    QTest::newRow("Cyrillic in any case") << "кг" << 2;
    QTest::newRow("capital Cyrillic") << "КГС" << 3;
    QTest::newRow("number only with empty text") << ";9.807" << 3;
    QTest::newRow("empty text: first row") << "" << 5;
    QTest::newRow("no match") << "zz" << 0;
    QTest::newRow("number that does not convert") << "abc;двенадцать" << 0;
}

void TstIndexes::locateByText()
{
    QFETCH(QString, text);
    QFETCH(int, unitId);
    auto ds = units();
    // The UNITNAME column is marked none, so it is left out, and the index covers only SHORTNAME
    // and FACTOR.
    QVERIFY(SortGridByMarkers(ds.get(), {up("SHORTNAME"), none("UNITNAME"), up("FACTOR")}));
    QCOMPARE(ds->IndexName(), QStringLiteral("iSHORTNAME_FACTOR"));
    QVERIFY(ds->Locate(QStringLiteral("UNIT_ID"), 1));
    QCOMPARE(ds->LocateByText(text), unitId != 0);
    QCOMPARE(ds->FieldByName(QStringLiteral("UNIT_ID"))->AsInteger(), unitId ? unitId : 1);
    ds->Close();
    // On a closed data set LocateByText returns false for every input, including empty text.
    QVERIFY(!ds->LocateByText(text));
}

QTEST_MAIN(TstIndexes)
#include "tst_data_indexes.moc"
