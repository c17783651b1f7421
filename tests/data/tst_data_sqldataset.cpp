// The SQL dataset: substitutions, parameters, key fields, types and the busy cursor.

#include "DataFixture.h"
#include "KV_BusyCursor.h"
#include "KV_LIB.h"

#include <QGuiApplication>
#include <QtTest>

// Exercises TKV_ADODataSet and ExpandSubstitutions against the shared fixture; the class has no
// init, so a test that changes rows puts them back itself.
class TstSqlDataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void expandSubstitutions_data();
    void expandSubstitutions();
    void substitutionValuesAreQuoted_data();
    void substitutionValuesAreQuoted();
    void substitutionByName();
    void applySubstitutionsRunsTheLatestValues();
    void keyFields_data();
    void keyFields();
    void typesAndParameters();
    void failedOpenRestoresTheCursor_data();
    void failedOpenRestoresTheCursor();

private:
    std::unique_ptr<DataFixture> f;
};

void TstSqlDataSet::initTestCase()
{
    f = std::make_unique<DataFixture>();
    QVERIFY2(f->isValid(), qPrintable(f->error()));
}

void TstSqlDataSet::expandSubstitutions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items"); // name, value as program text, name, value ...
    QTest::addColumn<QString>("expected");

    // none configures no substitutions; a5 maps the name A to the number 5.
    const QStringList none;
    const QStringList a5{QStringLiteral("A"), QStringLiteral("5")};
    QTest::newRow("no substitution character")
        << "select 1 from dual where a = 'x'" << a5 << "select 1 from dual where a = 'x'";
    QTest::newRow("comma after the name stays") << "x = &A, y = 1" << a5 << "x = 5, y = 1";
    QTest::newRow("list keeps its comma") << "in (&ID,2)" << QStringList{"ID", "1"} << "in (1,2)";
    // The list value 1,2 is written as it is, and the blank after the name is kept: "in (1,2 )".
    QTest::newRow("blank before the bracket stays")
        << "in (&LIST )" << QStringList{"LIST", "1,2"} << "in (1,2 )";
    // The name ends with the text; its value is program text and goes in with its leading blank.
    QTest::newRow("name at the end")
        << "select * from t where 1=1&str1" << QStringList{"str1", " and ShortNotice is null"}
        << "select * from t where 1=1 and ShortNotice is null";
    // The name is configured as USER_ID and written as user_id.
    QTest::newRow("names match in any case")
        << "where User_id = &user_id )" << QStringList{"USER_ID", "3"} << "where User_id = 3 )";
    // Quotes after the character delimit a name holding a blank; the name and its quotes are
    // replaced as a whole.
    QTest::newRow("quoted name keeps its blank")
        << "a = &'MY NAME' and b" << QStringList{"MY NAME", "7"} << "a = 7 and b";
    // Inside single or double quotes the character is text, not the start of a name.
    QTest::newRow("character inside a literal") << "where s = 'a&b'" << a5 << "where s = 'a&b'";
    QTest::newRow("character inside double quotes")
        << "select \"&A\" from t" << a5 << "select \"&A\" from t";
    // Outside quotes a doubled character stands for one literal character; inside quotes both
    // stay.
    QTest::newRow("doubled character") << "a && b" << a5 << "a & b";
    QTest::newRow("doubled character in quotes stays") << "'a && b'" << a5 << "'a && b'";
    // A name with no substitution is removed, and the comma after it is kept.
    QTest::newRow("unconfigured name drops, its terminator stays")
        << "x = &NOPE, y" << none << "x = , y";
    // Any quote character switches the quoted state: ' opens, the backtick closes, the next '
    // opens again, so &A lies inside quotes and is not replaced.
    QTest::newRow("any quote toggles the quoted state") << "'it`s' &A)" << a5 << "'it`s' &A)";
    // A semicolon and a line break end a name just as a comma does.
    QTest::newRow("two names and a line break")
        << "&A;&B\r\nnext" << QStringList{"A", "1", "B", "2"} << "1;2\r\nnext";
    // An empty value removes the name and leaves the blank before it.
    QTest::newRow("empty value") << "where 1=1 &A)" << QStringList{"A", ""} << "where 1=1 )";
    QTest::newRow("Cyrillic text around")
        << "где имя = 'Иван' и &A," << a5 << "где имя = 'Иван' и 5,";
}

// The values of the table: numbers and lists as typed literals, the rest as program text.
static KvSqlFragment fragment(const QString &value)
{
    // An empty value becomes an empty fragment, which the "empty value" row uses.
    if (value.isEmpty())
        return {};
    // The one value that is program text passes through as text; split into numbers it would turn
    // into 0.
    if (value == QLatin1String(" and ShortNotice is null"))
        return " and ShortNotice is null";
    // Every other value is split at commas: "5" becomes integer(5), "1,2" becomes integers({1,
    // 2}).
    QList<qint64> numbers;
    for (const QString &part : value.split(QLatin1Char(',')))
        numbers << part.toLongLong();
    return numbers.size() == 1 ? KvSqlFragment::integer(numbers[0])
                               : KvSqlFragment::integers(numbers);
}

void TstSqlDataSet::expandSubstitutions()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QFETCH(QString, expected);
    TSqlSubstitutions substitutions;
    // Items are taken as name-value pairs; a trailing name without a value is ignored.
    for (int i = 0; i + 1 < items.size(); i += 2)
        substitutions.Add(items[i], fragment(items[i + 1]));
    // '&' is the substitution character in every row.
    QCOMPARE(ExpandSubstitutions(text, QLatin1Char('&'), substitutions), expected);
}

void TstSqlDataSet::substitutionValuesAreQuoted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rows");

    // Each typed text is bound as a value of shortname; only the unit's real short name finds a
    // row.
    QTest::newRow("a name") << "Иванов" << 0;
    QTest::newRow("always true") << "1 or 1=1" << 0;
    QTest::newRow("a second statement") << "0; delete from zolt.t_unit" << 0;
    QTest::newRow("a quote") << "x' or 'a'='a" << 0;
    QTest::newRow("the real name") << "кг" << 1;
}

// What a user typed goes in as a literal: it can match a value, never change the statement.
void TstSqlDataSet::substitutionValuesAreQuoted()
{
    QFETCH(QString, typed);
    QFETCH(int, rows);
    // Counted first through otherValue, so the test can show afterwards that no row was deleted.
    const qlonglong before = f->otherValue(QStringLiteral("select count(*) from zolt.t_unit")).toLongLong();
    TKV_ADODataSet ds(&f->session);
    ds.setCommandText(QStringLiteral("select * from zolt.t_unit where shortname = &NAME"));
    // setText makes the typed text a value rather than statement text.
    ds.SqlSubstitutions().Add(QStringLiteral("NAME")).setText(typed);
    ds.ApplySubstitutions();
    QVERIFY2(ds.Open(), qPrintable(ds.LastError()));
    QCOMPARE(ds.RecordCount(), rows);
    ds.Close();

    // The same typed text in an update may change only the rows it matches.
    ds.setCommandText(
        QStringLiteral("update zolt.t_unit set note = 'x' where shortname = &NAME"));
    ds.ApplySubstitutions();
    QVERIFY2(ds.ExecSQL(), qPrintable(ds.LastError()));
    // Committed so the reads through otherValue see the update.
    QVERIFY(f->session.CommitWork());
    QCOMPARE(f->otherValue(QStringLiteral("select count(*) from zolt.t_unit")).toLongLong(),
             before);
    QCOMPARE(f->otherValue(QStringLiteral("select count(*) from zolt.t_unit where note = 'x'"))
                 .toLongLong(),
             qlonglong(rows));
    // This class has no init, so the test puts the changed notes back itself.
    QVERIFY(f->resetRows());
}

void TstSqlDataSet::substitutionByName()
{
    TKV_ADODataSet ds(&f->session);
    // The object name becomes the prefix of the not-found message checked below.
    ds.setObjectName(QStringLiteral("qryDeliveryAppLst_id"));
    ds.SqlSubstitutions().Add(QStringLiteral("str1"), " ");
    // Added as str1 and found as STR1: names match whatever their case.
    QVERIFY(ds.SubstitutionByName(QStringLiteral("STR1")));
    QCOMPARE(ds.SubstitutionByName(QStringLiteral("STR1"))->Value(), QStringLiteral(" "));

    QString error;
    // A missing name returns null, writes "<object name>: <name> SqlSubstitution Not Found" into
    // error, and keeps the same text as LastError.
    QVERIFY(!ds.SubstitutionByName(QStringLiteral("str2"), &error));
    QCOMPARE(error, QStringLiteral("qryDeliveryAppLst_id: str2 SqlSubstitution Not Found"));
    QCOMPARE(ds.LastError(), error);
}

void TstSqlDataSet::applySubstitutionsRunsTheLatestValues()
{
    TKV_ADODataSet ds(&f->session);
    // generate_series yields 1 to 10, so count(*) equals N while N lies between 1 and 10; the date
    // condition holds for the date substituted below.
    const QString text = QStringLiteral(
        "select count(*) as q from generate_series(1, 10) g where g <= &N  and &p_date  "
        "= date '2003-01-01'");
    ds.setCommandText(text);
    // Added without a value; the value is set later by name.
    ds.SqlSubstitutions().Add(QStringLiteral("N"));
    ds.SqlSubstitutions().Add(QStringLiteral("p_date"), KvSqlFragment::date(QDate(2003, 1, 1)));

    // N = 3 gives a count of 3.
    ds.SubstitutionByName(QStringLiteral("N"))->setInteger(3);
    ds.ApplySubstitutions();
    QVERIFY2(ds.Open(), qPrintable(ds.LastError()));
    QCOMPARE(ds.FieldValue(QStringLiteral("Q")).toInt(), 3);
    ds.Close();

    // Setting 7 and applying again gives 7, so each ApplySubstitutions uses the values current at
    // that moment.
    ds.SubstitutionByName(QStringLiteral("N"))->setInteger(7);
    ds.ApplySubstitutions();
    QVERIFY2(ds.Open(), qPrintable(ds.LastError()));
    QCOMPARE(ds.FieldValue(QStringLiteral("q")).toInt(), 7);
    // The command text still holds the names, so the next apply can substitute again.
    QCOMPARE(ds.CommandText(), text);
}

void TstSqlDataSet::keyFields_data()
{
    QTest::addColumn<QString>("uniqueFields");
    QTest::addColumn<QString>("keys");
    // Each row gives the unique fields text and the key fields expected back: blanks around are
    // trimmed, blanks alone give an empty text, and a semicolon list is kept.
    QTest::newRow("blanks around") << "  MEASURE_ID "
                                   << "MEASURE_ID";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only blanks") << "   "
                                 << "";
    QTest::newRow("two fields") << "A_ID;B_ID"
                                << "A_ID;B_ID";
}

void TstSqlDataSet::keyFields()
{
    QFETCH(QString, uniqueFields);
    QFETCH(QString, keys);
    TKV_ADODataSet ds(&f->session);
    ds.setUniqueFields(uniqueFields);
    QCOMPARE(ds.PSGetKeyFields(), keys);
}

void TstSqlDataSet::typesAndParameters()
{
    TKV_ADODataSet ds(&f->session);
    // :P_ID and :p_id are one parameter; the quoted ':NOT_A_PARAM' is text, and the ::int casts
    // are not parameters.
    ds.setCommandText(QStringLiteral(
        "select :P_ID::int as id, 12.5::numeric(18,2) as price, date '2004-02-29' as d, "
        "true as flag, ':NOT_A_PARAM' as lit, :p_id + 1 as next_id, :NAME as name, "
        "null::numeric as nothing"));
    // Set once as p_id, it serves both :P_ID and :p_id: ID is 41 and NEXT_ID is 41 + 1 = 42.
    ds.Parameters().setValue(QStringLiteral("p_id"), 41);
    // The apostrophes reach the server as part of the value.
    ds.Parameters().setValue(QStringLiteral("NAME"), QStringLiteral("Иванов 'И.'"));
    QVERIFY2(ds.Open(), qPrintable(ds.LastError()));
    // An integer column arrives as LongLong.
    QCOMPARE(ds.FieldValue(QStringLiteral("ID")).typeId(), int(QMetaType::LongLong));
    QCOMPARE(ds.FieldValue(QStringLiteral("ID")).toLongLong(), 41);
    QCOMPARE(ds.FieldValue(QStringLiteral("NEXT_ID")).toLongLong(), 42);
    // numbers with decimals arrive exact, with the column's places
    QVERIFY(IsDecimalVariant(ds.FieldValue(QStringLiteral("PRICE"))));
    // Text "12.50" with the column's two places, not "12.5".
    QCOMPARE(ds.FieldValue(QStringLiteral("PRICE")).toString(), QStringLiteral("12.50"));
    QCOMPARE(ds.FieldValue(QStringLiteral("D")).toDate(), QDate(2004, 2, 29));
    QCOMPARE(ds.FieldValue(QStringLiteral("FLAG")).toBool(), true);
    QCOMPARE(ds.FieldValue(QStringLiteral("LIT")).toString(), QStringLiteral(":NOT_A_PARAM"));
    QCOMPARE(ds.FieldValue(QStringLiteral("NAME")).toString(), QStringLiteral("Иванов 'И.'"));
    // An SQL null gives a null value, while a field absent from the result gives an invalid one.
    QVERIFY(ds.FieldValue(QStringLiteral("NOTHING")).isNull());
    QVERIFY(!ds.FieldValue(QStringLiteral("MISSING")).isValid());
}

void TstSqlDataSet::failedOpenRestoresTheCursor_data()
{
    QTest::addColumn<int>("before"); // the override cursor shown before the open, -1: none
    QTest::newRow("no cursor") << -1;
    QTest::newRow("pointing hand") << int(Qt::PointingHandCursor);
}

void TstSqlDataSet::failedOpenRestoresTheCursor()
{
    QFETCH(int, before);
    // Override cursors need a GUI application; this checks that QTEST_MAIN built one.
    QVERIFY(qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
    // The pointing-hand row pushes an override cursor first; the no-cursor row pushes none.
    if (before >= 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::CursorShape(before)));
    TKV_ADODataSet ds(&f->session);
    ds.setCommandText(QStringLiteral("select * from zolt.no_such_table"));
    // The open fails on a table that does not exist.
    QVERIFY(!ds.Open());
    // the user reads a sentence, the log keeps the server's words
    QVERIFY2(ds.LastError().contains(QStringLiteral("(код ошибки 42P01)")),
             qPrintable(ds.LastError()));
    // The server's text, naming the table, goes to the session's event log.
    QVERIFY(!f->session.eventLog().lines().filter(QStringLiteral("no_such_table")).isEmpty());
    // After the failed open the busy cursor is gone: the shape is the one pushed before, or the
    // arrow when none was.
    QCOMPARE(KvBusyCursor::currentShape(), before >= 0 ? Qt::CursorShape(before) : Qt::ArrowCursor);
    if (before >= 0)
        QGuiApplication::restoreOverrideCursor();
    // Once this test's own cursor is popped no override cursor is left, so the failed open left
    // none on the stack.
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TstSqlDataSet)
#include "tst_data_sqldataset.moc"
