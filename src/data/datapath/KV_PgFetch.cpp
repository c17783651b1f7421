/*
 * Runs a query through libpq with binary results and decodes each value straight into the typed
 * columns of a KvColumnStore. KvPgFetch binds the named parameters as text through KvPgValues and
 * KvPgText. It sends the statement through KvPgSendGuarded, under a savepoint when a transaction
 * is open. It builds the column layout from the result's metadata the first time and checks it on
 * later appends. A ColumnReader pairs each column with its server type, and appendBinary turns the
 * big-endian value into an integer, decimal, day, timestamp, boolean or bytes. Server errors are
 * logged and turned into user text; a lost connection is left to the session.
 */
#include "KV_PgFetch.h"

#include "KV_PgPipeline.h"
#include "KV_PgValues.h"
#include "KV_ServerMessages.h"
#include "KV_db.h"

#include <QDateTime>
#include <QTimeZone>

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Type ids of the server's built-in types.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    CharOid = 18,
    NameOid = 19,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    OidOid = 26,
    JsonOid = 114,
    Float4Oid = 700,
    Float8Oid = 701,
    UnknownOid = 705,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestamptzOid = 1184,
    NumericOid = 1700,
    UuidOid = 2950,
    JsonbOid = 3802,
};

// Added to the server's day count to give the Julian day that appendDay stores; server day 0
// becomes 2451545.
constexpr int32_t JulianDay2000 = 2451545;

// Binary values arrive in big-endian order; the unsigned cast stops high bytes from
// sign-extending, so bytes 0x01 0x02 give 258.
inline uint16_t be16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint16_t((u[0] << 8) | u[1]);
}

inline uint32_t be32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | u[3];
}

inline uint64_t be64(const char *p)
{
    return (uint64_t(be32(p)) << 32) | be32(p + 4);
}

// A binary numeric as an exact decimal: digits in base 10000 with a weight and the display
// scale. Up to 36 digits are gathered directly; anything longer goes through text.
KvDecimal numericToDecimal(const char *p, int length)
{
    // The header holds four 16-bit words (digit count, weight, sign, display scale) before the
    // base-10000 digits.
    if (length < 8)
        return KvDecimal::invalid();
    const int ndigits = int16_t(be16(p));
    const int weight = int16_t(be16(p + 2));
    const uint16_t sign = be16(p + 4);
    const int dscale = be16(p + 6);
    if (sign != 0x0000 && sign != 0x4000)
        return KvDecimal::invalid(); // NaN and infinities have no exact value
    // All digits must lie within the value's bytes before any of them is read.
    if (length < 8 + 2 * ndigits)
        return KvDecimal::invalid();
    const char *digits = p + 8;
    // Example: 12.5 arrives as digits 12 and 5000 with weight 0 and dscale 1, so units = 125000
    // and exponent = 4*(0-2+1)+1 = -3; three divisions give 125 at scale 1.
    if (ndigits <= 9 && dscale <= KvDecimal::MaxScale) {
        KvDecimal::Int units = 0;
        for (int i = 0; i < ndigits; ++i)
            units = units * 10000 + be16(digits + 2 * i);
        // units counts 10000^(weight - ndigits + 1); bring it to 10^-dscale
        int exponent = 4 * (weight - ndigits + 1) + dscale;
        bool exact = true;
        // Once units reaches 2^120 the loop stops scaling and exact turns false, so the text path
        // below takes the value.
        for (; exponent > 0 && exact; --exponent) {
            exact = units < (KvDecimal::Int(1) << 120);
            units *= 10;
        }
        for (; exponent < 0; ++exponent)
            units /= 10; // only zero digits beyond the display scale
        if (exact) {
            // fromUnits may still refuse the value; the text path then decides.
            const KvDecimal d = KvDecimal::fromUnits(sign == 0x4000 ? -units : units, dscale);
            if (d.isValid())
                return d;
        }
    }
    // Text path: "0", then each base-10000 digit as four decimal digits, then an exponent for the
    // last digit's weight. Digits 1 and 2345 with weight 3 give "000012345e8". The leading "0"
    // keeps a value with no digits readable as "0e…", and the scale is capped at MaxScale.
    std::string text;
    text.reserve(size_t(4 * ndigits + 16));
    if (sign == 0x4000)
        text += '-';
    text += '0';
    for (int i = 0; i < ndigits; ++i) {
        char buf[5];
        const unsigned d = be16(digits + 2 * i);
        buf[0] = char('0' + d / 1000);
        buf[1] = char('0' + d / 100 % 10);
        buf[2] = char('0' + d / 10 % 10);
        buf[3] = char('0' + d % 10);
        text.append(buf, 4);
    }
    text += 'e';
    text += std::to_string(4 * (weight - (ndigits - 1)));
    return KvDecimal::fromString(QString::fromLatin1(text.data(), qsizetype(text.size())))
        .withScale(std::min(dscale, KvDecimal::MaxScale));
}

// One column's parser, chosen once per column.
struct ColumnReader
{
    KvColumn *column;
    Oid oid;
};

void appendBinary(const ColumnReader &reader, const char *p, int length)
{
    KvColumn &column = *reader.column;
    switch (reader.oid) {
    case Int2Oid:
        column.appendInt(int16_t(be16(p)));
        return;
    case Int4Oid:
        column.appendInt(int32_t(be32(p)));
        return;
    case OidOid:
        // The OID type is unsigned 32-bit, so values above 2^31 stay positive rather than being
        // read as int32.
        column.appendInt(be32(p));
        return;
    case Int8Oid:
        column.appendInt(int64_t(be64(p)));
        return;
    case Float4Oid: {
        const uint32_t bits = be32(p);
        float f;
        std::memcpy(&f, &bits, 4);
        // The float is widened to double before conversion.
        column.appendDecimal(KvDecimal::fromDouble(f));
        return;
    }
    case Float8Oid: {
        const uint64_t bits = be64(p);
        double d;
        std::memcpy(&d, &bits, 8);
        column.appendDecimal(KvDecimal::fromDouble(d));
        return;
    }
    case NumericOid:
        column.appendDecimal(numericToDecimal(p, length));
        return;
    case BoolOid:
        column.appendBool(p[0] != 0);
        return;
    case DateOid: {
        const int32_t days = int32_t(be32(p));
        if (days == std::numeric_limits<int32_t>::max() ||
            days == std::numeric_limits<int32_t>::min())
            column.appendNull(); // infinity
        else
            column.appendDay(days + JulianDay2000);
        return;
    }
    case TimestampOid:
    case TimestamptzOid: {
        const int64_t micros = int64_t(be64(p));
        // The extreme 64-bit values are the server's infinite timestamps and become null; a
        // timestamp without zone keeps the server's microsecond count unchanged.
        if (micros == std::numeric_limits<int64_t>::max() ||
            micros == std::numeric_limits<int64_t>::min()) {
            column.appendNull();
        } else if (reader.oid == TimestampOid) {
            column.appendInt(micros);
        } else {
            // With a zone, the microseconds become milliseconds since the Unix epoch for
            // QDateTime, so digits below a millisecond are dropped. The result is moved to the
            // local zone and stored as a zone-less local date and time.
            const qint64 ms = micros / 1000 + qint64(946684800) * 1000;
            const QDateTime local =
                QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toLocalTime();
            column.appendInt(KvColumn::microsFromDateTime(QDateTime(local.date(), local.time())));
        }
        return;
    }
    case TimeOid: {
        const int64_t micros = int64_t(be64(p));
        // Only whole seconds survive, as "hh:mm:ss" text.
        const QByteArray text = QTime::fromMSecsSinceStartOfDay(int(micros / 1000))
                                    .toString(QStringLiteral("hh:mm:ss"))
                                    .toLatin1();
        column.appendBytes(text.constData(), uint32_t(text.size()));
        return;
    }
    case UuidOid: {
        const QByteArray text = QByteArray(p, length).toHex();
        // The 16 raw bytes become 32 hex digits, dashed in groups of 8, 4, 4, 4 and 12.
        const QByteArray dashed = text.left(8) + '-' + text.mid(8, 4) + '-' + text.mid(12, 4) +
                                  '-' + text.mid(16, 4) + '-' + text.mid(20);
        column.appendBytes(dashed.constData(), uint32_t(dashed.size()));
        return;
    }
    case JsonbOid:
        // Skips the leading byte so that only the JSON text after it is stored; an empty value
        // stores nothing.
        column.appendBytes(p + 1, uint32_t(length > 0 ? length - 1 : 0));
        return;
    default:
        // Text, varchar, json, bytea and every other unlisted type keep the server's bytes as they
        // are.
        column.appendBytes(p, uint32_t(length));
        return;
    }
}

// Joins the primary message and its detail. When that yields nothing, or there is no result, it
// falls back to the connection's last error with whitespace trimmed.
QString resultError(PGresult *result, PGconn *conn)
{
    QString text;
    if (result) {
        text = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        const QString detail =
            QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL));
        if (!detail.isEmpty())
            text += QLatin1Char(' ') + detail;
    }
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return text;
}

} // namespace

QByteArray KvPgText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::Double:
    case QMetaType::Float:
        return KvDecimal::fromDouble(value.toDouble()).toString().toLatin1();
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime:
        // Date-times go without a zone, to the millisecond; types not listed use their QVariant
        // text in UTF-8.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1();
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
    case QMetaType::QByteArray:
        return value.toByteArray();
    default:
        return value.toString().toUtf8();
    }
}

// Keeps libpq's four parallel arrays in step, one entry per parameter. A null has an empty text
// and a null pointer. A QByteArray is flagged binary (format 1), everything else text (0).
void KvPgValues::add(const QVariant &value)
{
    const bool null = value.isNull() || !value.isValid();
    storage.push_back(null ? QByteArray() : KvPgText(value));
    lengths.push_back(int(storage.back().size()));
    formats.push_back(value.typeId() == QMetaType::QByteArray ? 1 : 0);
    values.push_back(null ? nullptr : storage.back().constData());
}

// Types not listed here, such as char, name, text, varchar, time, uuid and json, become String,
// which matches appendBinary storing them as bytes.
KvFieldType KvFieldTypeForOid(unsigned int typeOid)
{
    switch (typeOid) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return KvFieldType::Integer;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return KvFieldType::Decimal;
    case BoolOid:
        return KvFieldType::Boolean;
    case DateOid:
        return KvFieldType::Date;
    case TimestampOid:
    case TimestamptzOid:
        return KvFieldType::DateTime;
    case ByteaOid:
        return KvFieldType::Blob;
    default:
        return KvFieldType::String;
    }
}

bool KvPgFetch(KvSession *session, const QString &statement, const KvParams &params,
               KvColumnStore &rows, QString *error, size_t *serverBytes)
{
    PGconn *conn = session ? session->pgConnection() : nullptr;
    if (!conn) {
        if (error)
            *error = QStringLiteral("Нет соединения с БД");
        return false;
    }
    // Parameters are bound in the order of parsed.names, which matches the positional placeholders
    // of parsed.sql.
    const KvParsedStatement parsed = ParseNamedParameters(statement);
    KvPgValues bound;
    bound.storage.reserve(size_t(parsed.names.size()));
    for (const QString &name : parsed.names)
        bound.add(params.value(name));

    // With monitoring on, the statement, each parameter as "P[i] :NAME = value" and a blank line
    // go to the session's log.
    if (session->monitorOn()) {
        session->LogEvent(statement);
        for (int i = 0; i < parsed.names.size(); ++i) {
            const QVariant v = params.value(parsed.names[i]);
            session->LogEvent(
                QStringLiteral("P[%1] :%2 = %3")
                    .arg(i)
                    .arg(parsed.names[i], v.isNull() ? QStringLiteral("Null") : v.toString()));
        }
        session->LogEvent(QString());
    }

    // A query the Qt driver left unfinished would refuse ours.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE) {
        while (PGresult *pending = PQgetResult(conn))
            PQclear(pending);
    }
    // Inside the open transaction under a savepoint, sent with the query: one round trip.
    const bool guarded = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    KvGuardedSend sent;
    PGresult *result =
        KvPgSendGuarded(conn, parsed.sql.toUtf8(), bound, 1, false, guarded, "kv_fetch", sent);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    // A stuck pipeline counts as a failure even when a result came back.
    if (sent.stuck || (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)) {
        const QString message = resultError(result, conn);
        const QString state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        PQclear(result);
        // On a lost connection no rollback is attempted.
        if (session->checkConnectionLost(message, state)) {
            if (error) // the session told the user; the list shows nothing more
                *error = QStringLiteral("Нет соединения с БД");
            return false;
        }
        // the server's words go to the log, the user reads a sentence
        session->LogError(message);
        if (error)
            *error = ServerErrorText(state, message, message);
        // Only a savepoint that was actually made is rolled back to, which leaves the surrounding
        // transaction usable; the rollback's result is discarded.
        if (sent.savepointMade)
            PQclear(PQexec(conn, "ROLLBACK TO SAVEPOINT kv_fetch"));
        return false;
    }

    const int columnCount = PQnfields(result);
    const int rowCount = PQntuples(result);
    // An empty store takes its columns from this result. A store that already has columns, or
    // slots from earlier column-less results, accepts only the same column count.
    if (rows.columns.empty() && rows.slotCount() == 0) {
        for (int c = 0; c < columnCount; ++c) {
            KvColumnInfo info;
            info.name = QString::fromUtf8(PQfname(result, c));
            info.typeOid = PQftype(result, c);
            info.type = KvFieldTypeForOid(info.typeOid);
            const int mod = PQfmod(result, c);
            // For varchar and char the modifier is the declared length plus 4, so varchar(30)
            // gives 34 and Size 30; with no declared length, size stays unset.
            if ((info.typeOid == VarcharOid || info.typeOid == BpcharOid) && mod > 4)
                info.size = mod - 4;
            info.tableOid = PQftable(result, c);
            info.tableColumn = PQftablecol(result, c);
            rows.addColumn(info);
        }
    } else if (int(rows.columns.size()) != columnCount) {
        if (error)
            *error = QStringLiteral("The query returned other columns than before");
        PQclear(result);
        return false;
    }

    std::vector<ColumnReader> readers(static_cast<size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c) {
        // Room is reserved for the new rows on top of those already held, so an append grows each
        // column once.
        rows.columns[c].reserve(rows.columns[c].size() + uint32_t(rowCount));
        readers[c] = ColumnReader{&rows.columns[c], PQftype(result, c)};
    }
    // Counts the wire bytes of non-null values only.
    size_t bytes = 0;
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            if (PQgetisnull(result, r, c)) {
                readers[c].column->appendNull();
                continue;
            }
            const int length = PQgetlength(result, r, c);
            bytes += size_t(length);
            appendBinary(readers[c], PQgetvalue(result, r, c), length);
        }
    }
    // A result without columns still adds its row count as slots, so the store's row count grows.
    if (columnCount == 0)
        rows.setEmptySlotCount(rows.slotCount() + uint32_t(rowCount));
    PQclear(result);
    if (serverBytes)
        *serverBytes = bytes;
    return true;
}
