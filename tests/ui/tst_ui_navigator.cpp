/*
 * Tests the data navigator's button states and actions against datasets it watches. Each test
 * attaches a navigator to a dataset with setDataSource and then changes only the dataset or the
 * navigator's own settings. enabledButtons turns the button states into a space-separated string
 * in ButtonNames order, which is what the expected strings are compared with. fillUnits and
 * unitNames build and read a list of unit names. The delete tests answer questions through
 * ScriptedPrompts and read back its recorded texts. The refresh test goes through a real database
 * session, a provider and a client dataset that applies each post.
 */
#include "KV_ADODataSet.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_DBNavigator.h"
#include "KV_LIB.h"
#include "KV_MemDataSet.h"
#include "KV_Provider.h"
#include "KV_db.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"

#include <QTest>

namespace {

// Indexed by the integer value of TKVNavigateControl, so the order here must match the enum order:
// index 0 is reported as "post" and index 10 as "last".
const char *const ButtonNames[KVNavigateControlCount] = {"post",  "cancel",   "insert",  "delete",
                                                         "edit",  "property", "refresh", "first",
                                                         "prior", "next",     "last"};

// The enabled buttons by name, in button order: "insert edit refresh".
QString enabledButtons(const TKV_DBNavigator &nav)
{
    QStringList names;
    // The int is cast back to the enum for each button in turn. No enabled buttons joins to an
    // empty string, which is what the "closed" and "disabled" rows expect.
    for (int i = 0; i < KVNavigateControlCount; ++i)
        if (nav.isButtonEnabled(TKVNavigateControl(i)))
            names << QString::fromLatin1(ButtonNames[i]);
    return names.join(QLatin1Char(' '));
}

// A list of units held in memory: NAME only.
void fillUnits(TKV_MemDataSet &units, const QStringList &names)
{
    // The field has to exist before CreateDataSet; with an empty name list the set is created but
    // stays empty, which gives the "empty" case.
    units.AddField(QStringLiteral("NAME"), KvFieldType::String, 20);
    QVERIFY(units.CreateDataSet());
    for (const QString &name : names) {
        // Each name is appended and posted on its own, so the set is back in browse state after
        // the loop.
        QVERIFY(units.Append());
        units.FieldByName(QStringLiteral("NAME"))->setValue(name);
        QVERIFY(units.Post());
    }
    // Leaves the cursor on row 0, which the "first" and "disabled" situations rely on.
    units.First();
}

// Reads the column row by row through valueAt for indexes 0 up to RecordCount() - 1. The in-memory
// list and the client dataset are both passed in.
QStringList unitNames(TKV_ClientDataSet &units, const QString &field = QStringLiteral("NAME"))
{
    QStringList names;
    // With no rows the loop does not run and the result is an empty list.
    for (int row = 0; row < units.RecordCount(); ++row)
        names << units.FindField(field)->valueAt(row).toString();
    return names;
}

} // namespace

class TestUiNavigator : public QObject
{
    Q_OBJECT

private slots:
    void enabling_data();
    void enabling();
    void deleteQuestion_data();
    void deleteQuestion();
    void ownDeleteWithoutConfirmation();
    void refreshWhileEditing();
};

void TestUiNavigator::enabling_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("enabled");
    // Every name except "edit", because the edit button is off while a row is being edited or
    // inserted.
    const QString all =
        QStringLiteral("post cancel insert delete property refresh first prior next last");
    QTest::newRow("closed") << "closed"
                            << "";
    // An empty open list still offers insert, edit and refresh but no moves, delete or property.
    QTest::newRow("empty") << "empty"
                           << "insert edit refresh";
    // On row 0 first and prior are off; on the last row next and last are off.
    QTest::newRow("first row") << "first"
                               << "insert delete edit property refresh next last";
    QTest::newRow("middle row") << "middle"
                                << "insert delete edit property refresh first prior next last";
    QTest::newRow("last row") << "last"
                              << "insert delete edit property refresh first prior";
    QTest::newRow("editing") << "edit" << all;
    QTest::newRow("inserting") << "insert" << all;
    // After the post the cursor stays on the middle row, so every move is offered again.
    QTest::newRow("after post") << "post"
                                << "insert delete edit property refresh first prior next last";
    QTest::newRow("after cancelled insert")
        << "cancel"
        << "insert delete edit property refresh first prior next last";
    // Read-only drops insert, delete, edit, post and cancel; the cursor is moved back to row 0, so
    // first and prior are off too.
    QTest::newRow("read-only") << "readonly"
                               << "property refresh next last";
    QTest::newRow("navigator disabled") << "disabled"
                                        << "";
}

void TestUiNavigator::enabling()
{
    QFETCH(QString, situation);
    QFETCH(QString, enabled);

    TKV_MemDataSet units;
    TKV_DBNavigator nav;
    nav.setDataSource(&units);
    // Before the set is created nothing is enabled.
    QCOMPARE(enabledButtons(nav), QString());

    // Every change below reaches the navigator through the dataset's signals alone.
    if (situation == QLatin1String("closed")) {
        fillUnits(units, {QStringLiteral("м"), QStringLiteral("кг")});
        // The set is filled and then closed, so the case covers a set that was open before.
        units.Close();
    } else if (situation == QLatin1String("empty")) {
        fillUnits(units, {});
    } else {
        fillUnits(units, {QStringLiteral("м"), QStringLiteral("кг"), QStringLiteral("шт")});
        if (situation == QLatin1String("last")) {
            units.Last();
        } else if (situation != QLatin1String("first") && situation != QLatin1String("disabled")) {
            units.Next();
        }
        if (situation == QLatin1String("edit")) {
            QVERIFY(units.Edit());
        } else if (situation == QLatin1String("insert")) {
            QVERIFY(units.Insert());
        } else if (situation == QLatin1String("post")) {
            QVERIFY(units.Edit());
            units.FieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("г"));
            QVERIFY(units.Post());
        } else if (situation == QLatin1String("cancel")) {
            QVERIFY(units.Insert());
            units.Cancel();
        } else if (situation == QLatin1String("readonly")) {
            units.setReadOnly(true);
            // Moving to the first row after the read-only switch puts the cursor on row 0, which
            // the expected "next last" depends on.
            units.First();
        } else if (situation == QLatin1String("disabled")) {
            // The navigator is disabled while it stays on the first row of an open list.
            nav.setEnabled(false);
        }
    }
    QCOMPARE(enabledButtons(nav), enabled);
}

void TestUiNavigator::deleteQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    // The answer travels as int and is cast back to Prompts::Answer in the test. "Yes" removes the
    // current middle row "кг"; "No" leaves all three rows.
    QTest::newRow("Да deletes") << int(Prompts::Yes)
                                << QStringList{QStringLiteral("м"), QStringLiteral("шт")};
    QTest::newRow("Нет keeps the row")
        << int(Prompts::No)
        << QStringList{QStringLiteral("м"), QStringLiteral("кг"), QStringLiteral("шт")};
}

void TestUiNavigator::deleteQuestion()
{
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    ScriptedPrompts prompts;
    prompts.answer(Prompts::Answer(answer));
    TKV_MemDataSet units;
    fillUnits(units, {QStringLiteral("м"), QStringLiteral("кг"), QStringLiteral("шт")});
    // Makes "кг" the current row, the one the delete button acts on.
    units.Next();
    TKV_DBNavigator nav;
    nav.setDataSource(&units);
    QStringList raised;
    // BeforeAction and OnClick append to the same list, so the comparison below checks both the
    // order (before, then click) and the button passed. Both happen whatever the answer is.
    nav.BeforeAction = [&](TKV_DBNavigator *, TKVNavigateControl b) {
        raised << QStringLiteral("before %1").arg(int(b));
    };
    nav.OnClick = [&](TKV_DBNavigator *, TKVNavigateControl b) {
        raised << QStringLiteral("click %1").arg(int(b));
    };

    QTest::mouseClick(nav.button(nbDelete), Qt::LeftButton);
    // Exactly one question is asked, the navigator's own confirmation.
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("Удалить запись?")});
    QCOMPARE(unitNames(units), left);
    QCOMPARE(raised, (QStringList{QStringLiteral("before %1").arg(int(nbDelete)),
                                  QStringLiteral("click %1").arg(int(nbDelete))}));
}

void TestUiNavigator::ownDeleteWithoutConfirmation()
{
    // The guides' setting: the window's own delete with its own question.
    ScriptedPrompts prompts;
    prompts.answer(Prompts::Yes);
    TKV_MemDataSet units;
    fillUnits(units, {QStringLiteral("м"), QStringLiteral("кг")});
    units.Last();
    TKV_DBNavigator nav;
    nav.setDataSource(&units);
    // Turns off the navigator's own question, so the only prompt text recorded comes from the
    // handler below.
    nav.setConfirmDelete(false);
    // Sets the button hints that give the delete button the tooltip checked at the end.
    nav.setHints(TKV_DBNavigator::StandardHints());
    // OnDeleteBtnClick takes over the delete. It reads the current NAME ("кг" after Last) and
    // deletes only if ConfirmDelete returns true for that name.
    nav.OnDeleteBtnClick = [&](TKV_DBNavigator *sender) {
        QCOMPARE(sender, &nav);
        const QString name = units.FieldByName(QStringLiteral("NAME"))->AsString();
        if (ConfirmDelete(QStringLiteral("RU"), name))
            units.Delete();
    };

    QTest::mouseClick(nav.button(nbDelete), Qt::LeftButton);
    // A single text that carries the row's name shows that only the handler asked.
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("Удалять запись? кг")});
    QCOMPARE(unitNames(units), QStringList{QStringLiteral("м")});
    QCOMPARE(nav.button(nbDelete)->toolTip(), QStringLiteral("Удалить запись"));
}

void TestUiNavigator::refreshWhileEditing()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QString error;
    // The table is created and filled as the owner and granted to ddl. A failure message comes
    // back through error.
    QVERIFY2(db.execAsOwner(
                 QStringLiteral("create table zolt.nav_unit (unit_id integer primary key, "
                                "shortname varchar(10));"
                                "insert into zolt.nav_unit values (1, 'м'), (2, 'кг');"
                                "grant select, insert, update, delete on zolt.nav_unit to ddl"),
                 &error),
             qPrintable(error));
    KvSession session;
    QVERIFY2(session.open(db.params(), &error), qPrintable(error));
    TKV_ADODataSet ods(&session);
    ods.setCommandText(
        QStringLiteral("select UNIT_ID, SHORTNAME from ZOLT.NAV_UNIT order by UNIT_ID"));
    // UNIT_ID is named as the unique field and the provider gets the table name; both are used
    // when posted rows are applied.
    ods.setUniqueFields(QStringLiteral("UNIT_ID"));
    TKV_DataSetProvider dsp(&ods);
    dsp.setTableName(QStringLiteral("ZOLT.NAV_UNIT"));
    TKV_ClientDataSet cds;
    cds.setObjectName(QStringLiteral("cdsMaster"));
    cds.setDataProvider(&dsp);
    UseReconcileReport(cds);
    // Every post is applied and committed at once, so the posted edit reaches the table before any
    // refetch.
    cds.AfterPost = [](TKV_ClientDataSet &ds) { ApplyAndCommit(ds); };
    QVERIFY2(cds.Open(), qPrintable(cds.LastError()));

    TKV_DBNavigator nav;
    nav.setDataSource(&cds);
    cds.Last();
    QVERIFY(cds.Edit());
    // The last row (unit 2) is changed to "г" but not posted, so the set is still in edit state.
    cds.FieldByName(QStringLiteral("SHORTNAME"))->setValue(QStringLiteral("г"));
    // Meanwhile another user adds a unit.
    QVERIFY(db.execAsOwner(QStringLiteral("insert into zolt.nav_unit values (3, 'шт')")));
    // Refresh stays enabled while editing, like every button but edit in the "editing" case.
    QVERIFY(nav.isButtonEnabled(nbRefresh));

    QTest::mouseClick(nav.button(nbRefresh), Qt::LeftButton);
    // The edit was posted (and applied by the list) before the refetch, which brought the
    // other user's row.
    QCOMPARE(cds.State(), KvDataSetState::Browse);
    QCOMPARE(db.valueAsOwner(QStringLiteral("select shortname from zolt.nav_unit where "
                                            "unit_id = 2"))
                 .toString(),
             QStringLiteral("г"));
    // After the refetch the list holds all three rows in UNIT_ID order, including the row added
    // from outside, with the posted name for unit 2.
    QCOMPARE(unitNames(cds, QStringLiteral("SHORTNAME")).join(QLatin1Char(' ')),
             QStringLiteral("м г шт"));
    // The button states follow the return to browse: edit is back on and post is off.
    QVERIFY(nav.isButtonEnabled(nbEdit));
    QVERIFY(!nav.isButtonEnabled(nbPost));
}

QTEST_MAIN(TestUiNavigator)
#include "tst_ui_navigator.moc"
