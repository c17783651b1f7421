#pragma once

#include <QString>
#include <QVariantList>

class KvSession;

// The version stamp of the schema: ZOLT.DB_VERSION holds one stamp per module, digits of the
// form year, month, day, hour, minute. This program is module 2; it needs its stamp or a
// later one.
namespace DbVersion {

constexpr int ModuleId = 2;
// The oldest stamp this program works with; the upgrade steps may bring later ones.
inline const QString BaseStamp = QStringLiteral("200712140000");

// The stamp this program writes and needs: the latest stamp of its upgrade steps.
QString ProgramStamp();

} // namespace DbVersion

// A count from the server's catalogue or a table; false with *error when the query failed.
bool CountRows(KvSession &session, const QString &sql, const QVariantList &values, qint64 &count,
               QString *error = nullptr);
// Whether the schema zolt holds the table, the column of a table, the index or the
// constraint (names as the server keeps them: lower case for unquoted names).
bool ZoltTableExists(KvSession &session, const QString &table, bool &exists,
                     QString *error = nullptr);
bool ZoltColumnExists(KvSession &session, const QString &table, const QString &column, bool &exists,
                      QString *error = nullptr);

// Whether the schema is recent enough for this program: the table DB_VERSION with its
// MODULE_ID column exists and holds a stamp of module 2 at ProgramStamp() or later. False
// also when a query failed (then *error says why). The work is committed.
bool CheckDbVersion(KvSession &session, QString *error = nullptr);

// Writes ProgramStamp() as the stamp of module 2 in one unit of work. A later stamp, written
// by a newer program, is kept; older stamps of the module go.
bool SetDbVersion(KvSession &session, QString *error = nullptr);

// The three lines shown when the check fails at sign-in.
QString DbVersionWarningText();
