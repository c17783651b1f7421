#pragma once

#include <QByteArray>

struct KvPgValues;
struct pg_conn;
struct pg_result;

// What a guarded send did, for the caller to follow up.
struct KvGuardedSend
{
    bool began = false;         // the BEGIN sent with the statement took effect
    bool savepointMade = false; // the savepoint is there to roll back to
    bool stuck = false;         // the connection could not leave pipeline mode (it is broken)
};

// Sends one statement ("$n" parameters) and waits for the server once: with begin, the
// implicit BEGIN goes first; with guard, the statement goes between "SAVEPOINT savepoint" and
// its release, all in one pipeline, so a failure inside a transaction undoes only the
// statement once the caller rolls back to the savepoint. Without either, a plain execution.
// The statement's result (the caller clears it), a failure's result when something failed,
// or null.
pg_result *KvPgSendGuarded(pg_conn *conn, const QByteArray &sql, const KvPgValues &values,
                           int resultFormat, bool begin, bool guard, const char *savepoint,
                           KvGuardedSend &sent);

// Collects what a pipeline still holds and leaves pipeline mode; false when the connection
// cannot (it is broken).
bool KvPgLeavePipeline(pg_conn *conn);
