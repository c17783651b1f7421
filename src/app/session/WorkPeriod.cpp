/*
 * Turns the working configuration's period type numbers into concrete dates relative to a given
 * day and applies them to the list period. typeOf screens the stored values, so a null or
 * non-numeric type leaves its date untouched, and the start and end functions share
 * QuarterFirstMonth, so both ends of a quarter agree.
 */
#include "WorkPeriod.h"

#include <climits>

namespace {

// The type as a number; false for null and for what is no whole number.
bool typeOf(const QVariant &value, int &type)
{
    if (value.isNull() || !value.isValid())
        return false;
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok)
        return false;
    // A number outside the int range becomes -1, which the switches send to their default branch,
    // giving today.
    type = (n < INT_MIN || n > INT_MAX) ? -1 : int(n);
    return true;
}

} // namespace

int QuarterFirstMonth(int month)
{
    // Example: month 8 gives (7 / 3) * 3 + 1 = 2 * 3 + 1 = 7, that is July.
    return ((month - 1) / 3) * 3 + 1;
}

QDate PeriodStartByType(int type, const QDate &today)
{
    switch (type) {
    case 1:
        return QDate(today.year(), today.month(), 1);
    case 2:
        return QDate(today.year(), QuarterFirstMonth(today.month()), 1);
    case 3:
        return QDate(today.year(), 1, 1);
    default:
        return today;
    }
}

QDate PeriodEndByType(int type, const QDate &today)
{
    switch (type) {
    case 1:
        return QDate(today.year(), today.month(), today.daysInMonth());
    case 2: {
        // Day 1 of the quarter's last month is built only to read that month's length. Example: 15
        // May gives first month 4 and last month 6, so the end is 30 June.
        const QDate last(today.year(), QuarterFirstMonth(today.month()) + 2, 1);
        return QDate(last.year(), last.month(), last.daysInMonth());
    }
    case 3:
        return QDate(today.year(), 12, 31);
    default:
        return today;
    }
}

void ApplyWorkingPeriod(const QVariant &fromType, const QVariant &toType, QDate &from, QDate &to,
                        const QDate &today)
{
    int type = 0;
    // Each type is checked on its own, so a null start type does not stop the end date from being
    // set.
    if (typeOf(fromType, type))
        from = PeriodStartByType(type, today);
    if (typeOf(toType, type))
        to = PeriodEndByType(type, today);
}

QStringList PeriodFromTypeCaptions()
{
    // The captions are in the order of the type numbers 0 to 3, so an index into the list is the
    // type.
    return {QStringLiteral("Текущая дата"), QStringLiteral("Начало месяца"),
            QStringLiteral("Начало квартала"), QStringLiteral("Начало года")};
}

QStringList PeriodToTypeCaptions()
{
    return {QStringLiteral("Текущая дата"), QStringLiteral("Конец месяца"),
            QStringLiteral("Конец квартала"), QStringLiteral("Конец года")};
}
