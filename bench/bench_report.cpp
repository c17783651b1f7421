// The report layer's speed and memory: a stock book of ware cards with 50 movement rows
// each (5,000 detail rows by default, about 150 pages) rendered to PDF, and the same rows as
// one flat table. Prints the time of each stage, the pages, the peak resident memory and the
// resident memory every few hundred pages while printing (it must stay flat).
//
//   bench_report [rows [output-folder]]   (with rows: the stock book alone)

#include "KV_Report.h"
#include "KV_ReportDocument.h"
#include "KV_ReportExpander.h"
#include "KV_ReportPageSetup.h"
#include "KV_ReportTable.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Not const, because main recomputes it from the rows argument before fill. By default, 100 cards
// × 50 rows give 5,000 detail rows.
int kCards = 100;
constexpr int kRowsPerCard = 50;

// The section names must equal the data-set names that main passes to report and TKV_Report.
// Company comes from the expander's variable map and Memo10 from its callback in runStages. The
// page meta tags are read by KvReportPageSetup::fromTemplate.
const char *const kStockBook = R"(<html><head>
<meta name="page-size" content="A4">
<meta name="page-orientation" content="portrait">
<meta name="page-margins" content="10 10 12 15">
</head><body style="font-size: 8pt">
{{#PageHeader}}<table width="100%"><tr><td>{{#memo.Memo10}}Книга учета товаров{{/memo.Memo10}}</td>
<td align="right">{{Company}}</td></tr></table>{{/PageHeader}}
{{#PageFooter}}<p align="center">Страница {{Page}} из {{TotalPages}}</p>{{/PageFooter}}
{{#frdsMonthMovement}}
<p><b>{{CARD_NO}}. {{WAREFULLNAME}}</b>, цена {{REGISTRATIONPRICE}} {{WARECURRENCY}}</p>
<table border="1" cellspacing="0" cellpadding="2" width="100%">
<thead><tr><th width="10%">Дата</th><th width="30%">Документ</th><th width="12%">Операция</th>
<th width="8%">Приход</th><th width="10%">Сумма</th><th width="8%">Расход</th>
<th width="10%">Сумма</th><th width="12%">Остаток</th></tr></thead>
{{#frdsMonthMovementDetail}}
<tr><td>{{RECORDDATE}}</td><td>{{DOCDESCR}}</td><td>{{NOTICE}}</td><td align="right">{{IN_Q}}</td>
<td align="right">{{IN_SUM}}</td><td align="right">{{OUT_Q}}</td><td align="right">{{OUT_SUM}}</td>
<td align="right">{{AFTER_Q}}</td></tr>
{{/frdsMonthMovementDetail}}
</table>
<p align="right">Приход: {{sum.frdsMonthMovementDetail.IN_SUM}}, расход: {{sum.frdsMonthMovementDetail.OUT_SUM}}</p>
{{/frdsMonthMovement}}
</body></html>
)";

// Has the same detail table as the stock book but no master section or page header. It is run
// after the master link is removed, so it lists every move in one table.
const char *const kFlatList = R"(<html><body style="font-size: 8pt">
{{#PageFooter}}<p align="center">Страница {{Page}} из {{TotalPages}}</p>{{/PageFooter}}
<table border="1" cellspacing="0" cellpadding="2" width="100%">
<thead><tr><th width="10%">Дата</th><th width="30%">Документ</th><th width="12%">Операция</th>
<th width="8%">Приход</th><th width="10%">Сумма</th><th width="8%">Расход</th>
<th width="10%">Сумма</th><th width="12%">Остаток</th></tr></thead>
{{#frdsMonthMovementDetail}}
<tr><td>{{RECORDDATE}}</td><td>{{DOCDESCR}}</td><td>{{NOTICE}}</td><td align="right">{{IN_Q}}</td>
<td align="right">{{IN_SUM}}</td><td align="right">{{OUT_Q}}</td><td align="right">{{OUT_SUM}}</td>
<td align="right">{{AFTER_Q}}</td></tr>
{{/frdsMonthMovementDetail}}
</table>
</body></html>
)";

// A line of /proc/self/status in KB: "VmHWM:" the peak resident set, "VmRSS:" the present one.
long statusKb(const char *key)
{
    // Returns -1 rather than 0 when the file or key is missing, so an absent figure shows as -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

long peakKb()
{
    return statusKb("VmHWM:");
}

// The resident set while printing, sampled every this many pages: it must not creep.
constexpr int kSamplePages = 200;

double cpuMs()
{
    // std::clock counts the processor time of the whole process, at CLOCKS_PER_SEC resolution.
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// The cards are the master table and the moves the detail. main links them by WARECARD_ID.
struct Data
{
    KvReportTable cards;
    KvReportTable moves;
};

void fill(Data &data)
{
    // The field order must match the value order given to appendRow below: id, number, name,
    // price, currency.
    data.cards.addField(QStringLiteral("WARECARD_ID"));
    data.cards.addField(QStringLiteral("CARD_NO"));
    data.cards.addField(QStringLiteral("WAREFULLNAME"));
    data.cards.addField(QStringLiteral("REGISTRATIONPRICE"), KvReportTable::number(2));
    data.cards.addField(QStringLiteral("WARECURRENCY"));
    Data *d = &data;
    d->moves.addField(QStringLiteral("WARECARD_ID"));
    d->moves.addField(QStringLiteral("RECORDDATE"), KvReportTable::shortDate());
    d->moves.addField(QStringLiteral("DOCDESCR"));
    d->moves.addField(QStringLiteral("NOTICE"));
    for (const char *name : {"IN_Q", "IN_SUM", "OUT_Q", "OUT_SUM", "AFTER_Q"})
        d->moves.addField(QString::fromLatin1(name), KvReportTable::number(2));
    // Reserving all the detail rows at once avoids regrowth during the fill, which would otherwise
    // raise the "with the data" peak.
    d->moves.reserve(kCards * kRowsPerCard);
    for (int card = 1; card <= kCards; ++card) {
        // For example, card 3 costs 31.5.
        const double price = 10.5 * card;
        data.cards.appendRow({card, card,
                              QStringLiteral("Кабель коаксиальный RG-%1 белый").arg(card), price,
                              QStringLiteral("руб.")});
        double rest = 0;
        for (int i = 0; i < kRowsPerCard; ++i) {
            // Two receipts, then one issue, in every three rows. For example, rows 0..2 give
            // receipts of 100 and 101, then an issue of 42, so the rest goes 100, 201, 159.
            const bool in = i % 3 != 2;
            const double q = in ? 100 + i : 40 + i;
            rest += in ? q : -q;
            // The values follow the field order: card id, a date in days 1..28, a document text
            // with number card*100+i and a zero-padded day, the notice, then in quantity/sum, out
            // quantity/sum and the rest. On card 2, row 0 gives 100 × 21 = 2100.
            d->moves.appendRow(
                {card, QDate(2004, 3, 1 + i % 28),
                 QStringLiteral("%1 № %2 от %3/03/2004")
                     .arg(in ? QStringLiteral("Приходный ордер") : QStringLiteral("Накладная"))
                     .arg(card * 100 + i)
                     .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                 in ? QStringLiteral("Приход") : QStringLiteral("Расход"), in ? q : 0.0,
                 in ? q * price : 0.0, in ? 0.0 : q, in ? 0.0 : q * price, rest});
        }
    }
}

// Wall time and processor time of each stage, in milliseconds.
struct Stages
{
    double expand = 0, layout = 0, paint = 0;
    double expandCpu = 0, layoutCpu = 0, paintCpu = 0;
    int pages = 0;
    // One entry per sampled page, starting at page 0.
    QList<long> rssKb; // at pages 0, kSamplePages, ...
};

// What KvReportDocument::print does, with the resident set sampled between pages.
void printSampled(const KvReportDocument &document, QPdfWriter *writer, Stages *s)
{
    // The layout is set before the painter opens the writer, so the first page already gets the
    // template's size and margins.
    writer->setPageLayout(document.pageLayout());
    QPainter painter(writer);
    for (int page = 0; page < document.pageCount(); ++page) {
        // A new page is started only between pages. The first page exists once painting begins, so
        // calling newPage first would leave a blank page.
        if (page > 0)
            writer->newPage();
        document.paintPage(&painter, page, writer->logicalDpiY());
        // Samples are taken at pages 0, 200, 400 and so on. A 150-page book gives only the page-0
        // sample, while 450 pages give three.
        if (page % kSamplePages == 0)
            s->rssKb.append(statusKb("VmRSS:"));
    }
}

// Times expansion, layout and painting separately, by wall and processor clock. Each stage's
// object is built inside its own timed span.
Stages runStages(const QString &templateText, const QList<KvReportDataSet> &sets,
                 const QString &pdf)
{
    Stages s;
    QElapsedTimer t;
    t.start();
    double cpu = cpuMs();
    KvReportExpander expander(sets, {{QStringLiteral("Company"), QStringLiteral("ООО «Тервалон»")}},
                              [](const QString &memo, QString &text) {
                                  if (memo == QLatin1String("Memo10"))
                                      text =
                                          QStringLiteral("Книга учета товаров (за Март 2004 г.)");
                              });
    KvExpandedReport expanded;
    KvReportError error;
    // On a template error, the zeroed Stages with 0 pages is returned and report still prints it.
    if (!expander.expand(templateText, &expanded, &error)) {
        std::printf("template error: %s\n", qPrintable(error.describe()));
        return s;
    }
    s.expand = double(t.nsecsElapsed()) / 1e6;
    s.expandCpu = cpuMs() - cpu;
    t.restart();
    cpu = cpuMs();
    KvReportDocument document(expanded, KvReportPageSetup::fromTemplate(templateText).pageLayout());
    s.pages = document.pageCount();
    s.layout = double(t.nsecsElapsed()) / 1e6;
    s.layoutCpu = cpuMs() - cpu;
    t.restart();
    cpu = cpuMs();
    // The painter ends with printSampled and the writer at this function's end. Closing the writer
    // and freeing the document fall outside paint, but inside report's total processor time.
    QPdfWriter writer(pdf);
    printSampled(document, &writer, &s);
    s.paint = double(t.nsecsElapsed()) / 1e6;
    s.paintCpu = cpuMs() - cpu;
    return s;
}

void report(const char *name, const QString &templateText, const QList<KvReportDataSet> &sets,
            const QString &folder)
{
    // The name goes into the file name as is, so "stock book" yields a name with a space.
    const QString pdf = folder + QStringLiteral("/bench_report_%1.pdf").arg(QLatin1String(name));
    const double cpu0 = cpuMs();
    const Stages s = runStages(templateText, sets, pdf);
    const double cpu = cpuMs() - cpu0;
    // The size is read after runStages has returned and the writer is closed. The division by 1024
    // truncates to whole KB.
    std::printf("%s: %d detail rows, %d pages, %lld KB PDF\n"
                "  expand %.0f ms (cpu %.0f), import+layout %.0f ms (cpu %.0f), "
                "paint PDF %.0f ms (cpu %.0f)\n"
                "  total %.0f ms, cpu %.0f ms (with freeing the document), peak RSS %ld KB\n",
                name, kCards * kRowsPerCard, s.pages, QFileInfo(pdf).size() / 1024, s.expand,
                s.expandCpu, s.layout, s.layoutCpu, s.paint, s.paintCpu,
                s.expand + s.layout + s.paint, cpu, peakKb());
    std::printf("  resident set every %d pages while printing (KB):", kSamplePages);
    for (long kb : s.rssKb)
        std::printf(" %ld", kb);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display the offscreen platform, as the other benchmarks.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Must run before fill. For example, 1000 rows give 20 cards. Anything under 50, or a
    // non-numeric argument read as 0, still gives one card.
    if (argc > 1)
        kCards = std::max(1, QByteArray(argv[1]).toInt() / kRowsPerCard);
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    std::printf("peak RSS at start %ld KB\n", peakKb());
    Data data;
    fill(data);
    std::printf("peak RSS with the data %ld KB\n", peakKb());

    // The link is set after the fill. Each card's section then repeats only the moves whose
    // WARECARD_ID matches it.
    data.moves.setMaster(&data.cards, QStringLiteral("WARECARD_ID"), QStringLiteral("WARECARD_ID"));
    report("stock book", QString::fromUtf8(kStockBook),
           {{QStringLiteral("frdsMonthMovement"), &data.cards},
            {QStringLiteral("frdsMonthMovementDetail"), &data.moves}},
           folder);
    if (argc > 1)
        return 0; // the figures at a given size are those of the stock book

    // The whole report once more through the call a window makes.
    TKV_Report whole;
    // Only wall time is measured here. The peak printed after it is still the process-wide
    // maximum, including the earlier stages.
    whole.setTemplateText(QString::fromUtf8(kStockBook));
    whole.addDataSet(QStringLiteral("frdsMonthMovement"), &data.cards);
    whole.addDataSet(QStringLiteral("frdsMonthMovementDetail"), &data.moves);
    QElapsedTimer t;
    t.start();
    whole.ExportToPdf(folder + QStringLiteral("/bench_report_whole.pdf"), false);
    std::printf("ExportToPdf of the stock book: %lld ms, peak RSS %ld KB\n", t.elapsed(), peakKb());

    // Removing the master link must come before the flat list so that its single table holds all
    // 5,000 moves.
    data.moves.setMaster(nullptr, {}, {});
    report("flat list", QString::fromUtf8(kFlatList),
           {{QStringLiteral("frdsMonthMovementDetail"), &data.moves}}, folder);
    return 0;
}
