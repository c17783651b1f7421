/*
 * Answers whether a row may be deleted by looking for rows that still point at it. FindReference
 * collects the referring columns: single-column NO ACTION and RESTRICT foreign keys read from the
 * PostgreSQL catalogue by foreignKeys, which caches them per connection, plus the loose references
 * whose referenced table has the same bare name. It then probes each column with anyRow and stops
 * at the first table that holds the key. A failed step is logged and answered as found, with its
 * reason, so a guarded delete is refused. UsedRowWarning turns that answer into the text a window
 * shows.
 */
#include "KV_References.h"

#include "KV_TableNames.h"
#include "KV_db.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// One column of another table that may hold the key being deleted. anyRow puts both parts into SQL
// text unchanged.
struct Reference
{
    QString table;  // quoted and schema-qualified, as the server wrote it
    QString column; // quoted
};

// Foreign keys whose rows stay when the row they point to goes: NO ACTION and RESTRICT.
const QString ForeignKeysSql = QStringLiteral(
    "select quote_ident(rn.nspname) || '.' || quote_ident(r.relname), quote_ident(a.attname) "
    "from pg_constraint k "
    "join pg_class r on r.oid = k.conrelid "
    "join pg_namespace rn on rn.oid = r.relnamespace "
    "join pg_attribute a on a.attrelid = k.conrelid and a.attnum = k.conkey[1] "
    "join pg_attribute t on t.attrelid = k.confrelid and t.attnum = k.confkey[1] "
    "where k.contype = 'f' and k.confdeltype in ('a', 'r') and cardinality(k.conkey) = 1 "
    "and k.confrelid = cast(? as regclass) and lower(t.attname) = lower(?) "
    "order by r.relname, a.attname");

// Accepts one identifier or schema.identifier made of ASCII letters, digits, _ and $, not starting
// with a digit and without quotes. "zolt.t_unit" passes; "a.b.c" and "t-unit" do not.
bool plainName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    return pattern.match(name).hasMatch();
}

// Strips the quotes, keeps the text after the last dot and upper-cases it, so "zolt"."waretype"
// and "WareType" both give "WARETYPE". The schema takes no part in the comparison.
QString bare(const QString &table)
{
    QString name = table;
    name.remove(QLatin1Char('"'));
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toUpper();
}

// The foreign keys pointing at table.keyColumn, read once per connection.
bool foreignKeys(KvSession &session, const QString &table, const QString &keyColumn,
                 QList<Reference> &result, QString *error)
{
    // Keyed by the session's address, its connection serial and the lowercased names, for example
    // "<address>/3/zolt.t_unit.unit_id". A new connection of the same session therefore reads the
    // catalogue again, while case variants of a name share one entry.
    static QHash<QString, QList<Reference>> cache;
    const QString cacheKey = QStringLiteral("%1/%2/%3.%4")
                                 .arg(quintptr(&session))
                                 .arg(session.connectionSerial())
                                 .arg(table.toLower(), keyColumn.toLower());
    const auto it = cache.constFind(cacheKey);
    if (it != cache.constEnd()) {
        result = *it;
        return true;
    }
    QSqlQuery query(session.database());
    query.setForwardOnly(true);
    // A failed read leaves result untouched and caches nothing, so the next call asks the server
    // again.
    if (!session.run(query, ForeignKeysSql, {table, keyColumn}, error, false))
        return false;
    result.clear();
    while (query.next())
        result.append({query.value(0).toString(), query.value(1).toString()});
    cache.insert(cacheKey, result);
    return true;
}

// Whether a row of table has value in column; false with *error when the check failed. The
// names come from the server's catalogue already quoted (quote_ident); the value is bound.
bool anyRow(KvSession &session, const QString &table, const QString &column, const QVariant &value,
            bool *found, QString *error)
{
    QSqlQuery query(session.database());
    query.setForwardOnly(true);
    const QString sql = QStringLiteral("select 1 from %1 where %2 = ? limit 1").arg(table, column);
    if (!session.run(query, sql, {value}, error, false))
        return false;
    *found = query.next();
    return true;
}

} // namespace

bool FindReference(KvSession &session, const QString &table, const QString &keyColumn,
                   const QVariant &key, QString *referrer, QString *error)
{
    // A null or invalid key cannot be referred to, so the answer is false without asking the
    // server and without touching *error.
    if (key.isNull() || !key.isValid())
        return false;
    QString message;
    const auto failed = [&] {
        session.LogError(message);
        if (error)
            *error = QStringLiteral("Не удалось проверить ссылки на запись: %1").arg(message);
        return true;
    };
    if (!plainName(table) || !plainName(keyColumn)) {
        message = QStringLiteral("Invalid table or column name: %1.%2").arg(table, keyColumn);
        return failed();
    }
    QList<Reference> references;
    if (!foreignKeys(session, table, keyColumn, references, &message))
        return failed();
    for (const KvLooseReference &loose : LooseReferences()) {
        if (bare(loose.referenced) == bare(table))
            references.append({loose.table, loose.column});
    }
    // Foreign-key referrers come first, in the query's table and column order, then the loose
    // ones. The first table with a matching row is the one reported.
    for (const Reference &reference : std::as_const(references)) {
        bool found = false;
        if (!anyRow(session, reference.table, reference.column, key, &found, &message))
            return failed();
        if (found) {
            if (referrer)
                *referrer = reference.table;
            return true;
        }
    }
    return false;
}

QString UsedRowText(const QString &name, const QString &referrer)
{
    return QLatin1Char('"') + name + QStringLiteral("\" удалить нельзя, т.к. есть ссылка из ") +
           TableCaption(referrer);
}

QString UsedRowWarning(KvSession &session, const QString &table, const QString &keyColumn,
                       const QVariant &key, const QString &name)
{
    QString referrer;
    QString error;
    if (!FindReference(session, table, keyColumn, key, &referrer, &error))
        return {};
    // FindReference is true both when a row refers to this one and when the check failed. A filled
    // error tells the two apart.
    return error.isEmpty() ? UsedRowText(name, referrer) : error;
}
