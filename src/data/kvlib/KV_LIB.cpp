/*
 * Provides the shared helpers of the client: yes/no questions and messages shown through
 * Prompts::current(), Russian sums in words, dates and period captions in the dd/MM/yyyy form,
 * reading typed numbers into KvDecimal, a recorded keyboard layout code, and appending lines to a
 * rotated log file. The sum in words pads the digit text to groups of three and builds each
 * group's words from the tables. For the scale or currency word it picks the form for one, for two
 * to four, or for five and more. Two pieces of state live for the whole process: the flag that
 * silences repeated connection-loss errors and the last requested layout code.
 */
#include "KV_LIB.h"

#include "KV_LogRotation.h"
#include "KV_Prompts.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace {

// The short form also starts each log timestamp, and its layout matches the mask that
// OracleDateLiteral writes.
const QString kShortDateFormat = QStringLiteral("dd/MM/yyyy");
const QString kLongTimeFormat = QStringLiteral("hh:mm:ss");
// The open end of validity periods.
const QDate kInfiniteDate(4712, 12, 31);

// ---- Sum in words ------------------------------------------------------------------------

// Number words, each with its trailing blank; index = digit.
const char *const kHundreds[10] = {"",         "сто ",      "двести ",  "триста ",    "четыреста ",
                                   "пятьсот ", "шестьсот ", "семьсот ", "восемьсот ", "девятьсот "};
// The entry for one is empty because ten to nineteen are taken whole from kTeens.
const char *const kTens[10] = {"",
                               "",
                               "двадцать ",
                               "тридцать ",
                               "сорок ",
                               "пятьдесят ",
                               "шестьдесят ",
                               "семьдесят ",
                               "восемьдесят ",
                               "девяносто "};
// The entries for zero, one and two are empty. Zero is not spoken, and one and two depend on group
// and gender, so they come from unitOneWord and unitTwoWord.
const char *const kUnits[10] = {"",      "",       "",      "три ",    "четыре ",
                                "пять ", "шесть ", "семь ", "восемь ", "девять "};
const char *const kTeens[10] = {"десять ",       "одиннадцать ", "двенадцать ",  "тринадцать ",
                                "четырнадцать ", "пятнадцать ",  "шестнадцать ", "семнадцать ",
                                "восемнадцать ", "девятнадцать "};

// Scale words of groups 2 (thousands) to 5 (trillions): form for one, two to four, five
// and more.
const char *const kScales[4][3] = {{"тысяча ", "тысячи ", "тысяч "},
                                   {"миллион ", "миллиона ", "миллионов "},
                                   {"миллиард ", "миллиарда ", "миллиардов "},
                                   {"триллион ", "триллиона ", "триллионов "}};

// Groups are numbered from the right, starting at 1 for the last three digits. Only groups 2 to 5
// have a scale word.
enum Group { UnitsGroup = 1, ThousandsGroup = 2, TrillionsGroup = 5 };
enum Gender { Masculine = 1, Neuter = 2, Feminine = 3 };

QString word(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A character that is not a digit counts as zero, so it does not stop the conversion.
int digitAt(const QString &digits, int index)
{
    const int value = digits.at(index).digitValue();
    return value < 0 || value > 9 ? 0 : value;
}

QString unitOneWord(int group, int gender)
{
    // Group 2 always takes the feminine one, matching the feminine word for thousand. Groups above
    // it use the masculine word.
    if (group == ThousandsGroup)
        return word("одна ");
    if (group == UnitsGroup) {
        if (gender == Neuter)
            return word("одно ");
        if (gender == Feminine)
            return word("одна ");
    }
    return word("один ");
}

QString unitTwoWord(int group, int gender)
{
    if (group == ThousandsGroup || (group == UnitsGroup && gender == Feminine))
        return word("две ");
    return word("два ");
}

// 0 the form for one, 1 the form for two to four, 2 the form for five and more.
int formIndex(int tens, int units)
{
    // The numbers 11 to 19 always take the five-and-more form. Otherwise the last digit decides:
    // 21 takes the form for one, 23 the form for two to four, and 20 or 25 the five-and-more form.
    if (tens == 1)
        return 2;
    if (units == 1)
        return 0;
    if (units >= 2 && units <= 4)
        return 1;
    return 2;
}

// The words of one group of three digits with its scale or currency word.
QString groupInWords(int hundreds, int tens, int units, int group, const TConvertData &data)
{
    QString text;
    // A tens digit of 1 means a teen word chosen by the units digit, so no separate unit word
    // follows.
    if (tens == 1) {
        text = word(kTeens[units]);
    } else {
        text += word(kTens[tens]);
        if (units == 1)
            text += unitOneWord(group, data.gender);
        else if (units == 2)
            text += unitTwoWord(group, data.gender);
        else
            text += word(kUnits[units]);
    }
    text.prepend(word(kHundreds[hundreds]));

    const int form = formIndex(tens, units);
    // The units group always gets a currency form, even when its three digits are zero, so 1000
    // ends with the five-and-more form. Higher groups get a scale word only when not all zero, so
    // 1000000 has no empty thousands, and groups above trillions get none.
    if (group == UnitsGroup) {
        const QString *forms[3] = {&data.formOne, &data.formTwo, &data.formFive};
        text += *forms[form];
    } else if (group <= TrillionsGroup && hundreds + tens + units > 0) {
        text += word(kScales[group - ThousandsGroup][form]);
    }
    return text;
}

QString convert(const TConvertData &data)
{
    QString text;
    // The digit text must be a multiple of three long; SumInWords pads it. Each triple gets group
    // number groups - i, so the first triple of six digits is group 2. The first letter is
    // capitalized.
    const int groups = int(data.digits.size()) / 3;
    for (int i = 0; i < groups; ++i) {
        const int at = i * 3;
        text += groupInWords(digitAt(data.digits, at), digitAt(data.digits, at + 1),
                             digitAt(data.digits, at + 2), groups - i, data);
    }
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// ---- Keyboard layout ---------------------------------------------------------------------

QString &requestedLayout()
{
    static QString layout;
    return layout;
}

} // namespace

// ---- Questions and messages --------------------------------------------------------------

bool ConfirmSaveChanges()
{
    // Yes is the default answer here, while ConfirmDelete defaults to No.
    return Prompts::current().ask(QStringLiteral("Данные изменены, записать?"),
                                  Prompts::Yes | Prompts::No, Prompts::Yes) == Prompts::Yes;
}

bool ConfirmDelete(const QString &languageCode, const QString &text)
{
    // Only the exact code RU selects Russian. Any other code, including lower-case ru, gives
    // English.
    const QString question = languageCode == QLatin1String("RU")
                                 ? QStringLiteral("Удалять запись? ") + text
                                 : QStringLiteral("Delete record? ") + text;
    return Prompts::current().ask(question, Prompts::Yes | Prompts::No, Prompts::No) ==
           Prompts::Yes;
}

namespace {
// While this flag is true, ShowError drops errors that mention a lost connection, so repeated
// reports of that loss are not shown.
bool connectionLossTold = false;
}

void SetConnectionLossTold(bool told)
{
    connectionLossTold = told;
}

void ShowError(const QString &text)
{
    if (connectionLossTold && text.contains(QStringLiteral("Нет соединения с ")))
        return;
    Prompts::current().message(Prompts::Kind::Error, text);
}

bool ShowInfo(const QString &text)
{
    Prompts::current().message(Prompts::Kind::Info, text);
    return true;
}

// ---- Sum in words ------------------------------------------------------------------------

QString SumInWords(const QString &digits, int gender, const QString &formOne,
                   const QString &formFive, const QString &formTwo)
{
    // Exactly "0" gives empty text. Other all-zero strings, such as "00", still yield the
    // five-and-more currency form alone.
    if (digits == QLatin1String("0"))
        return {};
    TConvertData data;
    // Example 2501: padding is 2, giving 002501. The triple 002 gives the feminine two and the
    // two-to-four thousands word. The triple 501 gives five hundred, then one in the requested
    // gender, then formOne.
    const int padding = (3 - int(digits.size()) % 3) % 3;
    data.digits = QString(padding, QLatin1Char('0')) + digits;
    data.gender = gender;
    // The parameters arrive in the order one, five, two to four; each is stored in its named
    // field.
    data.formOne = formOne;
    data.formTwo = formTwo;
    data.formFive = formFive;
    return convert(data);
}

// ---- Dates and periods -------------------------------------------------------------------

QString FormatShortDate(const QDate &date)
{
    return date.isValid() ? date.toString(kShortDateFormat) : QString();
}

QDate ParseShortDate(const QString &text)
{
    // Day and month may have one or two digits, the year needs four, and "/" is the only separator
    // accepted. Anything else gives an invalid date.
    return QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
}

QString OracleDateLiteral(const QDate &date)
{
    // An invalid date gives the SQL word Null. Otherwise the mask in the SQL date expression
    // matches FormatShortDate's dd/MM/yyyy.
    if (!date.isValid())
        return QStringLiteral("Null");
    return QStringLiteral("TO_DATE('%1','DD/MM/YYYY')").arg(FormatShortDate(date));
}

QDate FirstDayOfMonth(const QDate &date)
{
    return date.isValid() ? QDate(date.year(), date.month(), 1) : QDate();
}

QDate LastDayOfMonth(const QDate &date)
{
    return date.isValid() ? QDate(date.year(), date.month(), date.daysInMonth()) : QDate();
}

QDate FirstDayOfCurrentMonth()
{
    return FirstDayOfMonth(QDate::currentDate());
}

QDate LastDayOfCurrentMonth()
{
    return LastDayOfMonth(QDate::currentDate());
}

QDate FirstDayOfCurrentYear()
{
    return QDate(QDate::currentDate().year(), 1, 1);
}

QDate LastDayOfCurrentYear()
{
    return QDate(QDate::currentDate().year(), 12, 31);
}

void PeriodByKind(int kind, QDate &from, QDate &to, const QDate &today)
{
    // The kinds are: 0 all time (no start, open end at kInfiniteDate), 1 today, 2 yesterday, 3 the
    // month of today, 4 its calendar year. Any other kind leaves from and to unchanged.
    switch (kind) {
    case 0:
        from = QDate();
        to = kInfiniteDate;
        break;
    case 1:
        from = to = today;
        break;
    case 2:
        from = to = today.addDays(-1);
        break;
    case 3:
        from = FirstDayOfMonth(today);
        to = LastDayOfMonth(today);
        break;
    case 4:
        from = QDate(today.year(), 1, 1);
        to = QDate(today.year(), 12, 31);
        break;
    default:
        break;
    }
}

QString PeriodCaption(const QDate &from, const QDate &to)
{
    // The order of checks matters: a single day first, then no end (empty caption), then no start,
    // then a whole month, then an explicit range. Kind 0 of PeriodByKind therefore gets the
    // no-start form with the infinite date.
    if (from.isValid() && to.isValid() && from == to)
        return QStringLiteral("(на %1)").arg(FormatShortDate(to));
    if (!to.isValid())
        return {};
    if (!from.isValid())
        return QStringLiteral("(по %1)").arg(FormatShortDate(to));
    // Only a range from the first to the last day of one month is named by its month.
    if (from == FirstDayOfMonth(from) && to == LastDayOfMonth(from))
        return QStringLiteral("(за %1)").arg(MonthCaption(from));
    return QStringLiteral("(с: %1 по: %2)").arg(FormatShortDate(from), FormatShortDate(to));
}

QString MonthCaption(const QDate &date)
{
    static const char *const names[12] = {"Январь",   "Февраль", "Март",   "Апрель",
                                          "Май",      "Июнь",    "Июль",   "Август",
                                          "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    if (!date.isValid())
        return {};
    // The year is padded with zeros to four digits.
    return QStringLiteral("%1 %2 г.")
        .arg(QString::fromUtf8(names[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

// ---- Numbers -----------------------------------------------------------------------------

KvDecimal RoundHalfAway(int decimals, const KvDecimal &value)
{
    return value.rounded(decimals);
}

KvDecimal TextToFloat(const QVariant &value, bool *ok)
{
    // Numbers and other non-text variants are converted directly. On failure the result is a valid
    // zero with *ok false, not an invalid value.
    if (!value.isNull() && value.typeId() != QMetaType::QString &&
        value.typeId() != QMetaType::QByteArray) {
        bool converted = false;
        const KvDecimal number = DecimalFromVariant(value, &converted);
        if (ok)
            *ok = converted;
        return converted ? number : KvDecimal();
    }
    // Null reads as 0. After trimming, inner blanks become zeros and a comma becomes the point. A
    // missing digit before or after the point is filled in, so ".5" reads 0.5, "5." reads 5.0 and
    // empty text reads 0.
    QString text = value.isNull() ? QStringLiteral("0") : value.toString().trimmed();
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty() || text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    if (text.endsWith(QLatin1Char('.')))
        text.append(QLatin1Char('0'));

    bool converted = false;
    KvDecimal number = KvDecimal::fromString(text, &converted);
    if (!converted)
        number = KvDecimal();
    if (ok)
        *ok = converted;
    return number;
}

QVariant NumberFromInput(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    // A no-break space is treated like a blank.
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    if (ok)
        *ok = true;
    // Empty input is not an error: *ok stays true and the result is a null variant.
    if (t.isEmpty())
        return {};
    // Only well-formed thousands groups lose their blanks, so -1 234 567,89 becomes -1234567,89.
    // Other blanks reach TextToFloat, which reads them as zeros.
    static const QRegularExpression grouped(
        QStringLiteral("^-?\\d{1,3}( \\d{3})+([.,]\\d*)?$"));
    if (grouped.match(t).hasMatch())
        t.remove(QLatin1Char(' '));
    bool read = false;
    const KvDecimal number = TextToFloat(t, &read);
    if (ok)
        *ok = read;
    // On success the variant holds a KvDecimal, not a double.
    return read ? QVariant::fromValue(number) : QVariant();
}

// ---- Keyboard layout ---------------------------------------------------------------------

void SwitchKeyboardLayout(const QString &languageCode)
{
    // Only records a layout code: RU or GE, in any case, each get their own code, and every other
    // language gets the third. CurrentKeyboardLayout returns the stored code, which is empty
    // before the first call.
    const QString code = languageCode.toUpper();
    if (code == QLatin1String("RU"))
        requestedLayout() = QStringLiteral("00000419");
    else if (code == QLatin1String("GE"))
        requestedLayout() = QStringLiteral("00000407");
    else
        requestedLayout() = QStringLiteral("00000409");
}

QString CurrentKeyboardLayout()
{
    return requestedLayout();
}

// ---- Text ----------------------------------------------------------------------------------

void AppendLogLine(const QString &line, const QString &fileName)
{
    // Rotation runs before the file is opened, so the line is appended to whatever file stands at
    // fileName afterwards.
    KvLogRotation::RotateIfFull(fileName);
    QFile file(fileName);
    // If the file cannot be opened, the line is dropped without notice.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;

    QString text = line;
    // A lone "-" or "=" becomes an 80-character rule. Its first character is then taken as the
    // marker below, so 79 characters are written.
    if (text == QLatin1String("-") || text == QLatin1String("="))
        text = RepeatChar(text.at(0), 80);

    // A leading "!", "-" or "=" marks a line that is written without that character and without a
    // timestamp. Other lines, empty ones included, get date, time and three blanks in front.
    if (!text.isEmpty() && QStringLiteral("!-=").contains(text.at(0))) {
        text.remove(0, 1);
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        text = now.toString(kShortDateFormat + QLatin1Char(' ') + kLongTimeFormat) +
               QStringLiteral("   ") + text;
    }
    text += QLatin1Char('\n');
    // Each line is written as UTF-8 and flushed before the file is closed.
    file.write(text.toUtf8());
    file.flush();
    file.close();
}

QString RepeatChar(QChar ch, int count)
{
    // A count of zero or less gives empty text.
    return count > 0 ? QString(count, ch) : QString();
}
