/*
 * Stores the rows of a list column by column. Each KvColumn keeps a bitmap of nulls plus one
 * vector chosen by field type: 64-bit integers for integers and date-times, decimals, Julian days,
 * bool bytes, or a byte arena with end offsets for text and blobs. Every append adds exactly one
 * slot, null or not, so all columns of a KvColumnStore stay aligned by slot number. Text columns
 * also keep a case-folded copy, built on demand by KvFoldUtf8.
 */
#include "KV_ColumnStore.h"

#include <cstring>

namespace {

// Date-times are stored as microseconds counted from 2000-01-01 midnight.
constexpr int64_t MicrosPerDay = int64_t(86400) * 1000000;
constexpr int32_t JulianDay2000 = 2451545; // 2000-01-01

template <typename T>
size_t bytesOf(const std::vector<T> &v)
{
    return v.capacity() * sizeof(T);
}

} // namespace

void KvColumn::reserve(uint32_t rows)
{
    // Reserves one 64-bit null word per 64 rows, plus one for a partial word. Text columns keep
    // count + 1 offsets, because each slot's end follows a leading start.
    m_nulls.reserve(rows / 64 + 1);
    switch (m_type) {
    case KvFieldType::Integer:
    case KvFieldType::DateTime:
        m_ints.reserve(rows);
        break;
    case KvFieldType::Decimal:
        m_decimals.reserve(rows);
        break;
    case KvFieldType::Date:
        m_days.reserve(rows);
        break;
    case KvFieldType::Boolean:
        m_bytes.reserve(rows);
        break;
    default:
        m_offsets.reserve(rows + 1);
        break;
    }
}

// Slot numbers come from m_count. A new null word is pushed whenever a slot starts one, so slot 64
// adds the second word and, when null, sets its bit 0. Bits of non-null slots stay zero.
void KvColumn::setNullBit(bool null)
{
    const uint32_t slot = m_count++;
    if ((slot & 63) == 0)
        m_nulls.push_back(0);
    if (null)
        m_nulls.back() |= uint64_t(1) << (slot & 63);
}

void KvColumn::appendNull()
{
    setNullBit(true);
    switch (m_type) {
    case KvFieldType::Integer:
    case KvFieldType::DateTime:
        m_ints.push_back(0);
        break;
    case KvFieldType::Decimal:
        m_decimals.emplace_back();
        break;
    case KvFieldType::Date:
        m_days.push_back(0);
        break;
    case KvFieldType::Boolean:
        m_bytes.push_back(0);
        break;
    default:
        // A null text takes zero bytes: its end offset repeats the previous one.
        m_offsets.push_back(uint32_t(m_arena.size()));
        break;
    }
}

void KvColumn::appendInt(int64_t v)
{
    setNullBit(false);
    m_ints.push_back(v);
}

void KvColumn::appendDecimal(const KvDecimal &v)
{
    if (!v.isValid()) {
        appendNull();
        return;
    }
    setNullBit(false);
    m_decimals.push_back(v);
}

void KvColumn::appendDay(int32_t julianDay)
{
    setNullBit(false);
    m_days.push_back(julianDay);
}

void KvColumn::appendBool(bool v)
{
    setNullBit(false);
    m_bytes.push_back(v ? 1 : 0);
}

void KvColumn::appendBytes(const char *data, uint32_t length)
{
    setNullBit(false);
    m_arena.insert(m_arena.end(), data, data + length);
    m_offsets.push_back(uint32_t(m_arena.size()));
}

// Converts a QVariant to the column's type and appends it. A value that cannot be converted is
// stored as null and false is returned, so the slot count still grows by one.
bool KvColumn::appendValue(const QVariant &value)
{
    if (value.isNull()) {
        appendNull();
        return true;
    }
    bool ok = true;
    switch (m_type) {
    case KvFieldType::Integer: {
        // Decimal inputs to an integer column go through toInt64 instead of toLongLong.
        const qlonglong v = IsDecimalVariant(value) ? 0 : value.toLongLong(&ok);
        if (ok && !IsDecimalVariant(value)) {
            appendInt(v);
        } else {
            const KvDecimal d = DecimalFromVariant(value, &ok);
            if (ok)
                appendInt(d.toInt64());
        }
        break;
    }
    case KvFieldType::Decimal: {
        const KvDecimal v = DecimalFromVariant(value, &ok);
        if (ok)
            appendDecimal(v);
        break;
    }
    case KvFieldType::Date: {
        const QDate date =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        ok = date.isValid();
        if (ok)
            appendDay(int32_t(date.toJulianDay()));
        break;
    }
    case KvFieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        ok = dt.isValid();
        if (ok) {
            // Stores the microseconds directly after setting this slot's null bit.
            setNullBit(false);
            m_ints.push_back(microsFromDateTime(dt));
        }
        break;
    }
    case KvFieldType::Boolean:
        appendBool(value.toBool());
        break;
    case KvFieldType::Blob: {
        const QByteArray bytes = value.toByteArray();
        appendBytes(bytes.constData(), uint32_t(bytes.size()));
        break;
    }
    default: {
        const QByteArray bytes = value.toString().toUtf8();
        appendBytes(bytes.constData(), uint32_t(bytes.size()));
        break;
    }
    }
    if (!ok)
        appendNull();
    return ok;
}

// Copies one slot of another column of the same type, null included, onto the end of this one.
void KvColumn::appendFrom(const KvColumn &other, uint32_t slot)
{
    if (other.isNull(slot)) {
        appendNull();
        return;
    }
    switch (m_type) {
    case KvFieldType::Integer:
    case KvFieldType::DateTime:
        setNullBit(false);
        m_ints.push_back(other.m_ints[slot]);
        break;
    case KvFieldType::Decimal:
        appendDecimal(other.m_decimals[slot]);
        break;
    case KvFieldType::Date:
        appendDay(other.m_days[slot]);
        break;
    case KvFieldType::Boolean:
        appendBool(other.m_bytes[slot] != 0);
        break;
    default: {
        uint32_t length = 0;
        const char *data = other.bytesAt(slot, &length);
        appendBytes(data, length);
        break;
    }
    }
}

// Cuts the column back to count slots; a larger count does nothing. Example count 70: two null
// words stay, and the second is masked to bits 0..5, clearing slots 70 and beyond so a later
// append starts from zeros.
void KvColumn::truncate(uint32_t count)
{
    if (count >= m_count)
        return;
    m_count = count;
    m_nulls.resize((count + 63) / 64);
    if (count & 63)
        m_nulls.back() &= (uint64_t(1) << (count & 63)) - 1;
    switch (m_type) {
    case KvFieldType::Integer:
    case KvFieldType::DateTime:
        m_ints.resize(count);
        break;
    case KvFieldType::Decimal:
        m_decimals.resize(count);
        break;
    case KvFieldType::Date:
        m_days.resize(count);
        break;
    case KvFieldType::Boolean:
        m_bytes.resize(count);
        break;
    default:
        // m_offsets[count] is the end of slot count-1, so the arena keeps exactly the bytes of the
        // first count slots.
        m_arena.resize(m_offsets[count]);
        m_offsets.resize(count + 1);
        // The folded copy may cover fewer slots than remain. It is cut only when it reaches past
        // the new end, and ensureFolded completes it later.
        if (m_foldOffsets.size() > count + 1) {
            m_foldArena.resize(m_foldOffsets[count]);
            m_foldOffsets.resize(count + 1);
        }
        break;
    }
}

QString KvColumn::stringAt(uint32_t slot) const
{
    if (isNull(slot))
        return {};
    uint32_t length = 0;
    const char *data = bytesAt(slot, &length);
    return QString::fromUtf8(data, length);
}

// Nulls come back as null QVariants of the column's type, so callers still see the type of an
// empty cell.
QVariant KvColumn::valueAt(uint32_t slot) const
{
    const bool null = isNull(slot);
    switch (m_type) {
    case KvFieldType::Integer:
        return null ? QVariant(QMetaType::fromType<qlonglong>())
                    : QVariant(qlonglong(m_ints[slot]));
    case KvFieldType::Decimal:
        return null ? QVariant(QMetaType::fromType<KvDecimal>())
                    : QVariant::fromValue(m_decimals[slot]);
    case KvFieldType::Date:
        return null ? QVariant(QMetaType::fromType<QDate>()) : QVariant(dateFromDay(m_days[slot]));
    case KvFieldType::DateTime:
        return null ? QVariant(QMetaType::fromType<QDateTime>())
                    : QVariant(dateTimeFromMicros(m_ints[slot]));
    case KvFieldType::Boolean:
        return null ? QVariant(QMetaType::fromType<bool>()) : QVariant(m_bytes[slot] != 0);
    case KvFieldType::Blob: {
        if (null)
            return QVariant(QMetaType::fromType<QByteArray>());
        uint32_t length = 0;
        const char *data = bytesAt(slot, &length);
        return QByteArray(data, length);
    }
    default:
        return null ? QVariant(QMetaType::fromType<QString>()) : QVariant(stringAt(slot));
    }
}

// Splits microseconds into days and time of day, borrowing a day when the remainder is negative.
// For example, -1 gives day -1 and remainder 86399999999, that is 1999-12-31 23:59:59.999. Digits
// below a millisecond are dropped.
QDateTime KvColumn::dateTimeFromMicros(int64_t micros)
{
    int64_t days = micros / MicrosPerDay;
    int64_t rest = micros % MicrosPerDay;
    if (rest < 0) {
        rest += MicrosPerDay;
        --days;
    }
    return QDateTime(QDate::fromJulianDay(JulianDay2000 + days),
                     QTime::fromMSecsSinceStartOfDay(int(rest / 1000)));
}

// Inverse of the above at millisecond precision; e.g. 2000-01-02 00:00:00.001 gives 86400000000 +
// 1000.
int64_t KvColumn::microsFromDateTime(const QDateTime &dateTime)
{
    const int64_t days = dateTime.date().toJulianDay() - JulianDay2000;
    return days * MicrosPerDay + int64_t(dateTime.time().msecsSinceStartOfDay()) * 1000;
}

// Folds only the slots appended since the last call, taking the size of m_foldOffsets minus one as
// the count already done. The folded vectors are sized up front on the first fill.
void KvColumn::ensureFolded() const
{
    const size_t done = m_foldOffsets.size() - 1;
    if (done >= m_count)
        return;
    if (done == 0) {
        m_foldArena.reserve(m_arena.size());
        m_foldOffsets.reserve(m_count + 1);
    }
    for (uint32_t slot = uint32_t(done); slot < m_count; ++slot) {
        uint32_t length = 0;
        const char *data = bytesAt(slot, &length);
        KvFoldUtf8(data, length, m_foldArena);
        m_foldOffsets.push_back(uint32_t(m_foldArena.size()));
    }
}

const char *KvColumn::foldedAt(uint32_t slot, uint32_t *length) const
{
    ensureFolded();
    const uint32_t begin = m_foldOffsets[slot];
    *length = m_foldOffsets[slot + 1] - begin;
    return m_foldArena.data() + begin;
}

size_t KvColumn::memoryBytes() const
{
    return bytesOf(m_nulls) + bytesOf(m_ints) + bytesOf(m_decimals) + bytesOf(m_days) +
           bytesOf(m_bytes) + bytesOf(m_arena) + bytesOf(m_offsets) + bytesOf(m_foldArena) +
           bytesOf(m_foldOffsets);
}

// Linear search by name without regard to case; -1 when absent.
int KvColumnStore::columnIndex(const QString &name) const
{
    for (size_t i = 0; i < infos.size(); ++i) {
        if (infos[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void KvColumnStore::clear()
{
    infos.clear();
    columns.clear();
    m_emptySlots = 0;
}

size_t KvColumnStore::memoryBytes() const
{
    size_t total = 0;
    for (const KvColumn &column : columns)
        total += column.memoryBytes();
    return total;
}

void KvColumnStore::addColumn(const KvColumnInfo &info)
{
    infos.push_back(info);
    columns.emplace_back(info.type);
}

// Appends a case-folded copy of UTF-8 text to out. ASCII and two-byte Cyrillic letters are folded
// byte by byte in place, keeping the length: "Я" (D0 AF) becomes D1 8F, and Ё and ё both become е.
// Any other non-ASCII byte restarts the whole text through QString::toCaseFolded, where ё is also
// mapped to е.
void KvFoldUtf8(const char *data, uint32_t length, std::vector<char> &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const size_t start = out.size();
    out.resize(start + length); // ASCII and basic Cyrillic keep their length
    auto *o = reinterpret_cast<unsigned char *>(out.data() + start);
    for (uint32_t i = 0; i < length; ++i) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            o[i] = c >= 'A' && c <= 'Z' ? c + 32 : c;
            continue;
        }
        // A lead byte other than D0 or D1, or one with no byte after it, sends the whole text to
        // the general path.
        if ((c != 0xD0 && c != 0xD1) || i + 1 >= length)
            goto general;
        const unsigned char c2 = p[i + 1];
        unsigned char o1 = c;
        unsigned char o2 = c2;
        if (c == 0xD0 && c2 == 0x81) { // Ё -> е
            o2 = 0xB5;
        } else if (c == 0xD1 && c2 == 0x91) { // ё -> е
            o1 = 0xD0;
            o2 = 0xB5;
        } else if (c == 0xD0 && c2 >= 0x80 && c2 <= 0x8F) { // Ѐ..Џ -> ѐ..џ
            o1 = 0xD1;
            o2 = c2 + 0x10;
        } else if (c == 0xD0 && c2 >= 0x90 && c2 <= 0x9F) { // А..П -> а..п
            o2 = c2 + 0x20;
        } else if (c == 0xD0 && c2 >= 0xA0 && c2 <= 0xAF) { // Р..Я -> р..я
            o1 = 0xD1;
            o2 = c2 - 0x20;
        } else if (!((c == 0xD0 && c2 >= 0xB0) || (c == 0xD1 && c2 <= 0x9F))) {
            goto general;
        }
        o[i] = o1;
        o[i + 1] = o2;
        ++i;
    }
    return;

general:
    // Anything beyond ASCII and basic Cyrillic: Unicode case folding of the whole text.
    out.resize(start);
    QString folded = QString::fromUtf8(data, length).toCaseFolded();
    folded.replace(QChar(0x0451), QChar(0x0435));
    const QByteArray bytes = folded.toUtf8();
    out.insert(out.end(), bytes.constData(), bytes.constData() + bytes.size());
}

// Orders bytes like memcmp; on a common prefix the shorter text comes first, so "ab" sorts before
// "abc".
int KvCompareBytes(const char *a, uint32_t la, const char *b, uint32_t lb)
{
    // An empty text may have no bytes at all (a null pointer), which memcmp must not get.
    const uint32_t common = la < lb ? la : lb;
    const int c = common == 0 ? 0 : std::memcmp(a, b, common);
    if (c != 0)
        return c;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}
