/*
 * Writes money in Russian words for printed documents: RoublesInWords rounds the amount, splits it
 * into roubles and kopecks, spells the roubles through SumInWords and picks each unit word's form
 * through CountedForm.
 */
#include "KV_SumInWords.h"

#include "KV_LIB.h"

QString CountedForm(qint64 number, const QString &one, const QString &two, const QString &five)
{
    // Only the last two digits decide the form: 112 gives lastTwo 12, so the five form, while 121
    // gives lastTwo 21 and last 1, so the one form.
    const qint64 lastTwo = (number < 0 ? -number : number) % 100;
    const qint64 last = lastTwo % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return five;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return two;
    return five;
}

QString RoublesInWords(const KvDecimal &amount)
{
    if (!amount.isValid())
        return {};
    // Kopecks as whole units: the amount at scale 2, without its sign.
    const KvDecimal::Int units = amount.rounded(2).withScale(2).abs().units();
    const KvDecimal::Int roubles = units / 100;
    const int kopecks = int(units % 100);

    QString digits;
    for (KvDecimal::Int rest = roubles; rest > 0; rest /= 10)
        digits.prepend(QChar(u'0' + int(rest % 10)));

    const QString one = QStringLiteral("рубль");
    const QString two = QStringLiteral("рубля");
    const QString five = QStringLiteral("рублей");
    // Zero roubles leave digits empty, so the zero text is built here instead of being asked of
    // SumInWords.
    QString text = digits.isEmpty() ? QStringLiteral("Ноль ") + five
                                    : SumInWords(digits, 1, one, five, two).trimmed();
    text += QStringLiteral(" %1 ").arg(kopecks, 2, 10, QLatin1Char('0'));
    text += CountedForm(kopecks, QStringLiteral("копейка"), QStringLiteral("копейки"),
                        QStringLiteral("копеек"));
    // The sign is added only when something nonzero remains after rounding, so -0.001 reads as
    // zero; the first word is lower-cased after "Минус".
    if (units != 0 && amount.sign() < 0)
        text = QStringLiteral("Минус ") + text.at(0).toLower() + text.mid(1);
    return text;
}
