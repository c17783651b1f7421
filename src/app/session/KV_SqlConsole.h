#pragma once

#include <QString>

#include <functional>

class KvSession;

// What "Execute" of the SQL console did.
struct KvConsoleRun
{
    bool ok = false;       // every statement ran and the work was committed or had nothing
    int rowsChanged = 0;   // rows inserted, updated or deleted by all statements
    bool kept = false;     // the changes were committed
};

// Runs statement text of the SQL console (statements separated by ";") in order, all in one
// unit of work: a failing statement is reported as ExecSql reports it (the problem-report
// window with the message and the statement, "ERROR: " lines in the event log) and undoes
// the whole text. When rows were changed, confirmCommit(rows) decides whether the work is
// committed or undone; text that changed no rows (a query, a schema change) is committed.
KvConsoleRun RunConsoleStatements(KvSession &session, const QString &text,
                                  const std::function<bool(int rowsChanged)> &confirmCommit);

// Milliseconds as the console shows seconds: ms / 1000 in the shortest decimal form
// ("0.25", "3", "0.001").
QString ConsoleSeconds(qint64 milliseconds);
