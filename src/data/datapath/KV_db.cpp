/*
 * Runs the program's statements over one PostgreSQL connection held by the Qt QPSQL driver,
 * reaching into the driver's libpq handle for pipelined and guarded sends. KvSession opens and
 * closes the connection and sends single statements (run/runStatement), batches (executeBatch) and
 * scripts (ExecSql). It tracks the transaction it opened implicitly in m_inTransaction until
 * CommitWork or Rollback ends it. Failures pass through checkConnectionLost, and a detected loss
 * goes once through handleLostConnection, which drops transaction and prepared-statement state and
 * closes the driver connection. KvUnitOfWork objects nest on the session's m_unitDepth and
 * m_unitFailed, so only the outermost one commits, and a failed inner step makes it roll back.
 */
#include "KV_db.h"

#include "KV_LIB.h"
#include "KV_PgFetch.h"
#include "KV_PgPipeline.h"
#include "KV_PgQueryResult.h"
#include "KV_PgValues.h"
#include "KV_ServerMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <atomic>
#include <memory>
#include <vector>

// Keeps the newest line first and at most MaxLines lines, each cut to 255 characters; the signal
// carries the line uncut.
void EventLog::add(const QString &line)
{
    m_lines.prepend(line.left(255));
    while (m_lines.size() > MaxLines)
        m_lines.removeLast();
    Q_EMIT lineAdded(line);
}

namespace {

// Gives every session its own Qt connection name (korvel_1, korvel_2 ...), so sessions never share
// a QSqlDatabase entry. It is atomic so that sessions made on different threads still get distinct
// numbers.
std::atomic<int> sessionCounter{0};

// Prefers the server's own words and falls back to the driver's text.
QString errorText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

// The driver gives the server's SQLSTATE as the error's code.
QString errorState(const QSqlError &error)
{
    // SQLSTATE codes are five characters long; any other code counts as no state.
    const QString code = error.nativeErrorCode().trimmed();
    return code.size() == 5 ? code : QString();
}

QString valueText(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("Null") : value.toString();
}

const QString NoConnectionText = QStringLiteral("Нет соединения с БД");

// "?" placeholders outside quoted text become $1, $2 ... for the server.
QByteArray numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    // A null quote means the scan is outside quotes. A doubled quote such as 'a''b' closes and
    // reopens the quote, so the scan stays inside. Example: "a = ? and b = '?'" becomes "a = $1
    // and b = '?'".
    QChar quote;
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

QString resultMessage(const PGresult *result, PGconn *conn, QString *detail, QString *state)
{
    QString text;
    if (result) {
        // An absent field reads as empty text. The connection's last error message stands in when
        // the result is null or has no primary message.
        text = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        if (detail)
            *detail = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL));
        if (state)
            *state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    }
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return text;
}

} // namespace

KvSession::KvSession(QObject *parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("korvel_%1").arg(++sessionCounter))
    , m_eventLog(this)
{
}

KvSession::~KvSession()
{
    // close ends any open transaction through CommitWork before the connection name is
    // unregistered.
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool KvSession::open(const ConnectionParams &params, QString *error)
{
    // Reopening starts from a closed connection; an existing Qt connection of this name is reused
    // rather than added again.
    close();
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    db.setHostName(params.host);
    if (params.port > 0)
        db.setPort(params.port);
    db.setDatabaseName(params.database);
    db.setUserName(params.userName);
    db.setPassword(params.password);
    // connect_timeout=30 always comes first. Options given as "a=1; b=2" are split, trimmed and
    // joined back behind it with ';'.
    QStringList options{QStringLiteral("connect_timeout=30")};
    for (const QString &option : params.options.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        options << option.trimmed();
    db.setConnectOptions(options.join(QLatin1Char(';')));

    if (m_debugMode) {
        LogEvent(QStringLiteral("Data Source= ") + params.host);
        LogEvent(QStringLiteral("Initial Catalog= ") + params.database);
        LogEvent(QStringLiteral("User ID= ") + params.userName);
        if (!params.options.isEmpty())
            LogEvent(QStringLiteral("Extended Properties= ") + params.options);
    }
    if (!db.open()) {
        const QString message = errorText(db.lastError());
        if (monitorOn())
            LogEvent(message);
        LogError(message);
        if (error)
            *error = message;
        return false;
    }
    // A new server connection holds no prepared statements and no transaction, so the cached names
    // are dropped and m_connectionSerial moves on.
    m_open = true;
    m_inTransaction = false;
    m_unitFailed = false;
    m_prepared.clear();
    ++m_connectionSerial;
    // Identifies the account, as "u@h:5432/d", so a later open can tell whether it returns to the
    // account that was lost.
    m_account = QStringLiteral("%1@%2:%3/%4")
                    .arg(params.userName, params.host)
                    .arg(params.port)
                    .arg(params.database);
    // again is true only when a loss was noticed and the same account signs in again.
    const bool again = m_lost && m_account == m_lostAccount;
    m_lost = false;
    SetConnectionLossTold(false);
    m_serverVersion = QString::fromLatin1(PQparameterStatus(pgConnection(), "server_version"));
    if (monitorOn())
        LogEvent(QStringLiteral("Connect complete "));
    LogEvent(QStringLiteral("DBMS Name=PostgreSQL"));
    LogEvent(QStringLiteral("DBMS Version=") + m_serverVersion);
    // The schema's names are written qualified or bare; both must resolve.
    simple(QStringLiteral("SET search_path TO zolt, public"));
    if (monitorOn())
        LogEvent(QStringLiteral("Connected"));
    // Listeners learn of the connection first. On a return to the lost account, reconnected is
    // queued, and the queued call emits it only if the session is still connected by then.
    Q_EMIT connectionChanged(true);
    // What the lists kept while the server was gone is saved once the sign-in is complete.
    if (again)
        QMetaObject::invokeMethod(
            this, [this] { if (isConnected()) Q_EMIT reconnected(); }, Qt::QueuedConnection);
    return true;
}

void KvSession::close()
{
    // Does nothing when the session was never opened or is already closed, including after a
    // detected loss, which clears m_open itself.
    if (!m_open || !QSqlDatabase::contains(m_connectionName))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // An open transaction is committed, not rolled back, before disconnecting.
    if (m_inTransaction)
        CommitWork();
    if (monitorOn())
        LogEvent(QStringLiteral("Disconnect "));
    db.close();
    m_open = false;
    m_inTransaction = false;
    m_prepared.clear();
    if (monitorOn())
        LogEvent(QStringLiteral("DisConnected"));
    Q_EMIT connectionChanged(false);
}

bool KvSession::isConnected() const
{
    // The driver's own answer follows the socket; a loss must first be noticed and reported.
    return m_open && !m_lost;
}

QSqlDatabase KvSession::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

pg_conn *KvSession::pgConnection() const
{
    if (!isConnected() || !QSqlDatabase::contains(m_connectionName))
        return nullptr;
    // Returns null while disconnected or lost, and also when the driver's handle is not a libpq
    // connection.
    const QVariant handle = database().driver()->handle();
    // The driver registers the handle as "PGconn*" or, by its struct name, "pg_conn*".
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    // handle.data() points at the PGconn pointer stored in the variant.
    return *static_cast<PGconn *const *>(handle.data());
}

PGconn *KvSession::readyConnection()
{
    // Every direct libpq use goes through here. It answers null when not connected, and also when
    // the pipeline cannot be left, after reporting the loss. Otherwise it answers a connection out
    // of pipeline mode with no pending result.
    PGconn *conn = pgConnection();
    if (!conn)
        return nullptr;
    // A connection that cannot leave pipeline mode refuses every synchronous call: it is of
    // no more use than a lost one.
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF && !leavePipeline(conn)) {
        handleLostConnection(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        return nullptr;
    }
    // A query the Qt driver left unfinished would refuse ours.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE) {
        // Pending results are read and discarded until libpq answers null.
        while (PGresult *pending = PQgetResult(conn))
            PQclear(pending);
    }
    return conn;
}

// Collects what the pipeline still holds and leaves pipeline mode; false when the
// connection cannot (it is broken).
bool KvSession::leavePipeline(PGconn *conn)
{
    return KvPgLeavePipeline(conn);
}

bool KvSession::isConnectionFailure(const QString &sqlState, const QString &message)
{
    // Class 08 is a connection exception; 57P01, 57P02 and 57P03 mean the server is shutting down,
    // has crashed or is not yet accepting connections.
    if (sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01") ||
        sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03"))
        return true;
    // libpq's own failures carry no SQLSTATE (the driver's text may carry the server's).
    const QString text = message.toLower();
    // The message is compared in lower case against libpq's own wording.
    for (const char *words :
         {"server closed the connection", "terminating connection", "no connection to the server",
          "connection not open", "could not send data to server",
          "could not receive data from server", "lost synchronization with server",
          "connection to server was lost", "ssl syscall error", "ssl connection has been closed"}) {
        if (text.contains(QLatin1String(words)))
            return true;
    }
    return false;
}

bool KvSession::checkConnectionLost(const QString &reason, const QString &sqlState)
{
    // Once the connection is lost, every later check answers true without touching it.
    if (m_lost)
        return true;
    // Without a libpq handle there is nothing to judge, so the failure counts as an ordinary
    // error.
    PGconn *conn = pgConnection();
    if (!conn)
        return false;
    // The socket may still look open when the server's last words have been read but its
    // end not yet: the failure itself tells.
    if (PQstatus(conn) != CONNECTION_BAD && !isConnectionFailure(sqlState, reason))
        return false;
    QString why = reason.trimmed();
    if (why.isEmpty())
        why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    handleLostConnection(why);
    return true;
}

void KvSession::handleLostConnection(const QString &reason)
{
    if (m_lost)
        return;
    // m_lost is set first, so a second report returns at once. The account is kept so that open
    // can recognise a return to it.
    m_lost = true;
    m_lostAccount = m_account;
    const bool hadWork = m_inTransaction;
    m_inTransaction = false;
    // Inside a unit of work the loss fails the unit, so its outermost commit rolls back instead of
    // committing.
    if (m_unitDepth > 0)
        m_unitFailed = true;
    // Server-side prepared statements die with the connection.
    m_prepared.clear();
    database().close();
    m_open = false;
    LogError(QStringLiteral("Соединение с сервером БД потеряно: ") + reason);
    if (hadWork)
        Q_EMIT workRolledBack(reason);
    // The server's own words are in the log; the user is told what happened and what to do.
    ShowError(QStringLiteral("Соединение с сервером БД потеряно. Сервер остановлен или недоступен "
                             "по сети.\n"
                             "Несохранённые изменения остались в окнах программы: установите "
                             "соединение снова («Установить соединение ...»), и они будут "
                             "записаны."));
    SetConnectionLossTold(true);
    Q_EMIT connectionLostDetected(reason);
    Q_EMIT connectionChanged(false);
}

bool KvSession::simple(const QString &sql, QString *error)
{
    // Runs a plain statement through the Qt driver. A failure may also be the sign of a lost
    // connection, which checkConnectionLost then reports.
    QSqlQuery q(database());
    if (q.exec(sql))
        return true;
    const QString message = errorText(q.lastError());
    if (error)
        *error = message;
    checkConnectionLost(message, errorState(q.lastError()));
    return false;
}

bool KvSession::refuseWhileUnitFailed(QString *error) const
{
    // Refuses only inside a unit of work whose earlier step failed; outside units nothing is
    // refused.
    if (m_unitDepth == 0 || !m_unitFailed)
        return false;
    if (error)
        *error = QStringLiteral("Операция не выполнена: предыдущий шаг этой операции отменён");
    return true;
}

bool KvSession::beginIfNeeded(QString *error)
{
    if (m_inTransaction)
        return true;
    // A failed BEGIN leaves m_inTransaction false. m_transactionSerial counts each transaction
    // begun.
    if (!simple(QStringLiteral("BEGIN"), error))
        return false;
    m_inTransaction = true;
    ++m_transactionSerial;
    if (monitorOn())
        LogEvent(QStringLiteral("Begin transaction "));
    return true;
}

void KvSession::monitorStatement(const QString &sql, const QVariantList &values)
{
    if (!monitorOn())
        return;
    LogEvent(sql);
    // Example: values (5, null) log "P[0] :1 = 5" and "P[1] :2 = Null"; an empty line ends the
    // entry.
    for (int i = 0; i < values.size(); ++i)
        LogEvent(QStringLiteral("P[%1] :%2 = %3").arg(i).arg(i + 1).arg(valueText(values[i])));
    LogEvent(QString());
}

bool KvSession::run(QSqlQuery &query, const QString &sql, const QVariantList &values,
                    QString *error, bool changesData)
{
    QString words;
    QString state;
    if (runStatement(query, sql, values, &words, &state, changesData))
        return true;
    // A lost connection is reported by the session; a refusal goes to the log in the
    // server's words and to the caller in the user's.
    const QString text = m_lost ? NoConnectionText : ServerErrorText(state, words, words);
    // The raw server text is logged only when the caller's text differs from it, so it is not
    // written twice.
    if (!m_lost && text != words)
        LogError(words);
    if (error)
        *error = text;
    return false;
}

bool KvSession::runStatement(QSqlQuery &query, const QString &sql, const QVariantList &values,
                             QString *error, QString *sqlState, bool changesData)
{
    // Two refusals come before anything is sent: no connection, or a change inside a failed unit
    // of work. With changesData false, selects still run in a failed unit.
    if (!isConnected()) {
        if (error)
            *error = NoConnectionText;
        return false;
    }
    if (changesData && refuseWhileUnitFailed(error))
        return false;
    monitorStatement(sql, values);
    PGconn *conn = readyConnection();
    if (!conn) {
        if (error)
            *error = NoConnectionText;
        return false;
    }
    // Inside a transaction a failing statement would abort all of it: a savepoint keeps the
    // failure to this statement alone. Both, and the implicit BEGIN of a change, travel with
    // the statement: one round trip.
    const bool begin = changesData && !m_inTransaction;
    // Without values the text goes as written ("?" may be an operator there).
    const QByteArray text = values.isEmpty() ? sql.toUtf8() : numberedPlaceholders(sql);
    // The send reports in sent whether it began a transaction, made the savepoint or left the
    // connection stuck, and the handling below depends on each of these.
    KvGuardedSend sent;
    PGresult *answer = KvPgSendGuarded(conn, text, KvPgValues(values), 0, begin,
                                       begin || m_inTransaction, "kv_stmt", sent);
    // A BEGIN that went through counts even when the statement fails, so the rollback below has a
    // transaction to end.
    if (sent.began) {
        m_inTransaction = true;
        ++m_transactionSerial;
        if (monitorOn())
            LogEvent(QStringLiteral("Begin transaction "));
    }
    // A null answer counts as a fatal error, and a stuck send fails even if a result came back.
    const ExecStatusType status = answer ? PQresultStatus(answer) : PGRES_FATAL_ERROR;
    if (!sent.stuck && (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)) {
        // On this path answer is not cleared here; it passes to KvPgQueryResult.
        query = QSqlQuery(new KvPgQueryResult(database().driver(), answer));
        return true;
    }
    QString state;
    QString detail;
    QString message = resultMessage(answer, conn, &detail, &state);
    if (!detail.isEmpty()) // the user's sentence names the table the detail gives
        message += QLatin1Char(' ') + detail;
    PQclear(answer);
    if (error)
        *error = message;
    if (sqlState)
        *sqlState = state;
    // A stuck connection is reported lost, so the check below answers true and no rollback is
    // tried on it.
    if (sent.stuck)
        handleLostConnection(message);
    if (checkConnectionLost(message, state))
        return false;
    // A savepoint undoes only this statement and keeps the surrounding transaction. Without one, a
    // transaction this send began is rolled back whole.
    if (sent.savepointMade)
        simple(QStringLiteral("ROLLBACK TO SAVEPOINT kv_stmt"));
    else if (sent.began)
        Rollback();
    return false;
}

KvExecResult KvSession::execute(const QString &sql, const QVariantList &values)
{
    // A single statement takes the batch path, so it too is prepared and cached by its text.
    return executeBatch({KvStatement{sql, values}});
}

KvExecResult KvSession::executeBatch(const QList<KvStatement> &statements)
{
    KvExecResult result;
    PGconn *conn = readyConnection();
    if (!conn) {
        // m_lost tells a detected loss apart from a session that was simply never connected.
        result.message = result.serverMessage = NoConnectionText;
        result.connectionLost = m_lost;
        return result;
    }
    if (refuseWhileUnitFailed(&result.message)) {
        result.serverMessage = result.message;
        return result;
    }
    // An empty batch succeeds without any round trip, but only after the failed-unit check.
    if (statements.isEmpty()) {
        result.ok = true;
        return result;
    }
    for (const KvStatement &statement : statements)
        monitorStatement(statement.sql, statement.values);

    // What each reply of the pipeline answers, in the order sent.
    enum class Step { Begin, Savepoint, Prepare, Run, Release };
    struct Sent
    {
        Step step;
        int statement = -1;
    };
    std::vector<Sent> sent;
    // names and bound run parallel to statements; bound keeps each statement's encoded values
    // alive until the function returns.
    std::vector<QByteArray> names(size_t(statements.size()));
    std::vector<std::unique_ptr<KvPgValues>> bound;
    QHash<QString, QByteArray> preparedNow; // statement text -> name, prepared in this batch

    // One round trip: (begin), savepoint, (prepare), statement ..., release.
    if (PQenterPipelineMode(conn) != 1) {
        result.serverMessage = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        // a connection that cannot even start a pipeline is of no use
        handleLostConnection(result.serverMessage);
        result.message = NoConnectionText;
        result.connectionLost = true;
        return result;
    }
    // An open transaction is reused and no BEGIN is sent. The savepoint around the whole batch
    // lets a failure undo this batch alone.
    const bool begin = !m_inTransaction;
    if (begin) {
        PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
        sent.push_back({Step::Begin});
    }
    PQsendQueryParams(conn, "SAVEPOINT kv_stmt", 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent.push_back({Step::Savepoint});
    for (int i = 0; i < statements.size(); ++i) {
        const KvStatement &statement = statements.at(i);
        const int count = int(statement.values.size());
        // The cache is keyed by statement text: text already prepared on this connection, or
        // earlier in this batch, reuses its name. preparedNow is needed because m_prepared is
        // filled only once the replies arrive.
        QByteArray name = m_prepared.value(statement.sql, preparedNow.value(statement.sql));
        if (name.isEmpty()) {
            name = "kv_apply_" + QByteArray::number(++m_preparedCount);
            preparedNow.insert(statement.sql, name);
            // Parameter types are left to the server (null type list); count gives how many
            // placeholders the statement has.
            PQsendPrepare(conn, name.constData(), numberedPlaceholders(statement.sql).constData(),
                          count, nullptr);
            sent.push_back({Step::Prepare, i});
        }
        names[size_t(i)] = name;
        bound.push_back(std::make_unique<KvPgValues>(statement.values));
        const KvPgValues &values = *bound.back();
        PQsendQueryPrepared(conn, name.constData(), count, values.values.data(),
                            values.lengths.data(), values.formats.data(), 0);
        sent.push_back({Step::Run, i});
    }
    PQsendQueryParams(conn, "RELEASE SAVEPOINT kv_stmt", 0, nullptr, nullptr, nullptr, nullptr,
                      0);
    sent.push_back({Step::Release});
    // The sync closes the pipeline. The server answers each sent item in order, then the sync.
    PQpipelineSync(conn);

    bool failed = false;
    bool began = false;
    bool savepointMade = false;
    const int last = int(statements.size()) - 1;
    // Replies pair with sent one by one; a null reply means nothing more came, and the pairing
    // stops.
    for (const Sent &s : sent) {
        PGresult *r = PQgetResult(conn);
        if (!r)
            break;
        const ExecStatusType status = PQresultStatus(r);
        const bool done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (s.step == Step::Begin && done)
            began = true;
        if (s.step == Step::Savepoint && done)
            savepointMade = true;
        // A prepared statement outlives a failed execution and even a rollback.
        if (s.step == Step::Prepare && done)
            m_prepared.insert(statements.at(s.statement).sql, names[size_t(s.statement)]);
        // After the first error the pipeline aborts the rest, so only the first fatal reply is
        // kept as the message.
        if (status == PGRES_FATAL_ERROR && !failed) {
            failed = true;
            result.serverMessage = resultMessage(r, conn, &result.detail, &result.sqlState);
        } else if (s.step == Step::Run && s.statement == last && !failed) {
            result.rowsAffected = QByteArray(PQcmdTuples(r)).toInt();
            if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0 &&
                !PQgetisnull(r, 0, 0))
                result.firstValue = QString::fromUtf8(PQgetvalue(r, 0, 0));
        }
        PQclear(r);
        while (PGresult *rest = PQgetResult(conn)) // the NULL that ends each query's results
            PQclear(rest);
    }
    // The synchronisation point ends the pipeline.
    while (PGresult *r = PQgetResult(conn)) {
        // Results are read up to the sync reply, so none of this batch is left for the next call.
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            break;
    }
    // Whatever happened, the connection must not stay in pipeline mode: a broken one cannot
    // leave it and counts as lost.
    const bool stuck = !leavePipeline(conn);
    // As in runStatement, a BEGIN that succeeded counts even if later steps failed.
    if (began) {
        m_inTransaction = true;
        ++m_transactionSerial;
        if (monitorOn())
            LogEvent(QStringLiteral("Begin transaction "));
    }

    // A broken connection fails the batch even when every reply looked good.
    if (failed || stuck || PQstatus(conn) == CONNECTION_BAD) {
        if (result.serverMessage.isEmpty())
            result.serverMessage = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        if (stuck)
            handleLostConnection(result.serverMessage);
        if (checkConnectionLost(result.serverMessage, result.sqlState)) {
            result.connectionLost = true;
            result.message = NoConnectionText; // reported once by the session
            return result;
        }
        result.message = ServerErrorText(result.sqlState, result.serverMessage, result.detail);
        if (result.message != result.serverMessage)
            LogError(result.detail.isEmpty()
                         ? result.serverMessage
                         : result.serverMessage + QLatin1Char(' ') + result.detail);
        // The failed batch is undone back to the savepoint, which keeps earlier work of the
        // transaction; a transaction begun here is rolled back whole.
        if (savepointMade)
            simple(QStringLiteral("ROLLBACK TO SAVEPOINT kv_stmt"));
        else if (began)
            Rollback();
        return result;
    }
    result.ok = true;
    return result;
}

QVariant KvSession::selectValue(const QString &sql, const QVariantList &values, bool *ok,
                                QString *error)
{
    QSqlQuery query(database());
    // Only the first column of the first row is read. An empty QVariant comes back on failure or
    // when there are no rows, and ok tells those apart.
    query.setForwardOnly(true);
    const bool done = run(query, sql, values, error, false);
    if (ok)
        *ok = done;
    if (done && query.next())
        return query.value(0);
    return {};
}

QStringList KvSession::splitStatements(const QString &text)
{
    // Splits a script at each ';' outside quoted text, comments and dollar-quoted bodies; each
    // comment is replaced by a blank.
    QStringList pieces;
    QString current;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // at answers a null character past the end, so a lookahead past the last character compares
    // false.
    auto at = [&](qsizetype k) { return k < n ? text[k] : QChar(); };
    while (i < n) {
        const QChar c = text[i];
        // Quoted text is copied whole, with any ';' inside it. An unclosed quote takes the rest of
        // the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            current += text.mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end; // the comment goes, its line break stays
            current += QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += QLatin1Char(' ');
        } else if (c == QLatin1Char('$')) {
            // A dollar-quoted body: $tag$ ... $tag$ (a tag is empty or a name).
            qsizetype k = i + 1;
            while (k < n && (text[k].isLetterOrNumber() || text[k] == QLatin1Char('_')))
                ++k;
            // A '$' followed by a digit is a parameter such as $1, not a tag. "$$" (empty tag) or
            // "$body$" opens a body that runs to the same tag, semicolons included.
            if (k < n && text[k] == QLatin1Char('$') && !(k > i + 1 && text[i + 1].isDigit())) {
                const QString tag = text.mid(i, k - i + 1);
                const qsizetype end = text.indexOf(tag, k + 1);
                const qsizetype stop = end < 0 ? n : end + tag.size();
                current += text.mid(i, stop - i);
                i = stop;
            } else {
                current += c;
                ++i;
            }
        } else if (c == QLatin1Char(';')) {
            // Each piece is trimmed. "a;;b" gives "a", "" and "b", and the empty piece is dropped
            // below.
            pieces << current.trimmed();
            current.clear();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    pieces << current.trimmed();
    pieces.removeAll(QString());
    return pieces;
}

bool KvSession::ExecSql(const QString &text)
{
    if (!isConnected()) {
        LogError(NoConnectionText);
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    bool result = true;
    // Each piece runs as a change, so the first opens a transaction; ExecSql itself does not
    // commit it.
    const QStringList pieces = splitStatements(text);
    for (int i = 0; i < pieces.size(); ++i) {
        QSqlQuery query(database());
        QString error;
        QString state;
        if (!runStatement(query, pieces[i], {}, &error, &state, true)) {
            LogError(error);
            result = false;
            if (m_lost)
                break; // reported once by the session
            // The transaction is rolled back before the report, so the statements that already ran
            // are undone too.
            Rollback();
            // the server's words are in the log
            ShowBugReport(ServerErrorText(state, error, error) + QLatin1Char('\r') + pieces[i]);
            LogError(pieces[i]);
            break;
        }
        if (i + 1 < pieces.size()) {
            // Pending events run between statements. If they leave the session disconnected, the
            // script stops.
            QCoreApplication::processEvents();
            if (!isConnected()) {
                result = false;
                break;
            }
        }
    }
    if (m_debugMode) {
        // Example: 1530 ms logs "time1.53 с.".
        const double seconds = timer.elapsed() / 1000.0;
        LogEvent(QStringLiteral("time") + QString::number(seconds, 'g', QLocale::FloatingPointShortest)
                 + QStringLiteral(" с."));
    }
    return result;
}

void KvSession::endTransaction(bool committed, const QString &reason)
{
    m_inTransaction = false;
    if (committed)
        Q_EMIT workCommitted();
    else
        Q_EMIT workRolledBack(reason);
}

bool KvSession::CommitWork()
{
    // Inside a unit of work nothing is committed here; the answer only tells whether the unit is
    // still intact.
    if (m_unitDepth > 0)
        return !m_unitFailed; // the outermost unit of work commits
    // With no transaction open there is nothing to commit, so this succeeds unless the connection
    // was lost.
    if (!m_inTransaction)
        return !m_lost;
    PGconn *conn = readyConnection();
    // No usable connection means the work is gone, so the loss is reported and the commit fails.
    if (!conn) {
        handleLostConnection(NoConnectionText);
        m_lastCommitError = NoConnectionText;
        return false;
    }
    PGresult *r = PQexec(conn, "COMMIT");
    // A transaction the server had aborted answers COMMIT with ROLLBACK and no error.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK && qstrcmp(PQcmdStatus(r), "COMMIT") == 0;
    QString error;
    QString detail;
    QString state;
    if (!ok) {
        error = resultMessage(r, conn, &detail, &state);
        // A ROLLBACK answer carries no error text, so a fixed text stands in.
        if (error.isEmpty())
            error = QStringLiteral("Сервер отменил транзакцию");
    }
    PQclear(r);
    if (ok) {
        if (monitorOn())
            LogEvent(QStringLiteral("Commit transaction "));
        endTransaction(true, {});
        return true;
    }
    m_lastCommitError = ServerErrorText(state, error, detail); // the server's words: the log
    if (monitorOn())
        LogEvent(error);
    LogError(error);
    // A commit lost together with the connection is reported once, as the loss, not as a refused
    // commit.
    if (checkConnectionLost(error, state)) {
        m_lastCommitError = NoConnectionText;
        return false; // reported once as the lost connection
    }
    // m_inTransaction is cleared and listeners learn of the rollback.
    endTransaction(false, error);
    ShowError(QStringLiteral("Изменения не записаны: сервер не принял их.\n%1\n"
                             "Они остались в окнах программы и будут записаны при следующем "
                             "сохранении.")
                  .arg(m_lastCommitError));
    return false;
}

void KvSession::Rollback()
{
    // A rollback inside a unit of work fails the unit, so its outermost commit will not commit
    // later steps.
    if (m_unitDepth > 0)
        m_unitFailed = true;
    if (!m_inTransaction)
        return;
    // Without a usable connection no ROLLBACK is sent, and the loss check below decides how the
    // transaction ends.
    if (PGconn *conn = readyConnection())
        PQclear(PQexec(conn, "ROLLBACK"));
    if (monitorOn())
        LogEvent(QStringLiteral("Rollback transaction "));
    // On a loss, handleLostConnection has already emitted workRolledBack if a transaction was
    // open; otherwise the rollback is announced here.
    if (!checkConnectionLost())
        endTransaction(false, QStringLiteral("Rollback"));
}

void KvSession::LogEvent(const QString &text)
{
    m_eventLog.add(text);
}

void KvSession::LogError(const QString &message)
{
    LogEvent(QStringLiteral("ERROR: ") + message);
    // Errors also go to the error log file when one is set.
    if (!m_errorLogFile.isEmpty())
        AppendLogLine(message, m_errorLogFile);
}

void KvSession::ShowBugReport(const QString &text)
{
    // Nothing is shown unless a handler was set.
    if (m_bugReport)
        m_bugReport(text);
}

// ---- unit of work ------------------------------------------------------------------------

KvUnitOfWork::KvUnitOfWork(KvSession &session)
    : m_session(session)
{
    // Only the outermost unit starts with a clean failed flag; nested units share that flag.
    if (m_session.m_unitDepth++ == 0)
        m_session.m_unitFailed = false;
}

KvUnitOfWork::~KvUnitOfWork()
{
    // A unit that was not committed is rolled back when it goes out of scope; after a commit this
    // does nothing.
    rollback();
}

bool KvUnitOfWork::failed() const
{
    return m_session.m_unitFailed;
}

bool KvUnitOfWork::commit()
{
    if (m_done)
        return false;
    m_done = true;
    // An inner commit only leaves the nesting; its answer tells whether the whole unit can still
    // succeed.
    if (--m_session.m_unitDepth > 0)
        return !m_session.m_unitFailed;
    // A failed unit is rolled back at the outermost level, and the flag is cleared for the next
    // unit.
    if (m_session.m_unitFailed) {
        m_session.m_unitFailed = false;
        m_session.Rollback();
        return false;
    }
    return m_session.CommitWork();
}

void KvUnitOfWork::rollback()
{
    if (m_done)
        return;
    m_done = true;
    // An inner rollback marks the shared flag so the outer commit fails, and the server
    // transaction is rolled back at once through Rollback. The outermost rollback leaves the flag
    // clear for the next unit.
    const bool outermost = --m_session.m_unitDepth == 0;
    if (!outermost)
        m_session.m_unitFailed = true;
    m_session.Rollback();
    if (outermost)
        m_session.m_unitFailed = false;
}
