#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>

// An exact decimal number: a 128-bit whole number of units of 10^-scale. Money, prices,
// quantities and every numeric value of the server travel and live in the client in this
// type, so sums and roundings agree with the server's numeric to the last digit.
//
// 38 significant digits are kept; the scale is 0..MaxScale. An operation whose exact result
// does not fit gives an invalid value (isValid() false; text "NaN"), as the server's
// numeric overflow is an error rather than a silent wrap.
class KvDecimal
{
public:
    using Int = __int128;
    static constexpr int MaxScale = 30;

    constexpr KvDecimal() = default;
    // Whole numbers: KvDecimal(5) is 5.
    constexpr explicit KvDecimal(int value)
        : m_units(value)
    {}
    constexpr explicit KvDecimal(qint64 value)
        : m_units(value)
    {}
    // units * 10^-scale; scale outside 0..MaxScale gives an invalid value.
    static KvDecimal fromUnits(Int units, int scale);
    // Text with "." or "," as the decimal point, an optional sign and exponent ("1.5e3");
    // blanks inside are not accepted here (see TextToDecimal for typed input). *ok false
    // (and an invalid value) when the text is no number or does not fit.
    static KvDecimal fromString(QStringView text, bool *ok = nullptr);
    // The shortest decimal text that reads back as the double: 1.115 is exactly 1.115.
    static KvDecimal fromDouble(double value);
    static KvDecimal invalid();

    bool isValid() const { return m_valid; }
    bool isZero() const { return m_valid && m_units == 0; }
    int sign() const { return m_units < 0 ? -1 : (m_units > 0 ? 1 : 0); }
    int scale() const { return m_scale; }
    Int units() const { return m_units; }

    // Half away from zero to `decimals` places (negative: tens, hundreds ...), exactly as
    // the server's round(x, n): 1.115 -> 1.12, -0.005 -> -0.01.
    KvDecimal rounded(int decimals) const;
    // Towards zero, as the server's trunc(x, n).
    KvDecimal truncated(int decimals) const;
    // The same value written with exactly `scale` decimals (rounding half away when fewer).
    KvDecimal withScale(int scale) const;
    // Trailing zero decimals dropped: 1.500 -> 1.5.
    KvDecimal normalized() const;

    KvDecimal operator-() const;
    KvDecimal operator+(const KvDecimal &other) const;
    KvDecimal operator-(const KvDecimal &other) const;
    KvDecimal operator*(const KvDecimal &other) const;
    KvDecimal &operator+=(const KvDecimal &other) { return *this = *this + other; }
    KvDecimal &operator-=(const KvDecimal &other) { return *this = *this - other; }
    KvDecimal &operator*=(const KvDecimal &other) { return *this = *this * other; }
    // The quotient rounded half away from zero to `decimals` places; invalid for a zero
    // divisor.
    KvDecimal divided(const KvDecimal &divisor, int decimals) const;
    KvDecimal abs() const { return sign() < 0 ? -*this : *this; }

    // Equal values compare equal whatever their scale (1.5 == 1.50). An invalid value is
    // equal only to an invalid value and orders before every number.
    bool operator==(const KvDecimal &other) const;
    std::strong_ordering operator<=>(const KvDecimal &other) const;

    // Exact text with "." and all `scale` decimals: "1234.50", "-0.01"; "NaN" when invalid.
    QString toString() const;
    // The nearest double: for display widgets and non-money uses only.
    double toDouble() const;
    // Rounded half away from zero to a whole number (saturating).
    qint64 toInt64() const;

private:
    Int m_units = 0;
    int8_t m_scale = 0;
    bool m_valid = true;
};

Q_DECLARE_METATYPE(KvDecimal)

// Whether the variant holds a KvDecimal.
bool IsDecimalVariant(const QVariant &value);
// A variant's value as a decimal: KvDecimal, whole numbers, doubles (shortest text), text
// (as fromString) and bool; *ok false (invalid value) for anything else or null.
KvDecimal DecimalFromVariant(const QVariant &value, bool *ok = nullptr);
