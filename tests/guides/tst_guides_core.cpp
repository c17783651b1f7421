// The rules of the reference tables without windows: new rows, the organisations' MAX+1 key
// and code, the lists that show only rows still in force, the reference checks before a
// delete and the width check before a post.

#include "GuideRules.h"
#include "GuideTestSession.h"
#include "KV_ClientDataSet.h"
#include "KV_Provider.h"
#include "ScriptedPrompts.h"

#include <QtTest>

#include <memory>

namespace {

// Tail of every reference refusal. The tests build the expected text as: an opening quote, the
// row's name, this tail, then the name of what refers to the row. For example, "Метр" used by a
// ware type gives "\"Метр" + InUse + "номенклатурного справочника".
const QString InUse = QStringLiteral("\" удалить нельзя, т.к. есть ссылка из ");
// The organisation the accounts of the tests belong to.
const QString OwnerCompany = QStringLiteral("insert into zolt.company (company_id, company_name) "
                                            "values (3, 'Владелец') on conflict do nothing;");

// A guide list on its provider, set up as the windows set it up.
struct GuideList
{
    // Names the list cdsMaster before SetUpGuideList runs, then passes &owner to
    // CreateGuideProvider. Whatever the provider ties to owner is therefore in place before the
    // list is set up.
    GuideList(KvSession &session, GuideTable table)
    {
        list.setObjectName(QStringLiteral("cdsMaster"));
        SetUpGuideList(list, CreateGuideProvider(session, table, &owner), table);
    }
    // Declared before list, so the language constructs it first and destroys it last. Anything
    // tied to owner outlives the list that reads through it.
    QObject owner;
    TKV_ClientDataSet list;
};

// The keys of the list's rows among the given ones, in list order.
QList<qint64> listedKeys(TKV_ClientDataSet &list, const QString &keyField,
                         const QList<qint64> &among)
{
    // Reads each row's key with valueAt(row) rather than moving the cursor. Keys not in among are
    // dropped, so rows left by other tests do not disturb the comparison. Duplicates would be
    // kept, and the order is whatever order the list is in.
    QList<qint64> keys;
    const KvField *key = list.FindField(keyField);
    for (int row = 0; row < list.RecordCount(); ++row) {
        const qint64 k = key->valueAt(row).toLongLong();
        if (among.contains(k))
            keys << k;
    }
    return keys;
}

} // namespace

// Qt Test runs these slots in declaration order, and each X_data feeds X one row at a time. The
// database rows the tests write stay in place, so later tests depend on what earlier ones left or
// removed. Each test uses its own range of keys (700s, 900s) to keep them apart.
class TstGuidesCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void newRowTakesSequenceAndDefaults_data();
    void newRowTakesSequenceAndDefaults();
    void organisationKeyAndCode_data();
    void organisationKeyAndCode();
    void onlyRowsInForceListed_data();
    void onlyRowsInForceListed();
    void referenceChecks_data();
    void referenceChecks();
    void failingCheckRefusesTheDelete();
    void usedRowsRefusedByTheServersReferences_data();
    void usedRowsRefusedByTheServersReferences();
    void textLongerThanFieldRefused();
    void rowChecksBeforePost_data();
    void rowChecksBeforePost();

private:
    // Opened once in initTestCase and shared by every test. Test rows are not rolled back between
    // tests.
    GuideTestSession m_s;
    // Collects the texts the code would show the user. Tests that expect an error clear it first;
    // the others require it to be empty.
    ScriptedPrompts m_prompts;
};

// Organisation 3 is needed by the required-field values of newRowTakesSequenceAndDefaults and by
// the account fixtures. With on conflict do nothing, writing it again is harmless.
void TstGuidesCore::initTestCase()
{
    QString error;
    QVERIFY2(m_s.open(&error), qPrintable(error));
    QVERIFY(m_s.exec(OwnerCompany));
}

// Each row names a guide and the defaults a new row must show, as FIELD=value pairs separated by
// ';'. An empty text checks no defaults.
void TstGuidesCore::newRowTakesSequenceAndDefaults_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("defaults");
    const auto row = [](const char *name, GuideTable table, const char *defaults) {
        QTest::newRow(name) << int(table) << QString::fromLatin1(defaults);
    };
    row("units of measure", GuideTable::Measure, "RECALCFACTOR=1");
    row("banks", GuideTable::Bank, "BANKCODETYPE_ID=0;LOCATION_ID=0;VALID_TO=31/12/4712");
    row("bank accounts", GuideTable::BankAcc,
        "COMPANY_ID=0;BANK_ID=0;BANKACCTYPE_ID=0;VALID_TO=31/12/4712");
    row("personnel", GuideTable::Personnel, "COMPANY_ID=0");
    row("commissions", GuideTable::Commission,
        "PERSON1_ID=0;PERSON2_ID=0;PERSON3_ID=0;VALID_TO=31/12/4712");
    row("percentage deductions", GuideTable::PercentDeduction, "MAINPERCENT=0");
    row("storage places", GuideTable::StoragePlace, "MATRESPPERSON_ID=0");
    row("kinds of work", GuideTable::KindOfWork, "");
    row("ways of work", GuideTable::WayOfWork, "");
    row("expense items", GuideTable::ExpenseDescr, "");
}

void TstGuidesCore::newRowTakesSequenceAndDefaults()
{
    QFETCH(int, table);
    QFETCH(QString, defaults);
    // The table definition supplies the key field, its sequence, the table name and the fields a
    // row must hold.
    const GuideTableDef &def = guideTable(GuideTable(table));
    GuideList g(m_s.session(), def.table);
    QVERIFY2(g.list.Open(), qPrintable(g.list.LastError()));

    QVERIFY(g.list.Append());
    // Append must already have drawn the key. Comparing it with the sequence's last_value shows it
    // came from that sequence and nothing drew from it in between.
    const QVariant key = g.list.FieldValue(def.keyField);
    QCOMPARE(
        key.toLongLong(),
        m_s.value(QStringLiteral("select last_value from zolt.%1").arg(def.sequence)).toLongLong());
    // Compared as AsString text, so VALID_TO is checked in its dd/mm/yyyy display form, not as a
    // date value.
    for (const QString &pair : defaults.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char('='));
        QCOMPARE(g.list.FieldByName(parts[0])->AsString(), parts[1]);
    }
    // What a row must hold (a name, the organisation of an account) is given; then the post
    // reaches the server at once.
    for (const QString &name : def.required) {
        KvField *field = g.list.FieldByName(name);
        // Text fields get "12345". Every other required field gets 3, which for an account's
        // COMPANY_ID is the organisation written in initTestCase.
        QVERIFY(field->setValue(field->DataType() == KvFieldType::String
                                    ? QVariant(QStringLiteral("12345"))
                                    : QVariant(3)));
    }
    QVERIFY(g.list.Post());
    // No pending changes after Post: the row went to the server at once and was not kept in the
    // local change log.
    QCOMPARE(g.list.ChangeCount(), 0);
    // Reads the key back from the server table to show the posted row exists there.
    QCOMPARE(m_s.value(QStringLiteral("select %2 from %1 where %2 = %3")
                           .arg(def.tableName, def.keyField)
                           .arg(key.toLongLong()))
                 .toLongLong(),
             key.toLongLong());
    // The organisations' tests below start from their own rows.
    if (def.table == GuideTable::BankAcc)
        QVERIFY(m_s.exec(QStringLiteral("delete from zolt.bankacc where bankacc_id = %1")
                             .arg(key.toLongLong())));
    // Neither the defaults nor the post may raise any prompt.
    QVERIFY(m_prompts.texts().isEmpty());
}

void TstGuidesCore::organisationKeyAndCode_data()
{
    // Each row gives a statement that sets up the organisations, and the key (and code) the next
    // new organisation must get.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qint64>("key");
    // With 57 the highest key, MAX+1 gives key 58 and code "58". The row posted here stays behind,
    // and the next case then deletes it along with the others.
    QTest::newRow("after 57")
        << QStringLiteral("insert into zolt.company (company_id, company_code, company_name) "
                          "values (57, '57', 'Пятьдесят седьмая')")
        << qint64(58);
    // The placeholder row 0 stays: personnel 0 and commission 0 refer to it.
    QTest::newRow("only the placeholder")
        << QStringLiteral("delete from zolt.company where company_id <> 0") << qint64(1);
}

// Expects the new organisation to have key MAX(company_id)+1 and its code as the decimal text of
// that key. Its other defaults must be set too. The server must store the same code after the
// post.
void TstGuidesCore::organisationKeyAndCode()
{
    QFETCH(QString, fixture);
    QFETCH(qint64, key);
    // The statement runs before the list opens, so the MAX that Append computes sees it.
    QVERIFY(m_s.exec(fixture));
    GuideList g(m_s.session(), GuideTable::Company);
    g.list.setObjectName(QStringLiteral("cdsCompany"));
    QVERIFY2(g.list.Open(), qPrintable(g.list.LastError()));

    QVERIFY(g.list.Append());
    QCOMPARE(g.list.FieldValue(QStringLiteral("COMPANY_ID")).toLongLong(), key);
    QCOMPARE(g.list.FieldByName(QStringLiteral("COMPANY_CODE"))->AsString(), QString::number(key));
    // Defaults of a new organisation: resident sign 1, DIRECTOR_ID and BUH_ID 0, and the far
    // VALID_TO used as no end.
    QCOMPARE(g.list.FieldByName(QStringLiteral("BELARUS_SGN"))->AsString(), QStringLiteral("1"));
    QCOMPARE(g.list.FieldByName(QStringLiteral("DIRECTOR_ID"))->AsString(), QStringLiteral("0"));
    QCOMPARE(g.list.FieldByName(QStringLiteral("BUH_ID"))->AsString(), QStringLiteral("0"));
    QCOMPARE(g.list.FieldByName(QStringLiteral("VALID_TO"))->AsString(),
             QStringLiteral("31/12/4712"));
    g.list.FieldByName(QStringLiteral("COMPANY_NAME"))->setValue(QStringLiteral("Новая"));
    QVERIFY(g.list.Post());
    // Selecting by both name and key proves the posted row holds the expected code.
    QCOMPARE(m_s.value(QStringLiteral("select company_code from zolt.company where "
                                      "company_name = 'Новая' and company_id = %1")
                           .arg(key))
                 .toString(),
             QString::number(key));
    QVERIFY(m_prompts.texts().isEmpty());
}

void TstGuidesCore::onlyRowsInForceListed_data()
{
    // Each row gives a guide with a validity date and an insert statement. Its %1 takes the key
    // and its %2 takes a date expression.
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("insert");
    const auto row = [](const char *name, GuideTable table, const char *insert) {
        QTest::newRow(name) << int(table) << QString::fromLatin1(insert);
    };
    row("commissions", GuideTable::Commission,
        "insert into zolt.commission (commission_id, person1_id, person2_id, person3_id, "
        "valid_to) values (%1, 0, 0, 0, %2)");
    row("bank accounts", GuideTable::BankAcc,
        "insert into zolt.bankacc (bankacc_id, company_id, bank_id, bankacctype_id, bankacc, "
        "valid_to) values (%1, 0, 0, 0, '3012', %2)");
}

void TstGuidesCore::onlyRowsInForceListed()
{
    QFETCH(int, table);
    QFETCH(QString, insert);
    // Valid until yesterday, today, tomorrow and without end: today's row is over already.
    const QStringList until = {QStringLiteral("current_date - 1"), QStringLiteral("current_date"),
                               QStringLiteral("current_date + 1"),
                               QStringLiteral("date '4712-12-31'")};
    QList<qint64> keys;
    // Writes keys 700 to 703, one for each until date. Both guides may use the same keys because
    // they are different tables.
    for (int i = 0; i < until.size(); ++i) {
        keys << 700 + i;
        QVERIFY(m_s.exec(insert.arg(700 + i).arg(until[i])));
    }
    const GuideTableDef &def = guideTable(GuideTable(table));
    GuideList g(m_s.session(), def.table);
    QVERIFY2(g.list.Open(), qPrintable(g.list.LastError()));
    // Sorting by key fixes the order that listedKeys returns.
    g.list.setIndexFieldNames(def.keyField);
    // Only validity after today is listed. Key 700 (yesterday) and key 701 (today) drop out,
    // leaving 702 and 703.
    QCOMPARE(listedKeys(g.list, def.keyField, keys), (QList<qint64>{702, 703}));
}

// Each row gives a guide, the key and name of the row to delete, its fixture, and the expected
// warning. An empty warning means no reference was found.
void TstGuidesCore::referenceChecks_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("warning");

    // Each fixture first writes the row that is referred to: the server refuses a
    // reference to nothing.
    const QString measure =
        QStringLiteral("insert into zolt.measure (measure_id, measurename) values (%1, 'Ед.') "
                       "on conflict do nothing;");
    const QString wareType =
        measure + QStringLiteral("insert into zolt.waretype (waretype_id, measure_id, "
                                 "waretypename) values (%1, %1, 'Кабель');");
    const QString requiredPart =
        measure + QStringLiteral("insert into zolt.constrobject (constrobject_id, "
                                 "constrobject_name) values (%1, 'Дом');"
                                 "insert into zolt.requiredpart (requiredpart_id, "
                                 "constrobject_id, measure_id) values (%1, %1, %1);");
    QTest::newRow("unit used by a ware type")
        << int(GuideTable::Measure) << 901 << QStringLiteral("Метр") << wareType.arg(901)
        << QStringLiteral("\"Метр") + InUse + QStringLiteral("номенклатурного справочника");
    QTest::newRow("unit used by a required part only")
        << int(GuideTable::Measure) << 902 << QStringLiteral("Штука") << requiredPart.arg(902)
        << QStringLiteral("\"Штука") + InUse + QStringLiteral("состава изделий");
    // Both references exist, yet the warning names the ware types. The checks run in their listed
    // order, and the first one that finds a reference decides the text.
    QTest::newRow("unit used by both: the first check stops")
        << int(GuideTable::Measure) << 903 << QStringLiteral("Литр")
        << requiredPart.arg(903) + wareType.arg(903)
        << QStringLiteral("\"Литр") + InUse + QStringLiteral("номенклатурного справочника");
    // No fixture: the unit row itself does not exist, and with nothing referring to key 904 the
    // warning is empty.
    QTest::newRow("unit nobody uses")
        << int(GuideTable::Measure) << 904 << QStringLiteral("Тонна") << QString() << QString();
    QTest::newRow("commission of an invoice")
        << int(GuideTable::Commission) << 905
        << QStringLiteral("Мастер Иванов,Инженер Петров,Кладовщик Сидоров")
        << QStringLiteral("insert into zolt.commission (commission_id, person1_id, "
                          "person2_id, person3_id) values (905, 0, 0, 0);"
                          "insert into zolt.constrobjinvoice (constrobjinvoice_id, "
                          "commission_id) values (905, 905)")
        << QStringLiteral("\"Мастер Иванов,Инженер Петров,Кладовщик Сидоров") + InUse +
               QStringLiteral("накладных расхода");
    QTest::newRow("expense item of an act line")
        << int(GuideTable::ExpenseDescr) << 906 << QStringLiteral("Материалы")
        << QStringLiteral("insert into zolt.expensedescr (expensedescr_id, descr) "
                          "values (906, 'Материалы');"
                          "insert into zolt.monthworkact (monthworkact_id) values (906);"
                          "insert into zolt.expenselst (expenselst_id, monthworkact_id, "
                          "expensedescr_id) values (906, 906, 906)")
        << QStringLiteral("\"Материалы") + InUse + QStringLiteral("актов выполненных работ");
    QTest::newRow("person responsible for a storage place")
        << int(GuideTable::Personnel) << 907 << QStringLiteral("Сидоров С.С.")
        << QStringLiteral("insert into zolt.personnel (person_id, company_id, persname) "
                          "values (907, 0, 'Сидоров С.С.');"
                          "insert into zolt.storageplace (storageplace_id, matrespperson_id, "
                          "storename) values (907, 907, 'Склад 7')")
        << QStringLiteral("\"Сидоров С.С.") + InUse + QStringLiteral("справочника мест хранения");
    QTest::newRow("storage place of a store order")
        << int(GuideTable::StoragePlace) << 908 << QStringLiteral("Склад 8")
        << QStringLiteral("insert into zolt.storageplace (storageplace_id, storename) "
                          "values (908, 'Склад 8');"
                          "insert into zolt.storeorder (storeorder_id, storageplace_id) "
                          "values (908, 908)")
        << QStringLiteral("\"Склад 8") + InUse + QStringLiteral("приходных ордеров");
    // The account does refer to the bank, but ReferenceWarning stays empty. The bank's refusal
    // comes from DeleteRefusal instead, as usedRowsRefusedByTheServersReferences shows.
    QTest::newRow("bank of an account: banks are not checked")
        << int(GuideTable::Bank) << 909 << QStringLiteral("Банк")
        << QStringLiteral("insert into zolt.bank (bank_id, bank_name) values (909, 'Банк');"
                          "insert into zolt.bankacc (bankacc_id, bank_id) values (909, 909)")
        << QString();
    QTest::newRow("organisation of a person: organisations are not checked")
        << int(GuideTable::Company) << 910 << QStringLiteral("Альфа")
        << QStringLiteral("insert into zolt.company (company_id, company_name) "
                          "values (910, 'Альфа');"
                          "insert into zolt.personnel (person_id, company_id) values (910, 910)")
        << QString();
}

// Calls ReferenceWarning directly with the guide's list of checks, so no list or window is
// involved.
void TstGuidesCore::referenceChecks()
{
    QFETCH(int, table);
    QFETCH(int, key);
    QFETCH(QString, name);
    QFETCH(QString, fixture);
    QFETCH(QString, warning);
    // Rows without a fixture write nothing.
    if (!fixture.isEmpty())
        QVERIFY(m_s.exec(fixture));
    QCOMPARE(ReferenceWarning(m_s.session(), guideTable(GuideTable(table)).checks,
                              QVariant::fromValue(qint64(key)), name),
             warning);
}

void TstGuidesCore::failingCheckRefusesTheDelete()
{
    // Unit 911 is referred to by a ware type, so the WareType check in the list below finds it.
    QVERIFY(m_s.exec(QStringLiteral("insert into zolt.measure (measure_id) values (911);"
                                    "insert into zolt.waretype (waretype_id, measure_id) "
                                    "values (911, 911)")));
    // Each check gives a key field, a table to search and the text to use when a reference is
    // found. The first names a table that does not exist, so its query fails.
    const QList<GuideReferenceCheck> checks = {
        {QStringLiteral("Measure_id"), QStringLiteral("NoSuchTable"), QStringLiteral(" нет")},
        {QStringLiteral("Measure_id"), QStringLiteral("WareType"), QStringLiteral(" есть")}};
    // A check that cannot be made refuses the delete and says why.
    QVERIFY(ReferenceWarning(m_s.session(), checks, 911, QStringLiteral("Ящик"))
                .startsWith(QStringLiteral("Не удалось проверить ссылки на запись: ")));
    // The failed statement spoiled nothing: the session goes on working.
    QCOMPARE(ReferenceWarning(m_s.session(), checks.mid(1), 911, QStringLiteral("Ящик")),
             QStringLiteral("\"Ящик есть"));
    // Opening a list is a further sign the session still accepts statements.
    GuideList g(m_s.session(), GuideTable::Measure);
    QVERIFY2(g.list.Open(), qPrintable(g.list.LastError()));
}

void TstGuidesCore::usedRowsRefusedByTheServersReferences_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("from"); // empty: the row may be deleted

    // In each row, from names what refers to the row; empty means the delete may go ahead.
    const auto row = [](const char *name, GuideTable table, int key, const char *fixture,
                        const char *from) {
        QTest::newRow(name) << int(table) << key << QString::fromUtf8(fixture)
                            << QString::fromUtf8(from);
    };
    row("organisation with staff", GuideTable::Company, 920,
        "insert into zolt.company (company_id, company_name) values (920, 'Альфа');"
        "insert into zolt.personnel (person_id, company_id) values (920, 920)",
        "справочника персонала");
    row("the configured organisation", GuideTable::Company, 921,
        "insert into zolt.company (company_id, company_name) values (921, 'Своя');"
        "insert into zolt.main_cfg (cfg_id, user_id, company_id) values (921, -1, 921)",
        "настроек конфигурации");
    // Organisation 3 is written again: the second organisationKeyAndCode case deleted every
    // organisation except 0.
    row("bank of an account", GuideTable::Bank, 922,
        "insert into zolt.bank (bank_id, bank_name) values (922, 'Банк');"
        "insert into zolt.company (company_id, company_name) values (3, 'Владелец') "
        "on conflict do nothing;"
        "insert into zolt.bankacc (bankacc_id, company_id, bank_id) values (922, 3, 922)",
        "справочника банковских счетов");
    row("the configured bank account", GuideTable::BankAcc, 923,
        "insert into zolt.company (company_id, company_name) values (3, 'Владелец') "
        "on conflict do nothing;"
        "insert into zolt.bankacc (bankacc_id, company_id, bank_id) values (923, 3, 0);"
        "insert into zolt.main_cfg (cfg_id, user_id, bankacc_id) values (923, -1, 923)",
        "настроек конфигурации");
    row("member of a commission", GuideTable::Personnel, 924,
        "insert into zolt.personnel (person_id, company_id, persname) values (924, 0, 'Член');"
        "insert into zolt.commission (commission_id, person1_id, person2_id, person3_id) "
        "values (924, 0, 924, 0)",
        "справочника комиссий");
    row("kind of work of an invoice", GuideTable::KindOfWork, 925,
        "insert into zolt.kindofwork (kindofwork_id, descr) values (925, 'Монтаж');"
        "insert into zolt.constrobjinvoice (constrobjinvoice_id, kindofwork_id) "
        "values (925, 925)",
        "накладных расхода");
    row("way of work of a month act", GuideTable::WayOfWork, 926,
        "insert into zolt.wayofwork (wayofwork_id, descr) values (926, 'Подряд');"
        "insert into zolt.monthworkact (monthworkact_id, wayofwork_id) values (926, 926)",
        "месячных актов выполненных работ");
    row("deduction of an act line", GuideTable::PercentDeduction, 927,
        "insert into zolt.percentdeduction (percentdeduction_id, descr) values (927, 'Налог');"
        "insert into zolt.monthworkact (monthworkact_id) values (927);"
        "insert into zolt.expenselst (expenselst_id, monthworkact_id) values (927, 927);"
        "insert into zolt.percdeductionlst (percdeductionlst_id, expenselst_id, "
        "percentdeduction_id) values (927, 927, 927)",
        "актов выполненных работ");
    // Here the guide's own check answers first, so its text is the one given, as in
    // referenceChecks.
    row("unit of a ware type: the guide's own check first", GuideTable::Measure, 928,
        "insert into zolt.measure (measure_id, measurename) values (928, 'Ед.');"
        "insert into zolt.waretype (waretype_id, measure_id) values (928, 928)",
        "номенклатурного справочника");
    row("a bank nobody uses", GuideTable::Bank, 929,
        "insert into zolt.bank (bank_id, bank_name) values (929, 'Свободный')", "");
}

// DeleteRefusal must produce the same form of text as the guide's own checks, whether the
// reference is found by the guide's own check or the server would refuse the delete. An empty from
// expects a null QString.
void TstGuidesCore::usedRowsRefusedByTheServersReferences()
{
    QFETCH(int, table);
    QFETCH(int, key);
    QFETCH(QString, fixture);
    QFETCH(QString, from);
    QVERIFY(m_s.exec(fixture));
    const QString refusal = DeleteRefusal(m_s.session(), GuideTable(table),
                                          QVariant::fromValue(qint64(key)), QStringLiteral("Имя"));
    QCOMPARE(refusal, from.isEmpty() ? QString() : QStringLiteral("\"Имя") + InUse + from);
}

void TstGuidesCore::textLongerThanFieldRefused()
{
    // Cleared so the single error checked below is the only text.
    m_prompts.clear();
    GuideList g(m_s.session(), GuideTable::Measure);
    QVERIFY2(g.list.Open(), qPrintable(g.list.LastError()));
    QVERIFY(g.list.Append());
    const QString tooLong(31, QChar(0x042F)); // 31 × «Я» for 30 places
    // The message names the field by its DisplayLabel. Without this line it would show the column
    // name instead.
    g.list.FieldByName(QStringLiteral("MEASURENAME"))->DisplayLabel =
        QStringLiteral("Наименование");
    g.list.FieldByName(QStringLiteral("MEASURENAME"))->setValue(tooLong);

    // 31 letters for 30 places: the post is refused and the error is shown once.
    QVERIFY(!g.list.Post());
    QCOMPARE(m_prompts.texts(Prompts::Kind::Error),
             QStringList{QStringLiteral("Текст поля «Наименование» длиннее 30 знаков")});
    // The list stays in Insert, so the row can be corrected and posted again without being entered
    // anew.
    QCOMPARE(g.list.State(), KvDataSetState::Insert);
    // Exactly 30 letters is accepted, and the server keeps all of them.
    g.list.FieldByName(QStringLiteral("MEASURENAME"))->setValue(tooLong.left(30));
    QVERIFY(g.list.Post());
    QCOMPARE(m_s.value(QStringLiteral("select measurename from zolt.measure where measure_id = %1")
                           .arg(g.list.FieldValue(QStringLiteral("MEASURE_ID")).toLongLong()))
                 .toString(),
             tooLong.left(30));
}

// Each row gives a guide, its values as FIELD=value pairs separated by ';', and the expected
// refusal. Empty means the row passes.
void TstGuidesCore::rowChecksBeforePost_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("values"); // FIELD=value;...
    QTest::addColumn<QString>("refusal");
    const auto row = [](const char *name, GuideTable table, const char *values,
                        const char *refusal) {
        QTest::newRow(name) << int(table) << QString::fromUtf8(values)
                            << QString::fromUtf8(refusal);
    };
    // A name of only blanks counts as not filled, so blanks are trimmed before the check.
    row("a unit without name", GuideTable::Measure,
        "SHORTNAME=шт;MEASURENAME=  ", "Не заполнено поле «measurename».");
    row("an account without organisation", GuideTable::BankAcc, "BANKACC=3012",
        "Не заполнено поле «company_id».");
    // "30l2000" has a Latin l among the digits. It is neither all digits nor a valid IBAN, so it
    // is refused.
    row("an account number with letters", GuideTable::BankAcc, "COMPANY_ID=3;BANKACC=30l2000",
        "Поле «bankacc» может содержать только цифры или "
        "номер IBAN (две латинские буквы, две цифры, затем латинские буквы и цифры).");
    row("an IBAN", GuideTable::BankAcc, "COMPANY_ID=3;BANKACC=BY13NBRB3600900000002Z00AB00", "");
    row("a bank code with letters", GuideTable::Bank, "BANK_NAME=Банк;BANK_CODE=15O",
        "Поле «bank_code» может содержать только цифры.");
    // BELARUS_SGN defaults to 1, so the resident rule applies: 8 digits is refused, 9 passes. With
    // BELARUS_SGN=0, as in the non-resident case, 10 digits passes.
    row("a resident's tax number of 8 digits", GuideTable::Company,
        "COMPANY_NAME=Альфа;UNN=12345678", "Поле «unn» должно содержать 9 цифр.");
    row("a resident's tax number of 9 digits", GuideTable::Company,
        "COMPANY_NAME=Альфа;UNN=123456789;OKPO=0012", "");
    row("a non-resident's tax number of 10 digits", GuideTable::Company,
        "COMPANY_NAME=Бета;BELARUS_SGN=0;UNN=7701234567", "");
    row("letters in OKPO", GuideTable::Company, "COMPANY_NAME=Альфа;OKPO=28A",
        "Поле «okpo» может содержать только цифры.");
    // The column allows -99999.9999 to 99999.9999, so 100000 is refused and 99999.9999 passes.
    row("a percentage beyond its column", GuideTable::PercentDeduction,
        "DESCR=Налог;MAINPERCENT=100000",
        "Значение поля «mainpercent» слишком велико: допускается от -99999.9999 до 99999.9999.");
    row("a percentage within its column", GuideTable::PercentDeduction,
        "DESCR=Налог;MAINPERCENT=99999.9999", "");
}

void TstGuidesCore::rowChecksBeforePost()
{
    QFETCH(int, table);
    QFETCH(QString, values);
    QFETCH(QString, refusal);
    m_prompts.clear();
    // Organisation 3 is written again because organisationKeyAndCode removed it and the account
    // cases use COMPANY_ID=3.
    QVERIFY(m_s.exec(OwnerCompany));
    GuideList g(m_s.session(), GuideTable(table));
    QVERIFY2(g.list.Open(), qPrintable(g.list.LastError()));
    QVERIFY(g.list.Append());
    // Without a window the fields are named by their columns.
    for (const QString &pair : values.split(QLatin1Char(';'))) {
        const QStringList parts = pair.split(QLatin1Char('='));
        // Values are set from their text, and setValue converts them to the field's type.
        QVERIFY(g.list.FieldByName(parts[0])->setValue(parts[1]));
    }
    // GuideRowError returns the same text that Post shows. Post fails exactly when that text is
    // not empty, and the text appears as the one error prompt.
    QCOMPARE(GuideRowError(g.list, GuideTable(table)), refusal);
    QCOMPARE(g.list.Post(), refusal.isEmpty());
    QCOMPARE(m_prompts.texts(Prompts::Kind::Error),
             refusal.isEmpty() ? QStringList() : QStringList{refusal});
}

QTEST_GUILESS_MAIN(TstGuidesCore)
#include "tst_guides_core.moc"
