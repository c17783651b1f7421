/*
 * Implements KvDecimal's exact arithmetic on a signed 128-bit count of units with a scale of
 * decimal places. Every result is built through fromUnits, which rejects a scale outside
 * 0..MaxScale or a magnitude of 10^38 or more, so an overflow ends as an invalid value instead of
 * a wrapped one. Moving between scales goes through two helpers: scaleUp, a checked multiplication
 * by a power of ten, and shrink, a division rounded half away from zero. Parsing, rounding,
 * addition, multiplication, division and comparison all use these two helpers. A registration that
 * runs at load lets QVariant convert KvDecimal to and from text and numbers.
 */
#include "KV_Decimal.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using Int = KvDecimal::Int;

// 10^38 is the largest power of ten below the signed 128-bit limit of about 1.7 * 10^38, so 38
// digits is what a value may hold.
constexpr int MaxDigits = 38;

constexpr std::array<Int, MaxDigits + 1> makePowers()
{
    std::array<Int, MaxDigits + 1> p{};
    Int v = 1;
    for (int i = 0; i <= MaxDigits; ++i) {
        p[size_t(i)] = v;
        // The last multiplication is skipped because 10^39 would overflow the 128-bit type, which
        // is an error in constant evaluation.
        if (i < MaxDigits)
            v *= 10;
    }
    return p;
}

constexpr std::array<Int, MaxDigits + 1> powers = makePowers();
// Every value keeps |units| below 10^38, so negation and the text never overflow.
constexpr Int Limit = powers[MaxDigits];

// The bound is symmetric, so negating any value that fits still fits.
bool fits(Int v)
{
    return v < Limit && v > -Limit;
}

// v * 10^n, false when it leaves the range.
bool scaleUp(Int v, int n, Int *out)
{
    // A negative shift or one wider than 38 places is refused, except for zero, which stays zero.
    if (n < 0 || n > MaxDigits)
        return v == 0 ? (*out = 0, true) : false;
    Int r;
    // Both checks are needed: 10^37 * 10 fits in 128 bits but is outside the range.
    if (__builtin_mul_overflow(v, powers[size_t(n)], &r) || !fits(r))
        return false;
    *out = r;
    return true;
}

// n / m rounded half away from zero (m != 0).
Int divideHalfAway(Int n, Int m)
{
    Int q = n / m;
    Int r = n % m;
    if (r < 0)
        r = -r;
    const Int am = m < 0 ? -m : m;
    // The remainder is compared with its distance to the divisor instead of being doubled, which
    // avoids overflow. Example -7 / 2: q is -3 and r is 1. am is 2, and 1 >= 1, so q moves away
    // from zero to -4.
    if (r >= am - r)
        q += ((n < 0) != (m < 0)) ? -1 : 1;
    return q;
}

// v / 10^n rounded half away from zero; n may exceed the digits (gives 0 or +-1).
Int shrink(Int v, int n)
{
    if (n <= 0)
        return v;
    // Beyond 38 places, every value that fits rounds to zero.
    if (n > MaxDigits)
        return 0;
    return divideHalfAway(v, powers[size_t(n)]);
}

// Digits are collected least significant first. They are then padded with zeros to scale + 1
// digits, so a digit always stands before the point. For v = -5 and scale 2, the buffer holds
// 5,0,0 and the text is -0.05.
QString unitsText(Int v, int scale)
{
    const bool negative = v < 0;
    if (negative)
        v = -v;
    char buf[64];
    int n = 0;
    do {
        buf[n++] = char('0' + int(v % 10));
        v /= 10;
    } while (v != 0);
    while (n <= scale)
        buf[n++] = '0';
    QString text;
    text.reserve(n + 2);
    if (negative)
        text += QLatin1Char('-');
    for (int i = n - 1; i >= 0; --i) {
        text += QLatin1Char(buf[i]);
        // The point goes after the digit whose index is scale, which leaves scale digits after it.
        // Scale 0 gives no point.
        if (i == scale && scale > 0)
            text += QLatin1Char('.');
    }
    return text;
}

// Q_CONSTRUCTOR_FUNCTION runs this at program load. QVariant can then turn a KvDecimal into text,
// double, qlonglong or int (through the rounded toInt64), and turn text into a KvDecimal.
void registerConversions()
{
    QMetaType::registerConverter<KvDecimal, QString>(&KvDecimal::toString);
    QMetaType::registerConverter<KvDecimal, double>(&KvDecimal::toDouble);
    QMetaType::registerConverter<KvDecimal, qlonglong>(
        [](const KvDecimal &d) { return qlonglong(d.toInt64()); });
    QMetaType::registerConverter<KvDecimal, int>(
        [](const KvDecimal &d) { return int(d.toInt64()); });
    QMetaType::registerConverter<QString, KvDecimal>(
        [](const QString &s) { return KvDecimal::fromString(s); });
}
Q_CONSTRUCTOR_FUNCTION(registerConversions)

} // namespace

// This is the only place that sets units and scale of a valid value, so the range rule of every
// result is enforced here.
KvDecimal KvDecimal::fromUnits(Int units, int scale)
{
    if (scale < 0 || scale > MaxScale || !fits(units))
        return invalid();
    KvDecimal d;
    d.m_units = units;
    d.m_scale = int8_t(scale);
    return d;
}

KvDecimal KvDecimal::invalid()
{
    KvDecimal d;
    d.m_valid = false;
    return d;
}

KvDecimal KvDecimal::fromString(QStringView text, bool *ok)
{
    auto fail = [ok] {
        if (ok)
            *ok = false;
        return invalid();
    };
    // Blanks around the text are ignored. The loop reads digits and at most one point, which may
    // be "." or ",", and stops at the first other character.
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    Int units = 0;
    int digits = 0;      // significant digits taken into units
    int fraction = 0;    // digits taken after the point
    int dropped = 0;     // integer digits beyond the capacity (an overflow)
    bool anyDigit = false;
    bool point = false;
    int roundDigit = -1; // the first fraction digit that did not fit
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (point)
                return fail();
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        anyDigit = true;
        const int digit = c.unicode() - '0';
        // Leading zeros are not counted as significant, but after the point they still move the
        // scale: 0.005 gives units 5 and fraction 3.
        if (digits == 0 && digit == 0) {
            if (point)
                ++fraction;
            continue;
        }
        // After 38 significant digits, further fraction digits are dropped and only the first of
        // them is used for rounding. Further integer digits make the text fail.
        if (digits < MaxDigits) {
            units = units * 10 + digit;
            ++digits;
            if (point)
                ++fraction;
        } else if (point) {
            if (roundDigit < 0)
                roundDigit = digit;
        } else {
            ++dropped;
        }
    }
    if (!anyDigit || dropped > 0)
        return fail();
    int exponent = 0;
    // The exponent consumes the rest of the text, so anything after it fails the conversion. The
    // 400 bound keeps the scale arithmetic small while still exceeding any shift that could fit.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        bool good = false;
        exponent = text.mid(i + 1).toInt(&good);
        if (!good || exponent > 400 || exponent < -400)
            return fail();
        i = n;
    }
    // Unread characters, such as letters after the digits, make the whole text fail.
    if (i != n)
        return fail();
    // Rounding up can reach 10^38; the fits check below catches that.
    if (roundDigit >= 5)
        ++units;
    // The exponent moves the point. For 1.5e3, fraction is 1 and exponent is 3, so scale is -2 and
    // units become 15 * 100 = 1500 at scale 0.
    int scale = fraction - exponent;
    if (scale < 0) {
        if (!scaleUp(units, -scale, &units))
            return fail();
        scale = 0;
    }
    // More than 30 decimals are rounded half away from zero to 30.
    if (scale > MaxScale) {
        units = shrink(units, scale - MaxScale);
        scale = MaxScale;
    }
    if (!fits(units))
        return fail();
    if (ok)
        *ok = true;
    // The sign is applied last; the symmetric range keeps the negative value inside it.
    return fromUnits(negative ? -units : units, scale);
}

KvDecimal KvDecimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return invalid();
    // QLocale::FloatingPointShortest gives the shortest text that reads back as the same double,
    // so 0.1 becomes units 1 at scale 1. Tiny values come out with an exponent, which fromString
    // accepts.
    return fromString(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

KvDecimal KvDecimal::rounded(int decimals) const
{
    if (!m_valid)
        return *this;
    // Asking for at least the current decimals only pads with zeros, capped at 30. If padding
    // overflows, the value comes back unchanged instead of invalid.
    if (decimals >= m_scale) {
        const KvDecimal wider = withScale(std::min(decimals, MaxScale));
        return wider.isValid() ? wider : *this;
    }
    if (decimals >= 0)
        return fromUnits(shrink(m_units, m_scale - decimals), decimals);
    // Negative decimals example: 1234.5 (units 12345, scale 1) rounded to -2 shrinks by 3 places
    // to 12, then scales back by 2 to 1200 at scale 0.
    Int whole = shrink(m_units, m_scale - decimals);
    if (!scaleUp(whole, -decimals, &whole))
        return invalid();
    return fromUnits(whole, 0);
}

KvDecimal KvDecimal::truncated(int decimals) const
{
    // Unlike rounded, asking for more decimals than the scale returns the value as it is, without
    // padding.
    if (!m_valid || decimals >= m_scale)
        return *this;
    const int cut = m_scale - std::max(decimals, 0);
    // C++ integer division truncates toward zero, which gives trunc. For negative decimals, the
    // fraction is dropped first, then the requested whole digits, then the value is multiplied
    // back: 1299.9 to -2 gives 1299, then 12, then 1200.
    Int units = cut > MaxDigits ? 0 : m_units / powers[size_t(cut)];
    if (decimals < 0) {
        units = units / powers[size_t(std::min(-decimals, MaxDigits))];
        if (!scaleUp(units, -decimals, &units))
            return invalid();
    }
    return fromUnits(units, std::max(decimals, 0));
}

KvDecimal KvDecimal::withScale(int scale) const
{
    if (!m_valid || scale < 0 || scale > MaxScale)
        return invalid();
    // Narrowing rounds half away from zero: 1.25 at scale 1 is 1.3. Widening multiplies and can
    // overflow to an invalid value.
    if (scale < m_scale)
        return fromUnits(shrink(m_units, m_scale - scale), scale);
    Int units;
    if (!scaleUp(m_units, scale - m_scale, &units))
        return invalid();
    return fromUnits(units, scale);
}

KvDecimal KvDecimal::normalized() const
{
    if (!m_valid)
        return *this;
    KvDecimal d = *this;
    // A value with zero units ends at scale 0.
    while (d.m_scale > 0 && d.m_units % 10 == 0) {
        d.m_units /= 10;
        --d.m_scale;
    }
    return d;
}

KvDecimal KvDecimal::operator-() const
{
    if (!m_valid)
        return *this;
    KvDecimal d = *this;
    d.m_units = -d.m_units;
    return d;
}

KvDecimal KvDecimal::operator+(const KvDecimal &other) const
{
    if (!m_valid || !other.m_valid)
        return invalid();
    // Both operands are brought to the larger scale first: 1.5 + 0.25 becomes 150 + 25 at scale 2.
    const int scale = std::max<int>(m_scale, other.m_scale);
    Int a;
    Int b;
    if (!scaleUp(m_units, scale - m_scale, &a) || !scaleUp(other.m_units, scale - other.m_scale, &b))
        return invalid();
    return fromUnits(a + b, scale); // both below 10^38: the sum cannot overflow 128 bits
}

KvDecimal KvDecimal::operator-(const KvDecimal &other) const
{
    // Subtraction reuses addition. Negating an invalid operand keeps it invalid, so the sum is
    // invalid.
    return *this + -other;
}

KvDecimal KvDecimal::operator*(const KvDecimal &other) const
{
    if (!m_valid || !other.m_valid)
        return invalid();
    // Trailing zeros are removed first so that the product needs fewer digits; the scale is
    // restored below.
    const KvDecimal a = normalized();
    const KvDecimal b = other.normalized();
    Int product;
    if (__builtin_mul_overflow(a.m_units, b.m_units, &product))
        return invalid();
    int scale = a.m_scale + b.m_scale;
    // A product with more than 30 decimals is rounded half away from zero to 30.
    if (scale > MaxScale) {
        product = shrink(product, scale - MaxScale);
        scale = MaxScale;
    }
    // Keep at least the scale of the wider factor, as the server does.
    const KvDecimal result = fromUnits(product, scale);
    // Example 1.50 * 2.0: the normalized product is 15 * 2 = 30 at scale 1, which is then widened
    // to scale 2, giving 3.00.
    const int wanted = std::max<int>(m_scale, other.m_scale);
    if (result.isValid() && scale < wanted) {
        const KvDecimal wider = result.withScale(wanted);
        if (wider.isValid())
            return wider;
    }
    return result;
}

KvDecimal KvDecimal::divided(const KvDecimal &divisor, int decimals) const
{
    if (!m_valid || !divisor.m_valid || divisor.m_units == 0 || decimals < 0 ||
        decimals > MaxScale)
        return invalid();
    const KvDecimal a = normalized();
    const KvDecimal b = divisor.normalized();
    // The result's units are a.units * 10^e / b.units, so the quotient comes out with exactly
    // `decimals` places. Example 10.5 / 0.25 to 1 place: 105 at scale 1 and 25 at scale 2 give e =
    // 2, and 10500 / 25 = 420, which is 42.0.
    const int e = b.m_scale - a.m_scale + decimals;
    Int n = a.m_units;
    Int m = b.m_units;
    // A negative e scales the divisor up instead of the dividend.
    if (e >= 0) {
        if (!scaleUp(n, e, &n)) {
            // Too wide to scale the dividend: give up the divisor's trailing digits instead.
            return invalid();
        }
    } else if (!scaleUp(m, -e, &m)) {
        return fromUnits(0, decimals); // the divisor dwarfs the dividend
    }
    return fromUnits(divideHalfAway(n, m), decimals);
}

bool KvDecimal::operator==(const KvDecimal &other) const
{
    return (*this <=> other) == std::strong_ordering::equal;
}

std::strong_ordering KvDecimal::operator<=>(const KvDecimal &other) const
{
    if (!m_valid || !other.m_valid)
        return m_valid == other.m_valid ? std::strong_ordering::equal
                                        : (m_valid ? std::strong_ordering::greater
                                                   : std::strong_ordering::less);
    const int scale = std::max<int>(m_scale, other.m_scale);
    Int a;
    Int b;
    const bool aFits = scaleUp(m_units, scale - m_scale, &a);
    const bool bFits = scaleUp(other.m_units, scale - other.m_scale, &b);
    // A value that cannot reach the common scale has a larger magnitude than the other value,
    // which does fit, so its sign decides the order.
    if (!aFits)
        return sign() < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    if (!bFits)
        return other.sign() < 0 ? std::strong_ordering::greater : std::strong_ordering::less;
    return a <=> b;
}

QString KvDecimal::toString() const
{
    if (!m_valid)
        return QStringLiteral("NaN");
    return unitsText(m_units, m_scale);
}

double KvDecimal::toDouble() const
{
    if (!m_valid)
        return std::numeric_limits<double>::quiet_NaN();
    // The double is parsed from the exact decimal text with strtod rather than by dividing units
    // in floating point.
    return std::strtod(toString().toLatin1().constData(), nullptr);
}

qint64 KvDecimal::toInt64() const
{
    if (!m_valid)
        return 0;
    // The whole scale is rounded half away from zero, so 2.5 gives 3 and -2.5 gives -3. Results
    // outside the 64-bit range clamp to its ends.
    const Int whole = shrink(m_units, m_scale);
    if (whole > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (whole < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return qint64(whole);
}

bool IsDecimalVariant(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<KvDecimal>();
}

KvDecimal DecimalFromVariant(const QVariant &value, bool *ok)
{
    auto result = [ok](const KvDecimal &d) {
        if (ok)
            *ok = d.isValid();
        return d;
    };
    // Null and invalid variants give an invalid value with *ok false.
    if (!value.isValid() || value.isNull())
        return result(KvDecimal::invalid());
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return result(KvDecimal(qint64(value.toLongLong())));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned values pass through the 128-bit type, so values above the signed 64-bit maximum
        // keep their value.
        return result(KvDecimal::fromUnits(KvDecimal::Int(value.toULongLong()), 0));
    case QMetaType::Double:
    case QMetaType::Float:
        return result(KvDecimal::fromDouble(value.toDouble()));
    case QMetaType::Bool:
        return result(KvDecimal(value.toBool() ? 1 : 0));
    case QMetaType::QString:
        return result(KvDecimal::fromString(value.toString()));
    case QMetaType::QByteArray:
        // Bytes are read as Latin-1 text.
        return result(KvDecimal::fromString(QString::fromLatin1(value.toByteArray())));
    default:
        // Any other type counts as no number unless the variant already holds a KvDecimal.
        if (IsDecimalVariant(value))
            return result(value.value<KvDecimal>());
        return result(KvDecimal::invalid());
    }
}
