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
#include "OwnerCommandLine.h"

#include <QCoreApplication>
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
    OwnerCommandLine command;
    QString why;
    if (!ParseOwnerCommandLine(app.arguments().mid(1), &command, &why)) {
        if (command.missingValue)
            return usage();
        err() << "korvel-db: " << why << "\n";
        return 1;
    }
    if (!command.rest.isEmpty())
        return usage();
    const ConnectionParams &params = command.params;
    const QString &password = command.password;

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
