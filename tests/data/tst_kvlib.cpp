/*
 * Checks a library of helpers with Qt Test: spelling amounts in Russian words, exact decimal
 * arithmetic and rounding, lenient text-to-number conversion, short date parsing and period
 * captions, scripted yes/no prompts, keyboard layout switching, character repetition and a
 * line-based log file. Most checks come in pairs, where a slot ending in _data declares columns
 * and adds named rows, and QTest then runs the slot of the same name once per row, which reads
 * each column back with QFETCH in the declared types. Prompt tests build a ScriptedPrompts object
 * before calling the library, queue the answer it should give, then read the texts it recorded by
 * kind. Log tests write into a QTemporaryDir, which removes its files when it goes out of scope.
 */
#include "KV_LIB.h"
#include "KV_SumInWords.h"
#include "ScriptedPrompts.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The currency forms used in the rows: one, five and more, two to four.
struct Forms
{
    // Passed straight through as the gender argument of SumInWords; the rows show 1 giving "Один",
    // 3 giving "Одна" and 2 giving "Одно" in the units group.
    int gender;
    const char *one;
    const char *five;
    // Field order matches the argument order of SumInWords after the gender: one, five, two.
    const char *two;
};
const Forms rouble{1, "рубль", "рублей", "рубля"};
const Forms kopeck{3, "копейка", "копеек", "копейки"};
const Forms place{2, "место", "мест", "места"};

// Keeps the many date rows short; an impossible day, month or year yields an invalid QDate.
QDate d(int year, int month, int day)
{
    return QDate(year, month, day);
}

// A file that cannot be opened reads as an empty string, which then fails the caller's check that
// the content ends with a line break. The bytes are decoded as UTF-8 because the logged lines hold
// Cyrillic text.
QString readAll(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestKvLib : public QObject
{
    Q_OBJECT

private slots:
    void sumInWords_data();
    void sumInWords();
    void roublesInWords_data();
    void roublesInWords();

    void roundHalfAway_data();
    void roundHalfAway();
    void decimalArithmetic_data();
    void decimalArithmetic();
    void decimalTextAndVariants();

    void textToFloat_data();
    void textToFloat();
    void textToFloat_withoutOkFlag();

    void shortDates_data();
    void shortDates();
    void oracleDateLiteral_data();
    void oracleDateLiteral();
    void monthBounds_data();
    void monthBounds();
    void currentMonthAndYear();
    void monthCaption_data();
    void monthCaption();
    void periodCaption_data();
    void periodCaption();
    void periodByKind_data();
    void periodByKind();
    void periodByKind_defaultsToToday();

    void confirmSaveChanges_data();
    void confirmSaveChanges();
    void confirmDelete_data();
    void confirmDelete();
    void showErrorAndInfo();

    void switchKeyboardLayout_data();
    void switchKeyboardLayout();
    void repeatChar();

    void appendLogLine_data();
    void appendLogLine();
    void appendLogLine_appendsToExistingFile();
    void appendLogLine_unopenableFileIsSkipped();
};

// ---- Sum in words ------------------------------------------------------------------------

void TestKvLib::sumInWords_data()
{
    // The column types and order must match the order in which row() streams values, or QFETCH
    // reads the wrong type.
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("gender");
    QTest::addColumn<QString>("formOne");
    QTest::addColumn<QString>("formFive");
    QTest::addColumn<QString>("formTwo");
    QTest::addColumn<QString>("expected");

    // Each row takes its three word forms and gender from one Forms constant, so a currency is
    // described in a single place; the literals are decoded from UTF-8 because they hold Cyrillic.
    auto row = [](const char *name, const char *digits, const Forms &f, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(digits) << f.gender << QString::fromUtf8(f.one)
                            << QString::fromUtf8(f.five) << QString::fromUtf8(f.two)
                            << QString::fromUtf8(expected);
    };

    // Worked examples of the printed documents.
    row("1234", "1234", rouble, "Одна тысяча двести тридцать четыре рубля");
    // The thousands group is feminine ("Одна") even for a masculine currency. An empty units group
    // takes the five-form "рублей".
    row("1000", "1000", rouble, "Одна тысяча рублей");
    row("11", "11", rouble, "Одиннадцать рублей");
    // The millions group is masculine, so 2000000 reads "Два миллиона".
    row("2000000", "2000000", rouble, "Два миллиона рублей");
    row("1000000", "1000000", rouble, "Один миллион рублей");
    // 1001 ends in 01, so the one-form "рубль" is chosen although the amount is over a thousand.
    row("1001", "1001", rouble, "Одна тысяча один рубль");
    // The digits split into groups of three from the right, 123|456|789, each read with its own
    // scale word. The last two digits, 89, end in 9 and take the five-form.
    row("123456789", "123456789", rouble,
        "Сто двадцать три миллиона четыреста пятьдесят шесть тысяч семьсот восемьдесят девять "
        "рублей");

    // Zero: exactly "0" is empty, any other all-zero text still names the currency.
    row("zero", "0", rouble, "");
    // The text "00" is not exactly "0", so the currency word is still written, and the first
    // letter of the result is upper-cased whatever word starts it.
    row("double zero", "00", rouble, "Рублей");
    // Leading zeros are ignored, so "0001" is read as 1.
    row("leading zeros", "0001", rouble, "Один рубль");

    // Forms chosen by the last two digits.
    row("one", "1", rouble, "Один рубль");
    // 3 ends in a digit from 2 to 4 and takes the two-form "рубля".
    row("three", "3", rouble, "Три рубля");
    row("five", "5", rouble, "Пять рублей");
    // 100 ends in 00, so the five-form is used.
    row("hundred", "100", rouble, "Сто рублей");
    row("twenty one", "21", rouble, "Двадцать один рубль");
    // 94 ends in 4, so the two-form applies even after a tens word.
    row("ninety four", "94", rouble, "Девяносто четыре рубля");

    // Teens: only the hundreds digit is read besides the teen word.
    row("10", "10", rouble, "Десять рублей");
    // 12 is a teen and takes the five-form "рублей", although its last digit 2 alone would pick
    // "рубля".
    row("12", "12", rouble, "Двенадцать рублей");
    row("14", "14", rouble, "Четырнадцать рублей");
    // 111 reads as the hundred plus a teen word. No separate tens or units word is added.
    row("111", "111", rouble, "Сто одиннадцать рублей");
    row("912", "912", rouble, "Девятьсот двенадцать рублей");
    row("1011", "1011", rouble, "Одна тысяча одиннадцать рублей");
    // Teens also set the scale form, so 14000 gives "тысяч" rather than "тысячи".
    row("14000", "14000", rouble, "Четырнадцать тысяч рублей");
    row("12000000", "12000000", rouble, "Двенадцать миллионов рублей");
    row("311000000", "311000000", rouble, "Триста одиннадцать миллионов рублей");

    // Gender of the currency applies to the units group only.
    row("feminine 5", "5", kopeck, "Пять копеек");
    // Gender 3 turns the units "один" into "Одна".
    row("feminine 1", "1", kopeck, "Одна копейка");
    row("feminine 22", "22", kopeck, "Двадцать две копейки");
    // In 2001 the thousands are feminine through the scale word and the units through the currency
    // gender. Both read in the feminine form, each for its own reason.
    row("feminine 2001", "2001", kopeck, "Две тысячи одна копейка");
    row("feminine millions", "1000000", kopeck, "Один миллион копеек");
    // The millions stay masculine ("Два миллиона") while the units follow the feminine currency
    // ("две").
    row("feminine 2000002", "2000002", kopeck, "Два миллиона две копейки");
    row("neuter 21", "21", place, "Двадцать одно место");
    row("neuter 2", "2", place, "Два места");
    // With a masculine currency the thousands still read "Две" while the units read "два", so the
    // thousands gender does not depend on the currency.
    row("masculine 2002", "2002", rouble, "Две тысячи два рубля");

    // Large scales.
    row("milliards", "3000000000", rouble, "Три миллиарда рублей");
    // 5000000000 takes the five-form "миллиардов", chosen by the group's last digits just as for
    // the currency.
    row("milliards 5", "5000000000", rouble, "Пять миллиардов рублей");
    row("trillion", "1000000000000", rouble, "Один триллион рублей");
    row("21 trillion", "21000000000000", rouble, "Двадцать один триллион рублей");
    // 1001001000001 splits into 1|001|001|000|001. The all-zero thousands group is left out
    // entirely, leaving neither a number nor "тысяч".
    row("one of every scale", "1001001000001", rouble,
        "Один триллион один миллиард один миллион один рубль");
    // Above trillions a group is read without any scale word.
    row("over trillions", "1002000000000000", rouble, "Один два триллиона рублей");
    // 2000000000000000 splits into 2|000|000|000|000|000. The top group reads "Два", and the empty
    // units group adds the lower-cased five-form "рублей".
    row("over trillions 2", "2000000000000000", rouble, "Два рублей");
}

void TestKvLib::sumInWords()
{
    QFETCH(QString, digits);
    QFETCH(int, gender);
    QFETCH(QString, formOne);
    QFETCH(QString, formFive);
    QFETCH(QString, formTwo);
    QFETCH(QString, expected);

    // The comparison is exact, so capitalisation, single spaces and the absence of trailing blanks
    // are all part of what is checked.
    QCOMPARE(SumInWords(digits, gender, formOne, formFive, formTwo), expected);
}

void TestKvLib::roublesInWords_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");

    // As a bookkeeper writes a document's total: roubles in words, kopecks in two digits.
    const auto row = [](const char *amount, const char *expected) {
        // The amount text doubles as the row name; it is plain ASCII, so Latin-1 decoding is
        // enough.
        QTest::newRow(amount) << QString::fromLatin1(amount) << QString::fromUtf8(expected);
    };
    // Unlike SumInWords, the kopecks are always written as two digits. Their word form is chosen
    // from those digits: 89 ends in 9 and takes "копеек".
    row("1234567.89", "Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь рублей "
                      "89 копеек");
    row("1000000", "Один миллион рублей 00 копеек");
    row("21", "Двадцать один рубль 00 копеек");
    row("0.05", "Ноль рублей 05 копеек");
    // Zero roubles are spelled "Ноль". SumInWords("0") would give an empty string instead.
    row("0", "Ноль рублей 00 копеек");
    // The kopeck form follows the same last-digit rule: 01 gives "копейка", 22 gives "копейки",
    // and teens such as 11 give "копеек".
    row("2.01", "Два рубля 01 копейка");
    row("11.11", "Одиннадцать рублей 11 копеек");
    row("14.22", "Четырнадцать рублей 22 копейки");
    row("1001.21", "Одна тысяча один рубль 21 копейка");
    // A single fractional digit is padded, so 3004.5 shows 50 kopecks.
    row("3004.5", "Три тысячи четыре рубля 50 копеек");
    row("112", "Сто двенадцать рублей 00 копеек");
    row("2000000000.99", "Два миллиарда рублей 99 копеек");
    // Fractions finer than a kopeck are rounded half away from zero: 0.005 becomes 01 kopeck.
    row("0.005", "Ноль рублей 01 копейка");
    // A negative amount gets a leading "Минус", and the roubles and kopecks are spelled from its
    // absolute value.
    row("-5.5", "Минус пять рублей 50 копеек");
}

void TestKvLib::roublesInWords()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    // The amount goes through KvDecimal::fromString, so the value reaches RoublesInWords as exact
    // decimal digits without passing through a double.
    QCOMPARE(RoublesInWords(KvDecimal::fromString(amount)), expected);
}

// ---- Rounding ----------------------------------------------------------------------------

void TestKvLib::roundHalfAway_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // Halves go away from zero.
    QTest::newRow("2.125") << 2 << "2.125" << "2.13";
    // A negative half moves away from zero too, to -2.13 rather than -2.12.
    QTest::newRow("-2.125") << 2 << "-2.125" << "-2.13";
    QTest::newRow("0.5 to whole") << 0 << "0.5" << "1";
    QTest::newRow("-0.5 to whole") << 0 << "-0.5" << "-1";
    QTest::newRow("2.5 to whole") << 0 << "2.5" << "3";
    // 0.0625 has exactly 5 after the third place, so it rounds up to 0.063.
    QTest::newRow("3 decimals half") << 3 << "0.0625" << "0.063";
    QTest::newRow("3 decimals -half") << 3 << "-0.0625" << "-0.063";

    // Below and above the half.
    QTest::newRow("1.4999 to whole") << 0 << "1.4999" << "1";
    // At three places 1.2344 drops its fourth digit, while 1.2346 below carries into the third.
    QTest::newRow("3 decimals down") << 3 << "1.2344" << "1.234";
    QTest::newRow("3 decimals up") << 3 << "1.2346" << "1.235";
    QTest::newRow("-1.2346 to 3") << 3 << "-1.2346" << "-1.235";
    // The result always shows exactly the requested number of places, padding with zeros: 12.5
    // prints as "12.50".
    QTest::newRow("already round keeps the places") << 2 << "12.5" << "12.50";
    QTest::newRow("zero") << 2 << "0" << "0.00";
    // -0.04 at one place rounds to zero and prints without a minus sign.
    QTest::newRow("tiny negative to zero") << 1 << "-0.04" << "0.0";

    // Decimal halves are halves: no binary form to fall below them.
    QTest::newRow("2.675") << 2 << "2.675" << "2.68";
    // A double holding 1.005 lies just under the half. Working on decimal digits keeps the exact
    // half and rounds it up to 1.01.
    QTest::newRow("1.005") << 2 << "1.005" << "1.01";
    QTest::newRow("1.115") << 2 << "1.115" << "1.12";
    QTest::newRow("2.345") << 2 << "2.345" << "2.35";

    // Far beyond a double's exact range, and to tens.
    QTest::newRow("large half") << 2 << "1000000000000000.125" << "1000000000000000.13";
    // A negative decimals value rounds to the left of the point: -1 rounds 125 to tens, giving
    // 130, with no fraction shown.
    QTest::newRow("to tens") << -1 << "125" << "130";
    QTest::newRow("to tens negative") << -1 << "-125" << "-130";
}

void TestKvLib::roundHalfAway()
{
    QFETCH(int, decimals);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    // The number of places is the first argument and the value the second.
    const KvDecimal result = RoundHalfAway(decimals, KvDecimal::fromString(value));
    QCOMPARE(result.toString(), expected);
}

// ---- Exact decimals -------------------------------------------------------------------------

void TestKvLib::decimalArithmetic_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");

    // The scale of a sum is the larger of the two operand scales, so 0.1 + 0.20 prints "0.30".
    QTest::newRow("sum aligns places") << "0.1" << "+" << "0.20" << "0.30";
    QTest::newRow("difference below zero") << "1.05" << "-" << "2" << "-0.95";
    // The scale of a product is the sum of the operand scales. For example, 10.005 * 2 keeps 3
    // places, giving "20.010", and 1234.56 * 0.125 keeps 2 + 3 = 5 places, giving "154.32000".
    QTest::newRow("product of places") << "10.005" << "*" << "2" << "20.010";
    QTest::newRow("price times quantity") << "1234.56" << "*" << "0.125" << "154.32000";
    QTest::newRow("quotient to 2 places") << "10" << "/" << "3" << "3.33";
    // The exact quotient -0.125 is rounded half away from zero to the requested 2 places, giving
    // -0.13.
    QTest::newRow("quotient half away") << "-1" << "/" << "8" << "-0.13";
    // An invalid result, whether from division by zero or from overflow, prints as "NaN".
    QTest::newRow("by zero is invalid") << "1" << "/" << "0" << "NaN";
    QTest::newRow("overflow is invalid")
        << "99999999999999999999999999999999999999" << "+" << "1" << "NaN";
    // The result has 18 significant digits, more than a double holds exactly, and every one of
    // them survives.
    QTest::newRow("big sums stay exact")
        << "9999999999999999.99" << "+" << "0.01" << "10000000000000000.00";
}

void TestKvLib::decimalArithmetic()
{
    QFETCH(QString, a);
    QFETCH(QString, op);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    const KvDecimal x = KvDecimal::fromString(a);
    const KvDecimal y = KvDecimal::fromString(b);
    KvDecimal r;
    // Any op other than +, - and * falls through to division. The "/" rows rely on that else
    // branch.
    if (op == QLatin1String("+"))
        r = x + y;
    else if (op == QLatin1String("-"))
        r = x - y;
    else if (op == QLatin1String("*"))
        r = x * y;
    else
        r = x.divided(y, 2);
    // The result is compared through toString, so the scale is checked along with the value.
    QCOMPARE(r.toString(), expected);
}

void TestKvLib::decimalTextAndVariants()
{
    // The flag starts at true, so the next check shows that fromString clears it on bad text.
    bool ok = true;
    QVERIFY(!KvDecimal::fromString(u"12a", &ok).isValid());
    QVERIFY(!ok);
    // Superfluous leading integer zeros collapse to a single "0", while the sign and trailing
    // fraction zeros are kept.
    QCOMPARE(KvDecimal::fromString(u"-000.0500").toString(), QStringLiteral("-0.0500"));
    // The exponent is applied and leaves no fraction, so "1.5e2" prints "150".
    QCOMPARE(KvDecimal::fromString(u"1.5e2").toString(), QStringLiteral("150"));
    // fromDouble takes the shortest decimal text of the double, "1.115", not its full binary
    // expansion.
    QCOMPARE(KvDecimal::fromDouble(1.115).toString(), QStringLiteral("1.115"));
    // Equality and ordering compare values, not scales, so 1.50 equals 1.5.
    QVERIFY(KvDecimal::fromString(u"1.50") == KvDecimal::fromString(u"1.5"));
    QVERIFY(KvDecimal::fromString(u"-2") < KvDecimal::fromString(u"0.001"));
    // Conversion to an integer rounds half away from zero, so 2.50 becomes 3.
    QCOMPARE(KvDecimal::fromString(u"2.50").toInt64(), 3);

    // KvDecimal can be stored in a QVariant and converted from there to QString and to double.
    const QVariant v = QVariant::fromValue(KvDecimal::fromString(u"1234.50"));
    QCOMPARE(v.toString(), QStringLiteral("1234.50"));
    QCOMPARE(v.toDouble(), 1234.5);
    QCOMPARE(DecimalFromVariant(QVariant(qlonglong(7))).toString(), QStringLiteral("7"));
    // The two variants hold different scales, 1234.50 and 1234.5, and must compare equal, so
    // variant equality has to follow the decimal value.
    QVERIFY(v == QVariant::fromValue(KvDecimal::fromString(u"1234.5")));
}

// ---- Tolerant number ---------------------------------------------------------------------

void TestKvLib::textToFloat_data()
{
    // The input is a QVariant because the rows include null variants, a null string-typed variant
    // and a plain double as well as text.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("ok");

    // A comma and a point are both accepted as the decimal separator.
    QTest::newRow("comma") << QVariant(QStringLiteral("1,5")) << "1.5" << true;
    QTest::newRow("point") << QVariant(QStringLiteral("1.5")) << "1.5" << true;
    QTest::newRow("leading comma") << QVariant(QStringLiteral(",5")) << "0.5" << true;
    QTest::newRow("leading point") << QVariant(QStringLiteral(".25")) << "0.25" << true;
    // A separator with no digits after it still yields one fraction place: "5," becomes "5.0", and
    // "," alone becomes "0.0".
    QTest::newRow("trailing comma") << QVariant(QStringLiteral("5,")) << "5.0" << true;
    QTest::newRow("comma alone") << QVariant(QStringLiteral(",")) << "0.0" << true;
    // A blank between digits does not simply vanish: "1 5" gives 105, not 15. Blanks, tabs and
    // line breaks around the number are trimmed.
    QTest::newRow("blank inside") << QVariant(QStringLiteral("1 5")) << "105" << true;
    QTest::newRow("blanks around") << QVariant(QStringLiteral("  7 ")) << "7" << true;
    QTest::newRow("tab and line break around") << QVariant(QStringLiteral("\t7\n")) << "7" << true;
    QTest::newRow("negative") << QVariant(QStringLiteral("-2,25")) << "-2.25" << true;
    QTest::newRow("exponent") << QVariant(QStringLiteral("1e3")) << "1000" << true;
    QTest::newRow("many places stay exact")
        << QVariant(QStringLiteral("0,1234567890123456789")) << "0.1234567890123456789" << true;
    // Null, empty and blank-only input all count as a successful zero, with the flag set to true.
    QTest::newRow("null") << QVariant() << "0" << true;
    QTest::newRow("null text field") << QVariant(QMetaType::fromType<QString>()) << "0" << true;
    QTest::newRow("empty") << QVariant(QString()) << "0" << true;
    QTest::newRow("blanks only") << QVariant(QStringLiteral("   ")) << "0" << true;
    QTest::newRow("number value") << QVariant(2.5) << "2.5" << true;

    // Rejected text yields zero and sets the flag to false. Rejected text includes letters, a
    // second separator, infinity words and values out of range such as 1e400.
    QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << "0" << false;
    QTest::newRow("two commas") << QVariant(QStringLiteral("1,5,5")) << "0" << false;
    QTest::newRow("trailing letter") << QVariant(QStringLiteral("12a")) << "0" << false;
    QTest::newRow("infinity word") << QVariant(QStringLiteral("inf")) << "0" << false;
    QTest::newRow("overflow") << QVariant(QStringLiteral("1e400")) << "0" << false;
}

void TestKvLib::textToFloat()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QFETCH(bool, ok);

    // The flag starts as the opposite of the expected value, so a call that never writes it fails
    // the check.
    bool converted = !ok;
    QCOMPARE(TextToFloat(value, &converted).toString(), expected);
    QCOMPARE(converted, ok);
}

void TestKvLib::textToFloat_withoutOkFlag()
{
    // Without a flag pointer, bad text still yields zero rather than an invalid decimal.
    QVERIFY(TextToFloat(QStringLiteral("abc")).isZero());
    QCOMPARE(TextToFloat(QStringLiteral("3,75")).toString(), QStringLiteral("3.75"));
}

// ---- Dates and periods -------------------------------------------------------------------

void TestKvLib::shortDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");

    // Only day/month/year separated by slashes with a four-digit year is accepted. Day and month
    // may have one or two digits, and surrounding blanks are trimmed.
    QTest::newRow("two-digit day and month") << QStringLiteral("05/01/2004") << d(2004, 1, 5);
    QTest::newRow("one-digit day and month") << QStringLiteral("5/1/2004") << d(2004, 1, 5);
    QTest::newRow("blanks around") << QStringLiteral(" 31/12/4712 ") << d(4712, 12, 31);
    QTest::newRow("leap day") << QStringLiteral("29/02/2004") << d(2004, 2, 29);
    // A day that does not exist in that month, such as 29 February 2003, gives a null QDate rather
    // than rolling over into the next month.
    QTest::newRow("no such day") << QStringLiteral("29/02/2003") << QDate();
    QTest::newRow("month first") << QStringLiteral("12/31/2004") << QDate();
    QTest::newRow("ISO") << QStringLiteral("2004-01-05") << QDate();
    QTest::newRow("points") << QStringLiteral("05.01.2004") << QDate();
    QTest::newRow("two-digit year") << QStringLiteral("05/01/04") << QDate();
    QTest::newRow("empty") << QString() << QDate();
}

void TestKvLib::shortDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);

    const QDate parsed = ParseShortDate(text);
    QCOMPARE(parsed, date);
    // Valid dates must survive a format-and-parse round trip. A null date formats as an empty
    // string.
    if (date.isValid())
        QCOMPARE(ParseShortDate(FormatShortDate(parsed)), date);
    else
        QVERIFY(FormatShortDate(parsed).isEmpty());
}

void TestKvLib::oracleDateLiteral_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    // Dates become an SQL TO_DATE call with a zero-padded DD/MM/YYYY text.
    QTest::newRow("5 January 2004")
        << d(2004, 1, 5) << QStringLiteral("TO_DATE('05/01/2004','DD/MM/YYYY')");
    QTest::newRow("infinite date")
        << d(4712, 12, 31) << QStringLiteral("TO_DATE('31/12/4712','DD/MM/YYYY')");
    // A null date gives the bare word Null without quotes, so the result can be placed directly
    // into a statement.
    QTest::newRow("null") << QDate() << QStringLiteral("Null");
}

void TestKvLib::oracleDateLiteral()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);

    QCOMPARE(OracleDateLiteral(date), expected);
}

void TestKvLib::monthBounds_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");

    QTest::newRow("leap February") << d(2004, 2, 15) << d(2004, 2, 1) << d(2004, 2, 29);
    QTest::newRow("common February") << d(2003, 2, 28) << d(2003, 2, 1) << d(2003, 2, 28);
    QTest::newRow("30-day month") << d(2004, 4, 1) << d(2004, 4, 1) << d(2004, 4, 30);
    QTest::newRow("year end") << d(2004, 12, 31) << d(2004, 12, 1) << d(2004, 12, 31);
    // A null date gives null bounds rather than dates in some default month.
    QTest::newRow("null") << QDate() << QDate() << QDate();
}

void TestKvLib::monthBounds()
{
    QFETCH(QDate, date);
    QFETCH(QDate, first);
    QFETCH(QDate, last);

    QCOMPARE(FirstDayOfMonth(date), first);
    QCOMPARE(LastDayOfMonth(date), last);
}

void TestKvLib::currentMonthAndYear()
{
    const QDate today = QDate::currentDate();
    // On 31 December the date read here and the dates read inside the library can fall in
    // different years, so the test is skipped on that day.
    if (today.day() == today.daysInMonth() && today.month() == 12)
        QSKIP("the year may turn while the test runs");

    const QDate monthFirst = FirstDayOfCurrentMonth();
    const QDate monthLast = LastDayOfCurrentMonth();
    QCOMPARE(monthFirst.day(), 1);
    // The day after the last day of a month is always the 1st, which proves LastDayOfCurrentMonth
    // returns the real end of the month.
    QCOMPARE(monthLast.addDays(1).day(), 1);
    QVERIFY(monthFirst <= today && today <= monthLast);

    QCOMPARE(FirstDayOfCurrentYear(), d(today.year(), 1, 1));
    QCOMPARE(LastDayOfCurrentYear(), d(today.year(), 12, 31));
}

void TestKvLib::monthCaption_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    QTest::newRow("January") << d(2004, 1, 17) << QStringLiteral("Январь 2004 г.");
    QTest::newRow("May") << d(1999, 5, 31) << QStringLiteral("Май 1999 г.");
    QTest::newRow("September") << d(2010, 9, 1) << QStringLiteral("Сентябрь 2010 г.");
    QTest::newRow("December") << d(4712, 12, 31) << QStringLiteral("Декабрь 4712 г.");
    // A null date gives an empty caption.
    QTest::newRow("null") << QDate() << QString();
}

void TestKvLib::monthCaption()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);

    QCOMPARE(MonthCaption(date), expected);
}

void TestKvLib::periodCaption_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("expected");

    // The "за" form is used only when the range runs from the 1st to the last day of one month in
    // one year; the later rows each break one of these conditions.
    QTest::newRow("whole month") << d(2004, 3, 1) << d(2004, 3, 31)
                                 << QStringLiteral("(за Март 2004 г.)");
    QTest::newRow("whole leap February")
        << d(2004, 2, 1) << d(2004, 2, 29) << QStringLiteral("(за Февраль 2004 г.)");
    QTest::newRow("month short of its end")
        << d(2004, 3, 1) << d(2004, 3, 30) << QStringLiteral("(с: 01/03/2004 по: 30/03/2004)");
    QTest::newRow("month from its second day")
        << d(2004, 3, 2) << d(2004, 3, 31) << QStringLiteral("(с: 02/03/2004 по: 31/03/2004)");
    QTest::newRow("end in the next month")
        << d(2004, 3, 1) << d(2004, 4, 30) << QStringLiteral("(с: 01/03/2004 по: 30/04/2004)");
    QTest::newRow("same month a year later")
        << d(2004, 3, 1) << d(2005, 3, 31) << QStringLiteral("(с: 01/03/2004 по: 31/03/2005)");
    // A whole year gets no special wording and is shown as a plain range.
    QTest::newRow("whole year") << d(2004, 1, 1) << d(2004, 12, 31)
                                << QStringLiteral("(с: 01/01/2004 по: 31/12/2004)");
    // Equal bounds give the single-date "на" form.
    QTest::newRow("one day") << d(2004, 1, 5) << d(2004, 1, 5) << QStringLiteral("(на 05/01/2004)");
    QTest::newRow("no lower bound")
        << QDate() << d(4712, 12, 31) << QStringLiteral("(по 31/12/4712)");
    // Without an upper bound the caption is empty even if a lower bound is set. A missing lower
    // bound alone gives the "по" form.
    QTest::newRow("no upper bound") << d(2004, 1, 5) << QDate() << QString();
    QTest::newRow("no bounds") << QDate() << QDate() << QString();
}

void TestKvLib::periodCaption()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, expected);

    QCOMPARE(PeriodCaption(from, to), expected);
}

void TestKvLib::periodByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("caption");

    const QDate midMarch = d(2004, 3, 17);
    // Kind 0 sets no lower bound and uses 31/12/4712 as the upper one. Kinds 1 to 4 give today,
    // yesterday, the current month and the current year, all counted from the supplied today.
    QTest::newRow("all") << 0 << midMarch << QDate() << d(4712, 12, 31)
                         << QStringLiteral("(по 31/12/4712)");
    QTest::newRow("today") << 1 << midMarch << midMarch << midMarch
                           << QStringLiteral("(на 17/03/2004)");
    QTest::newRow("yesterday") << 2 << midMarch << d(2004, 3, 16) << d(2004, 3, 16)
                               << QStringLiteral("(на 16/03/2004)");
    // Yesterday is found by calendar arithmetic, so 1 March 2004 steps back to the leap day 29
    // February.
    QTest::newRow("yesterday across a leap month")
        << 2 << d(2004, 3, 1) << d(2004, 2, 29) << d(2004, 2, 29)
        << QStringLiteral("(на 29/02/2004)");
    QTest::newRow("yesterday across a year")
        << 2 << d(2004, 1, 1) << d(2003, 12, 31) << d(2003, 12, 31)
        << QStringLiteral("(на 31/12/2003)");
    QTest::newRow("current month")
        << 3 << midMarch << d(2004, 3, 1) << d(2004, 3, 31) << QStringLiteral("(за Март 2004 г.)");
    QTest::newRow("current month, leap February")
        << 3 << d(2004, 2, 10) << d(2004, 2, 1) << d(2004, 2, 29)
        << QStringLiteral("(за Февраль 2004 г.)");
    QTest::newRow("current year") << 4 << midMarch << d(2004, 1, 1) << d(2004, 12, 31)
                                  << QStringLiteral("(с: 01/01/2004 по: 31/12/2004)");
}

void TestKvLib::periodByKind()
{
    QFETCH(int, kind);
    QFETCH(QDate, today);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, caption);

    // Bounds handed in are replaced, a lower bound included.
    QDate periodFrom = d(1990, 6, 6);
    // The starting bounds lie far from every expected result, so a kind that left them unchanged
    // would be caught.
    QDate periodTo = d(1990, 7, 7);
    PeriodByKind(kind, periodFrom, periodTo, today);
    QCOMPARE(periodFrom, from);
    QCOMPARE(periodTo, to);
    QCOMPARE(PeriodCaption(periodFrom, periodTo), caption);

    // Unknown kinds leave the bounds as they were.
    for (int unknown : {-1, 5}) {
        // -1 and 5 lie just outside the known kinds 0 to 4. The bounds start from this row's
        // expected values and must come back unchanged.
        QDate keptFrom = from;
        QDate keptTo = to;
        PeriodByKind(unknown, keptFrom, keptTo, today);
        QCOMPARE(keptFrom, from);
        QCOMPARE(keptTo, to);
    }
}

void TestKvLib::periodByKind_defaultsToToday()
{
    QDate from, to;
    const QDate before = QDate::currentDate();
    // Without a today argument, PeriodByKind uses the current date.
    PeriodByKind(1, from, to);
    const QDate after = QDate::currentDate();
    // Midnight may pass between the two reads of the clock, so either date is accepted.
    QVERIFY(from == before || from == after);
    QCOMPARE(to, from);
}

// ---- Questions and messages --------------------------------------------------------------

void TestKvLib::confirmSaveChanges_data()
{
    QTest::addColumn<Prompts::Answer>("answer");
    QTest::addColumn<bool>("expected");

    QTest::newRow("Yes saves") << Prompts::Yes << true;
    QTest::newRow("No discards") << Prompts::No << false;
}

void TestKvLib::confirmSaveChanges()
{
    QFETCH(Prompts::Answer, answer);
    QFETCH(bool, expected);

    // The scripted prompts must exist before ConfirmSaveChanges runs, so that the question is
    // answered from the script and recorded.
    ScriptedPrompts prompts;
    prompts.answer(answer);
    QCOMPARE(ConfirmSaveChanges(), expected);
    // Exactly one question is asked, with fixed Russian text whatever the answer.
    QCOMPARE(prompts.texts(Prompts::Kind::Question),
             QStringList{QStringLiteral("Данные изменены, записать?")});
}

void TestKvLib::confirmDelete_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Prompts::Answer>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("expected");

    QTest::newRow("Russian, Yes") << QStringLiteral("RU") << QStringLiteral("\"Иванов\"")
                                  << Prompts::Yes << QStringLiteral("Удалять запись? \"Иванов\"")
                                  << true;
    // The item text is appended after a space exactly as given, quotes included.
    QTest::newRow("Russian, No") << QStringLiteral("RU") << QStringLiteral("Склад 1") << Prompts::No
                                 << QStringLiteral("Удалять запись? Склад 1") << false;
    QTest::newRow("English, Yes") << QStringLiteral("EN") << QStringLiteral("Smith") << Prompts::Yes
                                  << QStringLiteral("Delete record? Smith") << true;
    // Only the code "RU" gives the Russian question. Every other code, including "GE" and an empty
    // one, gives English.
    QTest::newRow("German code asks in English")
        << QStringLiteral("GE") << QStringLiteral("Schmidt") << Prompts::No
        << QStringLiteral("Delete record? Schmidt") << false;
    // An empty item text still leaves the space after the question mark.
    QTest::newRow("no code asks in English")
        << QString() << QString() << Prompts::Yes << QStringLiteral("Delete record? ") << true;
}

void TestKvLib::confirmDelete()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(Prompts::Answer, answer);
    QFETCH(QString, question);
    QFETCH(bool, expected);

    ScriptedPrompts prompts;
    prompts.answer(answer);
    QCOMPARE(ConfirmDelete(code, text), expected);
    QCOMPARE(prompts.texts(Prompts::Kind::Question), QStringList{question});
}

void TestKvLib::showErrorAndInfo()
{
    ScriptedPrompts prompts;
    ShowError(QStringLiteral("Нет связи с сервером"));
    // ShowInfo returns true. The last check shows that neither call asks a question.
    QVERIFY(ShowInfo(QStringLiteral("Готово")));

    QCOMPARE(prompts.texts(Prompts::Kind::Error),
             QStringList{QStringLiteral("Нет связи с сервером")});
    QCOMPARE(prompts.texts(Prompts::Kind::Info), QStringList{QStringLiteral("Готово")});
    QVERIFY(prompts.texts(Prompts::Kind::Question).isEmpty());
}

// ---- Keyboard layout and text ------------------------------------------------------------

void TestKvLib::switchKeyboardLayout_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("layout");

    // Codes match without regard to case; "RU" and "GE" have their own layouts.
    QTest::newRow("RU") << QStringLiteral("RU") << QStringLiteral("00000419");
    QTest::newRow("ru") << QStringLiteral("ru") << QStringLiteral("00000419");
    QTest::newRow("GE") << QStringLiteral("GE") << QStringLiteral("00000407");
    QTest::newRow("Ge") << QStringLiteral("Ge") << QStringLiteral("00000407");
    QTest::newRow("EN") << QStringLiteral("EN") << QStringLiteral("00000409");
    // Any other code, including "DE" and an empty one, selects the same layout as "EN".
    QTest::newRow("DE is not German") << QStringLiteral("DE") << QStringLiteral("00000409");
    QTest::newRow("empty") << QString() << QStringLiteral("00000409");
}

void TestKvLib::switchKeyboardLayout()
{
    QFETCH(QString, code);
    QFETCH(QString, layout);

    // Start from a different layout so that a request left unrecorded shows.
    SwitchKeyboardLayout(layout == QLatin1String("00000419") ? QStringLiteral("EN")
                                                             : QStringLiteral("RU"));
    // For a row expecting "00000409", for example, the previous call selected the layout for "RU",
    // so the check fails if this request is not applied.
    SwitchKeyboardLayout(code);
    QCOMPARE(CurrentKeyboardLayout(), layout);
}

void TestKvLib::repeatChar()
{
    QCOMPARE(RepeatChar(QLatin1Char('-'), 3), QStringLiteral("---"));
    QCOMPARE(RepeatChar(QChar(u'ж'), 2), QStringLiteral("жж"));
    // A zero or negative count gives an empty string.
    QCOMPARE(RepeatChar(QLatin1Char('x'), 0), QString());
    QCOMPARE(RepeatChar(QLatin1Char('x'), -4), QString());
}

// ---- Log file ----------------------------------------------------------------------------

void TestKvLib::appendLogLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<QString>("written");

    // A line that is just "-" or "=" becomes a 79-character rule of that character, written
    // without a timestamp.
    QTest::newRow("dash rule") << QStringLiteral("-") << false << QString(79, QLatin1Char('-'));
    QTest::newRow("equals rule") << QStringLiteral("=") << false << QString(79, QLatin1Char('='));
    // A leading "!" is removed and the timestamp is suppressed; "!" alone writes an empty line.
    QTest::newRow("exclamation") << QStringLiteral("!x") << false << QStringLiteral("x");
    QTest::newRow("exclamation alone") << QStringLiteral("!") << false << QString();
    // In longer lines a leading "-" or "=" is also dropped, but only one character: "-- итог"
    // becomes "- итог", again without a timestamp.
    QTest::newRow("leading dash") << QStringLiteral("-- итог") << false << QStringLiteral("- итог");
    QTest::newRow("leading equals") << QStringLiteral("=abc") << false << QStringLiteral("abc");
    QTest::newRow("plain") << QStringLiteral("ERROR: нет связи") << true
                           << QStringLiteral("ERROR: нет связи");
    // A "!" anywhere but first has no effect, so the line is stamped.
    QTest::newRow("exclamation later") << QStringLiteral("a!b") << true << QStringLiteral("a!b");
    // An empty line is still stamped, leaving just the timestamp and the separator.
    QTest::newRow("empty") << QString() << true << QString();
}

void TestKvLib::appendLogLine()
{
    QFETCH(QString, line);
    QFETCH(bool, stamped);
    QFETCH(QString, written);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("korvel.log"));

    // The stamp has whole seconds only. At 12:00:00.700 it reads 12:00:00, which is earlier than
    // the moment read before the call, so the lower limit is moved back one second.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    AppendLogLine(line, fileName);
    const QDateTime after = QDateTime::currentDateTime();

    const QString content = readAll(fileName);
    // Each call must add exactly one line ending in a line break, which chopped(1) then removes.
    QVERIFY2(content.endsWith(QLatin1Char('\n')), qPrintable(content));
    const QString text = content.chopped(1);
    QVERIFY2(!text.contains(QLatin1Char('\n')), qPrintable(content));

    if (!stamped) {
        QCOMPARE(text, written);
        return;
    }
    // A stamped line is dd/MM/yyyy hh:mm:ss, three spaces, then the text. The expression is
    // static, so it is built once for all rows.
    static const QRegularExpression stampedLine(
        QStringLiteral("^(\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d)   (.*)$"));
    const QRegularExpressionMatch match = stampedLine.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    QCOMPARE(match.captured(2), written);
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    // The parsed stamp must fall within the interval around the call, which shows it is local time
    // taken when the line was written.
    QVERIFY2(stamp >= before && stamp <= after, qPrintable(match.captured(1)));
}

void TestKvLib::appendLogLine_appendsToExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("korvel.log"));
    {
        // The inner scope closes the file before AppendLogLine opens it again.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier\n");
    }

    AppendLogLine(QStringLiteral("!первая"), fileName);
    AppendLogLine(QStringLiteral("!вторая"), fileName);

    // Earlier content is kept and the two lines follow in call order. The "!" prefix suppresses
    // the stamps, so the whole file can be compared exactly.
    QCOMPARE(readAll(fileName), QStringLiteral("earlier\nпервая\nвторая\n"));
}

void TestKvLib::appendLogLine_unopenableFileIsSkipped()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const QString inMissingFolder = dir.filePath(QStringLiteral("missing/korvel.log"));
    // A file in a folder that does not exist is not created, and the missing folder is not created
    // either.
    AppendLogLine(QStringLiteral("lost"), inMissingFolder);
    QVERIFY(!QFile::exists(inMissingFolder));

    // The folder itself as file name.
    AppendLogLine(QStringLiteral("lost"), dir.path());
    // Using an existing folder as the file name leaves it a folder, and the call returns without
    // failing the test.
    QVERIFY(QFileInfo(dir.path()).isDir());
}

// Provides main() with a QCoreApplication and no GUI. The moc include that follows is needed
// because the Q_OBJECT test class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestKvLib)
#include "tst_kvlib.moc"
