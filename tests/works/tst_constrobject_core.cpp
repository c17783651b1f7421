// The construction objects' services without windows: the site of an object, the per-user
// subtree lists, issued quantities of required parts, filling an object from a pattern,
// deleting an object with what hangs on it (stock and invoice sums right afterwards), and the
// first words of the places' names.

#include "ConstrObjectRules.h"
#include "ConstrObjectTestData.h"

#include <QtTest>

// Every test function opens its own ObjectScratch per data row and calls the services directly on
// its session, so each row starts from the same seeded rows and sees none of another row's
// changes.
class TstConstrObjectCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void siteHierarchy_data();
    void siteHierarchy();
    void subtreeList_data();
    void subtreeList();
    void issuedQuantities_data();
    void issuedQuantities();
    void copyPattern_data();
    void copyPattern();
    void deleteObject_data();
    void deleteObject();
    void nameStarts_data();
    void nameStarts();
};

void TstConstrObjectCore::siteHierarchy_data()
{
    QTest::addColumn<int>("object");
    QTest::addColumn<bool>("ok");
    // The expected site is written as "systemId:systemName subsystemId:subsystemName"; a null id
    // prints as nothing, so a cleared result reads ": :".
    QTest::addColumn<QString>("site"); // "system:name subsystem:name"
    // The subsystem is the object's parent and the system is the parent's parent: for section 1110
    // that gives 1100 and 1000, and for place 1111 it gives 1110 and 1100.
    QTest::newRow("a section") << 1110 << true << QStringLiteral("1000:Север 1100:Магистраль А");
    QTest::newRow("a place") << 1111 << true << QStringLiteral("1100:Магистраль А 1110:Участок 1");
    // An object with fewer than two ancestors fails: root 1000 has none and 1100 has only 1000.
    QTest::newRow("a root") << 1000 << false << QStringLiteral(": :");
    QTest::newRow("a child of a root") << 1100 << false << QStringLiteral(": :");
    // Object 1311 has a grandparent, but that system has no name, which also counts as a failure.
    QTest::newRow("a system without name") << 1311 << false << QStringLiteral(": :");
    QTest::newRow("no such object") << 9999 << false << QStringLiteral(": :");
}

void TstConstrObjectCore::siteHierarchy()
{
    QFETCH(int, object);
    QFETCH(bool, ok);
    QFETCH(QString, site);
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    // The result is pre-filled with stale ids and names, so the comparison proves GetSiteHierarchy
    // overwrites every field, including on failure, where all of them end up empty.
    SiteHierarchy out{1, QStringLiteral("старое"), 2, QStringLiteral("старое")};
    QCOMPARE(GetSiteHierarchy(s.session, object, out), ok);
    QCOMPARE(out.systemId.toString() + u':' + out.systemName + u' ' + out.subsystemId.toString() +
                 u':' + out.subsystemName,
             site);
}

void TstConstrObjectCore::subtreeList_data()
{
    QTest::addColumn<int>("object");
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("user1");
    QTest::addColumn<QString>("user2");
    // User 1 starts with the list "1111,1112" and user 2 with "1111", as Untouched below shows.
    // Building for a place replaces the user's list with the place alone.
    QTest::newRow("a place gives itself")
        << 1111 << 1 << QStringLiteral("1111") << QStringLiteral("1111");
    // Only places go into the list, never the sections between: system 1000 yields 1111, 1112 and
    // 1113 for user 2, while user 1 keeps its seeded list.
    QTest::newRow("a system gives its places")
        << 1000 << 2 << QStringLiteral("1111,1112") << QStringLiteral("1111,1112,1113");
    // Building for a subtree with no places still succeeds; the user's old list is removed and
    // nothing takes its place.
    QTest::newRow("a section without places empties the list")
        << 1120 << 1 << QString() << QStringLiteral("1111");
    QTest::newRow("a system without children")
        << 1200 << 2 << QStringLiteral("1111,1112") << QString();
    // An unknown key behaves like an empty subtree: the call returns true and user 1's list ends
    // up empty.
    QTest::newRow("no such object") << 9999 << 1 << QString() << QStringLiteral("1111");
}

void TstConstrObjectCore::subtreeList()
{
    QFETCH(int, object);
    QFETCH(int, user);
    QFETCH(QString, user1);
    QFETCH(QString, user2);
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    // The build returns true in every row, so its effect is judged only by the lists it leaves
    // behind.
    QVERIFY(BuildObjectSubtreeList(s.session, object, user));
    // Another user's list stays as it was.
    QCOMPARE(s.subtreeList(1), user1);
    QCOMPARE(s.subtreeList(2), user2);
    // A user without application user (-1) builds a list of its own.
    QVERIFY(BuildObjectSubtreeList(s.session, 1110, -1));
    QCOMPARE(s.subtreeList(-1), QStringLiteral("1111,1112,1113"));
    QCOMPARE(s.subtreeList(1), user1);
}

void TstConstrObjectCore::issuedQuantities_data()
{
    QTest::addColumn<QString>("fixture");
    // A nonzero part selects the single-part recalculation; zero selects the recalculation over
    // every part of the object.
    QTest::addColumn<int>("part");       // recomputed alone; 0: the object's parts
    QTest::addColumn<int>("object");     // whose parts are recomputed when part is 0
    QTest::addColumn<QString>("issued"); // "part:quantity" of every part
    // Only part 1201 is recalculated here, and its unknown quantity becomes the 3.00 issued to it.
    // Part 1202 keeps its seeded 0.00, although the next row shows that 1.00 was issued to it.
    QTest::newRow("an unknown quantity becomes the issued sum")
        << QString() << 1201 << 0 << QStringLiteral("511: 1201:3.00 1202:0.00 1203:2.00");
    // After every quantity is set to 7, recalculating object 1111 rewrites only its parts 1201 and
    // 1202 (to 3.00 and 1.00). Parts 511 and 1203 belong elsewhere and keep the 7.
    QTest::newRow("every part of an object")
        << QStringLiteral("update zolt.requiredpart set currentquantity = 7") << 0 << 1111
        << QStringLiteral("511:7.00 1201:3.00 1202:1.00 1203:7.00");
    // With every quantity null, recalculating object 1112 touches only its part 1203, which gets
    // 2.00; the other parts stay null.
    QTest::newRow("nothing issued gives 0")
        << QStringLiteral("update zolt.requiredpart set currentquantity = null") << 0 << 1112
        << QStringLiteral("511: 1201: 1202: 1203:2.00");
    // Issued from a card of another kind, or to another object: not the part's.
    QTest::newRow("items of another kind or object do not count")
        << QStringLiteral("update zolt.constrobjinvoiceitem set warecard_id = 303 "
                          "where constrobjinvoiceitem_id = 8011;"
                          "update zolt.constrobjinvoiceitem set constrobject_id = 1112 "
                          "where constrobjinvoiceitem_id = 8012")
        << 0 << 1111 << QStringLiteral("511: 1201:0.00 1202:0.00 1203:2.00");
    // A part with a null ware kind keeps the 9 it was given, and the recalculation still reports
    // success.
    QTest::newRow("a part without ware kind is left alone")
        << QStringLiteral("update zolt.requiredpart set warekind_id = null, currentquantity = 9 "
                          "where requiredpart_id = 1201")
        << 1201 << 0 << QStringLiteral("511: 1201:9.00 1202:0.00 1203:2.00");
}

void TstConstrObjectCore::issuedQuantities()
{
    QFETCH(QString, fixture);
    QFETCH(int, part);
    QFETCH(int, object);
    QFETCH(QString, issued);
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    QVERIFY(s.exec(fixture));
    // The result must be true in every row, including the part without a ware kind.
    QVERIFY(part ? RecalcRequiredPartQuantity(s.session, part)
                 : RecalcObjectRequiredParts(s.session, object));
    // The coalesce prints a null quantity as nothing after the colon, e.g. "511:", so null and
    // 0.00 can be told apart.
    QCOMPARE(s.value(QStringLiteral("select string_agg(requiredpart_id || ':' || "
                                    "coalesce(currentquantity::text, ''), ' ' order by "
                                    "requiredpart_id) from zolt.requiredpart"))
                 .toString(),
             issued);
}

void TstConstrObjectCore::copyPattern_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QList<int>>("patterns"); // copied one after another into 1113
    QTest::addColumn<bool>("ok");             // of the last copy
    QTest::addColumn<QString>("parts");       // "sub-kind:kind:required:issued" of 1113
    // These are pattern 701's three items as parts of 1113: required quantities with two decimals
    // and the issued quantity set to 0.00.
    const QString once = QStringLiteral("11:1:150.50:0.00 12:1:40.00:0.00 21:2:4.00:0.00");
    QTest::newRow("a pattern") << QString() << QList<int>{701} << true << once;
    // Copying again appends a second set of rows instead of merging with or replacing the first.
    QTest::newRow("copied twice gives each part twice")
        << QString() << QList<int>{701, 701} << true
        << QStringLiteral("11:1:150.50:0.00 11:1:150.50:0.00 12:1:40.00:0.00 12:1:40.00:0.00 "
                          "21:2:4.00:0.00 21:2:4.00:0.00");
    // The empty pattern 702 is still a successful copy and adds no rows after 701's.
    QTest::newRow("an empty pattern changes nothing")
        << QString() << QList<int>{701, 702} << true << once;
    // The check constraint refuses item 712 (40). The whole copy then adds nothing, not even the
    // items the constraint would allow, and a reason is given.
    QTest::newRow("a refused part adds nothing")
        << QStringLiteral("alter table zolt.requiredpart add constraint no_forty "
                          "check (requiredquantity <> 40)")
        << QList<int>{701} << false << QString();
}

void TstConstrObjectCore::copyPattern()
{
    QFETCH(QString, fixture);
    QFETCH(QList<int>, patterns);
    QFETCH(bool, ok);
    QFETCH(QString, parts);
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    QVERIFY(s.exec(fixture));
    // Only the last copy's result is compared, while the reason string is shared by every call, so
    // a success row also proves that no call wrote a reason.
    bool last = false;
    QString why;
    for (int pattern : std::as_const(patterns))
        last = CopyPatternToObject(s.session, pattern, 1113, &why);
    QCOMPARE(last, ok);
    QCOMPARE(why.isEmpty(), ok);
    // Sorting by sub-kind and then by key puts the duplicates of a double copy next to each other.
    QCOMPARE(s.value(QStringLiteral("select coalesce(string_agg(concat(subwarekind_id, ':', "
                                    "warekind_id, ':', requiredquantity, ':', currentquantity), "
                                    "' ' order by subwarekind_id, requiredpart_id), '') "
                                    "from zolt.requiredpart where constrobject_id = 1113"))
                 .toString(),
             parts);
}

namespace {

// The rows of the twelve kinds an object's delete removes, the objects, the stock of the cards
// and the sums of the invoices and acts.
QString deleteState(const ObjectScratch &s)
{
    // Each entry names one table's remaining keys. The "tmp" entry encodes a subtree row as object
    // * 10 + user, e.g. object 1112 for user 1 gives 11121.
    const QList<QPair<QString, QString>> lists = {
        {QStringLiteral("ded"),
         QStringLiteral("select percdeductionlst_id from zolt.percdeductionlst")},
        {QStringLiteral("split"),
         QStringLiteral("select wareexpenselst_id from zolt.wareexpenselst")},
        {QStringLiteral("line"), QStringLiteral("select expenselst_id from zolt.expenselst")},
        {QStringLiteral("act"), QStringLiteral("select monthworkact_id from zolt.monthworkact")},
        {QStringLiteral("tmp"), QStringLiteral("select constrobject_id * 10 + user_id "
                                               "from zolt.tmp_constrobjlst")},
        {QStringLiteral("item"), QStringLiteral("select constrobjinvoiceitem_id "
                                                "from zolt.constrobjinvoiceitem")},
        {QStringLiteral("part"), QStringLiteral("select requiredpart_id from zolt.requiredpart")},
        {QStringLiteral("add"), QStringLiteral("select addexpence_id from zolt.addexpence")},
        {QStringLiteral("gathered"), QStringLiteral("select commonworkactitem_id "
                                                    "from zolt.commonworkactitem")},
        {QStringLiteral("summary"),
         QStringLiteral("select commonworkact_id from zolt.commonworkact")},
        {QStringLiteral("distr"), QStringLiteral("select constrobject_id "
                                                 "from zolt.deliveryappbyconstrobj")},
        {QStringLiteral("obj"), QStringLiteral("select constrobject_id from zolt.constrobject "
                                               "where constrobject_id between 1111 and 1113")},
    };
    QStringList parts;
    for (const auto &[name, sql] : lists)
        parts << name + u'=' + s.keys(sql);
    // Card stock and invoice sums are listed in key order, so a delete that gives goods back or
    // lowers a sum shows up as a changed position.
    parts << QStringLiteral("stock=") +
                 s.value(QStringLiteral("select string_agg(currentquantity::text, ',' order by "
                                        "warecard_id) from zolt.warecard"))
                     .toString();
    parts << QStringLiteral("sums=") +
                 s.value(QStringLiteral("select string_agg(invoicesum::text, ',' order by "
                                        "constrobjinvoice_id) from zolt.constrobjinvoice"))
                     .toString();
    return parts.join(u' ');
}

// This is the state right after opening, before any delete.
const QString Untouched = QStringLiteral(
    "ded=90111,90211 split=90112,90212 line=9011,9021 act=901,902 tmp=11111,11112,11121 "
    "item=8011,8012,8013 part=511,1201,1202,1203 add=9512,9522 gathered=9511,9521 summary=951,952 "
    "distr=1111,1112 obj=1111,1112,1113 stock=12.00,2.00,1.00 sums=113.50,0.00");

} // namespace

void TstConstrObjectCore::deleteObject_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("object");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("state");
    // Deleting 1111 takes its parts 1201 and 1202, its invoice items 8011 and 8012, both users'
    // subtree rows for it and its distribution row. It also takes month act 901 with its line,
    // split and deduction, additional expense 9512, and summary act 951 with gathered item 9511.
    // Stock rises from 12 to 15 and from 1 to 2, and invoice 801 drops from 113.50 to 6.00.
    QTest::newRow("a place with everything on it")
        << QString() << 1111 << QString()
        << QStringLiteral("ded=90211 split=90212 line=9021 act=902 tmp=11121 item=8013 "
                          "part=511,1203 add=9522 gathered=9521 summary=952 distr=1112 "
                          "obj=1112,1113 stock=15.00,2.00,2.00 sums=6.00,0.00");
    // Place 1113 has nothing hanging on it, so only its own object row goes.
    QTest::newRow("a place without rows")
        << QString() << 1113 << QString()
        << QString(Untouched).replace(QStringLiteral("obj=1111,1112,1113"),
                                      QStringLiteral("obj=1111,1112"));
    // Each refusal leaves every table as it was, and the reason is checked by substring.
    QTest::newRow("an object with children")
        << QString() << 1110 << QStringLiteral("Удалить нельзя: у объекта есть подчиненные объекты")
        << Untouched;
    QTest::newRow("an object invoices are written to")
        << QString() << 1120 << QStringLiteral("Удалить нельзя: на объект выписаны накладные")
        << Untouched;
    // Moving gathered item 9511 under summary act 952 makes 1111's month act part of another
    // object's summary act, which blocks the delete.
    QTest::newRow("its month act gathered by another object's summary act")
        << QStringLiteral("update zolt.commonworkactitem set commonworkact_id = 952 "
                          "where commonworkactitem_id = 9511")
        << 1111
        << QStringLiteral(
               "Удалить нельзя: месячный акт объекта включен в сводный акт другого объекта")
        << Untouched;
    // Key 0 is refused with a message of its own before any other check.
    QTest::newRow("the placeholder")
        << QString() << 0 << QStringLiteral("Объект не выбран") << Untouched;
    // The last statement fails: everything before it is undone.
    QTest::newRow("a failing statement deletes nothing")
        << QStringLiteral("create function zolt.keep_object() returns trigger language plpgsql "
                          "as $$ begin raise exception 'объект нужен'; end $$;"
                          "create trigger keep_object before delete on zolt.constrobject "
                          "for each row execute function zolt.keep_object()")
        << 1111 << QStringLiteral("объект нужен") << Untouched;
}

void TstConstrObjectCore::deleteObject()
{
    QFETCH(QString, fixture);
    QFETCH(int, object);
    QFETCH(QString, why);
    QFETCH(QString, state);
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    QVERIFY(s.exec(fixture));
    QString reason;
    // The call returns true exactly when no reason is expected. An empty expected reason is
    // contained in any text, and the failing trigger's message only has to appear inside the
    // reason.
    QCOMPARE(DeleteConstrObject(s.session, object, &reason), why.isEmpty());
    QVERIFY2(reason.contains(why), qPrintable(reason));
    // The state is compared on failure too, which is how the rows show that a refused or failed
    // delete changed nothing.
    QCOMPARE(deleteState(s), state);
}

void TstConstrObjectCore::nameStarts_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("words");
    // Without a start the list begins with an empty entry followed by every word; each word keeps
    // its trailing blank.
    QTest::newRow("every word") << QString() << QStringList{QString(), QStringLiteral("Дом ")};
    QTest::newRow("words that begin so")
        << QStringLiteral("Д") << QStringList{QStringLiteral("Дом ")};
    // Only places count; "Киоск" has no blank.
    QTest::newRow("a section's word") << QStringLiteral("Уч") << QStringList{};
    // The quote is matched as a character, so it finds no name and the query does not break.
    QTest::newRow("a quote is text") << QStringLiteral("Д'") << QStringList{};
}

void TstConstrObjectCore::nameStarts()
{
    QFETCH(QString, start);
    QFETCH(QStringList, words);
    ObjectScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    QCOMPARE(ObjectNameStarts(s.session, start), words);
}

// No widgets are made, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstConstrObjectCore)
#include "tst_constrobject_core.moc"
