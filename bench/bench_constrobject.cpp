// Benchmark (not a test): the construction objects' window over 10,000 objects (4 systems,
// 8 subsystems, 400 sections, 9,588 installation places), as a user meets it. Times (median
// of several runs): from the call of PickConstrObject until the window is shown and painted
// on a place deep in the tree; a page of scrolling through the expanded tree with its
// repaint; each keystroke of a search typed into the box until the tree has repainted; and
// the summary of "Состав" for a system with 5,000 places and 50,000 required parts, from the
// move onto the system until the summary grid has repainted (and the statement alone); and
// the user's subtree list of that system (one insert ... select, committed).
//
//   bench_constrobject ["host=/tmp/kvbench"]
// Without an argument the server is KORVEL_TEST_PGHOST (a socket folder). The owner's password
// comes from PGPASSWORD, else from the cluster's owner file, never from the command line. The
// benchmark makes its own database from korvel_template and drops it at the end.

#include "BenchDatabase.h"
#include "BenchKeys.h"
#include "BenchPrompts.h"
#include "ConstrObjectTables.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_DBTreeList.h"
#include "KV_Prompts.h"
#include "KV_db.h"
#include "dmuConstrObject.h"
#include "frmuConstrObject.h"
#include "uConstrObjectBody.h"
#include "uRequiredPartsPanel.h"
#include "uTreePage.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Objects = 10000;
constexpr int Runs = 7;
const char *const Database = "korvel_bench_constrobject";
const QString Search = QStringLiteral("дом 4321");

const char *const Fill = R"SQL(
insert into zolt.constrobjtype (constrobjtype_id, descr) values (4, 'Подсистема');
insert into zolt.measure (measure_id, recalcfactor, shortname, measurename)
values (1, 1, 'шт', 'штука');
insert into zolt.subwarekind (subwarekind_id, warekind_id, measure_id, descr)
select g, 1, 1, 'Подвид ' || g from generate_series(1, 50) g;
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id, notice,
                               constrobjtype_id)
select g, 'Система ' || g, null, 'Примечание ' || g, 1 from generate_series(1, 4) g;
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id, notice,
                               constrobjtype_id)
select 10 + g, 'Магистраль ' || g, (g - 1) / 2 + 1, null, 4 from generate_series(1, 8) g;
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id, notice,
                               constrobjtype_id)
select 100 + g, 'Участок ' || g, case when g <= 200 then 11 + g % 2 else 13 + g % 6 end,
       null, 2
from generate_series(1, 400) g;
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id, notice,
                               constrobjtype_id)
select 1000 + g, 'Дом ' || g,
       case when g <= 5000 then 101 + (g - 1) / 25 else 301 + (g - 5001) % 200 end,
       'Подъезды ' || (g % 7), 3
from generate_series(1, 9588) g;
insert into zolt.requiredpart (requiredpart_id, warekind_id, subwarekind_id, constrobject_id,
                               requiredquantity, currentquantity)
select g, 1, g % 50 + 1, 1001 + (g - 1) / 10, g % 17 + 0.5, g % 5
from generate_series(1, 50000) g;
insert into zolt.requiredpart (requiredpart_id, warekind_id, subwarekind_id, constrobject_id,
                               requiredquantity, currentquantity)
select 50000 + g, 1, g % 50 + 1, 6001 + (g - 1) / 2, 3, 1 from generate_series(1, 9176) g;
select setval('zolt.constrobject_id_seq', 20000);
select setval('zolt.requiredpart_id_seq', 100000);
analyze zolt.constrobject;
analyze zolt.requiredpart;
)SQL";

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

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
        std::vector<double> open, scroll, keystroke, worstKey, summary, statement, subtree;
        int rows = 0;
        int summaryRows = 0;
        QString found;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            double shownAt = 0;
            prompts.work = [&](QDialog *dialog) {
                shownAt = msSince(timer);
                auto *w = static_cast<TfrmConstrObject *>(dialog);
                TConstrObjectBody *body = w->body();
                TKV_DBTreeList *tree = body->tree();
                TdmConstrObject *data = body->data();
                rows = w->list()->RecordCount();

                // Scrolling the whole expanded tree page by page.
                tree->expandAll();
                QScrollBar *bar = tree->verticalScrollBar();
                bar->setValue(0);
                std::vector<double> pages;
                for (int page = 0; page < 40 && bar->value() < bar->maximum(); ++page) {
                    QElapsedTimer step;
                    step.start();
                    bar->setValue(bar->value() + bar->pageStep());
                    tree->viewport()->repaint();
                    pages.push_back(msSince(step));
                }
                scroll.push_back(benchMedian(pages));

                // A search typed key by key.
                QLineEdit *box = body->page()->searchBox();
                box->clear();
                std::vector<double> keys;
                for (const QChar ch : Search) {
                    QElapsedTimer key;
                    key.start();
                    benchTypeKey(box, ch);
                    tree->viewport()->repaint();
                    keys.push_back(msSince(key));
                }
                found = data->CurrentName();
                keystroke.push_back(benchMedian(keys));
                worstKey.push_back(*std::max_element(keys.begin(), keys.end()));

                // The summary of "Состав" for system 1 (5,000 places, 50,000 parts).
                w->list()->Locate(ConstrObjectFields::ConstrObjectId, 2);
                QElapsedTimer move;
                move.start();
                w->list()->Locate(ConstrObjectFields::ConstrObjectId, 1);
                body->partsPanel()->summaryGrid()->viewport()->repaint();
                summary.push_back(msSince(move));
                summaryRows = data->cdsRequiredPartSum()->RecordCount();
                QElapsedTimer alone;
                alone.start();
                data->cdsRequiredPartSum()->Close();
                data->cdsRequiredPartSum()->Open();
                statement.push_back(msSince(alone));
                QElapsedTimer list;
                list.start();
                data->BuildSubtreeList();
                subtree.push_back(msSince(list));
            };
            timer.start();
            PickConstrObject(session, QVariant::fromValue(qint64(8765)), 3);
            open.push_back(shownAt);
        }
        Prompts::install(previous);
        if (rows != Objects || summaryRows != 50) {
            std::fprintf(stderr, "expected %d objects and 50 summary rows, got %d and %d\n",
                         Objects, rows, summaryRows);
            result = 1;
        }
        std::printf("construction objects, %d objects, median of %d runs:\n", rows, Runs);
        std::printf("  open (call to painted window, positioned on place 8765) %8.1f ms "
                    "(first run %.1f ms)\n",
                    benchMedian(open), open.front());
        std::printf("  scroll one page of the expanded tree, with repaint     %8.2f ms\n",
                    benchMedian(scroll));
        std::printf("  search keystroke, \"%s\" typed: median %.2f ms, worst %.2f ms "
                    "(found \"%s\")\n",
                    qPrintable(Search), benchMedian(keystroke), benchMedian(worstKey),
                    qPrintable(found));
        std::printf("  summary of a system (5,000 places, 50,000 parts), move to shown "
                    "%8.1f ms\n",
                    benchMedian(summary));
        std::printf("  the summary statement alone (fetch of %d rows)          %8.1f ms\n",
                    summaryRows, benchMedian(statement));
        std::printf("  the user's subtree list of that system (5,000 places)  %8.1f ms\n",
                    benchMedian(subtree));
    }
    database.drop();
    return result;
}
