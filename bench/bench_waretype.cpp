// Benchmark (not a test): the nomenclature picker over 5,000 wares, as a user meets it. Times
// (median of several runs) from the call of PickWareType until the window is shown and
// painted, each keystroke of a search typed into its box until the grid has repainted, and
// the close.
//
//   bench_waretype ["host=/tmp/kvbench"]
// Without an argument the server is KORVEL_TEST_PGHOST (a socket folder). The owner's password
// comes from PGPASSWORD, else from the cluster's owner file, never from the command line. The
// benchmark makes its own database from korvel_template and drops it at the end.

#include "BenchDatabase.h"
#include "BenchKeys.h"
#include "BenchPrompts.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_Prompts.h"
#include "KV_db.h"
#include "frmuWareType.h"
#include "uGuideBody.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Wares = 5000;
constexpr int Runs = 7;
const char *const Database = "korvel_bench_waretype";
const QString Search = QStringLiteral("кабель 31");

const char *const Fill = R"SQL(
insert into zolt.measure (measure_id, recalcfactor, shortname, measurename)
select g, 1, 'е' || g, 'единица ' || g from generate_series(1, 20) g;
insert into zolt.waregroup (waregroup_id, waregroupname, fastcode)
select g, 'Группа ' || g, g from generate_series(3, 12) g;
insert into zolt.warekind (warekind_id, warekind_name, fastcode)
select g, 'Вид ' || g, g from generate_series(7, 40) g;
insert into zolt.waretype (waretype_id, warekind_id, waregroup_id, measure_id, waretypename,
                           waretypemark, notice, fastcode, weight, weightmeasureid)
select g, (array[1, 6, 7, 8, 9, 10])[g % 6 + 1], g % 12 + 1, g % 20 + 1,
       (array['Кабель', 'Усилитель', 'Разветвитель', 'Ответвитель', 'Разъем'])[g % 5 + 1]
           || ' ' || g,
       'М-' || (g % 300), 'Примечание ' || g, g, round((g % 100) * 0.37, 2), 0
from generate_series(1, 5000) g;
analyze zolt.waretype;
)SQL";

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString conninfo = benchConninfo(argc, argv);
    if (conninfo.isEmpty())
        return 2;
    const BenchDatabase database(conninfo, Database);
    if (!database.create(Fill))
        return 1;

    int result = 0;
    {
        KvSession session;
        if (!database.open(session))
            return 1;

        BenchPrompts prompts;
        Prompts *previous = Prompts::install(&prompts);
        std::vector<double> open, keystroke, worstKey, close;
        int rows = 0;
        QString found;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            double shownAt = 0;
            double closeStart = 0;
            prompts.work = [&](QDialog *dialog) {
                shownAt = timer.nsecsElapsed() / 1e6;
                auto *w = static_cast<TfrmWareType *>(dialog);
                TKV_DBGridEh *grid = w->body()->grid();
                QLineEdit *box = w->body()->searchBox();
                rows = grid->model()->rowCount();
                std::vector<double> keys;
                for (const QChar ch : Search) {
                    QElapsedTimer key;
                    key.start();
                    benchTypeKey(box, ch);
                    grid->viewport()->repaint();
                    keys.push_back(key.nsecsElapsed() / 1e6);
                }
                found = w->list()->FieldByName(QStringLiteral("WARETYPENAME"))->AsString();
                keystroke.push_back(benchMedian(keys));
                worstKey.push_back(*std::max_element(keys.begin(), keys.end()));
                closeStart = timer.nsecsElapsed() / 1e6;
            };
            timer.start();
            PickWareType(session, QVariant::fromValue(qint64(2500)));
            close.push_back(timer.nsecsElapsed() / 1e6 - closeStart);
            open.push_back(shownAt);
        }
        Prompts::install(previous);
        if (rows != Wares) {
            std::fprintf(stderr, "expected %d rows, the grid showed %d\n", Wares, rows);
            result = 1;
        }
        std::printf("nomenclature picker, %d wares, median of %d runs:\n", rows, Runs);
        std::printf("  open (call to painted window, positioned on ware 2500) %8.1f ms "
                    "(first run %.1f ms)\n",
                    benchMedian(open), open.front());
        std::printf("  search keystroke, \"%s\" typed: median %.2f ms, worst %.2f ms "
                    "(found \"%s\")\n",
                    qPrintable(Search), benchMedian(keystroke), benchMedian(worstKey),
                    qPrintable(found));
        std::printf("  close                                                  %8.1f ms\n",
                    benchMedian(close));
    }
    database.drop();
    return result;
}
