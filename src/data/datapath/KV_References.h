#pragma once

#include <QString>
#include <QVariant>

class KvSession;

// The check before a row of a reference table is deleted: does another row still point to
// it? Asked of the server's own knowledge: the foreign keys that point at the table (read
// from its catalogue once per connection), then the references it does not guard
// (LooseReferences, KV_TableNames.h). Foreign keys that delete or clear their rows with the
// row do not count.

// True with the referring table ("ZOLT.WARETYPE") in *referrer when some row refers to the
// row of table (schema-qualified) whose keyColumn holds key. When a check itself fails (no
// connection, a server error) the answer is true as well, with *error saying why, so that a
// delete guarded by it is refused. False when nothing refers to the row or key is null.
bool FindReference(KvSession &session, const QString &table, const QString &keyColumn,
                   const QVariant &key, QString *referrer, QString *error = nullptr);

// The refusal of deleting a used row: a double quote, the row's name, "\" удалить нельзя,
// т.к. есть ссылка из " and the referring table as users know it.
QString UsedRowText(const QString &name, const QString &referrer);

// FindReference as the windows ask it: the refusal to show (UsedRowText, or why the check
// failed), empty when the row may be deleted.
QString UsedRowWarning(KvSession &session, const QString &table, const QString &keyColumn,
                       const QVariant &key, const QString &name);
