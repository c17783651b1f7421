#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <functional>

class QSqlQuery;
struct pg_conn;

// Where the server listens and who signs in; filled from a connection description file.
struct ConnectionParams
{
    QString host;     // host name or socket folder
    int port = 0;     // 0: the driver's default
    QString database;
    QString userName;
    QString password;
    QString options;  // further libpq keywords, "key=value;key=value"
};

// The in-memory event log: at most MaxLines lines, the newest first.
class EventLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 100;

    using QObject::QObject;
    void add(const QString &line);
    const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

Q_SIGNALS:
    void lineAdded(const QString &line);

private:
    QStringList m_lines;
};

// The result of a statement run through KvSession::execute.
struct KvExecResult
{
    bool ok = false;
    int rowsAffected = 0;
    QString message;       // what the user may read of a failure (ServerErrorText), in Russian
    QString serverMessage; // the server's or the library's own words (also in the error log)
    QString detail;        // the server's detail, when it gave one
    QString sqlState;   // five-character SQLSTATE of a server refusal
    QString firstValue; // a query's first column of its first row, as text
    bool connectionLost = false;
};

// One statement of a batch: text with "?" placeholders and the values bound to them.
struct KvStatement
{
    QString sql;
    QVariantList values;
};

// The one connection of a running program and its unit of work.
//
// Statements behave as on the server the system was first written for: each statement
// takes effect on its own inside an implicit transaction, a failing statement undoes only
// itself (savepoints), and CommitWork makes the changes visible to others. KvUnitOfWork
// groups operations that must stand or fall together.
//
// A lost connection is noticed at the first call that fails on it: it is reported once,
// the session counts as disconnected (every call answers false), the open transaction is
// gone (workRolledBack), and opening the session again with the same account asks the
// lists to save what they still hold (reconnected).
class KvSession : public QObject
{
    Q_OBJECT
public:
    explicit KvSession(QObject *parent = nullptr);
    ~KvSession() override;

    bool open(const ConnectionParams &params, QString *error = nullptr);
    void close();
    bool isConnected() const;
    // Whether the connection was lost (not closed) and not opened again since.
    bool connectionLost() const { return m_lost; }
    QSqlDatabase database() const;
    // The libpq connection under the Qt driver, for bulk fetches; null when closed.
    pg_conn *pgConnection() const;
    QString serverVersion() const { return m_serverVersion; }
    // Counts the connections opened; statements prepared on an earlier one are gone.
    quint64 connectionSerial() const { return m_connectionSerial; }
    // The application user signed in on this session (APP_USER.USER_ID); -1 when none.
    int signedInUserId() const { return m_signedInUserId; }
    void setSignedInUserId(int userId) { m_signedInUserId = userId; }

    // Runs one statement with bound values inside the unit of work. Statements that change
    // data open the implicit transaction; a failure undoes only this statement, writes the
    // server's words to the error log and leaves the user's sentence (ServerErrorText) in
    // *error. The query keeps the result set for the caller.
    bool run(QSqlQuery &query, const QString &sql, const QVariantList &values = {},
             QString *error = nullptr, bool changesData = true);
    // Runs one statement with "?" placeholders as a prepared statement (prepared once per
    // connection), inside the unit of work, in one round trip with its savepoint. The
    // server's refusal comes back with its SQLSTATE.
    KvExecResult execute(const QString &sql, const QVariantList &values);
    // Runs statements in order under one savepoint, in one round trip (the implicit
    // transaction begins in the same trip): a failing statement undoes all of them and the
    // rest do not run. Each statement takes its own snapshot, so one that follows a lock
    // sees what was committed while it waited. The result is the last statement's, or the
    // failure's.
    KvExecResult executeBatch(const QList<KvStatement> &statements);
    // Convenience: a single value of a one-row query; invalid on failure or no row.
    QVariant selectValue(const QString &sql, const QVariantList &values = {},
                         bool *ok = nullptr, QString *error = nullptr);

    // Executes one or more statements separated by ";" (outside quoted text, comments and
    // dollar-quoted bodies). On failure: rolls the unit of work back, logs, reports the
    // statement, skips the rest and returns false. False without running anything while
    // disconnected.
    bool ExecSql(const QString &text);
    // Makes the unit of work durable. False when the server refused the commit (reported to
    // the user and logged) or the connection is gone; the work is then undone and
    // workRolledBack tells the lists, which keep their rows to save again.
    // Inside a KvUnitOfWork the commit waits for the outermost unit.
    bool CommitWork();
    void Rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Why the last CommitWork failed, as the user reads it (the server's words are logged).
    QString lastCommitError() const { return m_lastCommitError; }
    // Identifies the open transaction (0 when none): changes applied under one serial are
    // durable once workCommitted follows, gone once workRolledBack follows.
    quint64 transactionSerial() const { return m_inTransaction ? m_transactionSerial : 0; }

    // Checks the connection after a failed call; true (and the loss handled) when it is gone:
    // libpq's status, or the failure's SQLSTATE or words (isConnectionFailure).
    bool checkConnectionLost(const QString &reason = {}, const QString &sqlState = {});
    // Whether a failure means the connection is gone rather than a refusal: SQLSTATE class 08,
    // 57P01-57P03, or libpq's words for a closed connection ("server closed the connection
    // unexpectedly", "terminating connection ...", "no connection to the server", ...).
    static bool isConnectionFailure(const QString &sqlState, const QString &message);

    EventLog &eventLog() { return m_eventLog; }
    void LogEvent(const QString &text);
    void LogError(const QString &message);
    // The SQL monitor's lines for one statement and its values (when the monitor is on).
    void monitorStatement(const QString &sql, const QVariantList &values);

    // Shell settings the session obeys.
    void setDebugMode(bool on) { m_debugMode = on; }
    bool debugMode() const { return m_debugMode; }
    void setSqlMonitor(bool on) { m_sqlMonitor = on; }
    bool monitorOn() const { return m_debugMode && m_sqlMonitor; }
    void setErrorLogFile(const QString &fileName) { m_errorLogFile = fileName; }
    QString errorLogFile() const { return m_errorLogFile; }
    // Where a failing statement is reported to the user (the problem-report window).
    void setBugReportHandler(std::function<void(const QString &)> handler)
    {
        m_bugReport = std::move(handler);
    }
    void ShowBugReport(const QString &text);

    // Splits statement text at ";" outside quoted literals and identifiers, "--" and "/* */"
    // comments and dollar-quoted bodies; pieces trimmed, empty pieces dropped.
    static QStringList splitStatements(const QString &text);

Q_SIGNALS:
    void connectionChanged(bool connected);
    // The open transaction became durable.
    void workCommitted();
    // The open transaction was undone: a rollback, a refused commit or a lost connection.
    void workRolledBack(const QString &reason);
    // The connection was lost; reason is the server's or the library's text.
    void connectionLostDetected(const QString &reason);
    // The session is open again after a loss, with the same account and database.
    void reconnected();

private:
    friend class KvUnitOfWork;
    // run() without its report: *error gets the server's words, *sqlState its code.
    bool runStatement(QSqlQuery &query, const QString &sql, const QVariantList &values,
                      QString *error, QString *sqlState, bool changesData);
    bool leavePipeline(pg_conn *conn);
    bool beginIfNeeded(QString *error);
    bool simple(const QString &sql, QString *error = nullptr);
    bool refuseWhileUnitFailed(QString *error) const;
    void endTransaction(bool committed, const QString &reason);
    void handleLostConnection(const QString &reason);
    pg_conn *readyConnection();

    QString m_connectionName;
    QString m_serverVersion;
    EventLog m_eventLog;
    QString m_errorLogFile;
    std::function<void(const QString &)> m_bugReport;
    bool m_inTransaction = false;
    quint64 m_transactionSerial = 0;
    quint64 m_connectionSerial = 0;
    bool m_debugMode = false;
    bool m_sqlMonitor = true;
    bool m_open = false;
    bool m_lost = false;
    int m_signedInUserId = -1;
    QString m_lostAccount; // user@host/database of the lost connection
    QString m_account;
    int m_unitDepth = 0;
    bool m_unitFailed = false;
    QString m_lastCommitError;
    QHash<QString, QByteArray> m_prepared; // statement text -> prepared statement name
    quint64 m_preparedCount = 0;
};

// A unit of work: everything run on the session while it lives stands or falls together.
// commit() makes it durable (the outermost unit commits; inner ones join it) and reports
// the result; a unit that goes out of scope without commit() is rolled back, and so is the
// whole outermost unit when an inner one fails.
//
//     KvUnitOfWork work(session);
//     if (!DeleteItems(...) || !RecalcSums(...))
//         return false;            // rolled back here
//     return work.commit();
class KvUnitOfWork
{
public:
    explicit KvUnitOfWork(KvSession &session);
    ~KvUnitOfWork();
    KvUnitOfWork(const KvUnitOfWork &) = delete;
    KvUnitOfWork &operator=(const KvUnitOfWork &) = delete;

    bool commit();
    void rollback();
    // Whether the unit (or one inside the same outermost unit) was undone already.
    bool failed() const;

private:
    KvSession &m_session;
    bool m_done = false;
};
