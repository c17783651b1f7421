// Benchmark (not a test): the stock reports' statements over 100,000 ware cards with 300,000
// receipt and 200,000 issue items over three years (2022-2024), and the stock book of 2,000
// moving cards rendered to PDF. In one run, median of several runs each:
//
// - the balance statement of a December: the set-based statement (opened in the report's
//   list, rows fetched) against the statement as first written (one select per month joined
//   by "union", spliced dates);
// - the stock book of June 2024: its cards and its rows, set-based against the correlated
//   sums over every card as first written;
// - the stock book of a month in which 2,000 cards move, from "MonthMovement.frf" to PDF:
//   time, pages and peak resident memory.
//
// The server runs with its own settings (the first-written statements are costly enough for
// it to compile their plans; the time says so).
//
//   bench_stockreports ["host=/tmp/kvbench"] [runs] [book]
// With "book" only the stock book to PDF is measured.
// Without an argument the server is KORVEL_TEST_PGHOST (a socket folder). The benchmark makes
// its own databases from korvel_template and drops them at the end.

#include "BenchDatabase.h"
#include "KV_ClientDataSet.h"
#include "KV_Report.h"
#include "KV_ReportDocument.h"
#include "KV_SqlParams.h"
#include "KV_db.h"
#include "StockReportLiteral.h"
#include "StockReports.h"
#include "dmuReports.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The nomenclature, 100,000 cards, 20,000 orders and 10,000 invoices over 2022-2024.
const char *const Ledger = R"SQL(
insert into zolt.measure (measure_id, recalcfactor, shortname, measurename)
select g, 1, 'е' || g, 'единица ' || g from generate_series(1, 20) g;
insert into zolt.waretype (waretype_id, warekind_id, waregroup_id, measure_id, waretypename,
                           waretypemark, fastcode, weight, weightmeasureid)
select g, (array[1, 6])[g % 2 + 1], g % 2 + 1, g % 20 + 1,
       (array['Кабель', 'Усилитель', 'Разветвитель', 'Ответвитель', 'Разъем'])[g % 5 + 1]
           || ' ' || g, 'М-' || (g % 300), g, 0, 0
from generate_series(1, 5000) g;
insert into zolt.storageplace (storageplace_id, storename) values (1, 'Центральный');
insert into zolt.company (company_id, company_name) values (1, 'Кабельный завод');
insert into zolt.constrobject (constrobject_id, constrobject_name)
select g, 'Объект ' || g from generate_series(1, 50) g;
insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no,
                           registrationprice, taxpercent, currentquantity, cur_id)
select g, 1 + g % 5000, 1, g, round(1 + (g % 997) * 0.37, 2), 20, 0, 112
from generate_series(1, %CARDS%) g;
insert into zolt.storeorder (storeorder_id, storeorder_no, orderdate, supplier_id,
                             storageplace_id, relateddoc, ordersum)
select g, g, date '2022-01-01' + g % 1096, 1, 1, 'ТТН ' || g, round((g % 5000) * 1.37, 2)
from generate_series(1, 20000) g;
select setseed(0.5);
insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, item_no, warecard_id,
                                 quantity, purchaseprice, taxpercent)
select g, 1 + g % 20000, g / 20000 + 1, 1 + (g::bigint * 7919) % %CARDS%,
       round((1 + random() * 100)::numeric, 2), 1, 20
from generate_series(1, 300000) g;
insert into zolt.constrobjinvoice (constrobjinvoice_id, constrobject_id, docno, invoicedate,
                                   invoicesum)
select g, 1 + g % 50, g, date '2022-01-02' + g % 1095, round((g % 3000) * 2.11, 2)
from generate_series(1, 10000) g;
insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id,
                                       warecard_id, constrobject_id, quantity)
select g, 1 + g % 10000, 1 + (g::bigint * 104729) % %CARDS%, 1 + g % 50,
       round((random() * 30)::numeric, 2)
from generate_series(1, 200000) g;
vacuum analyze zolt.warecard;
vacuum analyze zolt.storeorder;
vacuum analyze zolt.storeorderitem;
vacuum analyze zolt.constrobjinvoice;
vacuum analyze zolt.constrobjinvoiceitem;
)SQL";

// 2,000 cards, each received in May 2024 and moved twice in June.
const char *const Book = R"SQL(
insert into zolt.measure (measure_id, recalcfactor, shortname, measurename)
values (1, 1, 'м', 'метр');
insert into zolt.waretype (waretype_id, warekind_id, waregroup_id, measure_id, waretypename,
                           waretypemark, fastcode, weight, weightmeasureid)
select g, 1, 1, 1, 'Кабель коаксиальный ' || g, 'RG-' || g, g, 0, 0
from generate_series(1, 2000) g;
insert into zolt.storageplace (storageplace_id, storename) values (1, 'Центральный');
insert into zolt.company (company_id, company_name) values (1, 'Кабельный завод');
insert into zolt.constrobject (constrobject_id, constrobject_name) values (1, 'Дом 1');
insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no,
                           registrationprice, taxpercent, currentquantity, cur_id)
select g, g, 1, g, round(1 + (g % 997) * 0.37, 2), 20, 0, 112 from generate_series(1, 2000) g;
insert into zolt.storeorder (storeorder_id, storeorder_no, orderdate, supplier_id,
                             storageplace_id, relateddoc, ordersum)
select g, g, date '2024-05-01' + g % 45, 1, 1, 'ТТН ' || g, 100 from generate_series(1, 60) g;
insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, item_no, warecard_id,
                                 quantity, purchaseprice, taxpercent)
select g, 1 + g % 30, g, g, 100, 1, 20 from generate_series(1, 2000) g
union all
select 10000 + g, 31 + g % 30, g, g, 25, 1, 20 from generate_series(1, 2000) g;
insert into zolt.constrobjinvoice (constrobjinvoice_id, constrobject_id, docno, invoicedate,
                                   invoicesum)
select g, 1, g, date '2024-06-01' + g % 30, 50 from generate_series(1, 30) g;
insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id,
                                       warecard_id, constrobject_id, quantity)
select g, 1 + g % 30, g, 1, 40 from generate_series(1, 2000) g;
vacuum analyze;
)SQL";

// Reads the process's peak resident set so far. The peak never falls, so a reading before the book
// and one after bound how much the runs grew it. The printout takes the figure as kilobytes, which
// is how Linux reports ru_maxrss.
long peakKb()
{
    // Zeroed first, so if getrusage fails the peak reads as 0 rather than garbage.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the action once and stores its row count through rows, which must not be null. Returns the
// wall time in fractional milliseconds, so 1,234,567 ns gives 1.234567 ms. The callers pass the
// same counter on every run, so the count printed is the last run's.
double timed(const std::function<int()> &run, int *rows)
{
    QElapsedTimer t;
    t.start();
    *rows = run();
    return t.nsecsElapsed() / 1e6;
}

// Runs a statement on the session's connection and counts its rows by stepping through them.
// Returns -1 if the statement fails and 0 if it yields no rows. This lets the first-written
// statements be timed with their fetch, like the set-based ones.
int literalRows(KvSession &session, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(session.database());
    // Only forward steps are taken, so the query need not keep rows for scrolling back; the timing
    // then covers little more than the fetch itself.
    query.setForwardOnly(true);
    if (!session.run(query, sql, values, nullptr, false))
        return -1;
    int rows = 0;
    while (query.next())
        ++rows;
    return rows;
}

// Opens a report dataset and counts what it holds, or returns -1 if the open fails. The time of
// the open therefore includes fetching the rows.
int listRows(TKV_ClientDataSet *list)
{
    const int rows = list->Open() ? list->RecordCount() : -1;
    return rows;
}

// The times are taken by value and moved on, so benchMedian works on a copy of its own and the
// caller's vector is left untouched.
void line(const char *what, std::vector<double> times, int rows)
{
    std::printf("  %-44s %9.1f ms  (%d rows)\n", what, benchMedian(std::move(times)), rows);
}

// Builds the large ledger database, then times each statement pair runs times. The pairs are the
// balance statement set-based and as first written, then the stock book's cards and its rows
// set-based and as first written. Returns false only when the database cannot be made or opened.
bool measureStatements(const QString &conninfo, int runs)
{
    BenchDatabase ledger(conninfo, "korvel_bench_stockreports");
    QElapsedTimer fill;
    // The fill timer covers creating the database as well as filling it.
    fill.start();
    // The card count is spliced into the script as text before it runs. It is used both for the
    // card rows and as the modulus that spreads items over the cards.
    if (!ledger.create(QString::fromUtf8(Ledger)
                           .replace(QStringLiteral("%CARDS%"), QStringLiteral("100000"))
                           .toUtf8()
                           .constData()))
        return false;
    std::printf("filled 100,000 cards, 500,000 items in %lld ms\n", fill.elapsed());
    KvSession session;
    if (!ledger.open(session))
        return false;
    TdmReports reports(session);
    const QDate december(2024, 12, 15);
    const QDate june(2024, 6, 1);
    std::vector<double> balanceNew, balanceOld, cardsNew, cardsOld, rowsNew, rowsOld;
    int nBalanceNew = 0, nBalanceOld = 0, nCardsNew = 0, nCardsOld = 0, nRowsNew = 0, nRowsOld = 0;
    // The first-written card statement takes eight positional parameters, and each of them is the
    // same June date.
    QVariantList eight;
    for (int i = 0; i < 8; ++i)
        eight << june;
    for (int run = 0; run < runs; ++run) {
        balanceNew.push_back(timed(
            [&] {
                reports.BuildBalanceStatement(december);
                return listRows(reports.cdsBalance());
            },
            &nBalanceNew));
        balanceOld.push_back(
            timed([&] { return literalRows(session, literal::balanceStatement(december)); },
                  &nBalanceOld));
        // Preparing is left outside the timer, so only opening and fetching the cards and rows is
        // timed.
        reports.PrepareMonthMovement(june);
        cardsNew.push_back(timed([&] { return listRows(reports.cdsMonthMovement()); }, &nCardsNew));
        int shown = 0; // the detail shows the first card's rows; all of them are fetched
        rowsNew.push_back(
            timed([&] { return listRows(reports.cdsMonthMovementDetail()); }, &shown));
        // The detail dataset holds only the first card's rows, so the full set-based row count
        // comes from running the same statement directly. The count does not change between runs,
        // so it is fetched once.
        if (run == 0) {
            const KvParsedStatement parsed = ParseNamedParametersPositional(MonthMovementSql());
            QVariantList values;
            // Each named parameter, upper-cased, is looked up in the month's parameters and
            // appended in the order the positional statement expects.
            for (const QString &name : parsed.names)
                values << MonthParams(june).value(name.toUpper());
            nRowsNew = literalRows(session, parsed.sql, values);
        }
        // Closes the report's datasets before the first-written statements run, so the next run
        // opens them anew.
        reports.CloseAll();
        cardsOld.push_back(
            timed([&] { return literalRows(session, literal::monthCards(), eight); }, &nCardsOld));
        rowsOld.push_back(
            timed([&] { return literalRows(session, literal::monthMovement(june)); }, &nRowsOld));
    }
    std::printf("statements, median of %d runs (fetch included):\n", runs);
    line("balance statement, December, set-based", balanceNew, nBalanceNew);
    line("balance statement, December, as first written", balanceOld, nBalanceOld);
    line("stock book cards, June, set-based", cardsNew, nCardsNew);
    line("stock book cards, June, as first written", cardsOld, nCardsOld);
    line("stock book rows, June, set-based", rowsNew, nRowsNew);
    line("stock book rows, June, as first written", rowsOld, nRowsOld);
    session.close();
    ledger.drop();
    return true;
}

// Builds the small book database of 2,000 moving cards and times, per run, everything from
// preparing the datasets to printing the PDF. It also reports the pages of the last run and the
// peak memory before and after all runs.
bool measureBook(const QString &conninfo, int runs)
{
    const QDate june(2024, 6, 1);
    BenchDatabase book(conninfo, "korvel_bench_stockbook");
    if (!book.create(Book))
        return false;
    KvSession bookSession;
    if (!book.open(bookSession))
        return false;
    const QString forms = QStringLiteral(KORVEL_FORMS_DIR "/MonthMovement.frf");
    // The PDF goes into a temporary folder that is removed with this object. Each run overwrites
    // the same file.
    QTemporaryDir out;
    const long before = peakKb();
    std::vector<double> pdfTimes;
    int pages = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // A new data module and report are made on every run, so each timing includes opening,
        // laying out and printing from scratch.
        TdmReports bookReports(bookSession);
        bookReports.PrepareMonthMovement(june);
        bookReports.cdsMonthMovement()->Open();
        bookReports.cdsMonthMovementDetail()->Open();
        TKV_Report report;
        report.LoadFromFile(forms);
        report.addDataSet(QStringLiteral("frdsMonthMovement"), bookReports.cdsMonthMovement());
        report.addDataSet(QStringLiteral("frdsMonthMovementDetail"),
                          bookReports.cdsMonthMovementDetail());
        // Each memo's text is handed to the data module, which may rewrite it before it is
        // printed. The captured reference stays valid because the report dies within the same run.
        report.OnBeforePrint = [&bookReports](const QString &memo, QString &text) {
            bookReports.MonthMovementMemo(memo, text);
        };
        std::unique_ptr<KvReportDocument> document = report.Prepare(false);
        // A report that fails to prepare ends the benchmark, and the report's own error message is
        // printed.
        if (!document) {
            std::printf("the stock book was not prepared: %s\n",
                        qPrintable(report.LastErrorMessage()));
            return false;
        }
        pages = document->pageCount();
        QPdfWriter writer(out.filePath(QStringLiteral("book.pdf")));
        document->print(&writer);
        pdfTimes.push_back(t.nsecsElapsed() / 1e6);
        // The card and page counts are printed once, since every run lays out the same data.
        if (run == 0)
            std::printf("stock book of %d cards: %d pages\n",
                        bookReports.cdsMonthMovement()->RecordCount(), pages);
    }
    std::printf("  %-44s %9.1f ms  (%d pages)\n", "stock book to PDF (open, lay out, print)",
                benchMedian(pdfTimes), pages);
    std::printf("  peak RSS before the book %ld KB, after %d runs %ld KB\n", before, runs,
                peakKb());
    bookSession.close();
    book.drop();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // A QGuiApplication is made before any painting, as Qt's rendering of text into a PDF needs
    // one.
    QGuiApplication app(argc, argv);
    const QString conninfo = benchConninfo(argc, argv);
    if (conninfo.isEmpty())
        return 2;
    // The run count comes only from the second argument, so it can be given only after a host. A
    // non-number reads as 0 through atoi and is raised to 1, so "abc" runs once; with no argument
    // there are 5 runs.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    // With "book" the statements are skipped and only the PDF book is measured.
    const bool bookOnly = argc > 3 && qstrcmp(argv[3], "book") == 0;
    if (!bookOnly && !measureStatements(conninfo, runs))
        return 1;
    // The process exits with 0 on success, 1 when a database or the report fails, and 2 when there
    // is no connection string.
    return measureBook(conninfo, runs) ? 0 : 1;
}
