/*
 * Holds the ordered list of guarded schema changes and runs them on a session. makeSteps builds
 * the list, each entry pairing a count from a DbUpgradeCheck factory with the statements that make
 * the change, and DbUpgradeSteps keeps it in a static. UpdateDbStructure walks the steps in order.
 * Each step takes an advisory lock inside its own unit of work, runs its count, and runs its
 * statements only when the count shows the change is missing. After the last step it writes the
 * program's stamp through SetDbVersion. The first failure stops the walk, and the steps already
 * committed stay in place.
 */
#include "DbUpgrade.h"

#include "DbCatalogue.h"
#include "DbVersion.h"
#include "KV_ServerMessages.h"
#include "KV_db.h"

namespace {

using When = DbUpgradeStep::When;

// Flattens the check into the step's fields so each entry below reads as number, stamp, title,
// guard, statements. The check's when is copied unchanged.
DbUpgradeStep step(int number, const QString &stamp, const QString &title,
                   const DbUpgradeCheck &check, const QStringList &statements)
{
    return {number, stamp, title, check.sql, check.values, check.when, statements};
}

QList<DbUpgradeStep> makeSteps()
{
    // Steps 1 to 7 carry the base stamp, so they never raise ProgramStamp above it; only steps
    // with a later stamp do.
    const QString base = DbVersion::BaseStamp;
    // Order matters here. Step 1 drops a DB_VERSION that still has MODULEVERSION, so step 2 finds
    // the table missing and creates the new one. Steps 3 and 4 add columns to a DB_VERSION that
    // exists but lacks them. Step 5 inserts MEASURE_ID 0 before step 6 adds WEIGHTMEASUREID with
    // default 0 and a foreign key to MEASURE, so the existing rows' 0 values have a row to
    // reference.
    return {
        step(1, base, QStringLiteral("удаление таблицы DB_VERSION прежнего формата"),
             DbUpgradeCheck::ColumnPresent(QStringLiteral("DB_VERSION"),
                                           QStringLiteral("MODULEVERSION")),
             {QStringLiteral("DROP TABLE zolt.DB_VERSION")}),
        step(2, base, QStringLiteral("создание таблицы DB_VERSION"),
             DbUpgradeCheck::TableMissing(QStringLiteral("DB_VERSION")),
             {QStringLiteral("CREATE TABLE zolt.DB_VERSION (MODULE_ID integer DEFAULT 1 NOT NULL, "
                             "DB_VERSION varchar(12) NOT NULL, "
                             "CONSTRAINT XPKDB_VERSION PRIMARY KEY (MODULE_ID, DB_VERSION))"),
              QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON zolt.DB_VERSION TO ddl")}),
        step(3, base, QStringLiteral("поле MODULE_ID таблицы DB_VERSION"),
             DbUpgradeCheck::ColumnMissing(QStringLiteral("DB_VERSION"),
                                           QStringLiteral("MODULE_ID")),
             {QStringLiteral(
                 "ALTER TABLE zolt.DB_VERSION ADD MODULE_ID integer DEFAULT 1 NOT NULL")}),
        // Rows already there get an empty stamp, which counts as older than any.
        step(4, base, QStringLiteral("поле DB_VERSION таблицы DB_VERSION"),
             DbUpgradeCheck::ColumnMissing(QStringLiteral("DB_VERSION"),
                                           QStringLiteral("DB_VERSION")),
             {QStringLiteral("ALTER TABLE zolt.DB_VERSION ADD DB_VERSION varchar(12) "
                             "DEFAULT '000000000000' NOT NULL"),
              QStringLiteral("ALTER TABLE zolt.DB_VERSION ALTER DB_VERSION DROP DEFAULT")}),
        step(5, base, QStringLiteral("пустая единица измерения (код 0)"),
             DbUpgradeCheck::RowsMissing(
                 QStringLiteral("select count(*) from zolt.MEASURE where MEASURE_ID = 0")),
             {QStringLiteral("insert into zolt.MEASURE (MEASURE_ID, SHORTNAME, MEASURENAME) "
                             "values (0, ' ', '  ')")}),
        step(6, base, QStringLiteral("единица измерения веса товара (поле WEIGHTMEASUREID)"),
             DbUpgradeCheck::ColumnMissing(QStringLiteral("WARETYPE"),
                                           QStringLiteral("WEIGHTMEASUREID")),
             {QStringLiteral("ALTER TABLE zolt.WARETYPE ADD WEIGHTMEASUREID integer "
                             "DEFAULT 0 NOT NULL"),
              QStringLiteral("ALTER TABLE zolt.WARETYPE ADD CONSTRAINT "
                             "FK_WARETYPEMEASURE_TO_MEASURE FOREIGN KEY (WEIGHTMEASUREID) "
                             "REFERENCES zolt.MEASURE (MEASURE_ID)"),
              QStringLiteral("CREATE INDEX IX_WARETYPE_WEIGHTMEASURE ON zolt.WARETYPE "
                             "(WEIGHTMEASUREID)")}),
        step(7, base, QStringLiteral("вес товара (поле WEIGHT)"),
             DbUpgradeCheck::ColumnMissing(QStringLiteral("WARETYPE"), QStringLiteral("WEIGHT")),
             {QStringLiteral("ALTER TABLE zolt.WARETYPE ADD WEIGHT numeric(18,2) "
                             "DEFAULT 0 NOT NULL")}),
        // A database with two protocols for one store-order item stops here with the
        // server's reason: which protocol to keep is for people to decide.
        step(8, QStringLiteral("202612121700"),
             QStringLiteral("один протокол входного контроля на строку приходного ордера"),
             DbUpgradeCheck::ConstraintMissing(QStringLiteral("INQUALITYCTRL"),
                                               QStringLiteral("UQ_INQUALITYCTRL_ITEM")),
             {QStringLiteral("DROP INDEX IF EXISTS zolt.IX_INQUALITYCTRL_ITEM"),
              QStringLiteral("ALTER TABLE zolt.INQUALITYCTRL ADD CONSTRAINT "
                             "UQ_INQUALITYCTRL_ITEM UNIQUE (STOREORDERITEM_ID)")}),
        // A database holding equal lines stops here with the server's reason: which line
        // keeps the distribution is for people to decide.
        step(9, QStringLiteral("202612131700"),
             QStringLiteral("одна строка заявки на товар, цену, НДС и примечание"),
             DbUpgradeCheck::IndexMissing(QStringLiteral("UX_DELIVERYAPPLST_LINE")),
             {QStringLiteral("CREATE UNIQUE INDEX UX_DELIVERYAPPLST_LINE ON zolt.DELIVERYAPPLST "
                             "(DELIVERYAPPLICATION_ID, WARETYPE_ID, WARECOST, TAX_PERC, "
                             "SHORTNOTICE) NULLS NOT DISTINCT")}),
        // A database where two summary acts hold one month act stops here with the server's
        // reason: which summary act keeps it is for people to decide.
        step(10, QStringLiteral("202612131800"),
             QStringLiteral("месячный акт только в одном сводном акте"),
             DbUpgradeCheck::IndexMissing(QStringLiteral("UX_COMMONWORKACTITEM_MONTHACT")),
             {QStringLiteral("CREATE UNIQUE INDEX UX_COMMONWORKACTITEM_MONTHACT ON "
                             "zolt.COMMONWORKACTITEM (MONTHWORKACT_ID)")}),
        // Later changes of the schema follow here, one entry each, with the next number and
        // the stamp of the change; the schema files get the same change and the stamp in
        // 04_fixed_rows.sql.
    };
}

// The steps of two upgrades run one after the other, whole.
const QString UpgradeLockSql =
    QStringLiteral("select pg_advisory_xact_lock(hashtext('zolt.db_version upgrade'))");

// The two-argument arg fills %2 with the title and %3 with the reason in one pass, so a "%" in the
// server's message is not taken as a placeholder.
QString stepFailure(const DbUpgradeStep &s, const QString &why)
{
    return QStringLiteral("Шаг %1 обновления структуры БД (%2) не выполнен:\n%3\n"
                          "Обновление остановлено; шаги до него выполнены.")
        .arg(s.number)
        .arg(s.title, why);
}

} // namespace

// Names are lowered because the catalogue keeps unquoted identifiers in lower case: "DB_VERSION"
// is looked up as "db_version". Only ordinary and partitioned tables count.
DbUpgradeCheck DbUpgradeCheck::TableMissing(const QString &table)
{
    return {ZoltTableCountSql, {table.toLower()}, When::CountIsZero};
}

// Counts live columns only: the query skips system columns and dropped ones, so a dropped column
// counts as missing.
DbUpgradeCheck DbUpgradeCheck::ColumnMissing(const QString &table, const QString &column)
{
    return {ZoltColumnCountSql, {table.toLower(), column.toLower()}, When::CountIsZero};
}

// The same count as ColumnMissing with the test reversed, for a step that must act while an old
// column is still there.
DbUpgradeCheck DbUpgradeCheck::ColumnPresent(const QString &table, const QString &column)
{
    return {ZoltColumnCountSql, {table.toLower(), column.toLower()}, When::CountIsPositive};
}

// Matched by name alone within zolt, so an index of that name on any table of the schema counts as
// present.
DbUpgradeCheck DbUpgradeCheck::IndexMissing(const QString &index)
{
    return {QStringLiteral("select count(*) from pg_catalog.pg_indexes "
                           "where schemaname = 'zolt' and indexname = ?"),
            {index.toLower()},
            When::CountIsZero};
}

// Looked up by table and constraint name together; an index of the same name without the
// constraint does not count.
DbUpgradeCheck DbUpgradeCheck::ConstraintMissing(const QString &table, const QString &constraint)
{
    return {QStringLiteral("select count(*) from information_schema.table_constraints "
                           "where table_schema = 'zolt' and table_name = ? "
                           "and constraint_name = ?"),
            {table.toLower(), constraint.toLower()},
            When::CountIsZero};
}

// The query is used as given, with no lowering of names; CountRows reads only its first value as
// the count.
DbUpgradeCheck DbUpgradeCheck::RowsMissing(const QString &countSql, const QVariantList &values)
{
    return {countSql, values, When::CountIsZero};
}

// Built on the first call and kept for the program's life; a function-local static is initialised
// once even when first calls overlap.
const QList<DbUpgradeStep> &DbUpgradeSteps()
{
    static const QList<DbUpgradeStep> steps = makeSteps();
    return steps;
}

DbUpgradeResult UpdateDbStructure(KvSession &session, const DbUpgradeProgress &progress)
{
    return UpdateDbStructure(session, DbUpgradeSteps(), progress);
}

// Steps run in the order of the list given, which tests or callers may replace.
DbUpgradeResult UpdateDbStructure(KvSession &session, const QList<DbUpgradeStep> &steps,
                                  const DbUpgradeProgress &progress)
{
    DbUpgradeResult result;
    // Without a connection nothing runs and failedStep stays 0, so the error alone tells this case
    // apart from a failed step.
    if (!session.isConnected()) {
        result.error = QStringLiteral("Нет соединения с сервером БД");
        return result;
    }
    for (const DbUpgradeStep &s : steps) {
        // Reported before the check, so the callback also sees steps that turn out to need
        // nothing.
        if (progress)
            progress(s);
        // Each step is its own unit of work, so a failure undoes only the current step.
        KvUnitOfWork work(session);
        // The lock belongs to this transaction and is released at the step's commit or rollback. A
        // second upgrade waits here and runs its check only after the first has finished the step.
        const KvExecResult lock = session.execute(UpgradeLockSql, {});
        qint64 count = 0;
        QString error;
        if (!lock.ok)
            error = lock.message;
        // When the lock fails, the count is skipped by short-circuit and the lock's message is
        // reported.
        if (!lock.ok || !CountRows(session, s.checkSql, s.checkValues, count, &error)) {
            work.rollback();
            result.failedStep = s.number;
            result.error = stepFailure(s, error);
            session.LogError(result.error);
            return result;
        }
        // Example: a ColumnMissing check counting 0 makes the step needed; a ColumnPresent check
        // counting 0 does not, and only the check is committed.
        const bool needed = s.when == When::CountIsZero ? count < 1 : count >= 1;
        if (!needed) {
            // The commit ends the transaction and releases the lock; its result is not checked
            // here.
            work.commit();
            continue;
        }
        bool failed = false;
        // Statements run in order, and the first failure skips the rest of the step.
        for (const QString &statement : s.statements) {
            const KvExecResult run = session.execute(statement, {});
            if (!run.ok) {
                failed = true;
                error = run.message; // the server's words are in the log
                break;
            }
        }
        if (failed) {
            work.rollback();
            result.failedStep = s.number;
            result.error = stepFailure(s, error);
            session.LogError(result.error);
            return result;
        }
        // A commit failure is reported with the session's last commit error instead of a
        // statement's message.
        if (!work.commit()) {
            result.failedStep = s.number;
            result.error = stepFailure(s, session.lastCommitError());
            return result;
        }
        // Only steps whose statements ran are listed; steps that found nothing to do are left out.
        result.appliedSteps << s.number;
        session.LogEvent(QStringLiteral("Шаг %1 обновления структуры БД выполнен: %2")
                             .arg(s.number)
                             .arg(s.title));
    }
    // Runs even when no step applied, so a database whose steps all found nothing still gets this
    // program's stamp. On failure here failedStep stays 0.
    QString error;
    if (!SetDbVersion(session, &error)) {
        result.error = QStringLiteral("Версия структуры БД не записана:\n") + error;
        session.LogError(result.error);
        return result;
    }
    result.ok = true;
    return result;
}

// The caller's params stay unchanged: a copy gets the owner's name and the given password. A null
// error pointer is allowed, and the reason is then dropped.
bool OpenOwnerSession(KvSession &session, const ConnectionParams &params,
                      const QString &ownerPassword, QString *error)
{
    ConnectionParams owner = params;
    owner.userName = SchemaOwner;
    owner.password = ownerPassword;
    QString why;
    if (session.open(owner, &why))
        return true;
    if (error)
        *error = ConnectionFailureText(why);
    return false;
}
