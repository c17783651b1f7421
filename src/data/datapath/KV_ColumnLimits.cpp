/*
 * Works out the largest magnitude a number column on the server can hold, and checks values
 * against it. NumberLimit asks the server's pg_attribute catalogue for the column's type id and
 * type modifier, and limitOf turns them into a limit. The answer is cached per session, connection
 * serial and column. NumberRangeError rounds a value to the column's scale and words a message
 * when it exceeds that limit.
 */
#include "KV_ColumnLimits.h"

#include "KV_Field.h"
#include "KV_db.h"

#include <QHash>
#include <QStringList>

#include <limits>

namespace {

constexpr unsigned Int2Oid = 21;
constexpr unsigned Int4Oid = 23;
constexpr unsigned Int8Oid = 20;
constexpr unsigned NumericOid = 1700;

KvNumberLimit limitOf(unsigned type, int typmod)
{
    KvNumberLimit limit;
    switch (type) {
    case Int2Oid:
        limit = {true, KvDecimal(32767)};
        break;
    case Int4Oid:
        limit = {true, KvDecimal(qint64(2147483647))};
        break;
    case Int8Oid:
        limit = {true, KvDecimal(std::numeric_limits<qint64>::max())};
        break;
    case NumericOid:
        // Example numeric(9, 4): typmod is (9 << 16 | 4) + 4 = 589832. That gives precision 9,
        // scale 4, and 10^9 - 1 units at scale 4, that is 99999.9999. A typmod below 4 stays
        // unbounded.
        if (typmod >= 4) {
            // numeric(p, s): typmod is (p << 16 | s) + 4; the magnitude stays below 10^(p-s).
            const int precision = ((typmod - 4) >> 16) & 0xffff;
            const int scale = (typmod - 4) & 0xffff;
            if (precision > 0 && precision <= 38 && scale <= precision) {
                KvDecimal::Int units = 1;
                for (int i = 0; i < precision; ++i)
                    units *= 10;
                limit = {true, KvDecimal::fromUnits(units - 1, scale)};
            }
        }
        break;
    default:
        break;
    }
    return limit;
}

} // namespace

KvNumberLimit NumberLimit(KvSession &session, const KvField &field)
{
    // Non-numeric fields, and fields with no origin table or column, are unbounded without asking
    // the server.
    if (!field.isNumeric() || field.originTable() == 0 || field.originColumn() <= 0)
        return {};
    static QHash<QString, KvNumberLimit> cache;
    // The session's address and connection serial are both part of the key, so a new connection
    // reads the catalogue afresh.
    const QString key = QStringLiteral("%1/%2/%3.%4")
                            .arg(quintptr(&session))
                            .arg(session.connectionSerial())
                            .arg(field.originTable())
                            .arg(field.originColumn());
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    bool ok = false;
    const QVariant type = session.selectValue(
        QStringLiteral("select atttypid::int8 || ' ' || atttypmod from pg_attribute "
                       "where attrelid = ? and attnum = ?"),
        {qint64(field.originTable()), field.originColumn()}, &ok);
    const QStringList parts = type.toString().split(QLatin1Char(' '));
    if (!ok || parts.size() != 2)
        return {}; // asked again next time
    const KvNumberLimit limit = limitOf(parts[0].toUInt(), parts[1].toInt());
    cache.insert(key, limit);
    return limit;
}

QString NumberRangeError(KvSession &session, const KvField &field, const QVariant &value)
{
    if (value.isNull() || !field.isNumeric())
        return {};
    bool ok = false;
    const KvDecimal number = DecimalFromVariant(value, &ok);
    if (!ok)
        return {};
    const KvNumberLimit limit = NumberLimit(session, field);
    if (!limit.bounded)
        return {};
    // The server rounds to the column's scale before it checks the range.
    if (number.rounded(limit.largest.scale()).abs() <= limit.largest)
        return {};
    // With the numeric(9, 4) limit, 99999.99996 rounds to 100000.0000 and is refused, while
    // 99999.99994 rounds to 99999.9999 and passes.
    const QString largest = limit.largest.toString();
    return QStringLiteral("Значение поля «%1» слишком велико: допускается от -%2 до %2.")
        .arg(field.Label(), largest);
}
