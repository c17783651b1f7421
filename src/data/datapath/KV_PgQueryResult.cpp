/*
 * Wraps a libpq result so QSqlQuery can read it. The constructor builds the record from field
 * names and Qt types mapped from server type oids, counts rows only for a result that returns
 * rows, and leaves the position before the first row. fetch only moves the current row. data then
 * turns the server's text for that row and field into the Qt type that qtType picked for the oid,
 * the same mapping the record uses. The destructor frees the pg_result.
 */
#include "KV_PgQueryResult.h"

#include <QDateTime>
#include <QSqlField>

#include <libpq-fe.h>

namespace {

// The Qt type the driver gives a server type.
QMetaType::Type qtType(Oid oid)
{
    // Types not listed here, such as text or uuid, fall to the default and are read as strings.
    // numeric becomes a double, so its exact digits can be rounded.
    switch (oid) {
    case 16: // bool
        return QMetaType::Bool;
    case 20: // int8
        return QMetaType::LongLong;
    case 21: // int2
    case 23: // int4
    case 26: // oid
        return QMetaType::Int;
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return QMetaType::Double;
    case 1082: // date
        return QMetaType::QDate;
    case 1083: // time
    case 1266: // timetz
        return QMetaType::QTime;
    case 1114: // timestamp
    case 1184: // timestamptz
        return QMetaType::QDateTime;
    case 17: // bytea
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

QDateTime dateTimeFromText(QByteArray text)
{
    // The server separates date and time with a space, and ISO parsing needs the 'T'.
    text.replace(' ', 'T');
    // The server writes an offset of whole hours as "+03"; ISO wants "+03:00".
    const qsizetype sign = qMax(text.lastIndexOf('+'), text.lastIndexOf('-'));
    // The date's own hyphens lie before index 10, so only a sign after the time counts. A tail of
    // exactly three characters such as "+03" gets ":00", while "+05:30" or a text with no offset
    // is left alone.
    if (sign > 10 && text.size() - sign == 3)
        text += ":00";
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

KvPgQueryResult::KvPgQueryResult(const QSqlDriver *driver, pg_result *result)
    : QSqlResult(driver)
    , m_result(result)
{
    // Only a result that carries rows has a row count. For a command the count stays 0 and the
    // result is not a select, so size() gives -1.
    const bool rows = PQresultStatus(result) == PGRES_TUPLES_OK;
    m_rows = rows ? PQntuples(result) : 0;
    m_affected = QByteArray(PQcmdTuples(result)).toInt();
    for (int c = 0; c < PQnfields(result); ++c) {
        const Oid oid = PQftype(result, c);
        QSqlField field(QString::fromUtf8(PQfname(result, c)), QMetaType(qtType(oid)));
        field.setSqlType(int(oid));
        m_record.append(field);
    }
    setSelect(rows);
    setActive(true);
    setAt(QSql::BeforeFirstRow);
}

KvPgQueryResult::~KvPgQueryResult()
{
    PQclear(m_result);
}

bool KvPgQueryResult::fetch(int row)
{
    // An inactive result or a row outside 0..m_rows-1 refuses the move, so fetchLast on an empty
    // result (row -1) fails.
    if (!isActive() || row < 0 || row >= m_rows)
        return false;
    setAt(row);
    return true;
}

bool KvPgQueryResult::isNull(int field)
{
    return PQgetisnull(m_result, at(), field) != 0;
}

QVariant KvPgQueryResult::data(int field)
{
    // A field index out of range or a position off the rows gives an invalid QVariant.
    if (field < 0 || field >= PQnfields(m_result) || at() < 0 || at() >= m_rows)
        return {};
    const QMetaType::Type type = qtType(PQftype(m_result, field));
    if (PQgetisnull(m_result, at(), field))
        return QVariant(QMetaType(type));
    const char *text = PQgetvalue(m_result, at(), field);
    const QByteArray value(text, PQgetlength(m_result, at(), field));
    switch (type) {
    case QMetaType::Bool:
        return value == "t";
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(value), Qt::ISODate);
    case QMetaType::QTime:
        // Only the first 12 characters, "HH:MM:SS.mmm", are parsed, so extra fraction digits and a
        // timetz offset are dropped.
        return QTime::fromString(QString::fromLatin1(value.left(12)), Qt::ISODateWithMs);
    case QMetaType::QDateTime:
        return dateTimeFromText(value);
    case QMetaType::QByteArray: {
        size_t length = 0;
        // bytea arrives escaped in text form. libpq allocates the unescaped copy, which is freed
        // once it has been copied into the QByteArray.
        unsigned char *bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
        const QByteArray raw(reinterpret_cast<const char *>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return raw;
    }
    default:
        return QString::fromUtf8(value);
    }
}
