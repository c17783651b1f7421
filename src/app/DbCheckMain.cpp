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
    err() << "usage: korvel-db-check [-h HOST] [-p PORT] [-d DATABASE] "
             "[--password-file FILE] [--fix]\n"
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
        return 3;
    }
    bool fix = false;
    for (const QString &arg : std::as_const(command.rest)) {
        if (arg != QLatin1String("--fix"))
            return usage();
        fix = true;
    }

    KvSession session;
    QString error;
    if (!OpenOwnerSession(session, command.params, command.password, &error)) {
        err() << "korvel-db: cannot connect as " << SchemaOwner << ": " << error << "\n";
        return 3;
    }
    const KvLedgerResult result = CheckLedger(session, fix);
    if (!result.ok) {
        err() << "korvel-db: the check did not run to its end: " << result.error << "\n";
        return 3;
    }
    for (const KvLedgerDifference &d : result.differences)
        out() << LedgerDifferenceText(d) << "\n";
    for (const QString &line : result.duplicates)
        out() << line << "\n";
    if (result.clean()) {
        out() << "korvel-db: the stored figures agree with the items; no number repeats\n";
        return 0;
    }
    out() << "korvel-db: " << result.differences.size() << " figure(s) differ, "
          << result.duplicates.size() << " number(s) repeat";
    if (result.fixed)
        out() << "; the figures were written anew (repeated numbers are left to you)";
    else if (!result.differences.isEmpty())
        out() << "; run with --fix to write the figures anew";
    out() << "\n";
    return 1;
}
