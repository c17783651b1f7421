// The month act rules without windows, through the act window's lists: the act's and the
// lines' sums with their rounding, the deductions' two sums, the act's stored sum after every
// post and delete of a line or a deduction, the deductions a wage line brings, the materials
// line over a month's invoices split by ware group, deleting a line or an act with what
// hangs on it, and the period kept on the first day of its month.

#include "AppVars.h"
#include "InvoiceTestData.h"
#include "KV_ClientDataSet.h"
#include "KV_Decimal.h"
#include "KV_Prompts.h"
#include "MonthActTestData.h"
#include "MonthWorkActRules.h"
#include "ScriptedPrompts.h"
#include "SessionThread.h"
#include "StoreOrderTestData.h"
#include "WareTestData.h"
#include "dmuMonthWorkAct.h"

#include <QtTest>

#include <memory>

namespace {

// A stored or shown sum without its trailing zeros ("1510", "0.38"); "null" when empty.
QString sum(const QVariant &value)
{
    // An empty value reads "null", so it is never confused with a sum of 0; a stored 1812.00 reads
    // "1812".
    return value.isNull() ? QStringLiteral("null")
                          : DecimalFromVariant(value).normalized().toString();
}

} // namespace

class TstWorksMonthAct : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test function gets a fresh scratch database, fixtures, prompts and data module, so no
    // test sees another's lines, acts or locks.
    void init();
    void cleanup();
    void sumsOfLinesAndDeductions_data();
    void sumsOfLinesAndDeductions();
    void actSumFollowsEveryChange();
    void wageLineBringsTwoDeductions();
    void materialsLineFromTheMonthsInvoices_data();
    void materialsLineFromTheMonthsInvoices();
    void deletedLineTakesItsRows();
    void deleteAct_data();
    void deleteAct();
    void periodStoredOnFirstDay();
    void twoUsersRefresh_data();
    void twoUsersRefresh();
    void materialsLineMeetsAnIssueCommittedMeanwhile();

private:
    // Opens the acts (every period) on act, with its lines.
    bool openAct(int act);
    // Appends a line "sum:tax" (an empty sum left null) with deductions of the given kinds.
    bool addLine(const QString &line, const QList<int> &deductions, int kind = 4);
    // Returns the first value of a query run on the test's own session, so it shows what was
    // posted to the database and not what a list still caches.
    QString stored(const QString &sql) const { return m_db->value(sql).toString(); }
    // Reads doc_sum from the table, not from the list, so it checks the sum the act stores after
    // each post or delete.
    QString actSum(int act) const
    {
        return sum(m_db->value(
            QStringLiteral("select doc_sum from zolt.monthworkact where monthworkact_id = %1")
                .arg(act)));
    }

    // Owns the session that m_dm is built on; cleanup therefore releases the data module before
    // this.
    std::unique_ptr<WareScratch> m_db;
    std::unique_ptr<TdmMonthWorkAct> m_dm;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstWorksMonthAct::init()
{
    m_db = std::make_unique<WareScratch>();
    QString error;
    QVERIFY2(m_db->open(&error), qPrintable(error));
    QVERIFY(m_db->exec(StoreOrderFixture));
    QVERIFY(m_db->exec(InvoiceFixture));
    QVERIFY(m_db->exec(QStringLiteral("insert into zolt.expensedescr (expensedescr_id, descr) "
                                      "values (4, 'Транспортные расходы')")));
    QVERIFY(m_db->exec(MonthActFixture));
    m_prompts = std::make_unique<ScriptedPrompts>();
    // PeriodFrom and PeriodTo are read through AppVars; this span covers 2024, so the act list
    // holds the fixture's February and March acts.
    PeriodFrom = QDate(2024, 1, 1);
    PeriodTo = QDate(2024, 12, 31);
    m_dm = std::make_unique<TdmMonthWorkAct>(m_db->session);
    // Values a new act starts with; periodStoredOnFirstDay relies on the work date of 20 February
    // turning into a period of 1 February.
    m_dm->defaults = [] {
        MonthActDefaults d;
        d.workDate = QDate(2024, 2, 20);
        d.kindOfWorkId = 1;
        d.wayOfWorkId = 1;
        d.customerId = 5;
        d.contractorId = 1;
        d.taxPercent = 20;
        return d;
    };
}

void TstWorksMonthAct::cleanup()
{
    // The data module goes first because it was built on m_db's session, and m_db is released
    // last.
    m_dm.reset();
    m_prompts.reset();
    m_db.reset();
}

// The lookups open first and the act list is placed on the act; only after that do the document
// lists open, so they load that act's lines and deductions. The result is false if the act is not
// found or any list fails to open.
bool TstWorksMonthAct::openAct(int act)
{
    for (TKV_ClientDataSet *list : m_dm->actLookups())
        list->Open();
    if (!m_dm->cdsMonthWorkAct()->Open() ||
        !m_dm->cdsMonthWorkAct()->Locate(QStringLiteral("MONTHWORKACT_ID"), act))
        return false;
    for (TKV_ClientDataSet *list : m_dm->documentLists()) {
        if (!list->Open())
            return false;
    }
    return true;
}

bool TstWorksMonthAct::addLine(const QString &line, const QList<int> &deductions, int kind)
{
    TKV_ClientDataSet *lines = m_dm->cdsExpenseLst();
    // From "1000.00:20:11" the sum is "1000.00" and the tax is 20. The third part is left to the
    // caller, which turns it into the deductions list.
    const QString value = line.section(QLatin1Char(':'), 0, 0);
    // The line is posted before its deductions are appended, so the deductions attach to the line
    // just posted, which is now the current row of the lines list.
    if (!lines->Append() ||
        !lines->FieldByName(QStringLiteral("EXPENSEDESCR_ID"))->setValue(kind) ||
        !lines->FieldByName(QStringLiteral("EXPENSESUM"))
             ->setValue(value.isEmpty() ? QVariant()
                                        : QVariant::fromValue(KvDecimal::fromString(value))) ||
        !lines->FieldByName(QStringLiteral("TAX_PRC"))
             ->setValue(line.section(QLatin1Char(':'), 1, 1).toInt()) ||
        !lines->Post())
        return false;
    TKV_ClientDataSet *rows = m_dm->cdsPercDeductionLst();
    // An empty list adds no deduction rows; rows that the line brings by its own kind come from
    // the data module, not from here.
    for (int deduction : deductions) {
        if (!rows->Append() ||
            !rows->FieldByName(QStringLiteral("PERCENTDEDUCTION_ID"))->setValue(deduction) ||
            !rows->Post())
            return false;
    }
    return true;
}

void TstWorksMonthAct::sumsOfLinesAndDeductions_data()
{
    // The deduction kind in the third part is read by the test, not by addLine; every row of this
    // table has exactly one deduction row in the end.
    QTest::addColumn<QStringList>("lines"); // "sum:tax:deduction kind" (0: none)
    QTest::addColumn<QString>("docSum");
    QTest::addColumn<QString>("actSums");   // act's "tax|full"
    QTest::addColumn<QString>("firstLine"); // first line's "tax|full"
    QTest::addColumn<QString>("deduction"); // its "shown|stored"

    // Stored sum 1000 + 500 + 10 (1 % of 1000) = 1510. The act's tax, 302, is 20 % of 1510, not
    // the lines' 200 + 0; full sum 1812. The first line shows 200 tax and 1200 full.
    QTest::newRow("1000 at 20 % with 1 %, 500 at 0 %")
        << QStringList{"1000.00:20:11", "500.00:0:0"} << "1510"
        << "302|1812"
        << "200|1200"
        << "10|10";
    // 12.5 % of 3.00 is 0.375, so the deduction is stored as 0.38 but shown as 0. The act's 3 adds
    // the shown 0, giving 0.6 tax and 3.6 full.
    QTest::newRow("12.5 % of 3.00 shows 0, stores 0.38") << QStringList{"3.00:20:12"} << "3"
                                                         << "0.6|3.6"
                                                         << "0.6|3.6"
                                                         << "0|0.38";
    // 12.5 % of 4.00 is 0.5, which shows as 1. The act holds 4 + 1 = 5, with tax 1 and full 6; the
    // line itself is taxed at its own 10 %: 0.4 and 4.4.
    QTest::newRow("a half unit rounds away from zero") << QStringList{"4.00:10:12"} << "5"
                                                       << "1|6"
                                                       << "0.4|4.4"
                                                       << "1|0.5";
    // The sum is left null; the line, its deduction and the act all come out as 0, not null.
    QTest::newRow("a line without sum gives a deduction of 0") << QStringList{":20:12"} << "0"
                                                               << "0|0"
                                                               << "0|0"
                                                               << "0|0";
}

void TstWorksMonthAct::sumsOfLinesAndDeductions()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, docSum);
    QFETCH(QString, actSums);
    QFETCH(QString, firstLine);
    QFETCH(QString, deduction);
    QVERIFY(openAct(951));
    for (const QString &line : lines) {
        const int kind = line.section(QLatin1Char(':'), 2, 2).toInt();
        // Kind 0 stands for "no deduction" in the table, so that line gets none.
        QVERIFY(addLine(line, kind ? QList<int>{kind} : QList<int>{}));
    }
    // Any prompt raised while posting fails the test and prints its texts.
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    QCOMPARE(actSum(951), docSum);

    // The list shows what the act holds once fetched again.
    TKV_ClientDataSet *acts = m_dm->cdsMonthWorkAct();
    // The act's computed sums are checked only after the list is fetched again, so they come from
    // what the act now holds.
    QVERIFY(acts->Refresh());
    QVERIFY(acts->Locate(QStringLiteral("MONTHWORKACT_ID"), 951));
    QCOMPARE(sum(acts->FieldValue(QStringLiteral("C_Tax_Sum"))) + '|' +
                 sum(acts->FieldValue(QStringLiteral("C_Full_Sum"))),
             actSums);
    TKV_ClientDataSet *rows = m_dm->cdsExpenseLst();
    QVERIFY(rows->First());
    QCOMPARE(sum(rows->FieldValue(QStringLiteral("C_Tax_Sum"))) + '|' +
                 sum(rows->FieldValue(QStringLiteral("C_Full_Sum"))),
             firstLine);
    TKV_ClientDataSet *deductions = m_dm->cdsPercDeductionLst();
    // Only the first line's deductions are listed, since the lines list is back on its first row
    // after First.
    QCOMPARE(deductions->RecordCount(), 1);
    QCOMPARE(sum(deductions->FieldValue(QStringLiteral("C_SUM"))) + '|' +
                 sum(deductions->FieldValue(QStringLiteral("PERCDEDUCTION_SUM"))),
             deduction);
    // The line's own deduction total equals the stored sum of its single deduction, not the shown
    // one; in the 0.38 row both read 0.38.
    QCOMPARE(sum(rows->FieldValue(QStringLiteral("C_PERCDEDUCTION_SUM"))),
             deduction.section(QLatin1Char('|'), 1));
}

void TstWorksMonthAct::actSumFollowsEveryChange()
{
    QVERIFY(openAct(951));
    // 1000 with a 1 % deduction of 10 gives 1010.
    QVERIFY(addLine(QStringLiteral("1000.00:20"), {11}));
    QCOMPARE(actSum(951), QStringLiteral("1010"));

    // A line's sum edited: its deduction and the act follow at once.
    TKV_ClientDataSet *lines = m_dm->cdsExpenseLst();
    QVERIFY(lines->Edit());
    QVERIFY(lines->FieldByName(QStringLiteral("EXPENSESUM"))
                ->setValue(QVariant::fromValue(KvDecimal(2000))));
    // Posting the new 2000 recomputes the deduction as 20, so the act reads 2020 without any other
    // call.
    QVERIFY(lines->Post());
    QCOMPARE(actSum(951), QStringLiteral("2020"));
    QCOMPARE(sum(m_dm->cdsPercDeductionLst()->FieldValue(QStringLiteral("PERCDEDUCTION_SUM"))),
             QStringLiteral("20"));

    // Another kind of deduction, then the deduction deleted.
    TKV_ClientDataSet *deductions = m_dm->cdsPercDeductionLst();
    QVERIFY(deductions->Edit());
    QVERIFY(deductions->FieldByName(QStringLiteral("PERCENTDEDUCTION_ID"))->setValue(12));
    // Kind 12 takes 12.5 % of 2000 = 250, so the act reads 2250; deleting the deduction leaves the
    // bare 2000.
    QVERIFY(deductions->Post());
    QCOMPARE(actSum(951), QStringLiteral("2250"));
    QVERIFY(deductions->Delete());
    QCOMPARE(actSum(951), QStringLiteral("2000"));
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
}

void TstWorksMonthAct::wageLineBringsTwoDeductions()
{
    QVERIFY(openAct(951));
    // A kind 2 line with no deductions given still gets kinds 1 and 2 (340.00 and 6.00 on 1000),
    // so the act reads 1000 + 346 = 1346.
    QVERIFY(addLine(QStringLiteral("1000.00:0"), {}, 2));
    QCOMPARE(stored(QStringLiteral(
                 "select string_agg(l.percentdeduction_id || ':' || l.percdeduction_sum, ' ' "
                 "order by l.percentdeduction_id) from zolt.percdeductionlst l join "
                 "zolt.expenselst e using (expenselst_id) where e.monthworkact_id = 951")),
             QStringLiteral("1:340.00 2:6.00"));
    QCOMPARE(actSum(951), QStringLiteral("1346"));
    QCOMPARE(m_dm->cdsPercDeductionLst()->RecordCount(), 2);
    // Another kind of line brings none.
    QVERIFY(addLine(QStringLiteral("10.00:0"), {}, 4));
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from zolt.percdeductionlst l join "
                                        "zolt.expenselst e using (expenselst_id) where "
                                        "e.monthworkact_id = 951")),
             2);
    QCOMPARE(actSum(951), QStringLiteral("1356"));
}

void TstWorksMonthAct::materialsLineFromTheMonthsInvoices_data()
{
    QTest::addColumn<int>("act");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("lines"); // "kind:sum" of the act's lines
    QTest::addColumn<QString>("split"); // "group:sum" of its materials line
    QTest::addColumn<QString>("docSum");

    // Materials and equipment of February both count; March's issue does not.
    QTest::newRow("two groups in the month") << 951 << 1 << "1:113.75"
                                             << "1:13.75 2:100.00"
                                             << "113.75";
    // A second recomputation replaces the line rather than adding one, so the stored rows are the
    // same as after one run.
    QTest::newRow("run again, still one line") << 951 << 2 << "1:113.75"
                                               << "1:13.75 2:100.00"
                                               << "113.75";
    QTest::newRow("no invoices in the month") << 952 << 1 << ""
                                              << ""
                                              << "0";
}

void TstWorksMonthAct::materialsLineFromTheMonthsInvoices()
{
    QFETCH(int, act);
    QFETCH(int, runs);
    QFETCH(QString, lines);
    QFETCH(QString, split);
    QFETCH(QString, docSum);
    QVERIFY(openAct(act));
    for (int i = 0; i < runs; ++i)
        QVERIFY(m_dm->RefreshMaterials());
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    QCOMPARE(stored(QStringLiteral("select coalesce(string_agg(expensedescr_id || ':' || "
                                   "expensesum, ' ' order by expenselstno), '') from "
                                   "zolt.expenselst where monthworkact_id = %1")
                        .arg(act)),
             lines);
    QCOMPARE(stored(QStringLiteral("select coalesce(string_agg(w.waregroup_id || ':' || "
                                   "w.sumvalue, ' ' order by w.waregroup_id), '') from "
                                   "zolt.wareexpenselst w join zolt.expenselst e using "
                                   "(expenselst_id) where e.monthworkact_id = %1")
                        .arg(act)),
             split);
    QCOMPARE(actSum(act), docSum);
    // The removed line's rows went with it.
    QCOMPARE(m_db->count(QStringLiteral("select count(*) from zolt.percdeductionlst "
                                        "where expenselst_id = 9521")),
             act == 952 ? 0 : 1);
    QCOMPARE(m_dm->cdsExpenseLst()->RecordCount(), lines.isEmpty() ? 0 : 1);

    // The page's lists: the groups of the month and the wares of the first group.
    QVERIFY(m_dm->OpenMaterials());
    TKV_ClientDataSet *groups = m_dm->cdsWareGroup();
    QCOMPARE(groups->RecordCount(), split.isEmpty() ? 0 : 2);
    if (split.isEmpty())
        return;
    QCOMPARE(groups->FieldValue(QStringLiteral("WAREGROUPNAME")).toString(),
             QStringLiteral("Материалы"));
    TKV_ClientDataSet *wares = m_dm->cdsWareSumLst();
    // The wares list follows the current group: two wares summing to 13.75 in the first group, and
    // a single ware once group 2 is located.
    QCOMPARE(wares->RecordCount(), 2);
    QCOMPARE(sum(wares->Aggregate(QStringLiteral("SUM"), QStringLiteral("SUM_VALUE"))),
             QStringLiteral("13.75"));
    QVERIFY(wares->First());
    QCOMPARE(wares->FieldValue(QStringLiteral("FULL_WARENAME")).toString(),
             QStringLiteral("Кабель коаксиальный RG-11"));
    QCOMPARE(sum(wares->FieldValue(QStringLiteral("C_Tax_Sum"))), QStringLiteral("2"));
    QVERIFY(groups->Locate(QStringLiteral("WAREGROUP_ID"), 2));
    QCOMPARE(wares->RecordCount(), 1);
    // The one ware of group 2 carries the 100.00, shown as 120 full at 20 %.
    QCOMPARE(sum(wares->FieldValue(QStringLiteral("C_Full_Sum"))), QStringLiteral("120"));
}

void TstWorksMonthAct::deletedLineTakesItsRows()
{
    QVERIFY(openAct(952));
    QVERIFY(m_dm->DeleteCurrentLine());
    QCOMPARE(m_db->count(QStringLiteral(
                 "select (select count(*) from zolt.expenselst where monthworkact_id = 952) + "
                 "(select count(*) from zolt.wareexpenselst where expenselst_id = 9521) + "
                 "(select count(*) from zolt.percdeductionlst where expenselst_id = 9521)")),
             0);
    QCOMPARE(actSum(952), QStringLiteral("0"));
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
}

void TstWorksMonthAct::deleteAct_data()
{
    QTest::addColumn<int>("act");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("with its lines, split and deductions") << 952 << "";
    // An act gathered into a summary act is refused, with this exact text, and all its rows are
    // kept.
    QTest::newRow("gathered into a summary act")
        << 953 << "Акт включен в сводный акт № 4 от 10/03/2024";
}

void TstWorksMonthAct::deleteAct()
{
    QFETCH(int, act);
    QFETCH(QString, refusal);
    // Counts the act, its lines, their split rows and their deductions as "a|b|c|d", so one string
    // compares all four before and after.
    const QString rows =
        QStringLiteral(
            "select concat_ws('|', (select count(*) from zolt.monthworkact where monthworkact_id = "
            "%1), (select count(*) from zolt.expenselst where monthworkact_id = %1), (select "
            "count(*) from zolt.wareexpenselst w join zolt.expenselst e using (expenselst_id) "
            "where "
            "e.monthworkact_id = %1), (select count(*) from zolt.percdeductionlst l join "
            "zolt.expenselst e using (expenselst_id) where e.monthworkact_id = %1))")
            .arg(act);
    const QString before = stored(rows);
    QString error;
    // The call returns true only on success; on refusal the message arrives through error, which
    // stays empty on success.
    QCOMPARE(DeleteMonthWorkAct(m_db->session, act, &error), refusal.isEmpty());
    QCOMPARE(error, refusal);
    QCOMPARE(stored(rows), refusal.isEmpty() ? QStringLiteral("0|0|0|0") : before);
}

void TstWorksMonthAct::periodStoredOnFirstDay()
{
    QVERIFY(openAct(951));
    TKV_ClientDataSet *acts = m_dm->cdsMonthWorkAct();
    QVERIFY(acts->Append());
    // The new act's period comes from the default work date of 20 February, set to the 1st of its
    // month; its number is 6.
    QCOMPARE(acts->FieldValue(QStringLiteral("PERIOD_DATE")).toDate(), QDate(2024, 2, 1));
    QCOMPARE(acts->FieldValue(QStringLiteral("DOCNO")).toInt(), 6);
    QVERIFY(acts->FieldByName(QStringLiteral("CONSTROBJECT_ID"))->setValue(803));
    // A mid-month date is stored on the first day of that month, here 17 March as 01/03/2024.
    QVERIFY(acts->FieldByName(QStringLiteral("PERIOD_DATE"))->setValue(QDate(2024, 3, 17)));
    QVERIFY(acts->Post());
    QCOMPARE(stored(QStringLiteral("select to_char(period_date, 'DD/MM/YYYY') from "
                                   "zolt.monthworkact where docno = 6")),
             QStringLiteral("01/03/2024"));
    // The period's caption is derived from the stored month.
    QCOMPARE(acts->FieldValue(QStringLiteral("C_PeriodLine")).toString(),
             QStringLiteral("Март 2024 г."));
}

void TstWorksMonthAct::materialsLineMeetsAnIssueCommittedMeanwhile()
{
    // Another user's change of the month's issue commits after the recomputation summed the
    // month and before it wrote the split (it waits for that user's lock on the split rows):
    // the line still equals its split, and the act's sum follows them.
    QVERIFY(RefreshMaterialsLine(m_db->session, 951, 101));
    SessionThread other(m_db->db.params());
    SessionThread refresher(m_db->db.params());
    std::unique_ptr<KvUnitOfWork> otherUnit;
    // The other session opens a unit of work, changes an invoice quantity and locks act 951's
    // split rows with FOR UPDATE, holding both until it commits.
    QVERIFY(other.call([&](KvSession &s) {
        otherUnit = std::make_unique<KvUnitOfWork>(s);
        return s.execute(QStringLiteral("update zolt.constrobjinvoiceitem set quantity = 8 "
                                        "where constrobjinvoiceitem_id = 9011"),
                         {})
                   .ok &&
               s.execute(QStringLiteral("select 1 from zolt.wareexpenselst w join "
                                        "zolt.expenselst e using (expenselst_id) where "
                                        "e.monthworkact_id = 951 for update of w"),
                         {})
                   .ok;
    }));
    // The refreshing thread's backend pid is read before its run is posted, so the lock wait can
    // then be looked up by that pid.
    const int refresherPid = BackendPid(refresher);
    QString error;
    std::future<bool> refresh =
        refresher.post([&](KvSession &s) { return RefreshMaterialsLine(s, 951, 102, &error); });
    // Proves the recomputation is blocked on the other session's lock, so the commit below truly
    // lands while it waits.
    QVERIFY(WaitsForLock(m_db->session, refresherPid));
    QVERIFY(other.call([&](KvSession &) {
        const bool committed = otherUnit->commit();
        otherUnit.reset();
        return committed;
    }));
    // The recomputation must succeed after the wait, not be refused; any error it reports is
    // printed.
    QVERIFY2(refresh.get(), qPrintable(error));
    // Line and split both read 123.75, so the split holds the committed quantity and the line was
    // not left at the old month sum.
    QCOMPARE(stored(QStringLiteral("select string_agg(e.expensedescr_id || ':' || e.expensesum "
                                   "|| ':' || (select sum(w.sumvalue) from zolt.wareexpenselst w "
                                   "where w.expenselst_id = e.expenselst_id), ' ') from "
                                   "zolt.expenselst e where e.monthworkact_id = 951")),
             QStringLiteral("1:123.75:123.75"));
    QCOMPARE(actSum(951), QStringLiteral("123.75"));
}

void TstWorksMonthAct::twoUsersRefresh_data()
{
    QTest::addColumn<int>("secondAct");
    QTest::addColumn<QString>("lines");
    // One act: the first user's recomputation holds the act until its commit; the second one
    // waits and then finds the materials line the first one wrote.
    QTest::newRow("one act") << 951 << QStringLiteral("951:113.75:113.75");
    // Two acts of February on one site: the second user's split waits for the first user's
    // commit instead of taking the same keys and being refused.
    QTest::newRow("two acts") << 954 << QStringLiteral("951:113.75:113.75 954:113.75:113.75");
}

void TstWorksMonthAct::twoUsersRefresh()
{
    QFETCH(int, secondAct);
    QFETCH(QString, lines);
    // A second February act on the same object (803) for the "two acts" row; in the "one act" row
    // it stays unused.
    QVERIFY(m_db->exec(QStringLiteral(
        "insert into zolt.monthworkact (monthworkact_id, kindofwork_id, wayofwork_id, "
        "constrobject_id, customercomp_id, contractorcomp_id, act_date, period_date, docno, "
        "tax_prc) values (954, 1, 1, 803, 5, 1, date '2024-02-28', date '2024-02-01', 6, 20)")));
    SessionThread first(m_db->db.params());
    SessionThread second(m_db->db.params());
    std::unique_ptr<KvUnitOfWork> firstUnit;
    // The first user's recomputation runs inside an open unit of work, so its locks hold until the
    // commit below.
    QVERIFY(first.call([&](KvSession &s) {
        firstUnit = std::make_unique<KvUnitOfWork>(s);
        return RefreshMaterialsLine(s, 951, 101);
    }));
    const int secondPid = BackendPid(second);
    QString error;
    std::future<bool> secondRun = second.post(
        [&](KvSession &s) { return RefreshMaterialsLine(s, secondAct, 102, &error); });
    // The second run must be seen waiting on a lock before the first commits; otherwise the test
    // would not exercise the overlap.
    QVERIFY(WaitsForLock(m_db->session, secondPid));
    QVERIFY(first.call([&](KvSession &) {
        const bool committed = firstUnit->commit();
        firstUnit.reset();
        return committed;
    }));
    // The second run succeeds after the first commits, rather than being refused.
    QVERIFY2(secondRun.get(), qPrintable(error));
    // One materials line an act, its split summing to it.
    QCOMPARE(stored(QStringLiteral("select string_agg(e.monthworkact_id || ':' || e.expensesum "
                                   "|| ':' || (select sum(w.sumvalue) from zolt.wareexpenselst w "
                                   "where w.expenselst_id = e.expenselst_id), ' ' order by "
                                   "e.monthworkact_id) from zolt.expenselst e where "
                                   "e.monthworkact_id in (951, 954)")),
             lines);
    // The second run leaves act 951's stored sum at the line's 113.75 in both rows.
    QCOMPARE(actSum(951), QStringLiteral("113.75"));
}

QTEST_MAIN(TstWorksMonthAct)
#include "tst_works_monthact.moc"
