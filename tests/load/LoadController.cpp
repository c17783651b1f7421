/*
 * Runs the whole load test. It makes a fresh cluster with one account per client, signs in as DEMO
 * to read its configuration, and creates the shared invoices, summary acts and store order,
 * writing them to setup.txt. It then starts the client processes and, at set fractions of the run,
 * either restarts the server or ends one client's connection. Afterwards it reads every client's
 * journal and runs the invariant checks. prepare must succeed before any client starts, and the
 * server is stopped at the end whatever the outcome.
 */
#include "LoadController.h"

#include "LoadCheck.h"
#include "LoadDocuments.h"
#include "LoadJournal.h"

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KV_Field.h"
#include "StoreOrderRules.h"
#include "WorkActLists.h"
#include "dmuCommonWorkAct.h"
#include "dmuConstrObjInvoice.h"
#include "dmuStoreOrder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

// Account name of a client by index, e.g. client 0 signs in as LOAD0.
QString LoadUser(int client)
{
    return QStringLiteral("LOAD%1").arg(client);
}

// Runs the cluster tool from m_options.korvelDb with stdout and stderr merged and waits up to 120
// s; success needs a normal exit with code 0, otherwise the tool's whole output is printed.
bool KvLoadController::tool(const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(m_options.korvelDb, arguments);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit
                    && p.exitCode() == 0;
    if (!ok)
        m_out << "korvel-db " << arguments.join(QLatin1Char(' ')) << ": "
              << QString::fromLocal8Bit(p.readAll()) << Qt::endl;
    return ok;
}

// The cluster with the demonstration data, the clients' accounts, and as DEMO the documents
// everybody works on: an invoice and a summary act for each of two sites, a store order.
bool KvLoadController::prepare()
{
    m_cluster = m_folder + QStringLiteral("/cluster");
    // Not --fast: the restart must keep every commit that was answered.
    if (!tool({QStringLiteral("init"), m_cluster,
               QStringLiteral("--connections"), m_folder + QStringLiteral("/connections")}))
        return false;
    // A fresh random password for this run: "load-" plus a random 64-bit number in base 36, shared
    // by every client account.
    m_password = QStringLiteral("load-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    const QString passwordFile = m_folder + QStringLiteral("/password");
    QFile file(passwordFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_password.toUtf8()) < 0)
        return false;
    file.close();
    // Every client account gets the same password, read from the file just written.
    for (int i = 0; i < m_options.clients; ++i) {
        if (!tool({QStringLiteral("add-user"), m_cluster, LoadUser(i),
                   QStringLiteral("--password-file"), passwordFile}))
            return false;
    }
    m_setup.host = m_cluster;
    KvSession session;
    QString error;
    // DEMO's configuration supplies the store, supplier, company and act defaults that every
    // document made below and by the clients uses.
    if (!session.open(m_setup.params(QStringLiteral("DEMO"), QStringLiteral("vyrt")), &error)) {
        m_out << "DEMO cannot sign in: " << error << Qt::endl;
        return false;
    }
    QSqlQuery cfg(session.database());
    if (!session.run(cfg,
                     QStringLiteral("select m.STORAGE_PLACE_ID, m.MAINSUPPLIER_ID, m.COMPANY_ID, "
                                    "m.KINDOFWORK_ID, m.WAYOFWORK_ID, m.CUSTOMERCOMP_ID, "
                                    "m.CONTRACTORCOMP_ID, m.TAX_PERCENT from ZOLT.MAIN_CFG m join "
                                    "ZOLT.APP_USER u on u.USER_ID = m.USER_ID where "
                                    "u.LOGIN_NAME = 'DEMO'"),
                     {}, nullptr, false)
        || !cfg.next()) {
        m_out << "DEMO has no working configuration" << Qt::endl;
        return false;
    }
    m_setup.storagePlaceId = cfg.value(0);
    m_setup.supplierId = cfg.value(1);
    m_setup.companyId = cfg.value(2);
    m_setup.kindOfWorkId = cfg.value(3);
    m_setup.wayOfWorkId = cfg.value(4);
    m_setup.customerId = cfg.value(5);
    m_setup.contractorId = cfg.value(6);
    m_setup.taxPercent = cfg.value(7).toInt();
    cfg.finish();
    m_setup.workDate = QDate::currentDate();
    // The period is the work date's whole month: day 1, plus one month, minus one day; in a 30-day
    // month that gives days 1 to 30.
    PeriodFrom = QDate(m_setup.workDate.year(), m_setup.workDate.month(), 1);
    PeriodTo = PeriodFrom.addMonths(1).addDays(-1);
    QSqlQuery sites(session.database());
    // Up to two distinct parent objects that have required parts; the result is not checked here,
    // and a count below two fails the preparation at the store order step.
    session.run(sites,
                QStringLiteral("select distinct o.PARENTOBJECT_ID from ZOLT.REQUIREDPART r join "
                               "ZOLT.CONSTROBJECT o on o.CONSTROBJECT_ID = r.CONSTROBJECT_ID "
                               "order by 1 limit 2"),
                {}, nullptr, false);
    while (sites.next())
        m_setup.sites << sites.value(0).toLongLong();
    sites.finish();
    // Highest existing key per table, 0 for an empty table, kept in the setup so rows with a
    // larger key are known to be made after this point.
    for (const char *table : {"monthworkact", "deliveryapplication", "storeorder"}) {
        m_setup.baseline.insert(QLatin1String(table),
                                session
                                    .selectValue(QStringLiteral("select coalesce(max(%1_ID), 0) "
                                                                "from ZOLT.%1")
                                                     .arg(QLatin1String(table)))
                                    .toLongLong());
    }
    const WorkActDefaults actDefaults{m_setup.workDate,    m_setup.companyId,
                                      m_setup.kindOfWorkId, m_setup.wayOfWorkId,
                                      m_setup.customerId,  m_setup.contractorId,
                                      m_setup.taxPercent};
    for (qint64 site : m_setup.sites) {
        TdmConstrObjInvoice invoices(session);
        // The defaults lambda captures by reference; invoices and summaries live only within one
        // loop pass, so nothing outlives them.
        invoices.defaults = [&] { return InvoiceDefaults{m_setup.workDate, m_setup.companyId}; };
        const QVariant invoice = PostNewDocument(
            invoices.invoiceLookups(), *invoices.cdsConstrobjInvoice(),
            QStringLiteral("CONSTROBJINVOICE_ID"), [&] { return invoices.SetInvoiceObject(site); });
        TdmCommonWorkAct summaries(session);
        summaries.defaults = [&] { return actDefaults; };
        const QVariant summary = PostNewDocument(
            summaries.actLookups(), *summaries.cdsCommonWorkAct(),
            QStringLiteral("COMMONWORKACT_ID"), [&] { return summaries.SetActObject(site); });
        if (invoice.isNull() || summary.isNull()) {
            m_out << "the shared invoice or summary act of site " << site << " was not made"
                  << Qt::endl;
            return false;
        }
        m_setup.invoices << invoice.toLongLong();
        m_setup.summaries << summary.toLongLong();
    }
    TdmStoreOrder orders(session);
    orders.defaults = [&] {
        return StoreOrderDefaults{m_setup.storagePlaceId, m_setup.supplierId, m_setup.workDate,
                                  m_setup.taxPercent};
    };
    TKV_ClientDataSet *list = orders.cdsStoreOrder();
    // The shared store order needs no object: fill only sets its NOTICE text.
    m_setup.sharedOrderId = PostNewDocument(orders.orderLookups(), *list,
                                            QStringLiteral("STOREORDER_ID"), [&] {
                                                return list->FieldByName(QStringLiteral("NOTICE"))
                                                    ->setValue(QStringLiteral("Нагрузка: общий"));
                                            });
    if (m_setup.sharedOrderId.isNull() || m_setup.sites.size() < 2) {
        m_out << "the shared store order was not made" << Qt::endl;
        return false;
    }
    // The clients get the setup from this file in the run's folder, which run passes to each
    // client process.
    return m_setup.write(m_folder + QStringLiteral("/setup.txt"));
}

void KvLoadController::restartServer()
{
    // Both steps run even when the stop fails; the message marks the fault FAILED if either did.
    const bool stopped = tool({QStringLiteral("stop"), m_cluster, QStringLiteral("--immediate")});
    const bool started = tool({QStringLiteral("start"), m_cluster});
    m_out << "fault: the server stopped in immediate mode and started again"
          << (stopped && started ? "" : " (FAILED)") << Qt::endl;
}

// Ends the server process of the first client's connection, as an administrator would; a
// user may end the processes of its own account.
void KvLoadController::endOneConnection()
{
    KvSession killer;
    if (!killer.open(m_setup.params(LoadUser(0), m_password))) {
        m_out << "fault: could not sign in to end a connection" << Qt::endl;
        return;
    }
    // The client may be between two sign-ins: try for a few seconds.
    int ended = 0;
    // Up to 50 tries, 100 ms apart, so about 5 s in total; the loop stops as soon as one
    // connection was ended.
    for (int attempt = 0; attempt < 50 && ended == 0; ++attempt) {
        if (attempt)
            QThread::msleep(100);
        // The sum counts the ended connections of LOAD0; excluding pg_backend_pid keeps this
        // session from ending itself.
        ended = killer
                    // The case keeps the server from trying the processes of others.
                    .selectValue(QStringLiteral("select coalesce(sum(case when usename = ? and "
                                                "pid <> pg_backend_pid() then "
                                                "pg_terminate_backend(pid)::int else 0 end), "
                                                "0) from pg_stat_activity"),
                                 {LoadUser(0)})
                    .toInt();
    }
    m_out << "fault: pg_terminate_backend ended " << ended << " connection(s) of "
          << LoadUser(0) << Qt::endl;
}

// Prints each client's summary from its journal notes, then runs the invariant checks against the
// database; 1 when DEMO cannot sign in.
int KvLoadController::check()
{
    KvSession session;
    if (!session.open(m_setup.params(QStringLiteral("DEMO"), QStringLiteral("vyrt")))) {
        m_out << "FAIL: the database cannot be read after the run" << Qt::endl
              << "0 passed, 1 failed" << Qt::endl;
        return 1;
    }
    QList<KvJournalLine> lines;
    for (int i = 0; i < m_options.clients; ++i) {
        QStringList notes;
        lines << KvLoadJournal::read(m_folder + QStringLiteral("/journal-%1.txt").arg(i), i, &notes);
        // The summary is the first note containing "operations="; a client that did not finish has
        // none, so every field reads 0.
        QString summary = notes.filter(QStringLiteral("operations=")).value(0);
        // Reads "name=value" tokens: from "operations=120 seconds=60", field("operations") is 120
        // and the rate printed is 2.00 op/s.
        const auto field = [&](const char *name) {
            for (const QString &part : summary.split(QLatin1Char(' '))) {
                if (part.startsWith(QLatin1String(name) + QLatin1Char('=')))
                    return part.section(QLatin1Char('='), 1).toDouble();
            }
            return 0.0;
        };
        const double seconds = field("seconds");
        m_out << "client " << i << ": " << int(field("operations")) << " operations in "
              << seconds << " s ("
              << QString::number(seconds > 0 ? field("operations") / seconds : 0, 'f', 2)
              << " op/s), met a lost connection " << int(field("lost")) << ", redone "
              << int(field("redone")) << ", refused " << int(field("refused"))
              << (summary.isEmpty() ? " (NO SUMMARY: the client did not finish)" : "")
              << Qt::endl;
    }
    // The checks all run in turn, and finish gives the exit code of the whole set.
    KvLoadCheck check(session, m_setup, m_out);
    check.storedValues(m_options.storedValues);
    check.uniqueNumbers();
    check.gatheredOnce();
    check.applicationsBecameOneOrder();
    check.journals(lines);
    return check.finish();
}

int KvLoadController::run(const QString &program)
{
    std::unique_ptr<QTemporaryDir> temporary;
    // Without keep the folder is temporary and removed on success; with keep it is created if
    // needed and never removed.
    if (m_options.keep.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                                    + QStringLiteral("/korvel-load-XXXXXX"));
        m_folder = temporary->path();
    } else {
        m_folder = QDir(m_options.keep).absolutePath();
        QDir().mkpath(m_folder);
    }
    // The server runs as another account when this one is root: it must reach the folder.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                        | QFileDevice::ExeOther);
    int code = 1;
    if (prepare()) {
        m_out << m_options.clients << " clients for " << m_options.seconds << " s on "
              << m_cluster << Qt::endl;
        QList<QProcess *> clients;
        for (int i = 0; i < m_options.clients; ++i) {
            // Each client gets "client", the folder, its index, the client count and the seconds;
            // stdout and stderr go to one log, with stderr appended.
            auto *p = new QProcess;
            p->setStandardOutputFile(m_folder + QStringLiteral("/client-%1.log").arg(i));
            p->setStandardErrorFile(m_folder + QStringLiteral("/client-%1.log").arg(i),
                                    QIODevice::Append);
            p->start(program, {QStringLiteral("client"), m_folder, QString::number(i),
                               QString::number(m_options.clients),
                               QString::number(m_options.seconds)});
            clients << p;
        }
        QElapsedTimer clock;
        clock.start();
        const qint64 runMs = qint64(m_options.seconds) * 1000;
        // A negative fraction starts the flag as true, so that fault never fires.
        bool restarted = m_options.restartAt < 0, killed = m_options.killAt < 0;
        // Clients end by themselves; a client still running long after is ended.
        const qint64 limit = runMs + 180000;
        for (;;) {
            bool running = false;
            for (QProcess *p : clients)
                running = running || p->state() != QProcess::NotRunning;
            if (!running || clock.elapsed() > limit)
                break;
            // The fault fires at a fraction of the run: with 60 s and 0.35 it fires once 21000 ms
            // have passed.
            if (!restarted && clock.elapsed() >= runMs * m_options.restartAt) {
                restarted = true;
                restartServer();
            }
            if (!killed && clock.elapsed() >= runMs * m_options.killAt) {
                killed = true;
                endOneConnection();
            }
            // Waiting on a client also notices the end of the others.
            for (QProcess *p : clients) {
                if (p->state() != QProcess::NotRunning) {
                    p->waitForFinished(200);
                    break;
                }
            }
        }
        // A client killed at the limit counts as crashed, and so does one that exited abnormally
        // or with a non-zero code.
        int crashed = 0;
        for (QProcess *p : clients) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
                ++crashed;
            } else if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
                ++crashed;
            }
            delete p;
        }
        if (crashed)
            m_out << crashed << " client(s) did not end normally; see client-N.log in "
                  << m_folder << Qt::endl;
        // Success needs both the checks to pass and every client to end normally.
        code = check() == 0 && crashed == 0 ? 0 : 1;
    }
    // The server is stopped whether or not preparation or the checks succeeded.
    tool({QStringLiteral("stop"), m_cluster, QStringLiteral("--immediate")});
    // On failure a temporary folder is not removed, so the journals and logs can be read.
    if (temporary && code != 0) {
        temporary->setAutoRemove(false);
        m_out << "the run's folder is kept: " << m_folder << Qt::endl;
    }
    return code;
}
