/*
 * Reads and writes the stamp of this program's module in zolt.DB_VERSION. ProgramStamp derives the
 * needed stamp from the upgrade steps. CheckDbVersion probes for the table, then its MODULE_ID
 * column, then a stamp at least that high. SetDbVersion replaces older stamps of the module with
 * the program's own. CountRows is the shared count helper, also used by the upgrade checks.
 */
#include "DbVersion.h"

#include "DbCatalogue.h"
#include "DbUpgrade.h"
#include "KV_db.h"

namespace {

// Stamps are compared as numbers; a stamp that is no number counts as older than any.
const QString StampCountSql =
    QStringLiteral("select count(*) from zolt.DB_VERSION where MODULE_ID = ?::integer and "
                   "case when DB_VERSION ~ '^[0-9]+$' then DB_VERSION::numeric end >= ?::numeric");

} // namespace

// Stamps are compared as strings, which orders them right because each has the same twelve digits.
// Example: with steps at 202612121700 and 202612131800, the result is 202612131800.
QString DbVersion::ProgramStamp()
{
    QString stamp = BaseStamp;
    for (const DbUpgradeStep &step : DbUpgradeSteps()) {
        if (step.stamp > stamp)
            stamp = step.stamp;
    }
    return stamp;
}

// The count is the first value of the result. On failure count is left as the caller set it, and
// *error, when given, gets the server's message.
bool CountRows(KvSession &session, const QString &sql, const QVariantList &values, qint64 &count,
               QString *error)
{
    const KvExecResult result = session.execute(sql, values);
    if (!result.ok) {
        if (error)
            *error = result.message;
        return false;
    }
    count = result.firstValue.toLongLong();
    return true;
}

bool ZoltTableExists(KvSession &session, const QString &table, bool &exists, QString *error)
{
    qint64 count = 0;
    if (!CountRows(session, ZoltTableCountSql, {table.toLower()}, count, error))
        return false;
    exists = count > 0;
    return true;
}

bool ZoltColumnExists(KvSession &session, const QString &table, const QString &column, bool &exists,
                      QString *error)
{
    qint64 count = 0;
    if (!CountRows(session, ZoltColumnCountSql, {table.toLower(), column.toLower()}, count, error))
        return false;
    exists = count > 0;
    return true;
}

bool CheckDbVersion(KvSession &session, QString *error)
{
    bool passed = false;
    // Each probe runs only after the one before succeeded and found its object; a query on a
    // missing table or column is never sent.
    bool ok = ZoltTableExists(session, QStringLiteral("DB_VERSION"), passed, error);
    if (ok && passed)
        ok = ZoltColumnExists(session, QStringLiteral("DB_VERSION"), QStringLiteral("MODULE_ID"),
                              passed, error);
    if (ok && passed) {
        qint64 count = 0;
        ok = CountRows(session, StampCountSql, {DbVersion::ModuleId, DbVersion::ProgramStamp()},
                       count, error);
        // Example: a stored 200712140000 against a program stamp of 202612131800 gives a count of
        // 0, so the check fails.
        passed = count > 0;
    }
    // Committed whatever the outcome, which ends the transaction these reads opened.
    session.CommitWork();
    return ok && passed;
}

bool SetDbVersion(KvSession &session, QString *error)
{
    const QString stamp = DbVersion::ProgramStamp();
    KvUnitOfWork work(session);
    // The delete keeps rows whose numeric stamp is at least the program's. A non-numeric stamp
    // yields null, coalesce turns the test to false, and the row goes. The insert adds the
    // program's stamp only when no row of the module is left, so a newer stamp stays alone.
    const KvExecResult result = session.executeBatch({
        {QStringLiteral("delete from zolt.DB_VERSION where MODULE_ID = ?::integer and not coalesce("
                        "case when DB_VERSION ~ '^[0-9]+$' then DB_VERSION::numeric end "
                        ">= ?::numeric, false)"),
         {DbVersion::ModuleId, stamp}},
        {QStringLiteral("insert into zolt.DB_VERSION (MODULE_ID, DB_VERSION) select ?::integer, "
                        "?::varchar where not exists (select 1 from zolt.DB_VERSION "
                        "where MODULE_ID = ?::integer)"),
         {DbVersion::ModuleId, stamp, DbVersion::ModuleId}},
    });
    if (!result.ok) {
        if (error)
            *error = result.message;
        work.rollback();
        return false;
    }
    if (!work.commit()) {
        if (error)
            *error = session.lastCommitError();
        return false;
    }
    return true;
}

QString DbVersionWarningText()
{
    return QStringLiteral("Формат базы данных не соответствует данной версии программы\n"
                          "Часть функций может не работать, или работать неправильно\n"
                          " Рекомендуется произвести обновление структуры БД");
}
