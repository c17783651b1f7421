// The document engine on a small document of its own: a header table with a stored sum and
// an item table, made by the test in its fresh database. Saving, the working period, stored
// sums, the delete cascade, item saving with its recomputations, handlers that add up.

#include "AppVars.h"
#include "DataFixture.h"
#include "KV_DocumentLists.h"
#include "KV_DocumentRules.h"
#include "KV_ItemSaving.h"
#include "KV_LIB.h"
#include "ScriptedPrompts.h"

#include <QtTest>

namespace {

// The document's sum keeps two decimals in five digits: a total of 1000 or more is refused
// by the server, as any column limit would be.
const char *const Tables = R"SQL(
CREATE TABLE zolt.t_doc (
    doc_id integer PRIMARY KEY,
    doc_no integer,
    docdate date,
    docsum numeric(5,2),
    note varchar(20)
);
CREATE TABLE zolt.t_doc_item (
    item_id integer PRIMARY KEY,
    doc_id integer REFERENCES zolt.t_doc,
    quantity numeric(18,3),
    price numeric(18,2)
);
CREATE TABLE zolt.t_doc_link (doc_id integer REFERENCES zolt.t_doc)
)SQL";

// Runs before every test through the other connection; the child tables are emptied before t_doc
// because they reference it. Document 1's stored 900.00 equals its items, 1×1500 + 1×(-600), and
// document 2 has no items and a sum of 0.
const char *const Rows = R"SQL(
DELETE FROM zolt.t_doc_link;
DELETE FROM zolt.t_doc_item;
DELETE FROM zolt.t_doc;
INSERT INTO zolt.t_doc VALUES
    (1, 1, '2004-03-10', 900.00, 'первый'), (2, 2, '2004-03-20', 0, 'второй');
INSERT INTO zolt.t_doc_item VALUES (10, 1, 1, 1500.00), (11, 1, 1, -600.00)
)SQL";

// The list shows documents dated within the working period; listBindsThePeriod shows that an unset
// bound drops that side of the filter.
const QString DocsSql =
    QStringLiteral("select doc_id, doc_no, docdate, docsum, note from zolt.t_doc "
                   "where docdate between :P_FROM and :P_TO order by doc_id");
// The items of one document; :DOC_ID comes from the master list's current DOC_ID.
const QString ItemsSql = QStringLiteral("select item_id, doc_id, quantity, price from "
                                        "zolt.t_doc_item where doc_id = :DOC_ID order by item_id");
// The document total that the stored sum is computed from; coalesce makes a document without items
// total 0 rather than null.
const QString DocTotalSql = QStringLiteral(
    "select coalesce(sum(quantity * price), 0) from zolt.t_doc_item where doc_id = ?");
// Read through the other connection, these queries turn the committed rows into one string, such
// as id:note pairs joined by commas.
const QString DocsOnServer = QStringLiteral(
    "select string_agg(doc_id || ':' || coalesce(note, ''), ',' order by doc_id) from zolt.t_doc");
const QString SumsOnServer = QStringLiteral(
    "select string_agg(doc_id || ':' || docsum, ',' order by doc_id) from zolt.t_doc");
const QString ItemsOnServer =
    QStringLiteral("select string_agg(item_id || ':' || price, ',' order by item_id) "
                   "from zolt.t_doc_item where doc_id = 1");

// The document's stored-sum recomputation.
KvItemStep docSumStep()
{
    // One recomputation step for item saving. Given an item's DOC_ID value, it totals that
    // document's items with DocTotalSql and writes the result into t_doc.docsum, reporting through
    // error.
    return {QStringLiteral("DOC_ID"), [](KvSession &session, const QVariant &doc, QString *error) {
                return RecalcStoredSum(session, DocTotalSql, QStringLiteral("zolt.t_doc"),
                                       QStringLiteral("doc_id"), doc, QStringLiteral("docsum"),
                                       QStringLiteral("Сумма документа"), error);
            }};
}

// Sets one field by name; a false from setValue fails the current test.
void setField(TKV_ClientDataSet &ds, const char *name, const QVariant &value)
{
    QVERIFY(ds.FieldByName(QString::fromLatin1(name))->setValue(value));
}

// "id:price,..." of the rows the list shows, as ItemsOnServer reads them.
QString listedItems(TKV_ClientDataSet &items)
{
    // Walks the list from First to Eof and prints each price with two decimals, as numeric(18,2)
    // reads as text, so the result compares directly with ItemsOnServer. The cursor is left at
    // Eof.
    QStringList rows;
    for (items.First(); !items.Eof(); items.Next()) {
        rows << items.FieldValue(QStringLiteral("ITEM_ID")).toString() + QLatin1Char(':') +
                    items.FieldByName(QStringLiteral("PRICE"))->AsDecimal().withScale(2).toString();
    }
    return rows.join(QLatin1Char(','));
}

} // namespace

// Each test builds its lists under m_module and answers prompts through m_prompts. init()
// recreates both and resets the rows and the period, and cleanup() destroys them.
class TstDocRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void savingAppliesAndCommits_data();
    void savingAppliesAndCommits();
    void keepDocumentInPeriod_data();
    void keepDocumentInPeriod();
    void listBindsThePeriod_data();
    void listBindsThePeriod();
    void refetchFindsTheDocumentThatMovedTheEnd();
    void storedSumWrittenOnlyWhenDifferent_data();
    void storedSumWrittenOnlyWhenDifferent();
    void deleteCascadeAllOrNothing_data();
    void deleteCascadeAllOrNothing();
    void itemSaving_data();
    void itemSaving();
    void itemWaitsForItsDocument();
    void handlersRunInOrderUntilAbort_data();
    void handlersRunInOrderUntilAbort();
    void assignmentReplacesHandlers();
    void documentRuleAddsToTheBaseRules();

private:
    // The documents with the base's list rules, not yet open.
    TKV_ClientDataSet *documents();
    // The items of the documents with the item saving rules and the sum step, opened.
    TKV_ClientDataSet *items(TKV_ClientDataSet *docs);
    // Reads a value through the other connection, so only committed data is seen.
    QString server(const QString &sql) { return f->otherValue(sql).toString(); }

    std::unique_ptr<DataFixture> f;
    std::unique_ptr<QObject> m_module; // owns each test's lists
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstDocRules::initTestCase()
{
    f = std::make_unique<DataFixture>();
    QVERIFY2(f->isValid(), qPrintable(f->error()));
    // The tables are created once per run; init() refills them before each test.
    QVERIFY(f->asOther(QString::fromUtf8(Tables)));
}

void TstDocRules::init()
{
    // Any transaction the session left open is ended before the other connection deletes and
    // reinserts the rows.
    f->session.Rollback();
    QVERIFY(f->asOther(QString::fromUtf8(Rows)));
    m_module = std::make_unique<QObject>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    // The working period's globals are cleared, so a list shows every document unless a test sets
    // a bound.
    PeriodFrom = QDate();
    PeriodTo = QDate();
}

void TstDocRules::cleanup()
{
    // Destroying the module deletes the lists created under it, before the prompts go.
    m_module.reset();
    m_prompts.reset();
}

TKV_ClientDataSet *TstDocRules::documents()
{
    TKV_ClientDataSet *docs =
        CreateDocumentList(f->session, QStringLiteral("Doc"), DocsSql, QStringLiteral("DOC_ID"),
                           QStringLiteral("zolt.t_doc"), m_module.get());
    KvListFields fields(docs, QStringLiteral("0.00"));
    fields.data("DOC_ID", KvFieldType::Integer);
    fields.data("DOC_NO", KvFieldType::Integer);
    fields.data("DOCDATE", KvFieldType::Date);
    fields.data("DOCSUM", KvFieldType::Decimal);
    // NOTE gets its label and the length 20 of varchar(20). A longer note is then refused by the
    // base rules, as documentRuleAddsToTheBaseRules expects.
    fields.data("NOTE", KvFieldType::String, "Примечание", 20);
    // Installs the base's list rules keyed on DOCDATE. The tests show they keep the document in
    // the working period and save each post or delete at once.
    UseDocumentListRules(*docs, QStringLiteral("DOCDATE"));
    return docs;
}

TKV_ClientDataSet *TstDocRules::items(TKV_ClientDataSet *docs)
{
    TKV_ClientDataSet *items =
        CreateDocumentList(f->session, QStringLiteral("DocItem"), ItemsSql,
                           QStringLiteral("ITEM_ID"), QStringLiteral("zolt.t_doc_item"),
                           m_module.get());
    items->setMasterSource(docs);
    items->setMasterFields(QStringLiteral("DOC_ID"));
    // Every new item gets ITEM_ID 12, the current document's id and quantity 1, so its price alone
    // is its line total.
    items->OnNewRecord = [docs](TKV_ClientDataSet &ds) {
        setField(ds, "ITEM_ID", 12);
        setField(ds, "DOC_ID", docs->FieldValue(QStringLiteral("DOC_ID")));
        setField(ds, "QUANTITY", 1);
    };
    // Item saving with one step, the document's stored sum; docs is the list whose pending edit is
    // posted before an item saves.
    UseItemSaving(*items, docs, {docSumStep()});
    if (!items->Open())
        qWarning("%s", qPrintable(items->LastError()));
    return items;
}

void TstDocRules::savingAppliesAndCommits_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("onServer");

    QTest::newRow("insert") << "insert" << "1:первый,2:второй,3:третий";
    QTest::newRow("edit") << "edit" << "1:первый,2:изменен";
    QTest::newRow("delete") << "delete" << "1:первый";
}

void TstDocRules::savingAppliesAndCommits()
{
    QFETCH(QString, operation);
    QFETCH(QString, onServer);
    // With the period cleared, both documents are listed; document 2 is current for the edit and
    // delete cases.
    TKV_ClientDataSet *docs = documents();
    QVERIFY(docs->Open());
    QVERIFY(docs->Locate(QStringLiteral("DOC_ID"), 2));
    if (operation == QLatin1String("insert")) {
        QVERIFY(docs->Append());
        setField(*docs, "DOC_ID", 3);
        setField(*docs, "DOC_NO", 3);
        setField(*docs, "DOCDATE", QDate(2004, 3, 25));
        setField(*docs, "NOTE", QStringLiteral("третий"));
        QVERIFY(docs->Post());
    } else if (operation == QLatin1String("edit")) {
        QVERIFY(docs->Edit());
        setField(*docs, "NOTE", QStringLiteral("изменен"));
        QVERIFY(docs->Post());
    } else {
        // A delete is saved at once, with no post.
        QVERIFY(docs->Delete());
    }
    // Committed: another connection sees it, nothing waits in the list.
    QCOMPARE(server(DocsOnServer), onServer);
    QCOMPARE(docs->ChangeCount(), 0);
    // The list has one more row than the string has commas: 1:первый alone means one row.
    QCOMPARE(docs->RecordCount(), onServer.count(QLatin1Char(',')) + 1);
    QVERIFY(m_prompts->shown().isEmpty());
}

// Each row gives the period's end, the date typed (invalid for none), and the date and end
// expected after the rule.
void TstDocRules::keepDocumentInPeriod_data()
{
    QTest::addColumn<QDate>("periodTo");
    QTest::addColumn<QDate>("date"); // invalid: empty
    QTest::addColumn<QDate>("keptDate");
    QTest::addColumn<QDate>("keptPeriodTo");

    const QDate end(2004, 3, 31);
    const QDate today(2004, 3, 12); // the test's today
    QTest::newRow("inside the period") << end << QDate(2004, 3, 15) << QDate(2004, 3, 15) << end;
    QTest::newRow("on the end") << end << end << end << end;
    QTest::newRow("after the end moves the end")
        << end << QDate(2004, 4, 5) << QDate(2004, 4, 5) << QDate(2004, 4, 5);
    QTest::newRow("empty becomes today") << end << QDate() << today << end;
    // A date before that point counts as empty and becomes today, just like an invalid date.
    QTest::newRow("before the zero date becomes today")
        << end << QDate(1899, 12, 29) << today << end;
    QTest::newRow("today after the end moves the end")
        << QDate(2004, 2, 29) << QDate() << today << today;
    // An unset end stays unset, even for a date far beyond the others.
    QTest::newRow("no end stays without end") << QDate() << QDate(2010, 1, 1)
                                              << QDate(2010, 1, 1) << QDate();
}

void TstDocRules::keepDocumentInPeriod()
{
    QFETCH(QDate, periodTo);
    QFETCH(QDate, date);
    QFETCH(QDate, keptDate);
    QFETCH(QDate, keptPeriodTo);
    PeriodTo = periodTo;
    // A bare in-memory list with one date field: no server is involved, only the rule and the
    // global PeriodTo.
    TKV_ClientDataSet docs;
    docs.AddField(QStringLiteral("DOCDATE"), KvFieldType::Date);
    QVERIFY(docs.CreateDataSet());
    QVERIFY(docs.Append());
    if (date.isValid())
        setField(docs, "DOCDATE", date);
    // Today is passed in as 12 March 2004, the date the data rows expect for an empty document
    // date.
    KeepDocumentInPeriod(docs, QStringLiteral("DOCDATE"), QDate(2004, 3, 12));
    QCOMPARE(docs.FieldByName(QStringLiteral("DOCDATE"))->AsDate(), keptDate);
    QCOMPARE(PeriodTo, keptPeriodTo);
}

void TstDocRules::listBindsThePeriod_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("shown");

    // Only document 1, dated 10 March, falls within 1 to 15 March; document 2 is dated 20 March.
    QTest::newRow("first half of March") << QDate(2004, 3, 1) << QDate(2004, 3, 15) << 1;
    // Both bounds are inclusive, so 10 to 20 March lists both documents.
    QTest::newRow("bounds included") << QDate(2004, 3, 10) << QDate(2004, 3, 20) << 2;
    QTest::newRow("no start (Все)") << QDate() << QDate(2004, 3, 31) << 2;
    QTest::newRow("no start and no end") << QDate() << QDate() << 2;
    QTest::newRow("April") << QDate(2004, 4, 1) << QDate(2004, 4, 30) << 0;
}

void TstDocRules::listBindsThePeriod()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, shown);
    PeriodFrom = from;
    PeriodTo = to;
    TKV_ClientDataSet *docs = documents();
    QVERIFY(docs->Open());
    QCOMPARE(docs->RecordCount(), shown);
}

void TstDocRules::refetchFindsTheDocumentThatMovedTheEnd()
{
    PeriodFrom = QDate(2004, 3, 1);
    PeriodTo = QDate(2004, 3, 15);
    // When opened, the period 1 to 15 March lists only document 1.
    TKV_ClientDataSet *docs = documents();
    QVERIFY(docs->Open());
    QVERIFY(docs->Append());
    setField(*docs, "DOC_ID", 3);
    setField(*docs, "DOCDATE", QDate(2004, 4, 2));
    QVERIFY(docs->Post());
    // Posting a document dated 2 April moved the period's end to that date.
    QCOMPARE(PeriodTo, QDate(2004, 4, 2));
    // Refresh binds the new end, so 1 March to 2 April now lists documents 1, 2 and 3.
    QVERIFY(docs->Refresh());
    QCOMPARE(docs->RecordCount(), 3);
    QVERIFY(docs->Locate(QStringLiteral("DOC_ID"), 3));
}

// The column is numeric(5,2). A value rounded to two decimals is compared with what is stored, and
// 1000 exceeds the column's largest value, 999.99.
void TstDocRules::storedSumWrittenOnlyWhenDifferent_data()
{
    QTest::addColumn<QString>("stored"); // as SQL
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("after");

    QTest::newRow("same") << "10.00" << "10" << true << false << "10.00";
    QTest::newRow("same in the column's decimals")
        << "10.00" << "10.004" << true << false << "10.00";
    // 10.005 rounds to 10.01, which differs from the stored 10.00, so it is written.
    QTest::newRow("differs in the column's decimals")
        << "10.00" << "10.005" << true << true << "10.01";
    // A null stored sum is not equal to 0, so 0 is written.
    QTest::newRow("empty differs from zero") << "NULL" << "0" << true << true << "0.00";
    QTest::newRow("empty and a sum") << "NULL" << "5" << true << true << "5.00";
    // The server refuses 1000 for numeric(5,2); the call returns false with an error, and the old
    // 10.00 stays.
    QTest::newRow("refused by the column") << "10.00" << "1000" << false << false << "10.00";
}

void TstDocRules::storedSumWrittenOnlyWhenDifferent()
{
    QFETCH(QString, stored);
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(bool, written);
    QFETCH(QString, after);
    QVERIFY(f->asOther(QStringLiteral("update zolt.t_doc set docsum = %1 where doc_id = 2")
                           .arg(stored)));
    // A row written gets the writing transaction's id.
    const QString rowVersion = QStringLiteral("select xmin::text from zolt.t_doc where doc_id = 2");
    const QString before = server(rowVersion);
    QString error;
    // compute hands back one column and its value for the row; returning true lets the write go
    // on.
    const auto compute = [&](QList<KvStoredSum> &sums, QString *) {
        sums = {{QStringLiteral("docsum"), KvDecimal::fromString(value)}};
        return true;
    };
    QCOMPARE(WriteStoredSums(f->session, QStringLiteral("zolt.t_doc"), QStringLiteral("doc_id"), 2,
                             compute, &error),
             ok);
    QCOMPARE(error.isEmpty(), ok);
    // An unchanged xmin means the row was not updated at all, not merely set to the same value.
    QCOMPARE(server(rowVersion) != before, written);
    QCOMPARE(server(QStringLiteral("select docsum::text from zolt.t_doc where doc_id = 2")), after);
    // Whether the sum was written, skipped or refused, no transaction is left open on the session.
    QVERIFY(!f->session.inTransaction());
}

void TstDocRules::deleteCascadeAllOrNothing_data()
{
    QTest::addColumn<bool>("referenced");
    // left holds the count of documents and the count of items on the server, joined by a bar.
    QTest::addColumn<QString>("left"); // documents|items on the server

    // Deleting document 1 and its two items leaves document 2 and no items, since document 2 has
    // none.
    QTest::newRow("free: all goes") << false << "1|0";
    QTest::newRow("referenced: nothing goes") << true << "2|2";
}

void TstDocRules::deleteCascadeAllOrNothing()
{
    QFETCH(bool, referenced);
    QFETCH(QString, left);
    if (referenced)
        QVERIFY(f->asOther(QStringLiteral("insert into zolt.t_doc_link values (1)")));
    QString error;
    // The statements run in order with the id bound to each. In the referenced case the document's
    // delete fails on the link's foreign key, and the items' delete that already ran is undone
    // too, leaving 2|2.
    const bool deleted =
        RunDeleteCascade(f->session,
                         {QStringLiteral("delete from zolt.t_doc_item where doc_id = ?"),
                          QStringLiteral("delete from zolt.t_doc where doc_id = ?")},
                         1, &error);
    QCOMPARE(deleted, !referenced);
    QCOMPARE(error.isEmpty(), !referenced);
    QCOMPARE(server(QStringLiteral("select (select count(*) from zolt.t_doc) || '|' || "
                                   "(select count(*) from zolt.t_doc_item)")),
             left);
}

void TstDocRules::itemSaving_data()
{
    // The document sum is numeric(5,2), so any total above 999.99 is refused and the whole change
    // is undone. Each item has quantity 1: inserting 50 gives document 1 a total of 1500 - 600 +
    // 50 = 950, while 200 would give 1100.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("items"); // the items of document 1 on the server
    QTest::addColumn<QString>("sums");  // the documents' stored sums
    QTest::addColumn<QString>("told");  // the beginning of the one message; empty: none

    const QString asBefore = QStringLiteral("10:1500.00,11:-600.00");
    const QString sumsBefore = QStringLiteral("1:900.00,2:0.00");
    QTest::newRow("insert")
        << "insert" << 12 << "50" << "10:1500.00,11:-600.00,12:50.00" << "1:950.00,2:0.00" << "";
    QTest::newRow("insert, sum refused")
        << "insert" << 12 << "200" << asBefore << sumsBefore << "Изменение не записано: ";
    // Item 10 at 1400 gives 1400 - 600 = 800; at 1700 the total of 1100 is refused.
    QTest::newRow("edit") << "edit" << 10 << "1400" << "10:1400.00,11:-600.00"
                          << "1:800.00,2:0.00" << "";
    QTest::newRow("edit, sum refused")
        << "edit" << 10 << "1700" << asBefore << sumsBefore << "Изменение не записано: ";
    // The document the item left and the one it went to are both recomputed.
    QTest::newRow("move to another document")
        << "move" << 10 << "500" << "11:-600.00" << "1:-600.00,2:500.00" << "";
    // Item 10 moved to document 2 at 1500 would make that sum 1500, which is refused, so document
    // 1 keeps both items as well.
    QTest::newRow("move, the new document's sum refused")
        << "move" << 10 << "1500" << asBefore << sumsBefore << "Изменение не записано: ";
    QTest::newRow("delete") << "delete" << 10 << "" << "11:-600.00" << "1:-600.00,2:0.00" << "";
    // Deleting item 11 would leave document 1 at 1500, which is refused; deleting item 10 leaves
    // -600.
    QTest::newRow("delete, sum refused")
        << "delete" << 11 << "" << asBefore << sumsBefore << "Запись не удалена: ";
}

void TstDocRules::itemSaving()
{
    QFETCH(QString, operation);
    QFETCH(int, item);
    QFETCH(QString, price);
    QFETCH(QString, items);
    QFETCH(QString, sums);
    QFETCH(QString, told);
    TKV_ClientDataSet *docs = documents();
    QVERIFY(docs->Open());
    QVERIFY(docs->Locate(QStringLiteral("DOC_ID"), 1));
    // this-> is needed because the QString fetched as items hides the member function.
    TKV_ClientDataSet *list = this->items(docs);
    QCOMPARE(list->RecordCount(), 2);

    if (operation == QLatin1String("insert")) {
        QVERIFY(list->Append());
    } else {
        QVERIFY(list->Locate(QStringLiteral("ITEM_ID"), item));
        if (operation == QLatin1String("delete"))
            QVERIFY(list->Delete());
        else
            QVERIFY(list->Edit());
    }
    // A move rewrites the item's DOC_ID to 2 while the item is being edited.
    if (operation == QLatin1String("move"))
        setField(*list, "DOC_ID", 2);
    // A delete has already been saved; only an insert or an edit still needs its price set and a
    // post.
    if (IsEditing(list)) {
        setField(*list, "PRICE", QVariant::fromValue(KvDecimal::fromString(price)));
        QVERIFY(list->Post());
    }

    QCOMPARE(server(ItemsOnServer), items);
    QCOMPARE(server(SumsOnServer), sums);
    // The list shows what the server holds, nothing waits to be saved.
    QCOMPARE(list->ChangeCount(), 0);
    // The list shows the same rows as the server, whether the change was saved or undone; a moved
    // item leaves document 1's list.
    QCOMPARE(listedItems(*list), items);
    if (told.isEmpty()) {
        QVERIFY2(m_prompts->shown().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    } else {
        // A refusal shows exactly one message, and it starts with told.
        QCOMPARE(m_prompts->shown().size(), 1);
        QVERIFY2(m_prompts->texts().constFirst().startsWith(told),
                 qPrintable(m_prompts->texts().constFirst()));
    }
}

void TstDocRules::itemWaitsForItsDocument()
{
    TKV_ClientDataSet *docs = documents();
    QVERIFY(docs->Open());
    QVERIFY(docs->Locate(QStringLiteral("DOC_ID"), 2));
    TKV_ClientDataSet *list = items(docs);
    QVERIFY(docs->Edit());
    setField(*docs, "NOTE", QStringLiteral("с товаром"));
    QVERIFY(list->Append());
    setField(*list, "PRICE", QVariant::fromValue(KvDecimal(7)));
    // Posting the item first posted the edited document: it is back in browse state, its note is
    // on the server, and its sum is the new item's 1 × 7.
    QVERIFY(list->Post());
    QCOMPARE(docs->State(), KvDataSetState::Browse);
    QCOMPARE(server(DocsOnServer), QStringLiteral("1:первый,2:с товаром"));
    QCOMPARE(server(SumsOnServer), QStringLiteral("1:900.00,2:7.00"));

    // A document that cannot be posted keeps its item from being saved.
    QVERIFY(docs->Edit());
    // The note is longer than its 20 characters, so the document cannot post.
    setField(*docs, "NOTE", QStringLiteral("примечание длиннее двадцати знаков"));
    QVERIFY(list->Append());
    setField(*list, "ITEM_ID", 13);
    // The item's post fails along with the document's; the item stays in insert state, and the
    // server still has only items 10, 11 and 12.
    QVERIFY(!list->Post());
    QCOMPARE(list->State(), KvDataSetState::Insert);
    QCOMPARE(server(QStringLiteral("select count(*) from zolt.t_doc_item")), QStringLiteral("3"));
}

void TstDocRules::handlersRunInOrderUntilAbort_data()
{
    // aborting is the index of the BeforePost handler that aborts, -1 for none; ran lists the
    // handlers that ran, in order.
    QTest::addColumn<int>("aborting"); // the handler that aborts; -1: none
    QTest::addColumn<QString>("ran");
    QTest::addColumn<bool>("posted");

    QTest::newRow("none aborts") << -1 << "a,b,c" << true;
    QTest::newRow("the first aborts") << 0 << "a" << false;
    QTest::newRow("the second aborts") << 1 << "a,b" << false;
    // The last handler runs fully, and then the post is refused.
    QTest::newRow("the last aborts") << 2 << "a,b,c" << false;
}

void TstDocRules::handlersRunInOrderUntilAbort()
{
    QFETCH(int, aborting);
    QFETCH(QString, ran);
    QFETCH(bool, posted);
    TKV_ClientDataSet list;
    list.AddField(QStringLiteral("N"), KvFieldType::Integer);
    QVERIFY(list.CreateDataSet());
    QStringList log;
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (int i = 0; i < names.size(); ++i) {
        // add() appends, so the handlers run in the order they were added; i is captured by value,
        // so each handler knows its own index.
        list.BeforePost.add([&, i](TKV_ClientDataSet &ds) {
            log << names[i];
            if (i == aborting)
                ds.Abort();
        });
    }
    int afterPosts = 0;
    // The two AfterPost handlers add 1 and 10, so 11 shows that both ran once and 0 shows that
    // neither did.
    list.AfterPost.add([&](TKV_ClientDataSet &) { ++afterPosts; });
    list.AfterPost.add([&](TKV_ClientDataSet &) { afterPosts += 10; });
    QVERIFY(list.Append());
    setField(list, "N", 1);
    QCOMPARE(list.Post(), posted);
    QCOMPARE(log.join(QLatin1Char(',')), ran);
    QCOMPARE(afterPosts, posted ? 11 : 0);
    // An aborted post leaves the row in insert state.
    QCOMPARE(list.State(), posted ? KvDataSetState::Browse : KvDataSetState::Insert);
}

void TstDocRules::assignmentReplacesHandlers()
{
    TKV_ClientDataSet list;
    list.AddField(QStringLiteral("N"), KvFieldType::Integer);
    QStringList log;
    list.OnNewRecord.add([&](TKV_ClientDataSet &) { log << QStringLiteral("first"); });
    list.OnNewRecord.add([&](TKV_ClientDataSet &) { log << QStringLiteral("second"); });
    // Assignment replaces both added handlers; only the instead handler runs on Append.
    list.OnNewRecord = [&](TKV_ClientDataSet &) { log << QStringLiteral("instead"); };
    QVERIFY(list.CreateDataSet());
    QVERIFY(list.Append());
    QCOMPARE(log, QStringList{QStringLiteral("instead")});
    list.Cancel();
    // Assigning nullptr clears the handlers, and the event then tests false.
    list.OnNewRecord = nullptr;
    QVERIFY(!list.OnNewRecord);
    QVERIFY(list.Append());
    // The second Append ran no handler, so the log still has one entry.
    QCOMPARE(log.size(), 1);
}

void TstDocRules::documentRuleAddsToTheBaseRules()
{
    PeriodFrom = QDate(2004, 3, 1);
    PeriodTo = QDate(2004, 3, 15);
    TKV_ClientDataSet *docs = documents();
    // The document's own rule beside the base's: a note is required.
    docs->BeforePost.add([](TKV_ClientDataSet &ds) {
        if (ds.FieldValue(QStringLiteral("NOTE")).toString().isEmpty()) {
            ShowError(QStringLiteral("Примечание не заполнено"));
            ds.Abort();
        }
    });
    QVERIFY(docs->Open());
    QVERIFY(docs->Append());
    setField(*docs, "DOC_ID", 3);
    setField(*docs, "DOCDATE", QDate(2004, 4, 2));
    // The post is refused by the document's own rule.
    QVERIFY(!docs->Post());
    // The base's rule kept the document in the period, the document's own refused it.
    QCOMPARE(PeriodTo, QDate(2004, 4, 2));
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Примечание не заполнено")});
    // Nothing reached the server.
    QCOMPARE(server(DocsOnServer), QStringLiteral("1:первый,2:второй"));

    // A text too long is refused by the base first: the document's rule is not asked.
    m_prompts->clear();
    setField(*docs, "NOTE", QStringLiteral("примечание длиннее двадцати знаков"));
    QVERIFY(!docs->Post());
    QCOMPARE(m_prompts->shown().size(), 1);
    // Only one message appears, and it names the note field.
    QVERIFY(m_prompts->texts().constFirst().contains(QStringLiteral("Примечание")));

    setField(*docs, "NOTE", QStringLiteral("третий"));
    // With a short note all the rules pass, and the post is saved at once.
    QVERIFY(docs->Post());
    QCOMPARE(server(DocsOnServer), QStringLiteral("1:первый,2:второй,3:третий"));
}

QTEST_MAIN(TstDocRules)
#include "tst_data_docrules.moc"
