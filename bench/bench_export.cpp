// Benchmark (not a test): a grid of 100,000 ware-card rows with a footer sum and two-level
// titles written to XLSX and to CSV, as it is and grouped by the ware's kind. Prints the
// median time of three runs (wall and processor), the file's size and the peak memory.

#include "BenchSupport.h"
#include "KV_DBGridEh.h"
#include "KV_Decimal.h"
#include "KV_GridExport.h"
#include "KV_MemDataSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

// The process's peak resident memory in MB (VmHWM).
long peakMb()
{
    // Returns 0 when /proc/self/status cannot be opened, so the printed peak is 0 on a system
    // without procfs.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line reads like "VmHWM:   123456 kB". mid(6) drops the key and the first space-separated
    // token is kept. 123456 KB / 1024 gives 120 MB, rounded down by integer division.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLong() / 1024;
    // No VmHWM line also yields 0.
    return 0;
}

// The process's processor time in ms: on a shared machine the wall time also counts waiting.
double cpuMs()
{
    timespec ts{};
    // The return value is ignored. If the call fails, ts stays zero-initialised and the stage
    // difference comes out as 0.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // For example, 1 s and 500,000,000 ns give 1500 ms.
    return double(ts.tv_sec) * 1000 + double(ts.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a display or a chosen platform, the offscreen platform lets the widget-based grid
    // start headless. An explicit QT_QPA_PLATFORM is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int Rows = 100000;

    TKV_MemDataSet cards;
    cards.AddField(QStringLiteral("CARD_NO"), KvFieldType::Integer);
    cards.AddField(QStringLiteral("WARETYPENAME"), KvFieldType::String, 61);
    cards.AddField(QStringLiteral("KIND"), KvFieldType::String, 20);
    cards.AddField(QStringLiteral("CURRENTQUANTITY"), KvFieldType::Decimal)->DisplayFormat =
        QStringLiteral("### ### ##0.###");
    cards.AddField(QStringLiteral("REGISTRATIONPRICE"), KvFieldType::Decimal)->DisplayFormat =
        QStringLiteral("### ### ##0.00");
    cards.AddField(QStringLiteral("CURRENT_SUM"), KvFieldType::Decimal)->DisplayFormat =
        QStringLiteral("### ### ### ### ##0.##");
    cards.AddField(QStringLiteral("CARDDATE"), KvFieldType::Date);
    cards.CreateDataSet();
    // Quantity cycles 1..97, and the price is 50..12038 units at scale 2. KIND takes 40 values (i
    // % 40), so the grouped pass writes 40 groups. Dates spread over 700 days from the start date.
    for (int i = 0; i < Rows; ++i) {
        const KvDecimal quantity((i % 97) + 1);
        const KvDecimal price = KvDecimal::fromUnits(50 + (i % 1000) * 12, 2);
        cards.Append();
        cards.FieldByName(QStringLiteral("CARD_NO"))->setValue(i + 1);
        cards.FieldByName(QStringLiteral("WARETYPENAME"))
            ->setValue(QStringLiteral("Кабель RG-%1 тип %2").arg(i % 13).arg(i));
        cards.FieldByName(QStringLiteral("KIND"))->setValue(QStringLiteral("Вид %1").arg(i % 40));
        cards.FieldByName(QStringLiteral("CURRENTQUANTITY"))->setValue(quantity);
        cards.FieldByName(QStringLiteral("REGISTRATIONPRICE"))->setValue(price);
        cards.FieldByName(QStringLiteral("CURRENT_SUM"))->setValue(quantity * price);
        cards.FieldByName(QStringLiteral("CARDDATE"))->setValue(QDate(2007, 1, 1).addDays(i % 700));
        cards.Post();
    }
    // Rewinds the cursor after the last Post so the grid starts from the first record.
    cards.First();

    TKV_DBGridEh grid;
    // A "|" in a title makes a two-level heading. "Стоимость|Цена" and "Стоимость|Сумма" share the
    // top level. The footer counts CARD_NO and sums CURRENT_SUM.
    auto column = [](const char *field, const char *title, TFooterValueType footer = fvtNon) {
        TColumnEh c;
        c.FieldName = QString::fromLatin1(field);
        c.Title = QString::fromUtf8(title);
        c.Footer = footer;
        return c;
    };
    grid.setColumns({column("CARD_NO", "Карт. №", fvtCount), column("WARETYPENAME", "Наименование"),
                     column("KIND", "Вид"), column("CURRENTQUANTITY", "Количество|Кол-во"),
                     column("REGISTRATIONPRICE", "Стоимость|Цена"),
                     column("CURRENT_SUM", "Стоимость|Сумма", fvtSum), column("CARDDATE", "Дата")});
    grid.setDataSet(&cards);
    grid.setFooterVisible(true);

    QTemporaryDir dir;
    std::printf("export of %d rows, 7 columns (median of 3 runs)\n", Rows);
    // The grouped pass must come second, because setGroupFields is never cleared: once set, every
    // later export is grouped by KIND.
    for (const bool grouped : {false, true}) {
        if (grouped)
            grid.setGroupFields({QStringLiteral("KIND")});
        for (const KvExportFormat format : {KvExportFormat::Xlsx, KvExportFormat::Csv}) {
            const bool xlsx = format == KvExportFormat::Xlsx;
            // Each of the three runs overwrites the same file, so the size printed is that of the
            // last run.
            const QString path = dir.filePath(xlsx ? QStringLiteral("cards.xlsx")
                                                   : QStringLiteral("cards.csv"));
            std::vector<double> runs;
            std::vector<double> cpu;
            for (int run = 0; run < 3; ++run) {
                QElapsedTimer t;
                t.start();
                const double cpuStart = cpuMs();
                // Any failed export ends the benchmark with exit code 1. The temporary folder is
                // still removed when dir goes out of scope.
                if (!ExportListToFile(&grid, format, path)) {
                    std::fprintf(stderr, "export failed\n");
                    return 1;
                }
                // QElapsedTimer::elapsed has whole-millisecond resolution, so short CSV runs are
                // coarse.
                runs.push_back(double(t.elapsed()));
                cpu.push_back(cpuMs() - cpuStart);
            }
            std::printf("  %-4s %-9s %7.0f ms (processor %5.0f ms)  %5.1f MB file\n",
                        xlsx ? "xlsx" : "csv", grouped ? "grouped" : "as is", benchMedian(runs),
                        benchMedian(cpu),
                        double(QFileInfo(path).size()) / (1024 * 1024));
        }
    }
    // VmHWM is the maximum over the whole process. It includes building the 100,000 rows, not only
    // the exports.
    std::printf("peak memory %ld MB\n", peakMb());
    return 0;
}
