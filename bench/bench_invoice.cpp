// Benchmark (not a test): the invoice selection window "Подбор состава накладной" on a site
// with 500 installation places (1,500 required parts) over 2,000 wares on 5,000 cards, as a
// user meets it. Times (median of several runs):
//   - opening the window: places, the first place's parts and the first part's cards fetched,
//     until the grids have painted;
//   - moving to another place: its parts and the first part's cards fetched, painted;
//   - issuing one line (the item written, the card's stock, the part's issued quantity and the
//     invoice's sum recomputed, committed), the operation alone;
//   - "Выбор" as the user presses it: the quantity dialog shown (the user's typing is not
//     counted), the line issued, the parts, the stock and the invoice's items fetched again,
//     painted.
//
//   bench_invoice ["host=/tmp/kvbench"]
// Without an argument the server is KORVEL_TEST_PGHOST (a socket folder). The owner's password
// comes from PGPASSWORD, else from the cluster's owner file. The benchmark makes its own
// database from korvel_template and drops it at the end.

#include "BenchDatabase.h"
#include "BenchPrompts.h"
#include "InvoiceRules.h"
#include "KV_ADODataSet.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_Prompts.h"
#include "KV_Provider.h"
#include "KV_db.h"
#include "dmuConstrObjPackage.h"
#include "frmuConstrObjPackage.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <cstdio>
#include <vector>

namespace {

constexpr int Places = 500;
constexpr int Runs = 9;
const char *const Database = "korvel_bench_invoice";

// The object tree: a system, a subsystem, site 3 with 500 places (ids 1001..1500) and 20
// other sites of 50 places; three required parts per place of kinds 1, 6 and 7..30; 2,000
// wares of those kinds on 5,000 cards with stock; invoice 1 on site 3 and a store order that
// filled the cards.
const char *const Fill = R"SQL(
insert into zolt.measure (measure_id, recalcfactor, shortname, measurename)
select g, 1, 'е' || g, 'единица ' || g from generate_series(1, 10) g;
insert into zolt.warekind (warekind_id, warekind_name, fastcode)
select g, 'Вид ' || g, g from generate_series(7, 30) g;
insert into zolt.subwarekind (subwarekind_id, warekind_id, measure_id, descr)
select g, (array[1, 6, 7, 8, 9, 10])[g % 6 + 1], g % 10 + 1, 'Подвид ' || g
from generate_series(1, 60) g;
insert into zolt.waretype (waretype_id, warekind_id, waregroup_id, measure_id, waretypename,
                           waretypemark, fastcode, weight, weightmeasureid)
select g, (array[1, 6, 7, 8, 9, 10])[g % 6 + 1], g % 2 + 1, g % 10 + 1,
       (array['Кабель', 'Усилитель', 'Разветвитель', 'Ответвитель', 'Разъем'])[g % 5 + 1]
           || ' ' || g, 'М-' || (g % 300), g, 0.1, 0
from generate_series(1, 2000) g;
insert into zolt.storageplace (storageplace_id, storename)
select g, 'Склад ' || g from generate_series(1, 3) g;
insert into zolt.company (company_id, company_name) values (1, 'Подрядчик'), (2, 'Заказчик');
insert into zolt.kindofwork (kindofwork_id, descr) values (1, 'Монтаж');
insert into zolt.wayofwork (wayofwork_id, descr) values (1, 'Подрядный');
insert into zolt.commission (commission_id) values (1);
insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no, carddate,
       registrationprice, taxpercent, currentquantity, minquantity, cur_id, warestoretype_id,
       waregrade_id, warestructure_id, waredimension_id)
select g, (g - 1) % 2000 + 1, g % 3 + 1, g, current_date, round(1 + (g % 97) * 1.37, 2), 20,
       0, 0, 112, 0, 0, 0, 0
from generate_series(1, 5000) g;
insert into zolt.storeorder (storeorder_id, storeorder_no, orderdate, supplier_id,
       storageplace_id, cur_id, ordersum) values (1, 1, current_date, 2, 1, 112, 0);
insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, item_no, warecard_id,
       quantity, purchaseprice, taxpercent)
select g, 1, g, g, 100000, 0, 20 from generate_series(1, 5000) g;
update zolt.warecard set currentquantity = 100000;
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id,
       constrobjtype_id) values (1, 'Система', null, 1), (2, 'Подсистема', 1, 1);
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id,
       constrobjtype_id)
select g, 'Участок ' || g, 2, 2 from generate_series(3, 23) g;
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id,
       constrobjtype_id)
select 1000 + g, 'Дом ' || lpad(g::text, 4, '0'), 3, 3 from generate_series(1, 500) g;
insert into zolt.constrobject (constrobject_id, constrobject_name, parentobject_id,
       constrobjtype_id)
select 2000 + g, 'Место ' || g, 4 + g % 20, 3 from generate_series(1, 1000) g;
insert into zolt.requiredpart (requiredpart_id, warekind_id, subwarekind_id, constrobject_id,
       requiredquantity, currentquantity)
select o.constrobject_id * 3 + k, s.warekind_id, s.subwarekind_id, o.constrobject_id, 1000000, 0
from zolt.constrobject o, generate_series(0, 2) k, zolt.subwarekind s
where o.constrobjtype_id = 3 and s.subwarekind_id = (o.constrobject_id + k * 7) % 60 + 1;
insert into zolt.constrobjinvoice (constrobjinvoice_id, invoicetype_id, constrobject_id,
       cur_id, customercomp_id, contractorcomp_id, wayofwork_id, kindofwork_id, commission_id,
       docno, invoicedate, invoicesum)
values (1, 0, 3, 112, 2, 1, 1, 1, 1, 1, current_date, 0);
select setval('zolt.constrobjinvoiceitem_seq', 10);
analyze;
)SQL";

// The scans of a list's statement with its parameters (":NAME") given: the plan's nodes that
// read a table.
QStringList scans(KvSession &session, TKV_ClientDataSet *list, const QString &param,
                  const QString &value)
{
    QString sql = list->provider()->DataSet()->CommandText();
    sql.replace(QLatin1Char(':') + param, value);
    QSqlQuery q(session.database());
    QStringList nodes;
    if (!q.exec(QStringLiteral("explain ") + sql))
        return {q.lastError().text()};
    while (q.next()) {
        const QString line = q.value(0).toString().trimmed().remove(QStringLiteral("->  "));
        if (line.contains(QStringLiteral("Scan")))
            nodes << line.section(QLatin1Char('('), 0, 0).trimmed();
    }
    session.Rollback();
    return nodes;
}

void paint(TfrmConstrObjPackage &w)
{
    for (TKV_DBGridEh *g : {w.objectsGrid(), w.partsGrid(), w.stockGrid()})
        g->viewport()->repaint();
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
        QString error;
        BenchPrompts prompts;
        Prompts *previous = Prompts::install(&prompts);
        TKV_ClientDataSet items; // the invoice's items page stays empty here

        std::vector<double> open, move, issue, select;
        int places = 0;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer t;
            t.start();
            TfrmConstrObjPackage w(session, 1, 3, &items);
            w.resize(1000, 700);
            w.show();
            QApplication::processEvents();
            paint(w);
            open.push_back(t.nsecsElapsed() / 1e6);
            TdmConstrObjPackage &d = w.data();
            places = d.cdsObjects()->RecordCount();

            t.restart();
            d.cdsObjects()->setCurrentRow(100 + run * 37);
            paint(w);
            move.push_back(t.nsecsElapsed() / 1e6);

            // The operation alone: one line from the current card to the current part.
            InvoiceIssue line;
            line.invoiceId = 1;
            line.wareCardId = d.cdsStock()->FieldValue(QStringLiteral("WARECARD_ID"));
            line.requiredPartId =
                d.cdsRequiredParts()->FieldValue(QStringLiteral("REQUIREDPART_ID"));
            line.objectId = d.cdsObjects()->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
            line.quantity = KvDecimal(3);
            t.restart();
            if (IssueInvoiceItem(session, line, {}, nullptr, &error) != IssueResult::Issued) {
                std::fprintf(stderr, "issue: %s\n", qPrintable(error));
                result = 1;
            }
            issue.push_back(t.nsecsElapsed() / 1e6);

            // "Выбор" as pressed: dialog shown, the line issued, the lists fetched, painted.
            prompts.userMs = 0;
            prompts.work = [](QDialog *dialog) {
                auto *q = static_cast<TfrmIssueQuantity *>(dialog);
                q->quantityEdit()->setText(QStringLiteral("2"));
                q->accept();
            };
            t.restart();
            w.selectButton()->click();
            paint(w);
            select.push_back(t.nsecsElapsed() / 1e6 - prompts.userMs);
            w.reject();
        }
        {
            TdmConstrObjPackage plans(session);
            std::printf("plans of the lists:\n  places: %s\n  parts:  %s\n  cards:  %s\n",
                        qPrintable(scans(session, plans.cdsObjects(),
                                         QStringLiteral("CONSTROBJECT_ID"), QStringLiteral("3"))
                                       .join(QStringLiteral("; "))),
                        qPrintable(scans(session, plans.cdsRequiredParts(),
                                         QStringLiteral("CONSTROBJECT_ID"), QStringLiteral("1100"))
                                       .join(QStringLiteral("; "))),
                        qPrintable(scans(session, plans.cdsStock(), QStringLiteral("WAREKIND_ID"),
                                         QStringLiteral("6"))
                                       .join(QStringLiteral("; "))));
        }
        Prompts::install(previous);
        if (places != Places) {
            std::fprintf(stderr, "expected %d places, saw %d\n", Places, places);
            result = 1;
        }
        std::printf("selection window on a site of %d places; median of %d runs:\n", places, Runs);
        std::printf(
            "  open (places, parts, cards fetched; painted)   %8.1f ms (first run %.1f ms)\n",
            benchMedian(open), open.front());
        std::printf("  move to another place (parts, cards; painted)  %8.1f ms\n",
                    benchMedian(move));
        std::printf("  issue one line (write, 3 recomputations, commit) %6.1f ms\n",
                    benchMedian(issue));
        std::printf("  \"Выбор\" (dialog shown, issued, lists fetched, painted) %6.1f ms\n",
                    benchMedian(select));
    }
    database.drop();
    return result;
}
