#pragma once

#include <cstdio>

class KvSession;
struct pg_conn;

// Counts the round trips made on a session's connection while it lives, read from libpq's
// protocol trace: each trip ends with the server's ReadyForQuery. For benchmarks and tests
// of how many times a user action waits for the server.
class KvRoundTrips
{
public:
    explicit KvRoundTrips(KvSession &session);
    ~KvRoundTrips();
    KvRoundTrips(const KvRoundTrips &) = delete;
    KvRoundTrips &operator=(const KvRoundTrips &) = delete;

    // Trips since the start or the last restart(); -1 when the connection could not be traced.
    int count();
    void restart();

private:
    void stop();

    pg_conn *m_conn = nullptr;
    std::FILE *m_trace = nullptr;
};
