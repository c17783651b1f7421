/*
 * Sends one statement through libpq, either plainly or in a pipeline that wraps it in an optional
 * BEGIN and a savepoint, and waits for the server once. KvPgSendGuarded records in KvGuardedSend
 * which wrapper steps took effect. It returns the statement's result or the first failure.
 * KvPgLeavePipeline drains what is left so the connection returns to normal mode.
 */
#include "KV_PgPipeline.h"

#include "KV_PgValues.h"

#include <libpq-fe.h>

#include <vector>

namespace {

void sendCommand(PGconn *conn, const QByteArray &command)
{
    // Queued without parameters; its reply is read later in the loop over steps.
    PQsendQueryParams(conn, command.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
}

} // namespace

PGresult *KvPgSendGuarded(PGconn *conn, const QByteArray &sql, const KvPgValues &values,
                          int resultFormat, bool begin, bool guard, const char *savepoint,
                          KvGuardedSend &sent)
{
    if (!begin && !guard)
        return PQexecParams(conn, sql.constData(), values.count(), nullptr, values.values.data(),
                            values.lengths.data(), values.formats.data(), resultFormat);
    // When pipeline mode cannot be entered, nothing is sent and the caller sees stuck with no
    // result.
    if (PQenterPipelineMode(conn) != 1) {
        sent.stuck = true;
        return nullptr;
    }
    enum class Step { Begin, Savepoint, Run, Release };
    // Records each queued command in order, one reply expected per step, so each reply can be
    // matched to what produced it.
    std::vector<Step> steps;
    if (begin) {
        sendCommand(conn, "BEGIN");
        steps.push_back(Step::Begin);
    }
    const QByteArray name(savepoint);
    sendCommand(conn, "SAVEPOINT " + name);
    steps.push_back(Step::Savepoint);
    PQsendQueryParams(conn, sql.constData(), values.count(), nullptr, values.values.data(),
                      values.lengths.data(), values.formats.data(), resultFormat);
    steps.push_back(Step::Run);
    sendCommand(conn, "RELEASE SAVEPOINT " + name);
    steps.push_back(Step::Release);
    PQpipelineSync(conn);

    PGresult *answer = nullptr;
    PGresult *failure = nullptr;
    for (const Step step : steps) {
        PGresult *r = PQgetResult(conn);
        if (!r)
            break;
        const ExecStatusType status = PQresultStatus(r);
        const bool done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        sent.began = sent.began || (step == Step::Begin && done);
        sent.savepointMade = sent.savepointMade || (step == Step::Savepoint && done);
        // Only the statement's own success is kept as the answer and only the first fatal error as
        // the failure. Everything else is cleared, including replies to commands the server
        // skipped after a failure.
        if (step == Step::Run && done)
            answer = r;
        else if (status == PGRES_FATAL_ERROR && !failure)
            failure = r;
        else
            PQclear(r);
        while (PGresult *rest = PQgetResult(conn)) // the NULL that ends each query's results
            PQclear(rest);
    }
    while (PGresult *r = PQgetResult(conn)) { // up to the synchronisation point
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            break;
    }
    sent.stuck = !KvPgLeavePipeline(conn);
    if (failure) { // after a failure the statement's own answer does not count
        PQclear(answer);
        return failure;
    }
    return answer;
}

bool KvPgLeavePipeline(PGconn *conn)
{
    // Each pass takes one query's results up to the NULL that ends them; the bound only
    // guards against a connection that keeps answering.
    for (int pass = 0; pass < 10000; ++pass) {
        if (PQexitPipelineMode(conn) == 1)
            return true;
        if (PQstatus(conn) == CONNECTION_BAD)
            return false;
        PGresult *r = PQgetResult(conn);
        // A null ends one query's results, so a second read moves to the next query; a second null
        // means nothing remains.
        if (!r)
            r = PQgetResult(conn); // the next query's first result, or nothing left
        if (!r)
            return PQexitPipelineMode(conn) == 1;
        PQclear(r);
    }
    return false;
}
