// Benchmark (not a test): the stock of 100,000 ware cards with 300,000 receipt and 200,000
// issue items. In one run, median of several runs each:
//
// - the per-card loop (list the cards, then per card: read the stored value, sum the receipts,
//   sum the issues, write when different, commit), written with the session's helpers
//   (selectValue, execute, CommitWork) as the program would run it;
// - the same loop at its floor: prepared statements on the bare connection, each statement
//   committing on its own;
// - RecalcAllWareCardQuantities (set-based);
// - the ratios;
// - opening the card window on its list of 100,000 cards (call to painted window).
//
// Before each recomputation the stored values are put back to the same start: right for most
// cards, wrong for one in ten, empty for one in fifty. Both must end at the ledger.
//
//   bench_warecard ["host=/tmp/kvbench"] [runs]
// Without an argument the server is KORVEL_TEST_PGHOST (a socket folder). The owner's password
// comes from PGPASSWORD, else from the owner's password file of a korvel-db cluster named by
// host. The benchmark makes its own database from korvel_template and drops it at the end.

#include "BenchDatabase.h"
#include "BenchPrompts.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_Prompts.h"
#include "KV_db.h"
#include "WareCardStock.h"
#include "frmuWareCard.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Name of the benchmark's own database, which is created from Fill and dropped at the end.
const char *const Database = "korvel_bench_warecard";

// Builds the ledger. A receipt item g goes to card 1 + (g·7919) mod 100000 and an issue item to 1
// + (g·104729) mod 100000. Both multipliers are odd and do not end in 5, so they are coprime to
// 100,000 and each cycle of g hits every card once: each card gets exactly 3 receipts and 2
// issues. setseed makes the random quantities repeat from build to build. The stored values are
// first set to the ledger, then card ids ending in 3 get one more and ids with id mod 50 = 7 are
// emptied. bench_start keeps that start.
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
       'М-' || (g % 300), null, g, round((g % 100) * 0.37, 2), 0
from generate_series(1, 5000) g;
insert into zolt.storageplace (storageplace_id, storename) values (1, 'Центральный');
insert into zolt.company (company_id, company_name) values (1, 'Кабельный завод');
insert into zolt.constrobject (constrobject_id, constrobject_name)
select g, 'Объект ' || g from generate_series(1, 50) g;
insert into zolt.warecard (warecard_id, waretype_id, storageplace_id, card_no, carddate,
                           registrationprice, taxpercent, currentquantity, minquantity, cur_id,
                           warestoretype_id, waregrade_id, warestructure_id, waredimension_id)
select g, 1 + g % 5000, 1, g, date '2024-01-01' + g % 300, round(1 + (g % 997) * 0.37, 2),
       (array[0, 10, 20])[g % 3 + 1], 0, 0, 112, 0, 0, 0, 0
from generate_series(1, 100000) g;
insert into zolt.storeorder (storeorder_id, storeorder_no, orderdate, supplier_id,
                             storageplace_id, relateddoc)
select g, g, date '2024-01-01' + g % 300, 1, 1, 'ТТН ' || g from generate_series(1, 3000) g;
select setseed(0.5);
insert into zolt.storeorderitem (storeorderitem_id, storeorder_id, item_no, warecard_id,
                                 quantity, purchaseprice, taxpercent)
select g, 1 + g % 3000, g / 3000 + 1, 1 + (g::bigint * 7919) % 100000,
       round((1 + random() * 100)::numeric, 2), 1, 20
from generate_series(1, 300000) g;
insert into zolt.constrobjinvoice (constrobjinvoice_id, constrobject_id, docno, invoicedate)
select g, 1 + g % 50, g, date '2024-01-02' + g % 300 from generate_series(1, 2000) g;
insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, constrobjinvoice_id,
                                       warecard_id, quantity)
select g, 1 + g % 2000, 1 + (g::bigint * 104729) % 100000, round((random() * 30)::numeric, 2)
from generate_series(1, 200000) g;
update zolt.warecard c set currentquantity = s.q
from (select c.warecard_id,
             coalesce((select sum(quantity) from zolt.storeorderitem i
                       where i.warecard_id = c.warecard_id), 0)
           - coalesce((select sum(quantity) from zolt.constrobjinvoiceitem i
                       where i.warecard_id = c.warecard_id), 0) as q
      from zolt.warecard c) s
where s.warecard_id = c.warecard_id;
update zolt.warecard set currentquantity = currentquantity + 1 where warecard_id % 10 = 3;
update zolt.warecard set currentquantity = null where warecard_id % 50 = 7;
create table zolt.bench_start as select warecard_id, currentquantity from zolt.warecard;
vacuum analyze zolt.warecard;
vacuum analyze zolt.storeorderitem;
vacuum analyze zolt.constrobjinvoiceitem;
)SQL";

// Puts back the start from bench_start, touching only the rows a recomputation changed. The vacuum
// analyze then refreshes the statistics, so each timed method begins from the same values.
const char *const Restart =
    "update zolt.warecard w set currentquantity = s.currentquantity from zolt.bench_start s "
    "where s.warecard_id = w.warecard_id "
    "and w.currentquantity is distinct from s.currentquantity;"
    "vacuum analyze zolt.warecard";

// A null stored value counts as a mismatch because "is distinct from" treats it as different from
// any sum. The result is 0 once every card agrees with its receipts minus its issues.
const char *const Mismatches =
    "select count(*) from zolt.warecard c where c.currentquantity is distinct from "
    "coalesce((select sum(quantity) from zolt.storeorderitem i where i.warecard_id = "
    "c.warecard_id), 0) - coalesce((select sum(quantity) from zolt.constrobjinvoiceitem i "
    "where i.warecard_id = c.warecard_id), 0)";

// The per-card loop with the session's helpers: three queries per card, a write when the
// value differs (an empty stored value is first set to 0), then the commit.
bool perCardLoopOnSession(KvSession &session)
{
    // The ? placeholders are bound positionally from the value lists given to selectValue and
    // execute.
    const QString read = QStringLiteral("select CurrentQuantity from ZOLT.WareCard "
                                        "where WareCard_Id = ?");
    const QString write = QStringLiteral("update ZOLT.WareCard set CurrentQuantity = ? "
                                         "where WareCard_Id = ?");
    const QString received = QStringLiteral("select coalesce(sum(Quantity), 0) "
                                            "from ZOLT.StoreOrderItem where WareCard_Id = ?");
    const QString issued = QStringLiteral("select coalesce(sum(Quantity), 0) "
                                          "from ZOLT.ConstrObjInvoiceItem where WareCard_Id = ?");
    // All ids are read and the list query is closed before the loop begins, so the per-card reads,
    // writes and commits never run while the list is still being fetched.
    std::vector<QVariant> ids;
    {
        QSqlQuery list(session.database());
        list.setForwardOnly(true);
        if (!session.run(list, QStringLiteral("select WareCard_Id from ZOLT.WareCard"), {}, nullptr,
                         false))
            return false;
        while (list.next())
            ids.push_back(list.value(0));
    }
    bool ok = true;
    // The loop stops at the first card whose step failed. That card has still been committed.
    for (const QVariant &id : ids) {
        if (!ok)
            break;
        bool step = true;
        // step is set to whether the read succeeded. A failed read ends the loop after this card.
        QVariant old = session.selectValue(read, {id}, &step);
        ok = step;
        // An empty stored value is first written as 0 and then compared as 0. A card whose ledger
        // sums to 0 gets only this write, and any other empty card is written twice.
        if (ok && old.isNull()) {
            ok = session.execute(write, {QVariant::fromValue(KvDecimal(0)), id}).ok;
            old = QVariant::fromValue(KvDecimal(0));
        }
        bool inOk = false;
        bool outOk = false;
        // Both sums are read even when an earlier step failed. Their success flags are folded into
        // ok on the next line.
        const KvDecimal quantity = DecimalFromVariant(session.selectValue(received, {id}, &inOk)) -
                                   DecimalFromVariant(session.selectValue(issued, {id}, &outOk));
        ok = ok && inOk && outOk;
        // Only a card whose stored value differs from its ledger is written, so a card that is
        // already right costs three reads and a commit.
        if (ok && quantity != DecimalFromVariant(old))
            ok = session.execute(write, {QVariant::fromValue(quantity), id}).ok;
        // CommitWork is called before ok is tested, so the short-circuit never skips the commit,
        // even after a failed step.
        ok = session.CommitWork() && ok;
    }
    return ok;
}

// The per-card loop at its floor: prepared once, each statement committing on its own.
bool perCardLoop(PGconn *conn)
{
    // Named statements for libpq, with $n parameters sent as text.
    const struct
    {
        const char *name;
        const char *sql;
    } statements[] = {
        {"b_read", "select CurrentQuantity from ZOLT.WareCard where WareCard_Id = $1"},
        {"b_write", "update ZOLT.WareCard set CurrentQuantity = $1 where WareCard_Id = $2"},
        {"b_in", "select coalesce(sum(Quantity), 0) from ZOLT.StoreOrderItem "
                 "where WareCard_Id = $1"},
        {"b_out", "select coalesce(sum(Quantity), 0) from ZOLT.ConstrObjInvoiceItem "
                  "where WareCard_Id = $1"},
    };
    // Prepared once per call and deallocated at the end. PostgreSQL refuses to prepare a name that
    // already exists on the connection, so later runs could not prepare them again otherwise.
    for (const auto &s : statements)
        PQclear(PQprepare(conn, s.name, s.sql, 0, nullptr));
    // The whole list of ids is fetched into one result held in memory for the length of the loop.
    PGresult *ids = PQexec(conn, "select WareCard_Id from ZOLT.WareCard");
    if (PQresultStatus(ids) != PGRES_TUPLES_OK) {
        PQclear(ids);
        return false;
    }
    // Runs a prepared statement with text parameters. When value is given, it receives the text of
    // the first column of the first row, or an empty array on failure, with no row, or on SQL
    // NULL. An empty value therefore stands for an empty stored value.
    const auto query = [conn](const char *name, std::vector<const char *> values,
                              QByteArray *value) {
        PGresult *r =
            PQexecPrepared(conn, name, int(values.size()), values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        const bool ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
        if (value)
            *value = ok && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0)
                         ? QByteArray(PQgetvalue(r, 0, 0))
                         : QByteArray();
        PQclear(r);
        return ok;
    };
    bool ok = true;
    // No begin is sent here, so each prepared statement runs and commits on its own, and no commit
    // step is timed.
    for (int row = 0; ok && row < PQntuples(ids); ++row) {
        const char *id = PQgetvalue(ids, row, 0);
        QByteArray old;
        QByteArray received;
        QByteArray issued;
        ok = query("b_read", {id}, &old);
        if (ok && old.isEmpty()) {
            ok = query("b_write", {"0", id}, nullptr);
            old = "0";
        }
        ok = ok && query("b_in", {id}, &received) && query("b_out", {id}, &issued);
        if (!ok)
            break;
        // The sums come back as numeric text and are turned into KvDecimal, so the difference and
        // the comparison with the stored value are made as decimals rather than as text.
        const KvDecimal quantity = KvDecimal::fromString(QString::fromLatin1(received)) -
                                   KvDecimal::fromString(QString::fromLatin1(issued));
        if (quantity != KvDecimal::fromString(QString::fromLatin1(old))) {
            // The new value goes back to the server as the decimal's text form.
            const QByteArray text = quantity.toString().toLatin1();
            ok = query("b_write", {text.constData(), id}, nullptr);
        }
    }
    PQclear(ids);
    for (const auto &s : statements)
        PQclear(PQexec(conn, QByteArray("deallocate ").append(s.name).constData()));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Test mode sends QStandardPaths to test locations, so the settings the card window saves stay
    // apart from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    const QString conninfo = benchConninfo(argc, argv);
    // The second argument gives the number of runs, 5 by default. A value of 0 or text that is not
    // a number gives toInt 0, which is raised to 1.
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    if (conninfo.isEmpty())
        return 2;
    const BenchDatabase database(conninfo, Database);
    QElapsedTimer setup;
    setup.start();
    if (!database.create(Fill))
        return 1;
    std::printf("data set: 100,000 cards, 300,000 receipts, 200,000 issues (%.1f s to build)\n",
                setup.elapsed() / 1000.0);

    int result = 0;
    {
        KvSession session;
        if (!database.open(session))
            return 1;
        const QString restart = QString::fromLatin1(Restart);
        // Counts the cards whose stored value is off the ledger, using the Mismatches query.
        const auto offLedger = [&] {
            QVariant count;
            database.exec(QString::fromLatin1(Mismatches), &count);
            return count.toInt();
        };
        // Taken before any run, from the state Fill left: 10,000 cards one too high and 2,000
        // empty, which do not overlap (id mod 10 = 3 against id mod 50 = 7). That gives 12,000.
        const int stale = offLedger();
        // Any card left off the ledger marks the benchmark as failed, but the remaining runs still
        // go on.
        const auto check = [&](const char *what) {
            const int left = offLedger();
            if (left != 0) {
                std::fprintf(stderr, "%s left %d cards off the ledger\n", what, left);
                result = 1;
            }
        };

        std::vector<double> loop, floor, set;
        int written = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            // The reset runs before the timer starts, so it is never part of a timed figure. Each
            // of the three methods starts from the same stored values.
            database.exec(restart);
            timer.start();
            if (!perCardLoopOnSession(session))
                result = 1;
            loop.push_back(timer.nsecsElapsed() / 1e6);
            check("the per-card loop");

            database.exec(restart);
            timer.restart();
            // The floor uses the libpq connection under the same session, so both loops talk to
            // the same server session.
            if (!perCardLoop(session.pgConnection()))
                result = 1;
            floor.push_back(timer.nsecsElapsed() / 1e6);
            check("the per-card loop at its floor");

            database.exec(restart);
            timer.restart();
            // written is overwritten on each run, so the figure printed is the count from the last
            // run.
            if (!RecalcAllWareCardQuantities(session, &written))
                result = 1;
            set.push_back(timer.nsecsElapsed() / 1e6);
            check("the set-based recomputation");
            std::printf("  run %d: per-card loop %8.1f ms, at its floor %8.1f ms, set-based "
                        "%6.1f ms\n",
                        run + 1, loop.back(), floor.back(), set.back());
            std::fflush(stdout);
        }
        std::printf("recomputing the stock of every card (%d of them off the ledger), median "
                    "of %d runs:\n",
                    stale, runs);
        std::printf("  per-card loop (3 queries per card, session helpers) %10.1f ms\n",
                    benchMedian(loop));
        std::printf("  per-card loop at its floor (prepared, bare libpq)  %10.1f ms\n",
                    benchMedian(floor));
        std::printf("  RecalcAllWareCardQuantities (set-based)             %10.1f ms  "
                    "(%d cards written)\n",
                    benchMedian(set), written);
        // Both ratios compare medians, so one slow run does not skew them.
        std::printf("  ratio to the per-card loop                          %10.1f x\n",
                    benchMedian(loop) / benchMedian(set));
        std::printf("  ratio to the loop at its floor                      %10.1f x\n",
                    benchMedian(floor) / benchMedian(set));

        // While the bench prompts are installed, the window is handed to prompts.work as a
        // QDialog. The previous prompts are put back after the runs.
        BenchPrompts prompts;
        Prompts *previous = Prompts::install(&prompts);
        std::vector<double> open;
        int rows = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            // The open time is taken when work receives the window. rows relies on the dialog
            // being a TfrmWareCard.
            prompts.work = [&](QDialog *dialog) {
                open.push_back(timer.nsecsElapsed() / 1e6);
                rows = static_cast<TfrmWareCard *>(dialog)->cards()->RecordCount();
            };
            timer.start();
            PickWareCard(session, nullptr, QVariant(), false);
        }
        Prompts::install(previous);
        std::printf("card window, median of %d runs:\n", runs);
        std::printf("  open on the list of %d cards (call to painted window) %8.1f ms "
                    "(first run %.1f ms)\n",
                    rows, benchMedian(open), open.front());
    }
    // Reached after the session's block has closed it, so no connection of the benchmark's own is
    // still open on the database when it is dropped.
    database.drop();
    return result;
}
