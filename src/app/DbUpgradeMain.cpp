// korvel-db-upgrade: brings the schema of a database of Корвель up to date, as the
// structure update of the program does, for an administrator upgrading a server.
//
//   korvel-db-upgrade [-h HOST] [-p PORT] [-d DATABASE] [--password-file FILE]
//
// Connects as the schema owner "ZOLT". The owner's password comes from FILE (its first
// line) or from PGPASSWORD; never from the command line. HOST, PORT and DATABASE default
// to PGHOST, PGPORT and PGDATABASE, the database to korvel.

#include "DbUpgrade.h"
#include "DbVersion.h"
#include "KV_db.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int usage()
{
    err() << "usage: korvel-db-upgrade [-h HOST] [-p PORT] [-d DATABASE] "
             "[--password-file FILE]\n"
             "  the owner's password comes from FILE or PGPASSWORD\n";
    err().flush();
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ConnectionParams params;
    params.host = qEnvironmentVariable("PGHOST");
    params.port = qEnvironmentVariableIntValue("PGPORT");
    params.database = qEnvironmentVariable("PGDATABASE", QStringLiteral("korvel"));
    QString passwordFile;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if ((arg == QLatin1String("-h") || arg == QLatin1String("--host")) && hasValue)
            params.host = args.at(++i);
        else if ((arg == QLatin1String("-p") || arg == QLatin1String("--port")) && hasValue)
            params.port = args.at(++i).toInt();
        else if ((arg == QLatin1String("-d") || arg == QLatin1String("--dbname")) && hasValue)
            params.database = args.at(++i);
        else if (arg == QLatin1String("--password-file") && hasValue)
            passwordFile = args.at(++i);
        else
            return usage();
    }

    QString password = qEnvironmentVariable("PGPASSWORD");
    if (!passwordFile.isEmpty()) {
        QFile file(passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            err() << "korvel-db: cannot read the password file " << passwordFile << "\n";
            return 1;
        }
        password = QString::fromUtf8(file.readLine()).trimmed();
    }
    if (password.isEmpty()) {
        err() << "korvel-db: the owner's password is missing (--password-file or PGPASSWORD)\n";
        return 1;
    }

    KvSession session;
    QString error;
    if (!OpenOwnerSession(session, params, password, &error)) {
        err() << "korvel-db: cannot connect as " << SchemaOwner << ": " << error << "\n";
        return 1;
    }
    const DbUpgradeResult result = UpdateDbStructure(session, [](const DbUpgradeStep &step) {
        out() << "korvel-db: step " << step.number << ": " << step.title << "\n";
        out().flush();
    });
    if (!result.ok) {
        err() << "korvel-db: " << result.error << "\n";
        return 1;
    }
    QStringList applied;
    for (int number : result.appliedSteps)
        applied << QString::number(number);
    out() << "korvel-db: "
          << (applied.isEmpty() ? QStringLiteral("the schema was up to date")
                                : QStringLiteral("applied steps ") + applied.join(QLatin1Char(' ')))
          << "; stamp " << DbVersion::ProgramStamp() << " of module " << DbVersion::ModuleId
          << "\n";
    return 0;
}
