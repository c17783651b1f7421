/*
 * Keeps application user rows and the database login roles behind them. The refusal checks only
 * look at strings; each operation first checks the connection, opens a KvUnitOfWork, runs its
 * statements and ends through finishWork, which commits or rolls back. A password is turned into a
 * SCRAM verifier by libpq on the session's own connection (rolePassword), quoted, and sent by
 * runWithPassword so the SQL monitor shows it masked. AddAppUser takes a transaction advisory lock
 * before it picks the next USER_ID, and the read-only queries end with session.CommitWork().
 */
#include "AppUsers.h"

#include "AppVars.h"
#include "KV_ServerMessages.h"
#include "KV_db.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {

// Used both by the check and by the refusal text, so a plain name of 41 characters is refused and
// the message says 40.
constexpr int MaxLoginLength = 40;
const QString NotConfirmed = QStringLiteral("Пароль не подтвержден");

// APP_USER keys are MAX+1; the lock is the one every MAX+1 key of the table takes.
const QString AppUserLockSql = QStringLiteral("select pg_advisory_xact_lock(hashtext(?))");
// hashtext turns this key into the lock number. Each MAX+1 insert into APP_USER must lock the same
// key, or two of them could pick the same USER_ID. The transaction lock is released when the unit
// ends.
const QString AppUserLockKey = QStringLiteral("zolt.app_user");

// Sets the caller's error only when one was passed and also returns the reason, so it can be used
// either way.
QString fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return why;
}

// The identifier and the literal as the client library quotes them for this connection.
bool quoted(PGconn *conn, const QByteArray &text, bool identifier, QByteArray &out)
{
    // PQescapeIdentifier double-quotes and PQescapeLiteral single-quotes, both by this
    // connection's encoding. Null means failure, and out is left untouched.
    char *q = identifier ? PQescapeIdentifier(conn, text.constData(), size_t(text.size()))
                         : PQescapeLiteral(conn, text.constData(), size_t(text.size()));
    if (!q)
        return false;
    out = QByteArray(q);
    // The buffer belongs to libpq, so it is freed with PQfreemem after it has been copied.
    PQfreemem(q);
    return true;
}

// The quoted role (or CURRENT_USER) and the password as a quoted SCRAM verifier: the clear
// password never travels to the server.
struct RolePassword
{
    QByteArray role;
    QByteArray verifier;

    // Joins pieces that are already quoted. For example, "ALTER ROLE " with role CURRENT_USER
    // becomes ALTER ROLE CURRENT_USER PASSWORD followed by the quoted verifier.
    QString statement(const char *head, const char *tail = "") const
    {
        return QString::fromUtf8(QByteArray(head) + role + " PASSWORD " + verifier + tail);
    }
    // The same statement as the SQL monitor shows it.
    QString shown(const char *head, const char *tail = "") const
    {
        return QString::fromUtf8(QByteArray(head) + role + " PASSWORD '********'" + tail);
    }
};

// libpq's failure: its words go to the log, the user reads a sentence.
void libraryFailure(KvSession &session, PGconn *conn, QString *error)
{
    const QString words = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    // If the session treats the text as a lost connection, it is not logged again here; in both
    // cases the user gets the sentence from ServerErrorText.
    if (!session.checkConnectionLost(words))
        session.LogError(words);
    fail(error, ServerErrorText({}, words));
}

// With currentUser the role stays CURRENT_USER and the name is never quoted, which is how
// ChangeUserPassword passes an empty name.
bool rolePassword(KvSession &session, const QString &role, const QString &password,
                  bool currentUser, RolePassword &out, QString *error)
{
    PGconn *conn = session.pgConnection();
    if (!conn) {
        fail(error, QStringLiteral("Нет соединения с сервером БД"));
        return false;
    }
    const QByteArray name = role.toUtf8();
    char *hash = PQencryptPasswordConn(conn, password.toUtf8().constData(), name.constData(),
                                       "scram-sha-256");
    if (!hash) {
        libraryFailure(session, conn, error);
        return false;
    }
    // The default is kept only for the session's own account; a named role replaces it with the
    // quoted identifier.
    out.role = "CURRENT_USER";
    const bool ok = quoted(conn, QByteArray(hash), false, out.verifier) &&
                    (currentUser || quoted(conn, name, true, out.role));
    // Freed on both outcomes, after quoted has copied it.
    PQfreemem(hash);
    if (!ok) {
        libraryFailure(session, conn, error);
        return false;
    }
    return true;
}

// Runs a statement that carries a password verifier; the SQL monitor shows it masked.
bool runWithPassword(KvSession &session, const QString &sql, const QString &shown, QString *why)
{
    // The masked text is recorded first, and then monitoring is switched off so the real verifier
    // is not recorded. It is switched back on whether or not the run succeeded.
    const bool monitor = session.monitorOn();
    if (monitor) {
        session.monitorStatement(shown, {});
        session.setSqlMonitor(false);
    }
    QSqlQuery query(session.database());
    const bool ok = session.run(query, sql, {}, why, true);
    if (monitor)
        session.setSqlMonitor(true);
    return ok;
}


bool connected(KvSession &session, QString *error)
{
    if (session.isConnected())
        return true;
    fail(error, QStringLiteral("Нет соединения с сервером БД"));
    return false;
}

// Ends the unit of work: rolled back with the reason when its statements failed, else
// committed (a refused commit answers the server's reason).
bool finishWork(KvSession &session, KvUnitOfWork &work, bool ok, const QString &why, QString *error)
{
    // On failure the reason is set before the rollback, so a caller sees the statement's reason
    // and not a later one.
    if (!ok) {
        fail(error, why);
        work.rollback();
        return false;
    }
    // A refused commit is not rolled back here; its reason comes from lastCommitError.
    if (!work.commit()) {
        fail(error, session.lastCommitError());
        return false;
    }
    return true;
}

} // namespace

bool IsProtectedLogin(const QString &login)
{
    // Trimmed and upper-cased, so " zolt " counts as protected too.
    const QString name = login.trimmed().toUpper();
    return name == QLatin1String("SYSTEM") || name == QLatin1String("ZOLT");
}

QString ProtectedLoginRefusal(const QString &login)
{
    if (!IsProtectedLogin(login))
        return {};
    return QStringLiteral("Пользователя \"%1\" удалить нельзя").arg(login.trimmed().toUpper());
}

QString LoginNameRefusal(const QString &login)
{
    // Matched after upper-casing, so "ab_1" passes as AB_1, while "1AB" and "AB-1" fail.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    const QString name = login.toUpper();
    if (name.size() <= MaxLoginLength && plain.match(name).hasMatch())
        return {};
    return QStringLiteral("Имя пользователя «%1» не подходит: оно должно начинаться с латинской "
                          "буквы и состоять из латинских букв, цифр и знака «_», не длиннее %2 "
                          "знаков.")
        .arg(login)
        .arg(MaxLoginLength);
}

QString NewDbUserRefusal(const QString &login, const QString &password, const QString &confirm)
{
    // An empty login gets the confirmation message, not the login rule's. Example: login "anna"
    // with password and confirm both "Anna" is refused, because "ANNA" equals "ANNA".
    if (login.isEmpty() || password.size() < 4 || password != confirm ||
        password.toUpper() == login.toUpper())
        return NotConfirmed;
    return LoginNameRefusal(login);
}

bool PasswordChangeConfirmed(const QString &oldTyped, const QString &sessionPassword,
                             const QString &newPassword, const QString &confirm)
{
    return PasswordChangeRefusal(oldTyped, sessionPassword, newPassword, confirm).isEmpty();
}

QString PasswordChangeRefusal(const QString &oldTyped, const QString &sessionPassword,
                              const QString &newPassword, const QString &confirm)
{
    // A case-sensitive comparison, checked before the confirmation, so a wrong old password hides
    // a differing confirmation.
    if (oldTyped != sessionPassword)
        return QStringLiteral("Прежний пароль введен неверно");
    return newPassword == confirm ? QString() : NotConfirmed;
}

bool GetSysUsersList(KvSession &session, QStringList &list, QString *error)
{
    // Cleared first, so the list is empty whenever false is returned.
    list.clear();
    if (!connected(session, error))
        return false;
    QSqlQuery query(session.database());
    QString why;
    // Roles with lower-case letters never match upper(rolname). coalesce keeps a null LOGIN_NAME
    // from making NOT IN yield no rows.
    const bool ok =
        session.run(query,
                    QStringLiteral("select r.rolname from pg_catalog.pg_roles r "
                                   "where r.rolcanlogin and r.rolname = upper(r.rolname) "
                                   "and r.rolname not in (select coalesce(LOGIN_NAME, '') "
                                   "from zolt.APP_USER where VALID_TO = ?) order by r.rolname"),
                    {InfiniteDate}, &why, false);
    if (!ok) {
        fail(error, why);
        return false;
    }
    while (query.next()) {
        // Protected accounts are removed here rather than in the query.
        if (!IsProtectedLogin(query.value(0).toString()))
            list << query.value(0).toString();
    }
    session.CommitWork();
    return true;
}

bool MayCreateDbUsers(KvSession &session)
{
    if (!session.isConnected())
        return false;
    bool ok = false;
    // When the query fails, ok stays false and the answer is false, whatever may holds.
    const QVariant may = session.selectValue(
        QStringLiteral("select r.rolcreaterole or r.rolsuper from pg_catalog.pg_roles r "
                       "where r.rolname = current_user"),
        {}, &ok);
    session.CommitWork();
    return ok && may.toBool();
}

bool AddAppUser(KvSession &session, const QString &login, QString *error)
{
    // The row gets the trimmed upper-case name; the rule is checked on the trimmed text, which
    // LoginNameRefusal upper-cases itself.
    const QString name = login.trimmed().toUpper();
    if (!connected(session, error))
        return false;
    if (const QString why = LoginNameRefusal(login.trimmed()); !why.isEmpty()) {
        fail(error, why);
        return false;
    }
    if (IsProtectedLogin(name)) {
        fail(error, QStringLiteral("Учетная запись %1 не может быть пользователем системы")
                        .arg(name));
        return false;
    }
    KvUnitOfWork work(session);
    // The lock in a statement of its own: the insert after it sees the rows of an
    // administrator who held it.
    const KvExecResult lock = session.execute(AppUserLockSql, {AppUserLockKey});
    // MAX+1 is computed inside the insert. The NOT EXISTS makes a login that already has a current
    // row insert nothing. When the lock failed, its own result is passed on, so its message
    // becomes the reason.
    const KvExecResult insert =
        lock.ok ? session.execute(
                      QStringLiteral(
                          "insert into zolt.APP_USER (USER_ID, STATUS_ID, LOGIN_NAME, CREATED, "
                          "VALID_TO) select n.USER_ID, 1, ?::varchar, current_date, ?::date "
                          "from (select coalesce(max(USER_ID), 0) + 1 as USER_ID from "
                          "zolt.APP_USER) n where not exists (select 1 from zolt.APP_USER "
                          "where LOGIN_NAME = ?::varchar and VALID_TO = ?::date)"),
                      {name, InfiniteDate, name, InfiniteDate})
                : lock;
    return finishWork(session, work, insert.ok, insert.message, error);
}

bool DeleteAppUser(KvSession &session, qint64 userId, QString *error)
{
    if (!connected(session, error))
        return false;
    KvUnitOfWork work(session);
    QList<KvStatement> statements;
    // Dependent rows go first and APP_USER last. The batch runs inside the unit, so a failure of
    // any statement rolls back all five.
    for (const QString &sql :
         {QStringLiteral("delete from ZOLT.Tmp_ConstrObjLst where User_Id = ?"),
          QStringLiteral("delete from ZOLT.EventLog where User_Id = ?"),
          QStringLiteral("delete from ZOLT.UsrOper_Lst where User_Id = ?"),
          QStringLiteral("delete from ZOLT.UsrGr_Lst where User_Id = ?"),
          QStringLiteral("delete from ZOLT.App_User where User_Id = ?")})
        statements.append({sql, {userId}});
    const KvExecResult result = session.executeBatch(statements);
    return finishWork(session, work, result.ok, result.message, error);
}

bool CreateDbUser(KvSession &session, const QString &login, const QString &password, QString *error)
{
    const QString name = login.trimmed().toUpper();
    if (const QString why = LoginNameRefusal(login.trimmed()); !why.isEmpty()) {
        fail(error, why);
        return false;
    }
    RolePassword role;
    // Hashing happens before the unit opens, so a libpq failure leaves no transaction to end.
    if (!rolePassword(session, name, password, false, role, error))
        return false;
    KvUnitOfWork work(session);
    QString why;
    QSqlQuery grant(session.database());
    // The GRANT runs only after CREATE ROLE succeeded and names the same quoted identifier. why
    // holds the first failure.
    const bool ok =
        runWithPassword(session, role.statement("CREATE ROLE ", " LOGIN"),
                        role.shown("CREATE ROLE ", " LOGIN"), &why) &&
        session.run(grant, QStringLiteral("GRANT ddl TO ") + QString::fromUtf8(role.role), {}, &why,
                    true);
    return finishWork(session, work, ok, why, error);
}

bool ChangeUserPassword(KvSession &session, const QString &newPassword, QString *error)
{
    // An empty password would leave an account nobody can sign in to.
    if (newPassword.isEmpty()) {
        fail(error, QStringLiteral("Пароль не может быть пустым"));
        return false;
    }
    RolePassword role;
    // Names no role, so the statement alters CURRENT_USER.
    if (!rolePassword(session, QString(), newPassword, true, role, error))
        return false;
    KvUnitOfWork work(session);
    QString why;
    const bool ok =
        runWithPassword(session, role.statement("ALTER ROLE "), role.shown("ALTER ROLE "), &why);
    return finishWork(session, work, ok, why, error);
}

bool ApplyPasswordChange(KvSession &session, const QString &newPassword, QString &logonPassword,
                         QString *error)
{
    // logonPassword changes only after the change has been committed; on failure it keeps the old
    // password.
    if (!ChangeUserPassword(session, newPassword, error))
        return false;
    logonPassword = newPassword;
    session.CommitWork();
    return true;
}
