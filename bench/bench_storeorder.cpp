// Benchmark (not a test): the store-order window over a year of 20,000 orders (100,000
// items on 5,000 cards), as a user meets it. Times (median of several runs):
//   - opening the list of the year (the activation: lookups and orders fetched, caption,
//     footers) until the grid has painted;
//   - switching to an order of 200 items (the document page: cards, protocols and items
//     fetched, lookups, computed sums and footers) until the items grid has painted;
//   - adding an item: the nomenclature picker shown, the item dialog shown and confirmed, the
//     card looked up (or made), the item applied, the card's stock and the order's sum
//     recomputed, committed and the grid painted; the user's choosing and typing is not
//     counted.
//
//   bench_storeorder ["host=/tmp/kvbench"]
// Without an argument the server is KORVEL_TEST_PGHOST (a socket folder). The owner's password
// comes from PGPASSWORD, else from the cluster's owner file. The benchmark makes its own
// database from korvel_template and drops it at the end.

#include "AppVars.h"
#include "BenchDatabase.h"
#include "BenchPrompts.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_db.h"
#include "KvChildWindow.h"
#include "dmuStoreOrder.h"
#include "frmuStoreOrder.h"
#include "frmuStoreOrderItem.h"
#include "frmuWareType.h"
#include "uDocListPage.h"
#include "uDocPage.h"
#include "uGuideBody.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <cstdio>
#include <vector>

namespace {

constexpr int Orders = 20000;
constexpr int BigOrderItems = 200;
constexpr int Runs = 7;
const char *const Database = "korvel_bench_storeorder";

// A year of orders: 2,000 wares, 5,000 cards, 20,000 orders of 5 items, one of 200 items
// (order 1); stock and sums as the program keeps them.
const char *const Fill = R"SQL(
insert into zolt.measure (measure_id, recalcfactor, shortname, measurename)
select g, 1, 'е' || g, 'единица ' || g from generate_series(1, 10) g;
insert into zolt.warekind (warekind_id, warekind_name, fastcode)
select g, 'Вид ' || g, g from generate_series(7, 30) g;
insert into zolt.waretype (waretype_id, warekind_id, waregroup_id, measure_id, waretypename,
                           waretypemark, fastcode, weight, weightmeasureid)
select g, (array[1, 6, 7, 8, 9, 10])[g % 6 + 1], g % 2 + 1, g % 10 + 1,
       (array['Кабель', 'Усилитель', 'Разветвитель', 'Ответвитель', 'Разъем'])[g % 5 + 1]
           || ' ' || g, 'М-' || (g % 300), g, round((g % 100) * 0.37, 2), 0
from generate_series(1, 2000) g;
insert into zolt.storageplace (storageplace_id, storename)
select g, 'Склад ' || g from generate_series(1, 3) g;
insert into zolt.company (company_id, company_name, unn, okpo)
select g, 'Поставщик ' || g, lpad(g::text, 9, '1'), lpad(g::text, 10, '2')
from generate_series(1, 50) g;
insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no, carddate,
       registrationprice, taxpercent, currentquantity, minquantity, cur_id, warestoretype_id,
       waregrade_id, warestructure_id, waredimension_id)
select g, (g - 1) % 2000 + 1, g % 3 + 1, g, date_trunc('year', current_date)::date,
       round(1 + (g % 97) * 1.37, 2), (array[0, 10, 20])[g % 3 + 1], 0, 0, 112, 0, 0, 0, 0
from generate_series(1, 5000) g;
insert into zolt.storeorder (storeorder_id, storeorder_no, orderdate, supplier_id,
       storageplace_id, cur_id, relateddoc, notice, ordersum)
select g, g, date_trunc('year', current_date)::date + (g % 360), g % 50 + 1, g % 3 + 1, 112,
       'ТТН ' || g, case when g % 7 = 0 then 'Пополнение запаса' end, 0
from generate_series(1, 20000) g;
insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, item_no, warecard_id,
       quantity, purchaseprice, taxpercent)
select (o - 1) * 5 + i, o, i, ((o * 7 + i * 13) % 5000) + 1, 1 + (o + i) % 40, 0, 0
from generate_series(2, 20000) o, generate_series(1, 5) i;
insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, item_no, warecard_id,
       quantity, purchaseprice, taxpercent)
select 200000 + i, 1, i, i * 23 % 5000 + 1, 1 + i % 40, 0, 0
from generate_series(1, 200) i;
update zolt.storeorderitem i set purchaseprice = c.registrationprice, taxpercent = c.taxpercent
from zolt.warecard c where c.warecard_id = i.warecard_id;
update zolt.warecard c set currentquantity = coalesce((select sum(quantity)
       from zolt.storeorderitem i where i.warecard_id = c.warecard_id), 0);
update zolt.storeorder s set ordersum = coalesce((select sum(quantity * purchaseprice)
       from zolt.storeorderitem i where i.storeorder_id = s.storeorder_id), 0);
select setval('zolt.warecard_id_seq', 5000);
select setval('zolt.storeorder_id_seq', 20000);
select setval('zolt.storeorderitem_id_seq', 300000);
analyze zolt.waretype;
analyze zolt.warecard;
analyze zolt.storeorder;
analyze zolt.storeorderitem;
)SQL";

// The working configuration new orders and items read.
void makeConfig(TKV_ClientDataSet &cfg)
{
    cfg.AddField(QStringLiteral("STORAGE_PLACE_ID"), KvFieldType::Integer);
    cfg.AddField(QStringLiteral("MAINSUPPLIER_ID"), KvFieldType::Integer);
    cfg.AddField(QStringLiteral("WORK_DATE"), KvFieldType::Date);
    cfg.AddField(QStringLiteral("TAX_PERCENT"), KvFieldType::Integer);
    cfg.CreateDataSet();
    cfg.Append();
    cfg.FieldByName(QStringLiteral("STORAGE_PLACE_ID"))->setValue(1);
    cfg.FieldByName(QStringLiteral("MAINSUPPLIER_ID"))->setValue(5);
    cfg.FieldByName(QStringLiteral("WORK_DATE"))->setValue(QDate::currentDate());
    cfg.FieldByName(QStringLiteral("TAX_PERCENT"))->setValue(20);
    cfg.Post();
}

void activate(TfrmStoreOrder &w)
{
    KvMessageEvent event(UM_CHILD_ACTIVATE, {}, 1);
    QApplication::sendEvent(&w, &event);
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
    QElapsedTimer fill;
    fill.start();
    if (!database.create(Fill))
        return 1;
    std::printf("data made in %.1f s\n", fill.nsecsElapsed() / 1e9);

    int result = 0;
    {
        KvSession session;
        if (!database.open(session))
            return 1;
        BenchPrompts prompts;
        Prompts *previous = Prompts::install(&prompts);
        TKV_ClientDataSet config;
        makeConfig(config);
        PeriodByKind(4, PeriodFrom, PeriodTo); // the current year

        std::vector<double> open, toOrder, back, addKnown, addNew, picker, dialog;
        int listed = 0;
        int items = 0;
        for (int run = 0; run < Runs; ++run) {
            TfrmStoreOrder w(session, &config);
            w.resize(1200, 800);
            w.show();
            QApplication::processEvents();
            TKV_DBGridEh *list = w.listPage()->grid();
            TKV_DBGridEh *grid = w.documentPage()->itemsGrid();

            QElapsedTimer t;
            t.start();
            activate(w);
            list->footerText(QStringLiteral("ORDERSUM"));
            list->viewport()->repaint();
            open.push_back(t.nsecsElapsed() / 1e6);
            listed = w.data().cdsStoreOrder()->RecordCount();

            w.LocateDocument(1);
            t.restart();
            w.action(daProperties)->trigger();
            grid->footerText(QStringLiteral("C_Full_Sum"));
            grid->viewport()->repaint();
            toOrder.push_back(t.nsecsElapsed() / 1e6);
            items = w.data().cdsStoreOrderItem()->RecordCount();

            // Adding an item: onto a card that exists, then onto a new one.
            for (int k = 0; k < 2; ++k) {
                const bool known = k == 0;
                double pickerShown = 0;
                double dialogShown = 0;
                QElapsedTimer step;
                prompts.userMs = 0;
                prompts.work = [&](QDialog *d) {
                    if (auto *picked = qobject_cast<TfrmWareType *>(d)) {
                        pickerShown = step.nsecsElapsed() / 1e6;
                        picked->list()->Locate(QStringLiteral("WARETYPE_ID"), known ? 1 : 2);
                        picked->selectAction()->trigger();
                        return;
                    }
                    auto *item = static_cast<TfrmStoreOrderItem *>(d);
                    dialogShown = step.nsecsElapsed() / 1e6;
                    // A price no card has yet, each run.
                    // Card 1 (ware 1 at 2.37, 10 %), or a price no card has yet.
                    item->priceEdit()->setText(known ? QStringLiteral("2.37")
                                                     : QString::number(700 + run) +
                                                           QStringLiteral(".77"));
                    Q_EMIT item->priceEdit()->editingFinished();
                    item->quantityEdit()->setText(QStringLiteral("5"));
                    Q_EMIT item->quantityEdit()->editingFinished();
                    item->taxBox()->setCurrentIndex(known ? 1 : 0);
                    Q_EMIT item->taxBox()->activated(item->taxBox()->currentIndex());
                    item->accept();
                    return;
                };
                step.start();
                w.itemAction(QStringLiteral("actInsertWareItem"))->trigger();
                grid->footerText(QStringLiteral("C_Full_Sum"));
                grid->viewport()->repaint();
                const double total = step.nsecsElapsed() / 1e6 - prompts.userMs;
                (known ? addKnown : addNew).push_back(total);
                if (known) {
                    picker.push_back(pickerShown);
                    dialog.push_back(dialogShown - pickerShown);
                }
            }

            t.restart();
            w.action(daBrowse)->trigger();
            list->viewport()->repaint();
            back.push_back(t.nsecsElapsed() / 1e6);
            w.CloseDataSets();
        }
        Prompts::install(previous);
        if (listed != Orders || items < BigOrderItems) {
            std::fprintf(stderr, "expected %d orders and %d items, saw %d and %d\n", Orders,
                         BigOrderItems, listed, items);
            result = 1;
        }
        std::printf("store orders, %d orders of the year, an order of %d items; median of %d "
                    "runs:\n",
                    listed, items, Runs);
        std::printf("  open the list of the year (activation to painted grid) %8.1f ms "
                    "(first run %.1f ms)\n",
                    benchMedian(open), open.front());
        std::printf("  switch to the order of %d items (to painted grid)     %8.1f ms\n",
                    BigOrderItems, benchMedian(toOrder));
        std::printf("  add an item onto an existing card                       %8.1f ms\n",
                    benchMedian(addKnown));
        std::printf("    of which the nomenclature picker shown                %8.1f ms\n",
                    benchMedian(picker));
        std::printf("    of which the item dialog shown                        %8.1f ms\n",
                    benchMedian(dialog));
        std::printf("  add an item onto a new card                             %8.1f ms\n",
                    benchMedian(addNew));
        std::printf("  back to the list (saved, refetched, painted)            %8.1f ms\n",
                    benchMedian(back));
    }
    database.drop();
    return result;
}
