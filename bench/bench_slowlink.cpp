// Benchmark (not a test): the common user actions on five years of a firm's data over a slow
// link. The link is a loopback proxy (delay_proxy.py) that holds each direction for half the
// round trip; 0 ms is the server's own socket. For each round trip (0, 10, 30 ms) and action:
// the round trips the action made (libpq's trace of the session's connection) and its time
// (median of the runs).
//
// Actions: open the store orders' list of the year; open an order with its items; add an
// item onto a new card; back to the list; open the card window; open the invoice selection
// on a site; move to another place; issue one invoice line ("Выбор"); save a row of a
// reference book (units of measure).
//
//   bench_slowlink ["host=/tmp/kvbench"] [--fill]
// Without an argument the server is KORVEL_TEST_PGHOST (a socket folder). The owner's password
// comes from PGPASSWORD, else from the cluster's owner file. The five-year data set is made
// once into its template (--fill makes it again, timed); the benchmark copies it and drops
// its copy at the end.

#include "AppVars.h"
#include "BenchFiveYears.h"
#include "BenchPrompts.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_RoundTrips.h"
#include "KV_db.h"
#include "KvChildWindow.h"
#include "dmuConstrObjPackage.h"
#include "dmuStoreOrder.h"
#include "frmuConstrObjPackage.h"
#include "frmuSimpleGuides.h"
#include "frmuStoreOrder.h"
#include "frmuStoreOrderItem.h"
#include "frmuWareCard.h"
#include "frmuWareType.h"
#include "uDocListPage.h"
#include "uDocPage.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

const char *const Database = "korvel_bench_slowlink";

// One action's figures at one round trip.
struct Figure
{
    std::vector<double> ms;
    int trips = -1;
};

// The actions in the order printed, with whether each is a save.
const std::vector<std::pair<QString, bool>> Actions{
    {QStringLiteral("open the store orders of the year"), false},
    {QStringLiteral("open an order of 5 items"), false},
    {QStringLiteral("add an item onto a new card"), true},
    {QStringLiteral("back to the list"), false},
    {QStringLiteral("open the card window (100,000 cards)"), false},
    {QStringLiteral("open the invoice selection on a site"), false},
    {QStringLiteral("move to another place"), false},
    {QStringLiteral("issue one invoice line (\"Выбор\")"), true},
    {QStringLiteral("save a row of a reference book"), true},
};

// A slow link: the proxy's process and the port it listens on.
class DelayProxy
{
public:
    DelayProxy(const QString &host, const QString &port, int roundTripMs)
    {
        const QString upstream =
            host.startsWith(QLatin1Char('/'))
                ? host + QStringLiteral("/.s.PGSQL.") + (port.isEmpty() ? QStringLiteral("5432")
                                                                        : port)
                : host + QLatin1Char(':') + (port.isEmpty() ? QStringLiteral("5432") : port);
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral(KORVEL_BENCH_DIR "/delay_proxy.py"), upstream,
                         QString::number(roundTripMs / 2.0)});
        if (m_process.waitForReadyRead(10000))
            listenPort = QString::fromLatin1(m_process.readLine()).trimmed();
    }
    ~DelayProxy()
    {
        m_process.closeWriteChannel(); // the proxy ends with its input
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    QString listenPort;

private:
    QProcess m_process;
};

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

// Times one action and counts its round trips; the user's choosing and typing in dialogs
// (prompts.userMs) is not counted.
void measure(KvSession &session, BenchPrompts &prompts, Figure &figure,
             const std::function<void()> &action)
{
    prompts.userMs = 0;
    KvRoundTrips trips(session);
    QElapsedTimer t;
    t.start();
    action();
    figure.ms.push_back(t.nsecsElapsed() / 1e6 - prompts.userMs);
    figure.trips = trips.count();
}

// All the actions once on the session; figures by action.
void runActions(KvSession &session, BenchPrompts &prompts, TKV_ClientDataSet &config, int run,
                std::map<QString, Figure> &figures)
{
    auto fig = [&](int i) -> Figure & { return figures[Actions[size_t(i)].first]; };
    {
        TfrmStoreOrder w(session, &config);
        w.resize(1200, 800);
        w.show();
        QApplication::processEvents();
        TKV_DBGridEh *list = w.listPage()->grid();
        TKV_DBGridEh *grid = w.documentPage()->itemsGrid();
        measure(session, prompts, fig(0), [&] {
            KvMessageEvent event(UM_CHILD_ACTIVATE, {}, 1);
            QApplication::sendEvent(&w, &event);
            list->footerText(QStringLiteral("ORDERSUM"));
            list->viewport()->repaint();
        });
        // the last order of the year
        w.data().cdsStoreOrder()->Last();
        measure(session, prompts, fig(1), [&] {
            w.action(daProperties)->trigger();
            grid->footerText(QStringLiteral("C_Full_Sum"));
            grid->viewport()->repaint();
        });
        prompts.work = [&](QDialog *d) {
            if (auto *picked = qobject_cast<TfrmWareType *>(d)) {
                picked->list()->Locate(QStringLiteral("WARETYPE_ID"), 2 + run);
                picked->selectAction()->trigger();
                return;
            }
            auto *item = static_cast<TfrmStoreOrderItem *>(d);
            item->priceEdit()->setText(QString::number(7000 + run) + QStringLiteral(".77"));
            Q_EMIT item->priceEdit()->editingFinished();
            item->quantityEdit()->setText(QStringLiteral("5"));
            Q_EMIT item->quantityEdit()->editingFinished();
            item->accept();
        };
        measure(session, prompts, fig(2), [&] {
            w.itemAction(QStringLiteral("actInsertWareItem"))->trigger();
            grid->footerText(QStringLiteral("C_Full_Sum"));
            grid->viewport()->repaint();
        });
        measure(session, prompts, fig(3), [&] {
            w.action(daBrowse)->trigger();
            list->viewport()->repaint();
        });
        w.CloseDataSets();
    }
    {
        prompts.work = [](QDialog *) {};
        measure(session, prompts, fig(4),
                [&] { PickWareCard(session, nullptr, QVariant(), false); });
    }
    {
        TKV_ClientDataSet items;
        std::unique_ptr<TfrmConstrObjPackage> w;
        measure(session, prompts, fig(5), [&] {
            w = std::make_unique<TfrmConstrObjPackage>(session, 1, 4, &items);
            w->resize(1000, 700);
            w->show();
            QApplication::processEvents();
            for (TKV_DBGridEh *g : {w->objectsGrid(), w->partsGrid(), w->stockGrid()})
                g->viewport()->repaint();
        });
        TdmConstrObjPackage &d = w->data();
        measure(session, prompts, fig(6), [&] {
            d.cdsObjects()->setCurrentRow(3 + run);
            for (TKV_DBGridEh *g : {w->objectsGrid(), w->partsGrid(), w->stockGrid()})
                g->viewport()->repaint();
        });
        prompts.work = [](QDialog *dialog) {
            auto *q = static_cast<TfrmIssueQuantity *>(dialog);
            q->quantityEdit()->setText(QStringLiteral("1"));
            q->accept();
        };
        measure(session, prompts, fig(7), [&] {
            w->selectButton()->click();
            for (TKV_DBGridEh *g : {w->objectsGrid(), w->partsGrid(), w->stockGrid()})
                g->viewport()->repaint();
        });
        w->reject();
    }
    {
        // The user's edit of a row in the open book, saved as the row is left (post).
        TfrmMeasure w(session);
        prompts.work = [&](QDialog *) {
            TKV_ClientDataSet *list = w.list();
            list->Locate(QStringLiteral("MEASURE_ID"), 3);
            Figure &save = fig(8);
            KvRoundTrips trips(session);
            QElapsedTimer t;
            t.start();
            list->Edit();
            list->FieldByName(QStringLiteral("MEASURENAME"))
                ->setValue(QStringLiteral("единица, правка %1").arg(run));
            list->Post();
            save.ms.push_back(t.nsecsElapsed() / 1e6);
            save.trips = trips.count();
        };
        w.Pick(QVariant(), 0);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments();
    const QString conninfo =
        benchConninfo(args.size() > 1 && !args[1].startsWith(QLatin1String("--")) ? 2 : 1, argv);
    if (conninfo.isEmpty())
        return 2;
    const BenchDatabase database(conninfo, Database);
    if (args.contains(QStringLiteral("--fill")) && !makeFiveYears(database))
        return 1;
    if (!createFromFiveYears(database))
        return 1;

    BenchPrompts prompts;
    Prompts *previous = Prompts::install(&prompts);
    TKV_ClientDataSet config;
    makeConfig(config);
    PeriodByKind(4, PeriodFrom, PeriodTo); // the current year
    int result = 0;
    std::printf("round trips and time per action (median of the runs)\n");
    for (const int rtt : {0, 10, 30}) {
        std::unique_ptr<DelayProxy> proxy;
        BenchDatabase link = database;
        if (rtt > 0) {
            proxy = std::make_unique<DelayProxy>(database.host, database.port, rtt);
            if (proxy->listenPort.isEmpty()) {
                std::fprintf(stderr, "the delay proxy did not start\n");
                result = 1;
                break;
            }
        }
        const BenchDatabase through =
            proxy ? BenchDatabase(QStringLiteral("127.0.0.1"), proxy->listenPort, Database)
                  : database;
        KvSession session;
        if (!through.open(session)) {
            result = 1;
            break;
        }
        std::map<QString, Figure> figures;
        const int runs = rtt == 0 ? 5 : 3;
        for (int run = 0; run < runs; ++run)
            runActions(session, prompts, config, rtt * 10 + run, figures);
        std::printf("at %d ms a round trip:\n", rtt);
        for (const auto &[name, save] : Actions) {
            const Figure &f = figures[name];
            const int budget = save ? 2 : 3;
            std::printf("  %-42s %4d trips%s %9.1f ms\n", qPrintable(name), f.trips,
                        f.trips > budget ? " (over)" : "       ", benchMedian(f.ms));
        }
        std::fflush(stdout);
    }
    Prompts::install(previous);
    database.drop();
    return result;
}
