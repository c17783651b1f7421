#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class KvSession;
struct ConnectionParams;

// One change of the schema on the way from an older database to the one this program
// expects. A step is guarded: its check query counts something in the catalogue or a table,
// and the statements run only when the count says the change is missing. Checks and
// statements name every object with the schema, zolt.
struct DbUpgradeStep
{
    enum class When { CountIsZero, CountIsPositive };

    int number = 0;
    QString stamp;    // the schema version that brings the step (year..minute, 12 digits)
    QString title;    // what the step does, as administrators read it in messages
    QString checkSql; // a count; values bound from checkValues
    QVariantList checkValues;
    When when = When::CountIsZero;
    QStringList statements;
};

// Guards for the common checks: the step runs when the object is missing (or, for
// ColumnPresent, when it is there).
struct DbUpgradeCheck
{
    QString sql;
    QVariantList values;
    DbUpgradeStep::When when;

    static DbUpgradeCheck TableMissing(const QString &table);
    static DbUpgradeCheck ColumnMissing(const QString &table, const QString &column);
    static DbUpgradeCheck ColumnPresent(const QString &table, const QString &column);
    static DbUpgradeCheck IndexMissing(const QString &index);
    static DbUpgradeCheck ConstraintMissing(const QString &table, const QString &constraint);
    // Runs when the query counts no row.
    static DbUpgradeCheck RowsMissing(const QString &countSql, const QVariantList &values = {});
};

// Every step, in the order they run: the steps that bring a schema of the first versions up
// to 200712140000, then the later changes of the schema, each one entry with its own
// number and stamp. The schema files (schema/*.sql) always describe the result of all steps,
// so that on a new installation every step finds nothing to do.
const QList<DbUpgradeStep> &DbUpgradeSteps();

// What an upgrade did.
struct DbUpgradeResult
{
    bool ok = false;
    QList<int> appliedSteps; // the steps whose statements ran, in order
    int failedStep = 0;      // the step that stopped the upgrade, 0 when none
    QString error;           // why, for the administrator (Russian)
};

// Progress: called before each step with its number and title.
using DbUpgradeProgress = std::function<void(const DbUpgradeStep &step)>;

// Runs the steps on a session connected as the owner of the schema, then writes the stamp
// (SetDbVersion). Each step is one unit of work with its check, under a lock that keeps two
// upgrades from running the same step at once; a step that fails is undone and stops the
// upgrade with its number and title in the error (the steps before it stay done).
DbUpgradeResult UpdateDbStructure(KvSession &session, const DbUpgradeProgress &progress = {});
DbUpgradeResult UpdateDbStructure(KvSession &session, const QList<DbUpgradeStep> &steps,
                                  const DbUpgradeProgress &progress = {});

// The schema owner's account.
inline const QString SchemaOwner = QStringLiteral("ZOLT");

// Opens session as the schema owner on the server and database of params (the owner's
// password given, used for this connection only). False with the reason in *error.
bool OpenOwnerSession(KvSession &session, const ConnectionParams &params,
                      const QString &ownerPassword, QString *error = nullptr);
