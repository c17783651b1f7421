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

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    OwnerCommandLine command;
    QString why;
    if (!ParseOwnerCommandLine(app.arguments().mid(1), &command, &why)) {
        if (command.missingValue)
            return OwnerUsage("korvel-db-upgrade");
        OwnerErr() << "korvel-db: " << why << "\n";
        return 1;
    }
    if (!command.rest.isEmpty())
        return OwnerUsage("korvel-db-upgrade");
    const ConnectionParams &params = command.params;
    const QString &password = command.password;

    KvSession session;
    QString error;
    if (!OpenOwnerSession(session, params, password, &error)) {
        OwnerErr() << "korvel-db: cannot connect as " << SchemaOwner << ": " << error << "\n";
        return 1;
    }
    const DbUpgradeResult result = UpdateDbStructure(session, [](const DbUpgradeStep &step) {
        OwnerOut() << "korvel-db: step " << step.number << ": " << step.title << "\n";
        OwnerOut().flush();
    });
    if (!result.ok) {
        OwnerErr() << "korvel-db: " << result.error << "\n";
        return 1;
    }
    QStringList applied;
    for (int number : result.appliedSteps)
        applied << QString::number(number);
    OwnerOut() << "korvel-db: "
          << (applied.isEmpty() ? QStringLiteral("the schema was up to date")
                                : QStringLiteral("applied steps ") + applied.join(QLatin1Char(' ')))
          << "; stamp " << DbVersion::ProgramStamp() << " of module " << DbVersion::ModuleId
          << "\n";
    return 0;
}
