/*
 * Implements the server data module around one KvSession. The constructor sets the session's debug
 * flags, error log file and bug report box, and copies event log lines into that file. DbLogON
 * signs in in a fixed order: PrepareConnection reads the connection description, the session
 * opens, the schema version is checked, the date style is set and GetUserId looks up the user. Any
 * failure leaves a reason for the user in m_connectFailure. The owner paths (CheckOwnerPassword,
 * UpdateDbStructure) get their parameters from ownerParams, which starts from the same m_params.
 */
#include "dmuRDM.h"

#include "AppVars.h"
#include "BugReport.h"
#include "DbVersion.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_ServerMessages.h"
#include "UdlFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>

// Set by every constructor, so the module built last is the one published; a destructor clears it
// only while it still names that object.
TDMR *DMR = nullptr;

namespace {

// Picks the login's APP_USER row with the latest VALID_TO; the one bound parameter is the
// upper-cased name from GetLoginName.
const QString UserIdSql = QStringLiteral(
    "select USER_ID from ZOLT.APP_USER U1 where U1.LOGIN_NAME = ? and U1.VALID_TO = "
    "(select MAX(VALID_TO) from ZOLT.APP_USER U2 where U1.LOGIN_NAME = U2.LOGIN_NAME)");

} // namespace

TDMR::TDMR(QObject *parent)
    : QObject(parent)
{
    // Read here once; DbLogON sets both flags again before each connection, so a later change of
    // DebugMode or SqlMonitorOn takes effect at the next sign-in.
    m_session.setDebugMode(DebugMode);
    m_session.setSqlMonitor(SqlMonitorOn);
    const QString logFile = DefaultErrorLogFile();
    // The log file's folder is created before the session is given the path, so the folder exists
    // before any line is written.
    QDir().mkpath(QFileInfo(logFile).absolutePath());
    m_session.setErrorLogFile(logFile);
    m_session.setBugReportHandler([](const QString &text) { ShowBugReport(text); });
    // The log file keeps what the event log shows (errors are written by LogError itself,
    // with their statements), so that a problem report can carry the recent history.
    connect(&m_session.eventLog(), &EventLog::lineAdded, this, [this](const QString &line) {
        // Error lines are skipped because LogError writes them itself, with their statements.
        // Empty lines are skipped too, which keeps writeLogFile's line.at(0) from reading an empty
        // string.
        if (!line.isEmpty() && !line.startsWith(QLatin1String("ERROR: ")))
            writeLogFile(line);
    });
    DMR = this;
}

TDMR::~TDMR()
{
    m_session.close();
    if (DMR == this)
        DMR = nullptr;
}

QString TDMR::DefaultErrorLogFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tervalon/korvel/korvel.log");
}

void TDMR::writeLogFile(const QString &line)
{
    // Nothing is written while the session has no log file set.
    if (m_session.errorLogFile().isEmpty())
        return;
    // A line's own first character must not read as a layout mark of the writer.
    const bool marked = QStringLiteral("!-=").contains(line.at(0));
    AppendLogLine(marked ? QLatin1Char(' ') + line : line, m_session.errorLogFile());
}

QString TDMR::DateStyleStatement(const QString &longDateFormat)
{
    const QString format = longDateFormat.trimmed().toUpper();
    // Each index is the first position of that letter in the upper-cased format, or -1 when the
    // letter is absent.
    const int d = format.indexOf(QLatin1Char('D'));
    const int m = format.indexOf(QLatin1Char('M'));
    const int y = format.indexOf(QLatin1Char('Y'));
    QString style = QStringLiteral("SQL, DMY");
    // Checked in this order. "YYYY-MM-DD" gives y=0, m=5, d=8, so ISO, YMD. "MM/DD/YYYY" gives m=0
    // < d=3, so SQL, MDY. "DD.MM.YYYY" fails both tests and holds a dot, so German, DMY.
    // "DD/MM/YYYY" falls through to SQL, DMY. A format without D never matches the first two
    // tests, since the comparison with -1 fails.
    if (y >= 0 && y < d && y < m)
        style = QStringLiteral("ISO, YMD");
    else if (m >= 0 && m < d)
        style = QStringLiteral("SQL, MDY");
    else if (format.contains(QLatin1Char('.')))
        style = QStringLiteral("German, DMY");
    return QStringLiteral("SET DateStyle TO '%1'").arg(style);
}

bool TDMR::PrepareConnection(const QString &userName, const QString &password,
                             const QString &dataBase, QString *error)
{
    // The name, password and database are stored before the file is read, so a missing file still
    // leaves the new identity in place.
    m_session.close();
    SetLoginName(userName);
    LogonPassword = password;
    SetDataBaseName(dataBase);
    const QString file = Udl::fileForDatabase(ConnectionsPath, dataBase);
    ConnectionParams params;
    if (!Udl::readFile(file, &params, error))
        return false;
    // Whatever the file says about the user and password is replaced by the name and password
    // typed at sign-in.
    params.userName = GetLoginName();
    params.password = password;
    // m_params changes only after a successful read; a failed read keeps the previous parameters.
    m_params = params;
    return true;
}

void TDMR::SetLoginName(const QString &name)
{
    // An open connection is closed and reopened with m_params so that it runs under the new name;
    // a closed one only stores the name.
    const bool wasOpen = m_session.isConnected();
    if (wasOpen)
        m_session.close();
    m_loginName = name.toUpper();
    m_params.userName = m_loginName;
    if (wasOpen)
        m_session.open(m_params);
}

bool TDMR::DbLogON(const QString &userName, const QString &password, const QString &dataBase)
{
    bool result = false;
    // Cleared first, so after a successful sign-in it is empty.
    m_connectFailure.clear();
    try {
        m_session.close();
        // Reapplied at each sign-in, so flags changed since the constructor take effect.
        m_session.setDebugMode(DebugMode);
        m_session.setSqlMonitor(SqlMonitorOn);
        QString error;
        if (!PrepareConnection(userName, password, dataBase, &error)) {
            LogError(error);
            // The user sees the database name and the description file that was looked for; the
            // reader's own error goes only to the log.
            m_connectFailure =
                QStringLiteral("Нет описания соединения с базой данных «%1» (файл %2).")
                    .arg(dataBase, Udl::fileForDatabase(ConnectionsPath, dataBase));
            return false;
        }
        // A failure to open is logged by the session itself.
        m_session.open(m_params, &error);
        result = m_session.isConnected();
        if (!result)
            m_connectFailure = ConnectionFailureText(error);
        if (result) {
            m_dbmsName = QStringLiteral("PostgreSQL");
            m_dbmsVersion = m_session.serverVersion();
            // The owner is the one who brings the schema up to date: no warning for it.
            if (GetLoginName() != SchemaOwner && !CheckDbVersion())
                Prompts::current().message(Prompts::Kind::Info, DbVersionWarningText());
            // The server is given the program's LongDateFormat order. If this or the user lookup
            // fails, the result is false, yet the connection opened above is not closed here.
            result = ExecSql(DateStyleStatement(LongDateFormat));
            if (result)
                result = GetUserId();
        }
        if (result)
            writeLogFile(QStringLiteral("Вход в систему: %1@%2").arg(GetLoginName(), dataBase));
    } catch (const std::exception &e) {
        // Any std::exception from the steps above becomes a logged failure, with its message kept
        // as the reason.
        LogError(QString::fromLocal8Bit(e.what()));
        m_connectFailure = QString::fromLocal8Bit(e.what());
        result = false;
    }
    return result;
}

bool TDMR::DbLogOut()
{
    // The sign-out line names m_dataBaseName from the last SetDataBaseName, and is written only
    // while still connected.
    if (m_session.isConnected())
        writeLogFile(QStringLiteral("Выход из системы: %1@%2").arg(GetLoginName(), m_dataBaseName));
    m_session.close();
    // Reset so that CurrentUserId reads -1 after sign-out.
    m_session.setSignedInUserId(-1);
    QCoreApplication::processEvents();
    return !m_session.isConnected();
}

bool TDMR::Get_DatabaseConnectStatus() const
{
    return m_session.isConnected();
}

bool TDMR::GetUserId()
{
    // Without a connection nothing is queried and CurrentUserId keeps its value.
    if (!m_session.isConnected())
        return false;
    bool ok = false;
    QString error;
    const QVariant id = m_session.selectValue(UserIdSql, {GetLoginName()}, &ok, &error);
    bool result = false;
    // Three outcomes: a failed query is logged and leaves the id unchanged; no row sets -1; a row
    // sets its id and is the only true result.
    if (!ok) {
        LogError(error);
    } else if (id.isNull()) {
        m_session.setSignedInUserId(-1);
    } else {
        m_session.setSignedInUserId(id.toInt());
        result = true;
    }
    // Committed whatever the outcome, so the lookup ends its unit of work.
    CommitWork();
    return result;
}

bool TDMR::CheckDbVersion()
{
    QString error;
    const bool passed = ::CheckDbVersion(m_session, &error);
    // An error text is logged even when the check passed.
    if (!error.isEmpty())
        LogError(error);
    return passed;
}

bool TDMR::SetDbVersion()
{
    QString error;
    const bool done = ::SetDbVersion(m_session, &error);
    if (!done)
        LogError(error);
    return done;
}

bool TDMR::ownerParams(ConnectionParams &params, QString *error)
{
    // Starts from the session's own parameters. An empty database means no sign-in has prepared
    // them yet, so the description file of LogonDataBase is read instead.
    params = m_params;
    if (!params.database.isEmpty())
        return true;
    QString why;
    if (Udl::readFile(Udl::fileForDatabase(ConnectionsPath, LogonDataBase), &params, &why))
        return true;
    LogError(why);
    if (error)
        *error = why;
    return false;
}

bool TDMR::CheckOwnerPassword(const QString &ownerPassword, QString *error)
{
    ConnectionParams params;
    if (!ownerParams(params, error))
        return false;
    // A separate session, so a refused password leaves m_session untouched; the probe goes away on
    // return.
    KvSession probe;
    QString why;
    if (OpenOwnerSession(probe, params, ownerPassword, &why))
        return true;
    // A wrong password is recognized by comparing the reason with the text ConnectionFailureText
    // gives for an authentication failure; any other reason is shown with the connection error.
    const bool wrongPassword = why == ConnectionFailureText(QStringLiteral("authentication failed"));
    const QString text =
        wrongPassword
            ? QStringLiteral("Пароль владельца схемы %1 неверен. Структура данных не обновлена, "
                             "работа продолжается.")
                  .arg(SchemaOwner)
            : QStringLiteral("Нет соединения с сервером БД под именем владельца схемы %1.\n%2")
                  .arg(SchemaOwner, why);
    LogError(text);
    if (error)
        *error = text;
    return false;
}

DbUpgradeResult TDMR::UpdateDbStructure(const QString &ownerPassword,
                                        const DbUpgradeProgress &progress)
{
    DbUpgradeResult result;
    ConnectionParams params;
    if (!ownerParams(params, &result.error))
        return result;
    // The user's connection is closed before the owner's opens on the same session; if the owner's
    // open fails, the session stays closed.
    m_session.close();
    QString error;
    if (!OpenOwnerSession(m_session, params, ownerPassword, &error)) {
        result.error =
            QStringLiteral("Нет соединения с сервером БД под именем владельца схемы %1.\n%2")
                .arg(SchemaOwner, error);
        LogError(result.error);
        return result;
    }
    // The upgrade's own result, with its steps or error, is returned as is.
    return ::UpdateDbStructure(m_session, progress);
}
