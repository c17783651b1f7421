// The summary act rules without windows, through the act window's lists: the act's stored sum
// and the list's sums in whole units over the gathered acts, the expense and deduction
// summaries, gathering and removing a month act and deleting the summary act (the month act
// open again), the empty sum of a new act, additional expenses outside the sums, the
// materials and equipment of the ware splits, and two users gathering one month act at once.

#include "AppVars.h"
#include "CommonActTestData.h"
#include "CommonWorkActRules.h"
#include "InvoiceTestData.h"
#include "KV_ClientDataSet.h"
#include "KV_Decimal.h"
#include "MonthActTestData.h"
#include "ScriptedPrompts.h"
#include "SessionThread.h"
#include "StoreOrderTestData.h"
#include "WareTestData.h"
#include "dmuCommonWorkAct.h"
#include "dmuMonthWorkAct.h"

#include <QtTest>

#include <memory>

namespace {

// A stored or shown sum without its trailing zeros ("1010", "0.5"); "null" when empty.
QString sum(const QVariant &value)
{
    // An empty value prints as "null", so a missing sum is told apart from 0. Otherwise
    // normalized() drops trailing zeros, so a stored 1010.00 becomes "1010" and 0.50 becomes
    // "0.5".
    return value.isNull() ? QStringLiteral("null")
                          : DecimalFromVariant(value).normalized().toString();
}

// The rows of a list as "a:b:c" of the named fields, one " | " apart.
QString rows(TKV_ClientDataSet *list, const QStringList &fields)
{
    QStringList out;
    // The loop runs only while First()/Next() report a row and Eof() is false. An empty list
    // yields no rows, and the join returns an empty string.
    for (bool more = list->First(); more && !list->Eof(); more = list->Next()) {
        QStringList row;
        for (const QString &field : fields) {
            const QVariant v = list->FieldValue(field);
            // Strings are kept as they are. Every other value, including integer item numbers,
            // goes through sum(), so 50.00 prints as "50" and item 1 as "1".
            row << (v.typeId() == QMetaType::QString ? v.toString() : sum(v));
        }
        out << row.join(QLatin1Char(':'));
    }
    return out.join(QStringLiteral(" | "));
}

} // namespace

// init() builds a fresh scratch database and data module for every test function, and cleanup()
// tears them down, so no case sees another case's gathering or deletion.
class TstWorksCommonAct : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sumsOfGatheredActs_data();
    void sumsOfGatheredActs();
    void gatheredActOpenAgain_data();
    void gatheredActOpenAgain();
    void newActKeepsEmptySum();
    void additionalExpensesOutsideTheSums();
    void materialsAndEquipmentOfTheSplits();
    void deleteIsAllOrNothing();
    void twoUsersGatherOneAct();

private:
    // Opens the summary acts (every period) on act, with the document's lists.
    bool openAct(int act);
    // Locates the month act in the list of available acts and calls AddAct() only when it is
    // found. A month act already held by a summary act is missing from that list, so the call
    // returns false without adding anything.
    bool gather(int monthAct);
    QString listSums();
    // Reads the first value of the query as text.
    QString stored(const QString &sql) const { return m_db->value(sql).toString(); }
    QString docSum(int act) const
    {
        return sum(m_db->value(
            QStringLiteral("select doc_sum from zolt.commonworkact where commonworkact_id = %1")
                .arg(act)));
    }
    // Returns the ids of the summary acts whose items reference the month act, joined by commas.
    // coalesce turns "no holder" into '', which the tests compare with an empty QString.
    QString holder(int monthAct) const
    {
        return stored(QStringLiteral("select coalesce(string_agg(commonworkact_id::text, ','), "
                                     "'') from zolt.commonworkactitem where monthworkact_id = %1")
                          .arg(monthAct));
    }

    // The data module is built on this session, so cleanup() resets m_dm before m_db and the
    // module never outlives its connection.
    std::unique_ptr<WareScratch> m_db;
    std::unique_ptr<TdmCommonWorkAct> m_dm;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstWorksCommonAct::init()
{
    // A new scratch database is made for each test. The fixtures run in this order, and the extra
    // expense kind 4 is the one the additional expenses below refer to.
    m_db = std::make_unique<WareScratch>();
    QString error;
    QVERIFY2(m_db->open(&error), qPrintable(error));
    QVERIFY(m_db->exec(StoreOrderFixture));
    QVERIFY(m_db->exec(InvoiceFixture));
    QVERIFY(m_db->exec(QStringLiteral("insert into zolt.expensedescr (expensedescr_id, descr) "
                                      "values (4, 'Транспортные расходы')")));
    QVERIFY(m_db->exec(MonthActFixture));
    QVERIFY(m_db->exec(CommonActFixture));
    m_prompts = std::make_unique<ScriptedPrompts>();
    // The global period is set before the data module is built and covers all of 2024, which
    // contains the fixture acts and the default work date.
    PeriodFrom = QDate(2024, 1, 1);
    PeriodTo = QDate(2024, 12, 31);
    m_dm = std::make_unique<TdmCommonWorkAct>(m_db->session);
    // The data module calls these defaults for a new act. newActKeepsEmptySum checks that the new
    // act's DOC_DATE comes from workDate (25/03/2024).
    m_dm->defaults = [] {
        WorkActDefaults d;
        d.workDate = QDate(2024, 3, 25);
        d.companyId = 1;
        d.kindOfWorkId = 1;
        d.wayOfWorkId = 1;
        d.customerId = 5;
        d.contractorId = 1;
        d.taxPercent = 20;
        return d;
    };
}

void TstWorksCommonAct::cleanup()
{
    m_dm.reset();
    m_prompts.reset();
    m_db.reset();
}

bool TstWorksCommonAct::openAct(int act)
{
    // The lookup lists are opened first, and their results are not checked. Only the act list and
    // the document lists can make openAct fail.
    for (TKV_ClientDataSet *list : m_dm->actLookups())
        list->Open();
    // Fails if the act list does not open or the act is not in it. The document lists open only
    // after the act is current.
    if (!m_dm->cdsCommonWorkAct()->Open() ||
        !m_dm->cdsCommonWorkAct()->Locate(QStringLiteral("COMMONWORKACT_ID"), act))
        return false;
    for (TKV_ClientDataSet *list : m_dm->documentLists()) {
        if (!list->Open())
            return false;
    }
    return true;
}

bool TstWorksCommonAct::gather(int monthAct)
{
    return m_dm->cdsAvailableActs()->Locate(QStringLiteral("MONTHWORKACT_ID"), monthAct) &&
           m_dm->AddAct();
}

// The list's sums of the current act, fetched again: "doc|tax|etax|notax|full|deductions".
QString TstWorksCommonAct::listSums()
{
    // Recalculates the current act before reading it, so the fields reflect the gathering just
    // done rather than the values loaded with the list.
    m_dm->RecalcCurrent();
    TKV_ClientDataSet *acts = m_dm->cdsCommonWorkAct();
    QStringList out;
    for (const char *field :
         {"DOC_SUM", "TAX_SUM", "ETAX_SUM", "NOTAX_SUM", "FULL_SUM", "PERC_DEDUCTION_SUM"})
        out << sum(acts->FieldValue(QString::fromLatin1(field)));
    return out.join(QLatin1Char('|'));
}

void TstWorksCommonAct::sumsOfGatheredActs_data()
{
    QTest::addColumn<QList<int>>("monthActs");
    QTest::addColumn<QString>("sums");       // "doc|tax|etax|notax|full|deductions"
    QTest::addColumn<QString>("expenses");   // the expense summary's rows
    QTest::addColumn<QString>("deductions"); // the deduction summary's rows

    // Month act 951 alone: 1 % of the flagged 1000 gives the deduction 10 and the document sum
    // 1010. The window test prints the tax 202 of this act as "НДС 20 % 202.00".
    QTest::newRow("1000 flagged with 1 %, 500 not")
        << QList<int>{951} << "1010|202|200|1210|1412|10"
        << "1:Транспортные расходы:1000:200:1200"
        << "1:Плановые накопления:1:10";
    // 1060.50: the half units of the list's sums round away from zero; the deduction of 0.50
    // counts 1 in whole units.
    QTest::newRow("two acts, half units") << QList<int>{951, 952} << "1060.5|212|210|1271|1483|11"
                                          << "1:Материалы:50:10:60 | "
                                             "2:Транспортные расходы:1000:200:1200"
                                          << "1:Плановые накопления:1:11";
}

void TstWorksCommonAct::sumsOfGatheredActs()
{
    QFETCH(QList<int>, monthActs);
    QFETCH(QString, sums);
    QFETCH(QString, expenses);
    QFETCH(QString, deductions);
    QVERIFY(openAct(962));
    for (int act : monthActs)
        QVERIFY(gather(act));
    // Gathering must raise no prompt. Any prompt texts that did appear are joined into the failure
    // message.
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    QCOMPARE(listSums(), sums);
    // The stored doc_sum must equal the first list sum. In the half-units row both read 1060.5,
    // while the other list sums are rounded to whole units.
    QCOMPARE(docSum(962), sums.section(QLatin1Char('|'), 0, 0));
    // The summary lists are read only after this refresh, since gathering alone does not reload
    // them.
    m_dm->RefreshSummaries();
    QCOMPARE(rows(m_dm->cdsExpenseSum(),
                  {"ITEM_NO", "EXPENSEDESCR", "EXPENSE_SUM", "TAX_SUM", "FULL_SUM"}),
             expenses);
    QCOMPARE(rows(m_dm->cdsPercDeductionSum(),
                  {"ITEM_NO", "PERCDEDUCTION_DESCR", "MAINPERCENT", "PERC_DEDUCTION_SUM"}),
             deductions);
    // There is one item per gathered month act.
    QCOMPARE(m_dm->cdsCommonWorkActItem()->RecordCount(), monthActs.size());
}

void TstWorksCommonAct::gatheredActOpenAgain_data()
{
    QTest::addColumn<bool>("deleteSummary");
    QTest::newRow("the act removed") << false;
    QTest::newRow("the summary act deleted") << true;
}

void TstWorksCommonAct::gatheredActOpenAgain()
{
    QFETCH(bool, deleteSummary);
    QVERIFY(openAct(962));
    QVERIFY(gather(951));
    // After gathering, 962 is the only holder of 951, and 951 has left the available acts.
    QCOMPARE(holder(951), QStringLiteral("962"));
    QVERIFY(!m_dm->cdsAvailableActs()->Locate(QStringLiteral("MONTHWORKACT_ID"), 951));

    // The month acts' window lists it under "Закрытые" and refuses its deletion.
    TdmMonthWorkAct month(m_db->session);
    // The filter is set before Open(), so the month list is fetched with filter 1 and finds 951
    // there.
    month.setClosedFilter(1);
    QVERIFY(month.cdsMonthWorkAct()->Open());
    QVERIFY(month.cdsMonthWorkAct()->Locate(QStringLiteral("MONTHWORKACT_ID"), 951));
    QString error;
    // Deleting a held month act fails with a message naming the holding summary act's number and
    // date.
    QVERIFY(!DeleteMonthWorkAct(m_db->session, 951, &error));
    QCOMPARE(error, QStringLiteral("Акт включен в сводный акт № 5 от 20/03/2024"));

    if (deleteSummary) {
        // This additional expense exists only so that the count below shows the deletion took it
        // together with the act.
        QVERIFY(m_db->exec(QStringLiteral(
            "insert into zolt.addexpence (addexpence_id, commonworkact_id, expensedescr_id, "
            "addexpencesum, equipsgn) values (1, 962, 4, 15.00, 0)")));
        QVERIFY(m_dm->DeleteCurrentAct());
        QCOMPARE(m_db->count(QStringLiteral(
                     "select (select count(*) from zolt.commonworkact where commonworkact_id = "
                     "962) + (select count(*) from zolt.addexpence where commonworkact_id = 962)")),
                 0);
    } else {
        // RemoveAct works on the current item, so 951's item is made current first.
        QVERIFY(m_dm->cdsCommonWorkActItem()->Locate(QStringLiteral("MONTHWORKACT_ID"), 951));
        QVERIFY(m_dm->RemoveAct());
        // A summary act without acts sums to 0.
        QCOMPARE(docSum(962), QStringLiteral("0"));
        QVERIFY(m_dm->cdsAvailableActs()->Locate(QStringLiteral("MONTHWORKACT_ID"), 951));
    }
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    // Both branches must leave 951 with no holder.
    QCOMPARE(holder(951), QString());
    // With filter 2 the same list finds 951 again, now that no summary act holds it.
    month.setClosedFilter(2);
    QVERIFY(month.cdsMonthWorkAct()->Locate(QStringLiteral("MONTHWORKACT_ID"), 951));
    // The other summary act keeps its act.
    QCOMPARE(holder(953), QStringLiteral("961"));
}

void TstWorksCommonAct::newActKeepsEmptySum()
{
    QVERIFY(openAct(962));
    TKV_ClientDataSet *acts = m_dm->cdsCommonWorkAct();
    // Append fills the new act: the next number (6), director 33, no object (0) and the default
    // work date.
    QVERIFY(acts->Append());
    QCOMPARE(acts->FieldValue(QStringLiteral("DOC_NO")).toInt(), 6);
    QCOMPARE(acts->FieldValue(QStringLiteral("DIRECTOR_ID")).toInt(), 33);
    QCOMPARE(acts->FieldValue(QStringLiteral("CONSTROBJECT_ID")).toInt(), 0);
    QCOMPARE(acts->FieldValue(QStringLiteral("DOC_DATE")).toDate(), QDate(2024, 3, 25));
    QVERIFY(acts->Post());
    const int act = acts->FieldValue(QStringLiteral("COMMONWORKACT_ID")).toInt();
    QVERIFY(act > 0);
    // A new act without items stores a null sum. Only ETAX_SUM and the deductions read 0 on the
    // list, unlike the all-zero sums of the emptied act 961 below.
    QCOMPARE(listSums(), QStringLiteral("null|null|0|null|null|0"));
    QCOMPARE(docSum(act), QStringLiteral("null"));

    // One that had acts and has none any more sums to 0.
    QVERIFY(acts->Locate(QStringLiteral("COMMONWORKACT_ID"), 961));
    // The items are fetched again after moving to act 961, so that RemoveAct removes 961's own
    // item.
    QVERIFY(m_dm->cdsCommonWorkActItem()->Refresh());
    QVERIFY(m_dm->RemoveAct());
    QCOMPARE(listSums(), QStringLiteral("0|0|0|0|0|0"));
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
}

void TstWorksCommonAct::additionalExpensesOutsideTheSums()
{
    QVERIFY(openAct(962));
    QVERIFY(gather(951));
    const QString before = listSums();
    TKV_ClientDataSet *extra = m_dm->cdsAddExpence();
    // Two expenses of 250.50 each, one with EQUIPSGN 0 and one with 1. The stored text shows both
    // rows keep two decimals and their flag.
    for (int equipment : {0, 1}) {
        QVERIFY(extra->Append());
        QVERIFY(extra->FieldByName(QStringLiteral("EXPENSEDESCR_ID"))->setValue(4));
        QVERIFY(
            extra->FieldByName(QStringLiteral("ADDEXPENCESUM"))
                ->setValue(QVariant::fromValue(KvDecimal::fromString(QStringLiteral("250.50")))));
        QVERIFY(extra->FieldByName(QStringLiteral("EQUIPSGN"))->setValue(equipment));
        QVERIFY(extra->Post());
    }
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    QCOMPARE(stored(QStringLiteral("select string_agg(expensedescr_id || ':' || addexpencesum || "
                                   "':' || equipsgn, ' ' order by addexpence_id) from "
                                   "zolt.addexpence where commonworkact_id = 962")),
             QStringLiteral("4:250.50:0 4:250.50:1"));
    // Neither expense changes the list sums or the stored 1010, which is the sum of month act 951
    // alone.
    QCOMPARE(listSums(), before);
    QCOMPARE(docSum(962), QStringLiteral("1010"));
}

void TstWorksCommonAct::materialsAndEquipmentOfTheSplits()
{
    QVERIFY(openAct(962));
    // 952 brings materials 50 and equipment 30 from its ware splits. 951 has no split, so the
    // totals stay 50 and 30.
    QVERIFY(gather(952));
    QVERIFY(gather(951)); // no split: adds nothing
    m_dm->RecalcCurrent();
    TKV_ClientDataSet *acts = m_dm->cdsCommonWorkAct();
    QCOMPARE(sum(acts->FieldValue(QStringLiteral("L_MatSum"))), QStringLiteral("50"));
    QCOMPARE(sum(acts->FieldValue(QStringLiteral("L_EquipSum"))), QStringLiteral("30"));
    QVERIFY(acts->Locate(QStringLiteral("COMMONWORKACT_ID"), 961));
    // Act 961 was not recalculated here, and its L_MatSum reads null rather than 0.
    QCOMPARE(sum(acts->FieldValue(QStringLiteral("L_MatSum"))), QStringLiteral("null"));
}

void TstWorksCommonAct::deleteIsAllOrNothing()
{
    // Something else still refers to the summary act: its last statement is refused, and the
    // items and additional expenses deleted before it come back.
    QVERIFY(m_db->exec(QStringLiteral(
        "insert into zolt.addexpence (addexpence_id, commonworkact_id, expensedescr_id, "
        "addexpencesum, equipsgn) values (1, 961, 4, 15.00, 0);"
        "create table zolt.act_note (commonworkact_id integer references zolt.commonworkact);"
        "grant all on zolt.act_note to ddl;"
        "insert into zolt.act_note values (961)")));
    QString error;
    QVERIFY(!DeleteCommonWorkAct(m_db->session, 961, &error));
    QVERIFY(!error.isEmpty());
    // The three counts are joined as act|items|expenses. "1|1|1" means the act, its one fixture
    // item and the expense inserted above all remain after the failed delete.
    QCOMPARE(stored(QStringLiteral(
                 "select concat_ws('|', (select count(*) from zolt.commonworkact where "
                 "commonworkact_id = 961), (select count(*) from zolt.commonworkactitem where "
                 "commonworkact_id = 961), (select count(*) from zolt.addexpence where "
                 "commonworkact_id = 961))")),
             QStringLiteral("1|1|1"));
}

void TstWorksCommonAct::twoUsersGatherOneAct()
{
    // The first user's gathering holds the month act until its commit; the second one, into
    // another summary act, waits and is then told which summary act holds it.
    SessionThread first(m_db->db.params());
    SessionThread second(m_db->db.params());
    std::unique_ptr<KvUnitOfWork> firstUnit;
    // The unit of work is created on the first thread and kept open after GatherMonthAct returns,
    // so the gathering of 951 into 962 stays uncommitted and keeps its lock.
    QVERIFY(first.call([&](KvSession &s) {
        firstUnit = std::make_unique<KvUnitOfWork>(s);
        return GatherMonthAct(s, 962, 951);
    }));
    // The second connection's backend pid lets WaitsForLock see, through the main session, that
    // its gathering is blocked.
    const int secondPid = BackendPid(second);
    QString error;
    std::future<bool> secondRun =
        second.post([&](KvSession &s) { return GatherMonthAct(s, 961, 951, &error); });
    QVERIFY(WaitsForLock(m_db->session, secondPid));
    // The commit and the reset both run on the first thread, where the unit was made.
    QVERIFY(first.call([&](KvSession &) {
        const bool committed = firstUnit->commit();
        firstUnit.reset();
        return committed;
    }));
    // Once released, the second gathering fails with the holder's number and date. 962 keeps 951,
    // and 961 keeps only its earlier sum of 70.
    QVERIFY(!secondRun.get());
    QCOMPARE(error, QStringLiteral("Акт уже включен в сводный акт № 5 от 20/03/2024"));
    QCOMPARE(holder(951), QStringLiteral("962"));
    QCOMPARE(docSum(962), QStringLiteral("1010"));
    QCOMPARE(docSum(961), QStringLiteral("70"));
}

QTEST_MAIN(TstWorksCommonAct)
#include "tst_works_commonact.moc"
