#pragma once

#include <QString>

// Counts in the server's catalogue of the schema zolt, for the version check and the upgrade
// steps; the names are bound in lower case.

// A table: (table).
inline const QString ZoltTableCountSql =
    QStringLiteral("select count(*) from pg_catalog.pg_class c "
                   "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                   "where n.nspname = 'zolt' and c.relname = ? and c.relkind in ('r', 'p')");

// A column of a table: (table, column).
inline const QString ZoltColumnCountSql =
    QStringLiteral("select count(*) from pg_catalog.pg_attribute a "
                   "join pg_catalog.pg_class c on c.oid = a.attrelid "
                   "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                   "where n.nspname = 'zolt' and c.relname = ? and a.attname = ? and a.attnum > 0 "
                   "and not a.attisdropped");
