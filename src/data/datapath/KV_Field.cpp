/*
 * KvField reads one column of a client dataset: Value reads it at the dataset's current record,
 * valueAt at a given row, and the typed getters convert what they read. formatValue builds display
 * text from the field type and DisplayFormat. convert turns an input value, often text typed by a
 * person, into a value of the field's type and reports failure through ok. Writing is handed to
 * the dataset's private state by setValue.
 */
#include "KV_Field.h"

#include "KV_ClientDataSetPrivate.h"
#include "KV_DisplayFormat.h"
#include "KV_LIB.h"


namespace {

// A number without a display format: exact, without trailing zero decimals.
QString numberText(const QVariant &v)
{
    return DecimalFromVariant(v).normalized().toString();
}

// A number typed by a person: blanks dropped, "," read as the decimal point.
QString numberInput(const QString &text)
{
    // Example: " 1 234,5" becomes "1234.5"; non-breaking spaces are dropped too.
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

bool isNumberType(const QVariant &v)
{
    // Only plain numeric types; KvDecimal values are recognised separately by IsDecimalVariant.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

KvField::KvField(TKV_ClientDataSet *dataSet, const QString &name, KvFieldType type,
                 KvFieldKind kind)
    : m_dataSet(dataSet)
    , m_name(name)
    , m_type(type)
    , m_kind(kind)
{}

Qt::Alignment KvField::alignment() const
{
    // An alignment set on the field wins; otherwise numbers go right and everything else left,
    // vertically centred.
    if (Alignment != Qt::Alignment())
        return Alignment;
    return (isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant KvField::Value() const
{
    const KvClientDataSetPrivate *d = m_dataSet->d.get();
    return d->value(this, d->currentRec());
}

QString KvField::AsString() const
{
    const QVariant v = Value();
    // A null gives empty text whatever the type.
    if (v.isNull())
        return {};
    switch (m_type) {
    case KvFieldType::Integer:
        return QString::number(v.toLongLong());
    case KvFieldType::Decimal:
        return numberText(v);
    case KvFieldType::Date:
        return FormatShortDate(v.toDate());
    case KvFieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case KvFieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

qint64 KvField::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    // Decimal values go through KvDecimal; other values try toLongLong and, when that fails, are
    // read as number text by TextToFloat.
    if (m_type == KvFieldType::Decimal || IsDecimalVariant(v))
        return DecimalFromVariant(v).toInt64();
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : TextToFloat(v).toInt64();
}

KvDecimal KvField::AsDecimal() const
{
    const QVariant v = Value();
    if (v.isNull())
        return {};
    bool ok = false;
    const KvDecimal n = DecimalFromVariant(v, &ok);
    // A value that DecimalFromVariant does not accept is read as number text instead.
    return ok ? n : TextToFloat(v);
}

double KvField::AsFloat() const
{
    return AsDecimal().toDouble();
}

bool KvField::AsBoolean() const
{
    const QVariant v = Value();
    // A null reads as false.
    return !v.isNull() && v.toBool();
}

QDate KvField::AsDate() const
{
    const QVariant v = Value();
    // A date-time value gives its date, just as AsDateTime turns a date into the start of that
    // day.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QDateTime KvField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

QString KvField::DisplayText() const
{
    return formatValue(Value());
}

bool KvField::setValue(const QVariant &value)
{
    return m_dataSet->d->setFieldValue(this, value);
}

bool KvField::setAsString(const QString &text)
{
    return setValue(text);
}

QVariant KvField::valueAt(int row) const
{
    return m_dataSet->valueAt(this, row);
}

QString KvField::displayTextAt(int row) const
{
    return formatValue(valueAt(row));
}

QString KvField::formatValue(const QVariant &v) const
{
    // Null and invalid values show as empty text.
    if (v.isNull() || !v.isValid())
        return {};
    switch (m_type) {
    case KvFieldType::Integer:
        // An Integer with a display format goes through the decimal formatter, so a pattern such
        // as "# ##0" groups it.
        if (!DisplayFormat.isEmpty())
            return FormatFloat(DisplayFormat, DecimalFromVariant(v));
        return QString::number(v.toLongLong());
    case KvFieldType::Decimal:
        if (!DisplayFormat.isEmpty())
            return FormatFloat(DisplayFormat, DecimalFromVariant(v));
        return numberText(v);
    case KvFieldType::Date: {
        const QDate date = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return DisplayFormat.isEmpty() ? FormatShortDate(date) : date.toString(DisplayFormat);
    }
    case KvFieldType::DateTime:
        return v.toDateTime().toString(
            DisplayFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : DisplayFormat);
    case KvFieldType::Boolean: {
        // A Boolean format of exactly two names, such as "Yes;No", gives the true and false texts;
        // any other format shows True or False.
        const QStringList names = DisplayFormat.split(QLatin1Char(';'));
        if (names.size() == 2)
            return v.toBool() ? names[0] : names[1];
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    case KvFieldType::Blob:
        // Blob content is never shown.
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}

QVariant KvField::convert(const QVariant &value, bool *ok) const
{
    // ok starts true: null input is no failure and gives null.
    if (ok)
        *ok = true;
    if (value.isNull() || !value.isValid())
        return {};
    const bool text = value.typeId() == QMetaType::QString;
    const QString s = text ? value.toString() : QString();
    // Blank text gives null for every type but String, and counts as success; String keeps the
    // text as it is.
    if (text && s.trimmed().isEmpty() && m_type != KvFieldType::String)
        return {};
    bool good = true;
    QVariant result;
    switch (m_type) {
    case KvFieldType::Integer: {
        if (isNumberType(value) || value.typeId() == QMetaType::Bool ||
            IsDecimalVariant(value)) {
            // Fractional sources go through KvDecimal then toInt64; whole numbers and Bool go
            // through toLongLong.
            const bool fraction = value.typeId() == QMetaType::Double ||
                                  value.typeId() == QMetaType::Float || IsDecimalVariant(value);
            result = fraction ? QVariant(qlonglong(DecimalFromVariant(value).toInt64()))
                              : QVariant(value.toLongLong());
            break;
        }
        // Text is tried as a whole number first. Example: "12,7" becomes "12.7", fails toLongLong,
        // parses as a decimal and is stored through toInt64.
        const QString t = numberInput(value.toString());
        const qlonglong n = t.toLongLong(&good);
        if (good) {
            result = n;
        } else {
            const KvDecimal d = KvDecimal::fromString(t, &good);
            if (good)
                result = qlonglong(d.toInt64());
        }
        break;
    }
    case KvFieldType::Decimal: {
        // Numeric values convert directly; anything else is read as typed number text.
        const KvDecimal d = isNumberType(value) || IsDecimalVariant(value)
                                ? DecimalFromVariant(value, &good)
                                : KvDecimal::fromString(numberInput(value.toString()), &good);
        if (good)
            result = QVariant::fromValue(d);
        break;
    }
    case KvFieldType::Boolean:
        if (text) {
            // Only "0", "false", "нет" and "no" (any case, blanks trimmed) are false; every other
            // text is true, so Boolean never fails.
            const QString t = s.trimmed().toLower();
            result = !(t == QLatin1String("0") || t == QLatin1String("false") ||
                       t == QLatin1String("нет") || t == QLatin1String("no"));
        } else {
            result = value.toBool();
        }
        break;
    case KvFieldType::Date: {
        QDate date;
        if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (text) {
            // A short date is tried first, then an ISO date in the first 10 characters, so an ISO
            // date-time text gives its date; other value types fail.
            date = ParseShortDate(s);
            if (!date.isValid())
                date = QDate::fromString(s.trimmed().left(10), Qt::ISODate);
        }
        good = date.isValid();
        if (good)
            result = date;
        break;
    }
    case KvFieldType::DateTime: {
        QDateTime dt;
        if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (text) {
            const QString t = s.trimmed();
            // Three forms in turn: the display form, ISO, then a short date taken as the start of
            // the day.
            dt = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime::fromString(t, Qt::ISODate);
            if (!dt.isValid()) {
                const QDate date = ParseShortDate(t);
                if (date.isValid())
                    dt = date.startOfDay();
            }
        }
        good = dt.isValid();
        if (good)
            result = dt;
        break;
    }
    case KvFieldType::Blob:
        // Any value becomes bytes; Blob never fails.
        result = value.toByteArray();
        break;
    default:
        if (text) {
            // For text fields empty text becomes null, a date becomes short date text and a double
            // or decimal its exact number text.
            result = s.isEmpty() ? QVariant() : QVariant(s);
        } else if (value.typeId() == QMetaType::QDate) {
            result = FormatShortDate(value.toDate());
        } else if (value.typeId() == QMetaType::Double || IsDecimalVariant(value)) {
            result = numberText(value);
        } else {
            result = value.toString();
        }
        break;
    }
    if (ok)
        *ok = good;
    // A failure gives a null value with ok false; a caller must check ok to tell it apart from a
    // null input.
    return good ? result : QVariant();
}
