/*
 * Gives each test program fresh PostgreSQL databases cloned from the cluster's template and works
 * on them as the schema owner. Every owner session is a Qt named connection
 * "testowner_<database>", opened by ownerConnection on first use and reused afterwards. The
 * constructor uses the session on "postgres" to drop any leftover and create the copy, and
 * execAsOwner and valueAsOwner use the session on the copy. The destructor removes that session
 * before dropping the database. writeUdl describes the copy in a connection file that the
 * program's sign-in reads.
 */
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

const char *TemplateName = "korvel_template";

QSqlDatabase ownerConnection(const QString &database)
{
    // A failed open is not reported here: callers see it through isOpen or failing queries.
    // Because the connection stays closed, the next call tries to open it again.
    const QString connectionName = QStringLiteral("testowner_") + database;
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    if (!db.isOpen()) {
        db.setHostName(TestDatabase::host());
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("ZOLT"));
        db.setPassword(TestDatabase::ownerPassword());
        db.open();
    }
    return db;
}

} // namespace

// The schema owner's password, generated when the cluster was made and kept in the owner's
// file inside the cluster folder (readable by the account that runs the tests).
QString TestDatabase::ownerPassword()
{
    // Read once per process; an unreadable file leaves the empty password for every later call.
    static const QString password = [] {
        QFile file(QDir(TestDatabase::host()).filePath(QStringLiteral("owner.password")));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readLine()).trimmed();
    }();
    return password;
}

QString TestDatabase::host()
{
    return qEnvironmentVariable("KORVEL_TEST_PGHOST");
}

TestDatabase::TestDatabase(const QString &suffix)
{
    if (host().isEmpty()) {
        m_error = QStringLiteral("KORVEL_TEST_PGHOST is not set: run the tests through ctest");
        return;
    }
    // Lower case with '_' because the name goes into SQL unquoted, where PostgreSQL folds case:
    // "Tst-Paging" with pid 4242 makes "t_tst_paging_4242_1" for its first database.
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).baseName().toLower();
    program.replace(QLatin1Char('-'), QLatin1Char('_'));
    // A number of its own for each database of the process: a drop that failed under load
    // (the server still ending the last connection) cannot make the next create collide.
    static int made = 0;
    m_name = QStringLiteral("t_%1_%2_%3")
                 .arg(program)
                 .arg(QCoreApplication::applicationPid())
                 .arg(++made);
    if (!suffix.isEmpty())
        m_name += QLatin1Char('_') + suffix.toLower();
    QSqlDatabase admin = ownerConnection(QStringLiteral("postgres"));
    if (!admin.isOpen()) {
        m_error = admin.lastError().text();
        return;
    }
    QSqlQuery q(admin);
    // The result is ignored; FORCE ends any session still on a leftover database of that name.
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    if (!q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, TemplateName)))
        m_error = q.lastError().text();
}

TestDatabase::~TestDatabase()
{
    // Nothing was created when the host was unset.
    if (m_name.isEmpty())
        return;
    const QString own = QStringLiteral("testowner_") + m_name;
    if (QSqlDatabase::contains(own)) {
        QSqlDatabase::database(own, false).close();
        QSqlDatabase::removeDatabase(own);
    }
    QSqlDatabase admin = ownerConnection(QStringLiteral("postgres"));
    QSqlQuery q(admin);
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

ConnectionParams TestDatabase::params(const QString &user, const QString &password) const
{
    ConnectionParams p;
    p.host = host();
    p.database = m_name;
    p.userName = user;
    p.password = password;
    return p;
}

bool TestDatabase::execAsOwner(const QString &sql, QString *error) const
{
    QSqlDatabase db = ownerConnection(m_name);
    QSqlQuery q(db);
    // Statements run one by one with no enclosing transaction, so those before a failing one stay
    // applied.
    for (const QString &statement : KvSession::splitStatements(sql)) {
        if (!q.exec(statement)) {
            if (error)
                *error = q.lastError().text();
            qWarning("execAsOwner: %s\n%s", qPrintable(q.lastError().text()),
                     qPrintable(statement));
            return false;
        }
    }
    return true;
}

QVariant TestDatabase::valueAsOwner(const QString &sql) const
{
    QSqlQuery q(ownerConnection(m_name));
    // The first column of the first row; an invalid QVariant when the query fails or returns no
    // rows.
    if (q.exec(sql) && q.next())
        return q.value(0);
    return {};
}

QString TestDatabase::writeUdl(const QString &folder, const QString &baseName) const
{
    QDir().mkpath(folder);
    const QString fileName = QDir(folder).filePath(baseName + QStringLiteral(".udl"));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    const QString text = QStringLiteral("[oledb]\r\n"
                                        "; Everything after this line is an OLE DB initstring\r\n"
                                        "Provider=PostgreSQL;Data Source=%1;Initial Catalog=%2\r\n")
                             .arg(host(), m_name);
    // UTF-16 little-endian with its byte-order mark: each character goes out as its low byte and
    // then its high byte, so 'A' becomes 41 00.
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    file.write(bytes);
    return fileName;
}
