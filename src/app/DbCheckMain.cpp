// korvel-db-check: the ledger check of a database of Корвель for an administrator after a
// crash or a restore (korvel-db check).
//
//   korvel-db-check [-h HOST] [-p PORT] [-d DATABASE] [--password-file FILE] [--fix]
//
// Connects as the schema owner "ZOLT" (password from FILE or PGPASSWORD). Prints every
// stored figure that differs from what its items give and every repeated number, one a
// line; exits 1 when it found any (also with --fix, which writes the figures anew), 2 on bad
// arguments, 3 when the check could not run.

#include "DbUpgrade.h"
#include "KV_LedgerCheck.h"
#include "KV_db.h"
#include "OwnerCommandLine.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    OwnerCommandLine command;
    QString why;
    if (!ParseOwnerCommandLine(app.arguments().mid(1), &command, &why)) {
        if (command.missingValue)
            return OwnerUsage("korvel-db-check", " [--fix]");
        OwnerErr() << "korvel-db: " << why << "\n";
        return 3;
    }
    bool fix = false;
    for (const QString &arg : std::as_const(command.rest)) {
        if (arg != QLatin1String("--fix"))
            return OwnerUsage("korvel-db-check", " [--fix]");
        fix = true;
    }

    KvSession session;
    QString error;
    if (!OpenOwnerSession(session, command.params, command.password, &error)) {
        OwnerErr() << "korvel-db: cannot connect as " << SchemaOwner << ": " << error << "\n";
        return 3;
    }
    const KvLedgerResult result = CheckLedger(session, fix);
    if (!result.ok) {
        OwnerErr() << "korvel-db: the check did not run to its end: " << result.error << "\n";
        return 3;
    }
    for (const KvLedgerDifference &d : result.differences)
        OwnerOut() << LedgerDifferenceText(d) << "\n";
    for (const QString &line : result.duplicates)
        OwnerOut() << line << "\n";
    if (result.clean()) {
        OwnerOut() << "korvel-db: the stored figures agree with the items; no number repeats\n";
        return 0;
    }
    OwnerOut() << "korvel-db: " << result.differences.size() << " figure(s) differ, "
          << result.duplicates.size() << " number(s) repeat";
    if (result.fixed)
        OwnerOut() << "; the figures were written anew (repeated numbers are left to you)";
    else if (!result.differences.isEmpty())
        OwnerOut() << "; run with --fix to write the figures anew";
    OwnerOut() << "\n";
    return 1;
}
