#pragma once

#include <QList>
#include <QString>

// The tables of the schema as users know them, in one place.

// What a message puts after "есть ссылка из ": the table as users name it, in the genitive
// ("номенклатурного справочника", "накладных расхода"). table may be schema-qualified and
// in any letter case; a table the program does not name gives "таблицы <name>".
QString TableCaption(const QString &table);

// A reference the server does not guard with a foreign key (the working configuration keeps
// its user's choices without one) but that still forbids deleting the row it points to.
struct KvLooseReference
{
    QString table;      // the referring table, "ZOLT.MAIN_CFG"
    QString column;     // its column holding the key
    QString referenced; // the table pointed to, "ZOLT.BANKACC"
};

// Every such reference, in the order they are checked.
const QList<KvLooseReference> &LooseReferences();
