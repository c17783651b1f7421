/*
 * Attaches a libpq protocol trace, written to an anonymous temporary file, to the session's
 * connection for the object's lifetime. count() rereads the whole file and counts the server's
 * ReadyForQuery lines; restart() replaces the file, which resets the count.
 */
#include "KV_RoundTrips.h"

#include "KV_db.h"

#include <libpq-fe.h>

#include <cstring>

KvRoundTrips::KvRoundTrips(KvSession &session)
    : m_conn(session.pgConnection())
{
    restart();
}

KvRoundTrips::~KvRoundTrips()
{
    stop();
}

void KvRoundTrips::stop()
{
    if (!m_trace)
        return;
    if (m_conn)
        PQuntrace(m_conn);
    std::fclose(m_trace);
    m_trace = nullptr;
}

void KvRoundTrips::restart()
{
    stop();
    if (!m_conn)
        return;
    m_trace = std::tmpfile();
    if (!m_trace)
        return;
    PQtrace(m_conn, m_trace);
    PQsetTraceFlags(m_conn, PQTRACE_SUPPRESS_TIMESTAMPS);
}

int KvRoundTrips::count()
{
    if (!m_trace)
        return -1;
    std::fflush(m_trace);
    std::rewind(m_trace);
    int trips = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, m_trace)) {
        // "B<tab>5<tab>ReadyForQuery<tab> I": the server's message that ends a trip
        if (line[0] == 'B' && std::strstr(line, "\tReadyForQuery"))
            ++trips;
    }
    // Returns to the end so that libpq's next trace lines follow what was just read.
    std::fseek(m_trace, 0, SEEK_END);
    return trips;
}
