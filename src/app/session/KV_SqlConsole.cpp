/*
 * Runs the console's statement text inside a single unit of work. It sums the rows changed by
 * non-select statements and lets the caller's confirmation decide whether those changes are kept.
 */
#include "KV_SqlConsole.h"

#include "KV_db.h"

#include <QLocale>
#include <QSqlQuery>

KvConsoleRun RunConsoleStatements(KvSession &session, const QString &text,
                                  const std::function<bool(int rowsChanged)> &confirmCommit)
{
    KvConsoleRun outcome;
    KvUnitOfWork work(session);
    for (const QString &statement : KvSession::splitStatements(text)) {
        QSqlQuery query(session.database());
        QString error;
        // The run is stopped at the first failing statement; a lost connection is not reported as
        // a problem or logged.
        if (!session.run(query, statement, {}, &error, true)) {
            if (!session.connectionLost()) {
                session.ShowBugReport(error + QLatin1Char('\r') + statement);
                session.LogError(statement);
            }
            return outcome; // the unit of work undoes the statements before it
        }
        if (!query.isSelect() && query.numRowsAffected() > 0)
            outcome.rowsChanged += query.numRowsAffected();
    }
    // A missing confirmCommit counts as a refusal. Example: 3 changed rows and no callback roll
    // back with ok true and kept false.
    if (outcome.rowsChanged > 0 && !(confirmCommit && confirmCommit(outcome.rowsChanged))) {
        work.rollback();
        outcome.ok = true;
        return outcome;
    }
    outcome.ok = work.commit();
    outcome.kept = outcome.ok && outcome.rowsChanged > 0;
    return outcome;
}

QString ConsoleSeconds(qint64 milliseconds)
{
    // FloatingPointShortest gives the fewest digits that read back as the same double, so 3000 ms
    // shows as "3".
    return QString::number(double(milliseconds) / 1000.0, 'g', QLocale::FloatingPointShortest);
}
