// The composition patterns' rules without windows: copying a pattern's items (exact, all or
// nothing, keys past a sequence left behind), cloning in one unit of work, keys of new
// patterns and items, the two levels of groups, and the works tables the client relies on.

#include "KV_ClientDataSet.h"
#include "PatternRules.h"
#include "ScriptedPrompts.h"
#include "WorksTables.h"
#include "WorksTestData.h"
#include "dmuPatternGroup.h"
#include "dmuSWPattern.h"

#include <QtTest>

#include <memory>

using namespace WorksFields;

// Each test function opens its own WorksScratch database and reads back what the rules wrote. The
// only state kept across rows is the scripted prompts, whose texts show whether a rule told the
// user anything.
class TstWorksCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before every test function and before each data row, so no row sees
    // prompts recorded by an earlier one.
    void init()
    {
        m_prompts.reset(); // the prompts in force are restored before new ones come
        m_prompts = std::make_unique<ScriptedPrompts>();
    }
    void copyPatternItems_data();
    void copyPatternItems();
    void clonePattern_data();
    void clonePattern();
    void keysOfNewRows_data();
    void keysOfNewRows();
    void groupLevels_data();
    void groupLevels();
    void groupRows();
    void worksTables_data();
    void worksTables();

private:
    // Records the prompts shown during a row. Tests check texts() at the end: empty when nothing
    // was said, otherwise the exact error lines.
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

// fixture is SQL run before the copy (empty for none). source and target are pattern keys. ok is
// what CopyPatternItems must return, and copied is the target's items as s.items() renders them
// afterwards.
void TstWorksCore::copyPatternItems_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("copied");
    const QString three = QStringLiteral("11:1:150.50 12:1:40.00 21:2:4.00");
    QTest::newRow("three items, quantities exact") << QString() << 701 << 702 << true << three;
    // Copying from 702, which has no items, succeeds and adds nothing, so 701 still shows its own
    // three items.
    QTest::newRow("a pattern without items")
        << QString() << 702 << 701 << true << QStringLiteral("11:1:150.50 12:1:40.00 21:2:4.00");
    // Keys handed out as MAX+1 left the sequence behind: its next values are taken.
    QTest::newRow("sequence behind the stored keys")
        << QStringLiteral("select setval('zolt.sw_patternitem_id_seq', 700)") << 701 << 702 << true
        << three;
    // The constraint refuses one of the three items on 702, so the whole copy must fail and 702
    // must be left with no items at all.
    QTest::newRow("a refused item undoes the others")
        << QStringLiteral("alter table zolt.sw_patternitem add constraint no_forty "
                          "check (requiredquant <> 40 or sw_pattern_id <> 702)")
        << 701 << 702 << false << QString();
    // A target key with no pattern row fails, and nothing is written.
    QTest::newRow("no such target") << QString() << 701 << 999 << false << QString();
}

void TstWorksCore::copyPatternItems()
{
    QFETCH(QString, fixture);
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(bool, ok);
    QFETCH(QString, copied);
    WorksScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    // Most rows pass an empty fixture, so exec must also succeed on an empty statement.
    QVERIFY(s.exec(fixture));
    // The item count before the copy lets the test measure exactly what the copy added.
    const int before = s.count(QStringLiteral("select count(*) from zolt.sw_patternitem"));
    QCOMPARE(CopyPatternItems(s.session, source, target), ok);
    QCOMPARE(s.items(target), copied);
    // Nothing is left of a failed copy, and the source keeps its items.
    const int added = s.count(QStringLiteral("select count(*) from zolt.sw_patternitem")) - before;
    // On success the copy adds as many rows as the source holds: 701 to 702 adds 3, and 702 to 701
    // adds 0. On failure it adds none.
    QCOMPARE(added, ok ? s.count(QStringLiteral("select count(*) from zolt.sw_patternitem "
                                                "where sw_pattern_id = %1")
                                     .arg(source))
                       : 0);
    // Zero means no item key is stored twice. The row with the sequence set back to 700 would
    // otherwise hand out keys that already exist.
    QCOMPARE(s.count(QStringLiteral("select count(distinct sw_patternitem_id) - count(*) "
                                    "from zolt.sw_patternitem")),
             0);
    // CopyPatternItems reports only through its result and shows no prompt, even when it fails.
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWorksCore::clonePattern_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("ok");
    QTest::newRow("copy with its items") << QString() << true;
    // Only items of patterns below 800 are allowed, so the items of the clone (key 801) are
    // refused and the clone itself must not stay.
    QTest::newRow("items refused: nothing stays")
        << QStringLiteral("alter table zolt.sw_patternitem add constraint old_only "
                          "check (sw_pattern_id < 800)")
        << false;
}

void TstWorksCore::clonePattern()
{
    QFETCH(QString, fixture);
    QFETCH(bool, ok);
    WorksScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    QVERIFY(s.exec(fixture));
    // TdmSWPattern works on the scratch session; the pattern list and its item list are read
    // through its two datasets.
    TdmSWPattern data(s.session);
    QVERIFY(data.Open());
    TKV_ClientDataSet *patterns = data.cdsSW_Pattern();
    // The number of listed patterns before the clone, compared afterwards on both outcomes.
    const int listed = patterns->RecordCount();
    // Clone works on the current pattern, so 701 is made current first. Its three items then fill
    // the item dataset.
    QVERIFY(patterns->Locate(SWPatternId, 701));
    QCOMPARE(data.cdsSWPatternItem()->RecordCount(), 3);
    QCOMPARE(data.Clone(), ok);
    if (ok) {
        // After a successful clone the current pattern row is the new one, keyed 801 by the
        // sequence.
        QCOMPARE(patterns->FieldValue(SWPatternId).toInt(), 801);
        // The description, notice and group of 701 are carried over to the clone.
        QCOMPARE(s.value(QStringLiteral("select concat(descr, '|', notice, '|', patterngroup_id) "
                                        "from zolt.sw_pattern where sw_pattern_id = 801"))
                     .toString(),
                 QStringLiteral("Дом 5 эт.|Стояки по подъездам|2"));
        QCOMPARE(s.items(801), s.items(701));
        QCOMPARE(data.cdsSWPatternItem()->RecordCount(), 3);
        QCOMPARE(patterns->RecordCount(), listed + 1);
        QVERIFY(m_prompts->texts().isEmpty());
    } else {
        // A failed clone leaves no new row in the database and no row or pending change in the
        // client list. It shows the user one error.
        QCOMPARE(s.count(QStringLiteral("select count(*) from zolt.sw_pattern")), listed);
        QCOMPARE(patterns->RecordCount(), listed);
        QCOMPARE(patterns->ChangeCount(), 0);
        QCOMPARE(m_prompts->texts(Prompts::Kind::Error),
                 QStringList{QStringLiteral("Ошибка копирования шаблона")});
    }
    data.Close();
    // The source pattern's items are the same after either outcome.
    QCOMPARE(s.items(701), QStringLiteral("11:1:150.50 12:1:40.00 21:2:4.00"));
}

// item chooses the item list instead of the pattern list. key is the expected key of the new row;
// a null QVariant means no key could be taken and an error prompt is expected.
void TstWorksCore::keysOfNewRows_data()
{
    QTest::addColumn<bool>("item");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QVariant>("key");
    QTest::newRow("pattern: the sequence's value") << false << QString() << QVariant(801);
    // With the sequence set back to 700, its next value 701 is already stored. The key falls back
    // to the largest stored pattern key plus one, which is 703.
    QTest::newRow("pattern: value taken, largest key + 1")
        << false << QStringLiteral("select setval('zolt.sw_pattern_id_seq', 700)") << QVariant(703);
    // The same for items: the sequence's next value is taken, so the key is the largest item key
    // plus one, 714.
    QTest::newRow("item: value taken, largest key + 1")
        << true << QStringLiteral("select setval('zolt.sw_patternitem_id_seq', 710)")
        << QVariant(714);
    // After the rename the sequence cannot be found under its name. The new row gets no key and
    // the user sees an error.
    QTest::newRow("pattern: no sequence")
        << false << QStringLiteral("alter sequence zolt.sw_pattern_id_seq rename to gone")
        << QVariant();
    QTest::newRow("item: no sequence")
        << true << QStringLiteral("alter sequence zolt.sw_patternitem_id_seq rename to gone")
        << QVariant();
}

void TstWorksCore::keysOfNewRows()
{
    QFETCH(bool, item);
    QFETCH(QString, fixture);
    QFETCH(QVariant, key);
    WorksScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    QVERIFY(s.exec(fixture));
    TdmSWPattern data(s.session);
    QVERIFY(data.Open());
    // A new item must belong to the current pattern, so 701 is located before the insert.
    QVERIFY(data.cdsSW_Pattern()->Locate(SWPatternId, 701));
    TKV_ClientDataSet *list = item ? data.cdsSWPatternItem() : data.cdsSW_Pattern();
    QVERIFY(item ? data.InsertItem() : list->Append());
    const QString keyField = item ? SWPatternItemId : SWPatternId;
    QCOMPARE(list->FieldValue(keyField).isNull(), key.isNull());
    if (!key.isNull())
        QCOMPARE(list->FieldValue(keyField).toInt(), key.toInt());
    // InsertItem fills the item's pattern key from the current pattern.
    if (item)
        QCOMPARE(list->FieldValue(SWPatternId).toInt(), 701);
    QCOMPARE(m_prompts->texts(Prompts::Kind::Error),
             key.isNull() ? QStringList{QStringLiteral("Ошибка поиска идентификатора записи")}
                          : QStringList{});
    // Cancel drops the unsaved row before Close, so nothing is posted.
    list->Cancel();
    data.Close();
}

// ParentAllowed(group, newParent) decides whether a group may be put under newParent. A null
// newParent means a top group. Groups 2 and 3 act as subgroups, 1 has subgroups, 4 and 5 are top
// groups, and 99 is not listed.
void TstWorksCore::groupLevels_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QVariant>("newParent");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("subgroup under another top group") << 2 << QVariant(4) << true;
    QTest::newRow("top group without subgroups under another") << 5 << QVariant(4) << true;
    QTest::newRow("subgroup to the top") << 2 << QVariant() << true;
    QTest::newRow("under a subgroup: a third level") << 5 << QVariant(3) << false;
    QTest::newRow("a group with subgroups under another") << 1 << QVariant(4) << false;
    QTest::newRow("under itself") << 4 << QVariant(4) << false;
    QTest::newRow("under a group not listed") << 5 << QVariant(99) << false;
}

// Only the question is asked: nothing is edited or posted.
void TstWorksCore::groupLevels()
{
    QFETCH(int, group);
    QFETCH(QVariant, newParent);
    QFETCH(bool, allowed);
    WorksScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    TdmPatternGroup groups(s.session);
    QVERIFY(groups.Open());
    QCOMPARE(groups.ParentAllowed(group, newParent), allowed);
}

void TstWorksCore::groupRows()
{
    WorksScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    TdmPatternGroup groups(s.session);
    QVERIFY(groups.Open());
    // The master list of groups; inserts and edits below go through it.
    TKV_ClientDataSet *list = groups.cdsMaster();
    // Ordered by name.
    QVERIFY(list->First());
    QCOMPARE(list->FieldValue(Descr).toString(), QStringLiteral("Девятиэтажные"));
    // A subgroup offers no subgroup of its own; a new group beside it shares its parent.
    QVERIFY(!groups.CanInsertChild());
    QVERIFY(groups.InsertGroup());
    // The new key comes from the group sequence, the same one that is renamed further down to make
    // inserts fail.
    QCOMPARE(list->FieldValue(PatternGroupId).toInt(), 11);
    QCOMPARE(list->FieldValue(ParentGroupId).toInt(), 1);
    list->FieldByName(Descr)->setValue(QStringLiteral("Двухэтажные"));
    QVERIFY(list->Post());
    // Post alone has stored the row: the database already holds parent 1 for group 11.
    QCOMPARE(s.value(QStringLiteral("select parentgroup_id from zolt.patterngroup "
                                    "where patterngroup_id = 11"))
                 .toInt(),
             1);
    // A group made its own parent is stored without parent.
    QVERIFY(list->Locate(PatternGroupId, 5));
    QVERIFY(list->Edit());
    // Group 5 is given itself as its parent.
    list->FieldByName(ParentGroupId)->setValue(5);
    QVERIFY(list->Post());
    QVERIFY(s.value(QStringLiteral("select parentgroup_id from zolt.patterngroup "
                                   "where patterngroup_id = 5"))
                .isNull());
    // A key that cannot be taken adds nothing.
    QVERIFY(s.exec(QStringLiteral("alter sequence zolt.patterngroup_id_seq rename to gone")));
    const int count = list->RecordCount();
    // Both kinds of insert fail while the sequence is missing under its name.
    QVERIFY(!groups.InsertGroup());
    QVERIFY(!groups.InsertChildGroup());
    // The failed inserts leave no row behind, and the list is back in Browse rather than stuck in
    // Insert.
    QCOMPARE(list->RecordCount(), count);
    QCOMPARE(list->State(), KvDataSetState::Browse);
    // Each failed insert shows the error once, so there are two identical lines.
    QCOMPARE(m_prompts->texts(Prompts::Kind::Error),
             QStringList(2, QStringLiteral("Ошибка поиска идентификатора записи")));
}

// statement is run through session.selectValue. expected is either its value as text or "refused:
// " followed by the constraint the server must name in the log.
void TstWorksCore::worksTables_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    // Empty fields stand for nulls, because concat treats a null as an empty string. The measure's
    // short name and the sub-kind name come from the view's joins.
    QTest::newRow("V_REQUIREDPART with measure and sub-kind name")
        << QStringLiteral("select concat(REQUIREDPART_ID, '|', WAREKIND_ID, '|', SUBWAREKIND_ID, "
                          "'|', CONSTROBJECT_ID, '|', REQUIREDQUANTITY, '|', CURRENTQUANTITY, '|', "
                          "NOTICE, '|', MEASURESHORTNAME, '|', SUBWAREKINDNAME) "
                          "from ZOLT.V_REQUIREDPART where REQUIREDPART_ID = 511")
        << QStringLiteral("511|1|11|501||||м|Кабель магистральный");
    // Every nextval must find its sequence under the mixed-case name, which PostgreSQL folds to
    // lower case. The times-zero terms drop all values but the first, yet any missing sequence
    // still fails the statement.
    QTest::newRow("sequences under their names")
        << QStringLiteral("select (select nextval('ZOLT.ConstrObject_Id_SEQ')) + "
                          "(select nextval('ZOLT.RequiredPart_Id_Seq')) * 0 + "
                          "(select nextval('ZOLT.PatternGroup_Id_Seq')) * 0 + "
                          "(select nextval('ZOLT.SW_Pattern_Id_Seq')) * 0 + "
                          "(select nextval('ZOLT.SW_PatternItem_Id_Seq')) * 0 + "
                          "(select nextval('ZOLT.ConstrObjInvoice_Id_Seq')) * 0 + "
                          "(select nextval('ZOLT.ConstrObjInvoiceItem_Seq')) * 0 + "
                          "(select nextval('ZOLT.MonthWorkAct_Id_Seq')) * 0 + "
                          "(select nextval('ZOLT.ExpenseLst_Id_Seq')) * 0 + "
                          "(select nextval('ZOLT.PercDeductionLst_Id_Seq')) * 0 + "
                          "(select nextval('ZOLT.CommonWorkAct_Id_Seq')) * 0 > 0")
        << QStringLiteral("true");
    // Tables whose keys are taken as MAX+1 must have no sequence in the schema.
    QTest::newRow("keys taken as MAX+1 have no sequence")
        << QStringLiteral("select count(*) from information_schema.sequences where "
                          "sequence_schema = 'zolt' and sequence_name similar to "
                          "'(wareexpenselst|commonworkactitem|addexpence)%'")
        << QStringLiteral("0");
    // A database account without an application user works as user -1.
    QTest::newRow("a month act in one summary act only")
        << QStringLiteral("insert into ZOLT.COMMONWORKACTITEM (COMMONWORKACTITEM_ID, "
                          "COMMONWORKACT_ID, MONTHWORKACT_ID) values (2, 2, 1) returning 1")
        << QStringLiteral("refused: ux_commonworkactitem_monthact");
    // The temporary object list accepts user -1, and the CTE returns the stored user key.
    QTest::newRow("objects listed for the user -1")
        << QStringLiteral("with a as (insert into ZOLT.TMP_CONSTROBJLST (CONSTROBJECT_ID, "
                          "USER_ID) values (501, -1) returning USER_ID) select USER_ID from a")
        << QStringLiteral("-1");
}

void TstWorksCore::worksTables()
{
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    WorksScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    // Month act 1 is already in summary act 1. The refused row then tries to put it into summary
    // act 2, which the unique index on the month act forbids.
    QVERIFY(s.exec(QStringLiteral(
        "insert into zolt.monthworkact (monthworkact_id) values (1);"
        "insert into zolt.commonworkact (commonworkact_id) values (1), (2);"
        "insert into zolt.commonworkactitem (commonworkactitem_id, commonworkact_id, "
        "monthworkact_id) values (1, 1, 1)")));
    bool ok = false;
    const QVariant v = s.session.selectValue(statement, {}, &ok, &error);
    // Refused rows must fail, give the user a fixed sentence and leave the constraint's name in
    // the session's event log.
    if (expected.startsWith(QLatin1String("refused: "))) {
        QVERIFY(!ok);
        // the user reads a sentence; the constraint is named in the log
        QCOMPARE(error, QStringLiteral("Запись не сохранена: такое значение уже есть в другой "
                                       "записи."));
        // mid(9) skips the nine characters of "refused: ", leaving the constraint name to look for
        // in the log.
        QVERIFY(!s.session.eventLog().lines().filter(expected.mid(9)).isEmpty());
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(v.toString(), expected);
}

// No widgets are used, so QtTest runs without a GUI application.
QTEST_GUILESS_MAIN(TstWorksCore)
#include "tst_works_core.moc"
