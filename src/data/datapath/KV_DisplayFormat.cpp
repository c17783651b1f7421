/*
 * Formats exact decimals by placeholder patterns. The format is split on ";" into positive,
 * negative and zero sections; a section is parsed into its prefix, suffix and digit counts; the
 * value is rounded to the section's maximum decimals on its decimal text; the digits are then
 * trimmed, padded and grouped. Rounding works on digit strings, so no binary floating point
 * enters.
 */
#include "KV_DisplayFormat.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// The text before the first placeholder and after the last; minInt counts "0" before the point,
// minFrac the "0" after it, maxFrac both "0" and "#" after it.
struct Section
{
    QString prefix;
    QString suffix;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool grouping = false;
    bool hasDigits = false;
};

Section parseSection(const QString &format)
{
    Section s;
    // The index of the first "0" or "#", -1 when there is none.
    const qsizetype first = [&] {
        for (qsizetype i = 0; i < format.size(); ++i) {
            if (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#'))
                return i;
        }
        return qsizetype(-1);
    }();
    // A section without placeholders is literal text and is shown as it stands.
    if (first < 0) {
        s.prefix = format;
        return s;
    }
    qsizetype last = first;
    for (qsizetype i = first; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#'))
            last = i;
    }
    s.hasDigits = true;
    s.prefix = format.left(first);
    s.suffix = format.mid(last + 1);
    bool fraction = false;
    // Between the placeholders only the point, and a blank or "," before it, mean anything.
    // Example: "# ##0.0#" gives minInt 1, minFrac 1, maxFrac 2 and grouping.
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('.')) {
            fraction = true;
        } else if (c == QLatin1Char('0')) {
            fraction ? (++s.minFrac, ++s.maxFrac) : ++s.minInt;
        } else if (c == QLatin1Char('#')) {
            if (fraction)
                ++s.maxFrac;
        } else if (!fraction && (c == QLatin1Char(' ') || c == QLatin1Char(','))) {
            s.grouping = true;
        }
    }
    // A point right after the last digit placeholder ("0.") still counts.
    if (!fraction && s.suffix.startsWith(QLatin1Char('.')))
        s.suffix.remove(0, 1);
    return s;
}

// The digits of |value| rounded half away from zero to `decimals` places.
void decimalDigits(const KvDecimal &value, int decimals, QString &intPart, QString &fracPart)
{
    // The magnitude's text is used; the caller adds the sign.
    const QString text = value.abs().toString();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    intPart = point < 0 ? text : text.left(point);
    fracPart = point < 0 ? QString() : text.mid(point + 1);
    if (fracPart.size() <= decimals)
        return;
    // Only the first dropped digit decides. Example: 2.345 to 2 places keeps "34", the dropped "5"
    // rounds up, "234" becomes "235", so int "2" and fraction "35".
    const bool up = fracPart[decimals] >= QLatin1Char('5');
    fracPart.truncate(decimals);
    if (!up)
        return;
    QString digits = intPart + fracPart;
    qsizetype i = digits.size() - 1;
    // The carry runs right to left over integer and fraction digits together. Example: 9.96 to 1
    // place: "99" becomes "00", the carry leaves the front, "100" splits into int "10" and
    // fraction "0".
    for (; i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
    }
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    intPart = digits.left(digits.size() - decimals);
    fracPart = digits.right(decimals);
}

} // namespace

QString FormatFloat(const QString &format, double value)
{
    // NaN and infinities have no decimal form.
    if (!std::isfinite(value))
        return QString::number(value);
    return FormatFloat(format, KvDecimal::fromDouble(value));
}

QString FormatFloat(const QString &format, const KvDecimal &value)
{
    // No format, or a value that is not valid, gives the shortest exact text.
    if (format.isEmpty() || !value.isValid())
        return value.normalized().toString();
    const QStringList sections = format.split(QLatin1Char(';'));
    Section section = parseSection(sections[0]);
    bool minus = value.sign() < 0;
    // The negative section is used only when given and not empty, and it replaces the minus sign.
    if (minus && sections.size() > 1 && !sections[1].isEmpty()) {
        section = parseSection(sections[1]);
        minus = false;
    }
    QString intPart;
    QString fracPart;
    decimalDigits(value, section.maxFrac, intPart, fracPart);
    // Zero is judged after rounding: -0.001 under "0.00" shows no minus and takes the zero section
    // when there is one.
    const bool zero = intPart.count(QLatin1Char('0')) == intPart.size() &&
                      fracPart.count(QLatin1Char('0')) == fracPart.size();
    if (zero) {
        minus = false;
        if (sections.size() > 2 && !sections[2].isEmpty()) {
            section = parseSection(sections[2]);
            decimalDigits(KvDecimal(), section.maxFrac, intPart, fracPart);
        }
    }
    if (!section.hasDigits)
        return section.prefix;
    // Trailing zeros go down to minFrac, then zeros are added up to it: 1.50 under "0.0#" gives
    // "1.5".
    while (fracPart.size() > section.minFrac && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    while (fracPart.size() < section.minFrac)
        fracPart.append(QLatin1Char('0'));
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    // A lone 0 disappears when no "0" stands before the point: 0.5 under "#.##" gives ".5".
    if (intPart == QLatin1String("0") && section.minInt == 0)
        intPart.clear();
    while (intPart.size() < section.minInt)
        intPart.prepend(QLatin1Char('0'));
    if (section.grouping) {
        // Groups of three from the right, always with a blank: "1234567" becomes "1 234 567".
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(' '));
    }
    QString result = section.prefix;
    if (minus)
        result += QLatin1Char('-');
    result += intPart;
    if (!fracPart.isEmpty())
        result += QLatin1Char('.') + fracPart;
    return result + section.suffix;
}
