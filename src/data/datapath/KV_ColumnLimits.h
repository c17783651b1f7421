#pragma once

#include "KV_Decimal.h"

#include <QString>
#include <QVariant>

class KvField;
class KvSession;

// The range a number column of the server holds, read from the server's catalogue once per
// connection: numeric(p, s) holds less than 10^(p-s) in magnitude, the integer types their
// own range. Checked before a row is sent, and used to name the field of a refused one.

struct KvNumberLimit
{
    bool bounded = false; // false: the column takes any number (or is no number column)
    KvDecimal largest;    // the largest magnitude the column holds
};

// The limit of the server column a field of a list comes from; unbounded for fields that
// are not read from a table column (computed, joined by expression, lookups).
KvNumberLimit NumberLimit(KvSession &session, const KvField &field);

// "Значение поля «% отчисл.» слишком велико: допускается от -99999.9999 до 99999.9999."
// when value does not fit the field's column; empty when it fits or is no number.
QString NumberRangeError(KvSession &session, const KvField &field, const QVariant &value);
