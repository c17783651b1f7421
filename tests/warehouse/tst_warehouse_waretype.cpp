// The nomenclature window and its picker, driven as a user would: actions, the answer of the
// picker, codes of new wares, the copy rule, the nomenclature number, deleting, the edit
// panel's editors and questions, the measure picker, the grouping panel kept per user, the
// incoming-control pattern, the search box and the current ware staying in view.

#include "AppVars.h"
#include "GuideDriver.h"
#include "InControlPattern.h"
#include "KV_DBGridEh.h"
#include "KV_FormPlacement.h"
#include "KV_GridGroupModel.h"
#include "KV_GridGroupPanel.h"
#include "KV_GridTitle.h"
#include "KV_LIB.h"
#include "WareRules.h"
#include "WareTestData.h"
#include "dmuWareType.h"
#include "frmuSimpleGuides.h"
#include "frmuWareType.h"
#include "uWareTypePanel.h"
#include <QHeaderView>

#include <QComboBox>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QVariant None;

QVariant key(int id)
{
    return QVariant::fromValue(qint64(id));
}

QString field(TfrmWareType &w, const QString &name)
{
    return w.list()->FieldByName(name)->AsString();
}

// The current row of the grid is the list's and lies inside the grid's viewport.
bool currentRowInView(TfrmWareType &w)
{
    TKV_DBGridEh *grid = w.body()->grid();
    const QModelIndex current = grid->currentIndex();
    return current.isValid() &&
           grid->groupModel()->mapRowToSource(current.row()) == w.list()->currentRow() &&
           grid->viewport()->rect().intersects(grid->visualRect(current));
}

} // namespace

// Each private slot is one Qt Test case, run in declaration order; a slot ending in _data supplies
// the rows for the slot of the same name, which QTest then runs once per row, and init runs before
// every case.
class TstWarehouseWareType : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void windowAndActions();
    void pickerAnswer_data();
    void pickerAnswer();
    void codeWithinGroupAndKind_data();
    void codeWithinGroupAndKind();
    void firstWareOfEmptyTable();
    void copyRule();
    void nomenclatureNumber();
    void deleteWare_data();
    void deleteWare();
    void editorsRefuseAndCut();
    void weightAsTyped_data();
    void weightAsTyped();
    void questionOnLeavingNote_data();
    void questionOnLeavingNote();
    void questionOnEscape();
    void measurePicker();
    void groupPanelKeptPerUser();
    void inControlPattern_data();
    void inControlPattern();
    void searchAndCurrentWareInView();

private:
    // Opens a fresh database with the nomenclature fixture (and extra rows).
    bool openScratch(const QString &extra = {});
    // Runs the picker on the scratch session; drive works the window.
    QVariant pick(const QVariant &initial, std::function<void(TfrmWareType &)> drive);

    // The scratch database of the running case; openScratch replaces it, so a case that needs
    // extra rows drops the one init opened.
    std::unique_ptr<WareScratch> m_s;
    // Collects the texts and kinds of the prompts the window shows and hands back the answer set
    // beforehand with answer(); cases read it after the window closes to check which questions
    // were asked.
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstWarehouseWareType::initTestCase()
{
    // Set once for the run; editorsRefuseAndCut relies on Enter moving focus from the name box to
    // the kind box.
    EnterToTab = true;
}

void TstWarehouseWareType::init()
{
    // The grouping panel starts hidden whatever an earlier run left.
    TFormPlacement(TFormPlacement::SettingsKey(QStringLiteral("frmWareType")))
        .WriteValue(QStringLiteral("GroupPanel"), false);
    // The prompts are recreated before the database, so each case starts with no recorded texts
    // and no queued answer.
    m_prompts.reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_s.reset();
    // A fixture that fails to open fails the case here, before the slot body runs.
    QVERIFY(openScratch());
}

bool TstWarehouseWareType::openScratch(const QString &extra)
{
    // The extra statements run after the fixture loads, and exec's result alone decides success;
    // init passes an empty string.
    m_s.reset(); // one database of this program at a time
    m_s = std::make_unique<WareScratch>();
    QString error;
    // On failure the error text is logged and false is returned, so the caller's QVERIFY stops the
    // case with that message in the log.
    if (!m_s->open(&error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return m_s->exec(extra);
}

QVariant TstWarehouseWareType::pick(const QVariant &initial,
                                    std::function<void(TfrmWareType &)> drive)
{
    // The handler is registered before PickWareType because that call shows the window and returns
    // only once the window closes. Every drive in this file ends by choosing, escaping or closing.
    onGuide<TfrmWareType>(*m_prompts, std::move(drive));
    return PickWareType(m_s->session, initial);
}

void TstWarehouseWareType::windowAndActions()
{
    // The flag proves the handler ran at all; if the window never appeared, none of the checks
    // inside the lambda would run.
    bool shown = false;
    pick(None, [&](TfrmWareType &w) {
        shown = true;
        QCOMPARE(w.windowTitle(), QStringLiteral("Справочник номенклатуры товаров"));
        TKV_DBGridEh *grid = w.body()->grid();
        QStringList titles;
        // Captions are gathered in column order, so the comparison also checks the order of the
        // columns.
        for (int c = 0; c < grid->Columns().size(); ++c)
            titles << grid->Title()->caption(c);
        QCOMPARE(titles, (QStringList{"Группа", "Вид", "Наименование", "Марка", "Код",
                                      "Номенклатурный №", "Вес"}));
        // Ordered by name, any case, by the client index made after opening.
        QCOMPARE(w.list()->IndexName(), QStringLiteral("idxWareTypeName_ASC"));
        // The two equal names sit next to each other because the list is sorted by name.
        QCOMPARE(values(w.list(), QStringLiteral("WARETYPENAME")),
                 (QStringList{"Кабель коаксиальный", "Кабель коаксиальный", "Разъем F",
                              "Усилитель домовой"}));
        QCOMPARE(values(w.list(), QStringLiteral("L_GroupName")).constFirst(),
                 QStringLiteral("Материалы"));
        QCOMPARE(values(w.list(), QStringLiteral("WEIGHT")).constFirst(), QStringLiteral("0.12"));
        // QTRY_ polls until the timeout, since focus may reach the search box only after the
        // window is shown.
        QTRY_COMPARE(QApplication::focusWidget(), w.body()->searchBox());
        QCOMPARE(CurrentKeyboardLayout(), QStringLiteral("00000419"));
        // The three lookup lists behind the edit panel's boxes are open while the window is.
        for (TKV_ClientDataSet *list :
             {w.data().cdsWareTypeWareGroup(), w.data().cdsWareTypeWareKind(),
              w.data().cdsWareTypeMeasure()})
            QVERIFY(list->Active());

        // Expected actions: a null hint skips the tooltip check, and an empty key sequence expects
        // the action to have no shortcut.
        const struct
        {
            const char *name;
            const char *text;
            const char *hint;
            QKeySequence shortcut;
        } actions[] = {
            {"actSearch", "Поиск", nullptr, QKeySequence(Qt::CTRL | Qt::Key_F)},
            {"actInsertRecord", "Добавить запись", nullptr, QKeySequence(Qt::Key_Insert)},
            {"actEditRecord", "Корректировка", "Корректировка текущей записи",
             QKeySequence(Qt::Key_F2)},
            {"actDeleteRecord", "Удалить запись", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
            {"actGroupPanel", "Панель группировки", "Показать панель группировки", {}},
            {"actSelectItem", "Выбрать", "Выбрать данную строку", {}},
            {"actMeasureGuide", "Спр. Ед. изм.", "Справочник единиц измерения", {}},
            {"actInControlPattern",
             "Шаблон вх. контроля",
             "Шаблон параметров входного контроля",
             {}},
            {"actClose", "Закрыть", "Закрыть справочник", QKeySequence(Qt::CTRL | Qt::Key_W)},
        };
        for (const auto &a : actions) {
            QAction *action = act(w, a.name);
            // Passing the name to QVERIFY2 makes a missing action report which one it was.
            QVERIFY2(action, a.name);
            QCOMPARE(action->text(), QString::fromUtf8(a.text));
            if (a.hint)
                QCOMPARE(action->toolTip(), QString::fromUtf8(a.hint));
            QCOMPARE(action->shortcut(), a.shortcut);
        }
        QCOMPARE(w.panel()->measureButton()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F1));
        // In this window the panel's navigator offers only post, cancel and edit; moving between
        // rows is left to the grid.
        QVERIFY(w.panel()->navigator()->VisibleControls() ==
                TKVNavigateControls({nbPost, nbCancel, nbEdit}));
        act(w, "actClose")->trigger();
    });
    QVERIFY(shown);
    // Closing closed the four lists.
    TdmWareType &data = TdmWareType::of(m_s->session);
    // Only two of the lists are checked here, the main list and the measure list.
    QVERIFY(!data.cdsWareType()->Active());
    QVERIFY(!data.cdsWareTypeMeasure()->Active());
    // No prompt of any kind was shown during the whole visit.
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWarehouseWareType::pickerAnswer_data()
{
    // Each row gives the ware handed in, the way the window is left and the expected answer.
    // Choosing answers the current ware, 103, to which drive moves. Leaving by Escape or Закрыть
    // answers what was handed in, so 101 in gives 101 out and a null gives a null.
    QTest::addColumn<QVariant>("initial");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("answer");
    QTest::newRow("Выбрать") << key(101) << "select" << key(103);
    QTest::newRow("double click") << key(101) << "double click" << key(103);
    QTest::newRow("Enter in the grid") << None << "enter" << key(103);
    QTest::newRow("Escape") << key(101) << "escape" << key(101);
    QTest::newRow("Escape, nothing handed in") << None << "escape" << None;
    QTest::newRow("Закрыть") << key(102) << "close" << key(102);
}

void TstWarehouseWareType::pickerAnswer()
{
    QFETCH(QVariant, initial);
    QFETCH(QString, how);
    QFETCH(QVariant, answer);
    const QVariant result = pick(initial, [&](TfrmWareType &w) {
        // Opened on the ware handed in.
        if (!initial.isNull())
            QCOMPARE(w.list()->FieldValue(QStringLiteral("WARETYPE_ID")), initial);
        // Moving to 103 in every row tells a choosing exit from a cancelling one, since 103 is
        // never the key handed in.
        QVERIFY(w.list()->Locate(QStringLiteral("WARETYPE_ID"), key(103)));
        TKV_DBGridEh *grid = w.body()->grid();
        if (how == QLatin1String("select")) {
            act(w, "actSelectItem")->trigger();
        } else if (how == QLatin1String("double click")) {
            doubleClick(grid, grid->currentIndex());
        } else if (how == QLatin1String("enter")) {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
        } else if (how == QLatin1String("escape")) {
            // Escape is sent to the search box, where focus sits after opening.
            QTest::keyClick(w.body()->searchBox(), Qt::Key_Escape);
        } else {
            act(w, "actClose")->trigger();
        }
        // Each of the five ways of leaving hides the window, which ends the picker call.
        QVERIFY(!w.isVisible());
    });
    // Nullness is compared first because toLongLong of a null QVariant is 0, which could not be
    // told apart from a key.
    QCOMPARE(result.isNull(), answer.isNull());
    if (!answer.isNull())
        QCOMPARE(result.toLongLong(), answer.toLongLong());
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWarehouseWareType::codeWithinGroupAndKind_data()
{
    // Rows give a group, a kind and the code the next ware should get. Group 1 with kind 1 expects
    // 5, while pairs without wares, a group of another kind, and no choice at all each expect 1.
    QTest::addColumn<QVariant>("group");
    QTest::addColumn<QVariant>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("next in its group and kind") << key(1) << key(1) << 5;
    QTest::newRow("first of a new group and kind") << key(3) << key(3) << 1;
    QTest::newRow("group of another kind") << key(2) << key(1) << 1;
    QTest::newRow("nothing chosen") << None << None << 1;
}

void TstWarehouseWareType::codeWithinGroupAndKind()
{
    QFETCH(QVariant, group);
    QFETCH(QVariant, kind);
    QFETCH(int, code);
    // The code is asked of the session directly, without opening the window.
    QCOMPARE(NextWareTypeCode(m_s->session, group, kind), qint64(code));
}

void TstWarehouseWareType::firstWareOfEmptyTable()
{
    // With the table empty there is no ware to copy and no code to continue, so the first code
    // must be 1.
    QVERIFY(openScratch(QStringLiteral("delete from zolt.waretype")));
    pick(None, [&](TfrmWareType &w) {
        act(w, "actInsertRecord")->trigger();
        QCOMPARE(w.list()->State(), KvDataSetState::Insert);
        // With no current row to copy, the new record gets code 1 and an empty name.
        QCOMPARE(field(w, QStringLiteral("FASTCODE")), QStringLiteral("1"));
        QCOMPARE(field(w, QStringLiteral("WARETYPENAME")), QString());
        QTRY_COMPARE(QApplication::focusWidget(), w.panel()->nameBox());
        typeText(w.panel()->nameBox(), QStringLiteral("Кабель силовой"));
        leave(w.panel()->nameBox());
        // Without kind, group and measure the ware would vanish from every list.
        QTest::mouseClick(w.panel()->navigator()->button(nbPost), Qt::LeftButton);
        // The first missing choice reported is the kind, and the record stays in insert, so
        // nothing reached the table.
        QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Не выбран вид товара")});
        QCOMPARE(w.list()->State(), KvDataSetState::Insert);
        for (QComboBox *box :
             {w.panel()->kindBox(), w.panel()->groupBox(), w.panel()->measureBox()}) {
            // The last entry of each box is chosen. activated is emitted by hand because QComboBox
            // emits it only on user interaction, not on setCurrentIndex.
            box->setCurrentIndex(box->count() - 1);
            Q_EMIT box->activated(box->count() - 1);
        }
        QTest::mouseClick(w.panel()->navigator()->button(nbPost), Qt::LeftButton);
        // Browse after posting means the record was saved.
        QCOMPARE(w.list()->State(), KvDataSetState::Browse);
        act(w, "actClose")->trigger();
    });
    // The table held no rows before, so the single value read is the new ware: code 1 joined to
    // its name.
    QCOMPARE(m_s->value(QStringLiteral("select concat(fastcode, ':', waretypename) from "
                                       "zolt.waretype"))
                 .toString(),
             QStringLiteral("1:Кабель силовой"));
}

void TstWarehouseWareType::copyRule()
{
    // Opened on 102, so the new record is a copy of it.
    pick(key(102), [&](TfrmWareType &w) {
        act(w, "actInsertRecord")->trigger();
        QCOMPARE(w.list()->State(), KvDataSetState::Insert);
        QTRY_COMPARE(QApplication::focusWidget(), w.panel()->nameBox());
        // Kind, group, measure, name and weight come over from 102. Mark and note start empty. The
        // code is the next one in group 1 and kind 1, which is 5, and the key is a new one, 201.
        QCOMPARE(field(w, QStringLiteral("WAREKIND_ID")), QStringLiteral("1"));
        QCOMPARE(field(w, QStringLiteral("WAREGROUP_ID")), QStringLiteral("1"));
        QCOMPARE(field(w, QStringLiteral("MEASURE_ID")), QStringLiteral("1"));
        QCOMPARE(field(w, QStringLiteral("WARETYPENAME")), QStringLiteral("Кабель коаксиальный"));
        QCOMPARE(w.list()->FieldByName(QStringLiteral("WEIGHT"))->DisplayText(),
                 QStringLiteral("0.06"));
        QCOMPARE(field(w, QStringLiteral("WEIGHTMEASUREID")), QStringLiteral("0"));
        QCOMPARE(field(w, QStringLiteral("WARETYPEMARK")), QString());
        QCOMPARE(field(w, QStringLiteral("NOTICE")), QString());
        QCOMPARE(field(w, QStringLiteral("FASTCODE")), QStringLiteral("5"));
        QCOMPARE(field(w, QStringLiteral("WARETYPE_ID")), QStringLiteral("201"));
        QCOMPARE(w.panel()->kindBox()->currentText(), QStringLiteral("Кабель"));
        // While inserting, the measure's button and action are available, unlike in browse mode.
        QVERIFY(w.panel()->measureButton()->isVisible());
        QVERIFY(act(w, "actMeasureGuide")->isEnabled());
        typeText(w.panel()->markBox(), QStringLiteral("RG-59"));
        leave(w.panel()->markBox());
        QTest::mouseClick(w.panel()->navigator()->button(nbPost), Qt::LeftButton);
        // The saved copy becomes the current row and is scrolled into view.
        QVERIFY(currentRowInView(w));
        act(w, "actSelectItem")->trigger();
    });
    // concat_ws skips nulls, so the null note leaves no empty segment: the nine columns give eight
    // parts, and RG-59 is followed directly by the code 5.
    QCOMPARE(
        m_s->value(QStringLiteral("select concat_ws(':', warekind_id, waregroup_id, measure_id, "
                                  "waretypename, waretypemark, notice, fastcode, weight, "
                                  "weightmeasureid) from zolt.waretype where waretype_id = 201"))
            .toString(),
        QStringLiteral("1:1:1:Кабель коаксиальный:RG-59:5:0.06:0"));
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWarehouseWareType::nomenclatureNumber()
{
    // Group code, kind code and ware code joined by points; a null code leaves its segment
    // empty, in the list and in the view.
    QVERIFY(openScratch(QStringLiteral(
        "insert into zolt.waretype (waretype_id, warekind_id, waregroup_id, measure_id, "
        "waretypename, fastcode) values (105, 6, 2, 2, 'Усилитель магистральный', null)")));
    // For 104, "1..7" has group code 1, an empty kind segment and ware code 7. For 105, inserted
    // with a null fastcode, the third segment is empty.
    const QList<QPair<int, QString>> expected = {{101, QStringLiteral("1.1.1")},
                                                 {104, QStringLiteral("1..7")},
                                                 {105, QStringLiteral("2.6.")}};
    pick(None, [&](TfrmWareType &w) {
        for (const auto &[id, number] : expected) {
            QVERIFY(w.list()->Locate(QStringLiteral("WARETYPE_ID"), key(id)));
            // Column 5 is "Номенклатурный №" in the title order checked by windowAndActions.
            QCOMPARE(w.body()->grid()->currentIndex().siblingAtColumn(5).data().toString(), number);
        }
        act(w, "actClose")->trigger();
    });
    // The view's waretype_no gives the same three numbers as the grid, read once the window is
    // closed.
    for (const auto &[id, number] : expected)
        QCOMPARE(m_s->value(QStringLiteral("select waretype_no from zolt.v_waretype where "
                                           "waretype_id = %1")
                                .arg(id))
                     .toString(),
                 number);
}

void TstWarehouseWareType::deleteWare_data()
{
    // The question is "Удалять запись?" followed by the name, a space and the mark. Ware 106 has
    // no mark, so its text ends in a bare space after the name.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("usedByCard");
    QTest::newRow("unused") << 103 << "Удалять запись? Усилитель домовой УД-30" << false;
    QTest::newRow("without mark") << 106 << "Удалять запись? Скоба " << false;
    // a ware used by a card is refused before the question, in the words of the server's keys
    QTest::newRow("used by a card")
        << 101 << "\"Кабель коаксиальный RG-11\" удалить нельзя, т.к. есть ссылка из " << true;
}

void TstWarehouseWareType::deleteWare()
{
    QFETCH(int, id);
    QFETCH(QString, question);
    QFETCH(bool, usedByCard);
    // Ware 106 is added without a mark, and card 701 refers to 101, which makes 101 the used ware.
    QVERIFY(openScratch(QStringLiteral(
        "insert into zolt.waretype (waretype_id, warekind_id, waregroup_id, measure_id, "
        "waretypename, fastcode) values (106, 4, 1, 2, 'Скоба', 9);"
        "insert into zolt.warecard (warecard_id, waretype_id, card_no) values (701, 101, 1)")));
    pick(key(id), [&](TfrmWareType &w) {
        const int rows = w.list()->RecordCount();
        // Yes is queued before the action, so the delete question is answered as soon as it
        // appears.
        m_prompts->answer(Prompts::Yes);
        act(w, "actDeleteRecord")->trigger();
        // Only the beginning is matched, because the refusal continues after "из " with text not
        // fixed here; QVERIFY2 prints the actual text on failure.
        QVERIFY2(m_prompts->texts().value(0).startsWith(question),
                 qPrintable(m_prompts->texts().value(0)));
        if (usedByCard) {
            // A used ware shows exactly one prompt, a warning and not a question, and the row
            // count does not change.
            QCOMPARE(m_prompts->texts().size(), 1);
            QCOMPARE(m_prompts->shown().at(0).kind, Prompts::Kind::Warning);
            QCOMPARE(w.list()->RecordCount(), rows);
        } else {
            QCOMPARE(m_prompts->texts().size(), 1);
            QCOMPARE(w.list()->RecordCount(), rows - 1);
        }
        // After a delete or a refusal, the current row is still in view.
        QVERIFY(currentRowInView(w));
        act(w, "actClose")->trigger();
    });
    // The database agrees with the list: the used ware keeps its row, and the others are gone.
    QCOMPARE(
        m_s->count(
            QStringLiteral("select count(*) from zolt.waretype where waretype_id = %1").arg(id)),
        usedByCard ? 1 : 0);
}

void TstWarehouseWareType::editorsRefuseAndCut()
{
    pick(key(101), [&](TfrmWareType &w) {
        TWareTypePanel *panel = w.panel();
        // Browsing: the boxes do not take input and the measure's ellipsis is hidden; the
        // panel's caption says so.
        QVERIFY(panel->nameBox()->isReadOnly());
        QCOMPARE(panel->title(), QStringLiteral("Просмотр (F2 — изменить)"));
        QVERIFY(!panel->measureButton()->isVisible());
        QVERIFY(!act(w, "actMeasureGuide")->isEnabled());

        act(w, "actEditRecord")->trigger();
        QCOMPARE(w.list()->State(), KvDataSetState::Edit);
        QCOMPARE(panel->title(), QStringLiteral("Изменение товара"));
        QTRY_COMPARE(QApplication::focusWidget(), panel->nameBox());
        // A name longer than the column is cut by the box, not refused by the server.
        panel->nameBox()->selectAll();
        // Forty-five letters are typed, and the box keeps forty.
        typeText(panel->nameBox(), QString(45, QChar(u'Ж')));
        QCOMPARE(panel->nameBox()->text().size(), 40);
        leave(panel->nameBox());
        // Text in the code is refused as it is typed; the weight is read as typed.
        panel->codeBox()->selectAll();
        // The letter in "1x2" is dropped as it is typed, leaving "12".
        typeText(panel->codeBox(), QStringLiteral("1x2"));
        QCOMPARE(panel->codeBox()->text(), QStringLiteral("12"));
        leave(panel->codeBox());
        typeAndLeave(panel->weightBox(), QStringLiteral("3,45"));
        // Enter goes to the next box: from the name to the kind.
        panel->nameBox()->setFocus();
        QTest::keyClick(panel->nameBox(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), panel->kindBox());

        QTest::mouseClick(panel->navigator()->button(nbPost), Qt::LeftButton);
        QCOMPARE(w.list()->State(), KvDataSetState::Browse);
        act(w, "actClose")->trigger();
    });
    QVERIFY(m_prompts->texts().isEmpty());
    // Checks the stored values against the edits: a name length of 40, code 12, and "3,45" saved
    // as 3.45.
    QCOMPARE(m_s->value(QStringLiteral("select concat_ws(':', length(waretypename), fastcode, "
                                       "weight) from zolt.waretype where waretype_id = 101"))
                 .toString(),
             QStringLiteral("40:12:3.45"));
}

void TstWarehouseWareType::weightAsTyped_data()
{
    // Each row gives the text typed into the weight box, the weight's text in the table
    // afterwards, and whether the input is refused with an error.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // the weight in the table afterwards
    QTest::addColumn<bool>("refused");
    // The stored text has two decimals: "1,5" and "1.5" both give "1.50", ",5" gives "0.50", and
    // the space in "1 234,56" is dropped. A refused input leaves the fixture's 0.12.
    QTest::newRow("comma") << "1,5" << "1.50" << false;
    QTest::newRow("point") << "1.5" << "1.50" << false;
    QTest::newRow("no whole part") << ",5" << "0.50" << false;
    QTest::newRow("grouped") << "1 234,56" << "1234.56" << false;
    QTest::newRow("not a number") << "1,5кг" << "0.12" << true;
}

void TstWarehouseWareType::weightAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    pick(key(101), [&](TfrmWareType &w) {
        act(w, "actEditRecord")->trigger();
        typeAndLeave(w.panel()->weightBox(), typed);
        // After leaving the box, the unit text is not kept in it, whether the input was refused or
        // not.
        QCOMPARE(w.panel()->weightBox()->text().contains(QLatin1String("кг")), false);
        // Posting still returns to Browse in the refused case, saving the unchanged weight.
        QTest::mouseClick(w.panel()->navigator()->button(nbPost), Qt::LeftButton);
        QCOMPARE(w.list()->State(), KvDataSetState::Browse);
        act(w, "actClose")->trigger();
    });
    // A refusal shows as an error prompt, and the accepted forms show none.
    QCOMPARE(!m_prompts->texts(Prompts::Kind::Error).isEmpty(), refused);
    if (refused)
        QVERIFY(m_prompts->texts().constFirst().startsWith(QStringLiteral("«1,5кг» не является")));
    // weight::text reads the column's own text form, so "1.50" is compared as text.
    QCOMPARE(m_s->value(QStringLiteral("select weight::text from zolt.waretype where "
                                       "waretype_id = 101"))
                 .toString(),
             stored);
}

void TstWarehouseWareType::questionOnLeavingNote_data()
{
    // The answer is kept as an int and cast back to Prompts::Answer when queued.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    // Yes saves the new note. No cancels the edit, leaving the fixture's note.
    QTest::newRow("Yes saves") << int(Prompts::Yes) << "Новое примечание";
    QTest::newRow("No cancels") << int(Prompts::No) << "Магистральный";
}

void TstWarehouseWareType::questionOnLeavingNote()
{
    QFETCH(int, answer);
    QFETCH(QString, stored);
    pick(key(101), [&](TfrmWareType &w) {
        act(w, "actEditRecord")->trigger();
        QLineEdit *notice = w.panel()->noticeBox();
        notice->setFocus();
        notice->selectAll();
        typeText(notice, QStringLiteral("Новое примечание"));
        // The answer is queued before leaving the note, because leaving it is what asks.
        m_prompts->answer(Prompts::Answer(answer));
        leave(notice);
        // Either answer ends the edit and returns to Browse after exactly one question.
        QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Данные изменены, записать?")});
        QCOMPARE(w.list()->State(), KvDataSetState::Browse);
        QCOMPARE(field(w, QStringLiteral("NOTICE")), stored);
        // Leaving the note again while browsing asks nothing.
        leave(notice);
        QCOMPARE(m_prompts->texts().size(), 1);
        act(w, "actClose")->trigger();
    });
    QCOMPARE(m_s->value(QStringLiteral("select notice from zolt.waretype where waretype_id = 101"))
                 .toString(),
             stored);
}

void TstWarehouseWareType::questionOnEscape()
{
    const QVariant result = pick(key(103), [&](TfrmWareType &w) {
        act(w, "actEditRecord")->trigger();
        // There is no selectAll, so the typed text is added to the existing mark "УД-30", giving
        // "УД-30-М".
        typeText(w.panel()->markBox(), QStringLiteral("-М"));
        leave(w.panel()->markBox());
        m_prompts->answer(Prompts::Yes);
        // Escape with an unsaved change asks the question; Yes saves the change and the window
        // then closes.
        QTest::keyClick(w.panel()->markBox(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    });
    // Leaving by Escape answers the ware handed in, 103.
    QCOMPARE(result.toInt(), 103);
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Данные изменены, записать?")});
    QCOMPARE(m_s->value(QStringLiteral("select waretypemark from zolt.waretype where "
                                       "waretype_id = 103"))
                 .toString(),
             QStringLiteral("УД-30-М"));
}

void TstWarehouseWareType::measurePicker()
{
    pick(key(101), [&](TfrmWareType &w) {
        act(w, "actEditRecord")->trigger();
        QCOMPARE(w.panel()->measureBox()->currentText(), QStringLiteral("м - метр"));
        QVariant shownOn;
        // The measure picker's handler is registered before the button click that opens it.
        onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &picker) {
            // The picker opens on the ware's current measure, 1.
            shownOn = picker.key();
            // A measure added in the picker is offered by the nomenclature afterwards.
            act(picker, "actInsertRecord")->trigger();
            QVERIFY(picker.list()
                        ->FieldByName(QStringLiteral("SHORTNAME"))
                        ->setValue(QStringLiteral("кг")));
            QVERIFY(picker.list()
                        ->FieldByName(QStringLiteral("MEASURENAME"))
                        ->setValue(QStringLiteral("килограмм")));
            // Posting and then choosing hands the new measure back to the nomenclature's box.
            pressNav(picker, nbPost);
            act(picker, "actSelectItem")->trigger();
        });
        QTest::mouseClick(w.panel()->measureButton(), Qt::LeftButton);
        QCOMPARE(shownOn.toInt(), 1);
        // The box shows the short name and the full name joined by " - ".
        QCOMPARE(w.panel()->measureBox()->currentText(), QStringLiteral("кг - килограмм"));
        QTest::mouseClick(w.panel()->navigator()->button(nbPost), Qt::LeftButton);
        act(w, "actClose")->trigger();
    });
    // The join confirms the ware now refers to the new measure in the table.
    QCOMPARE(m_s->value(QStringLiteral("select m.shortname from zolt.waretype w join "
                                       "zolt.measure m using (measure_id) where waretype_id = 101"))
                 .toString(),
             QStringLiteral("кг"));
}

void TstWarehouseWareType::groupPanelKeptPerUser()
{
    // Three visits: the panel is shown, then it is found shown and hidden, then it is found
    // hidden. init hides it before the case.
    pick(None, [&](TfrmWareType &w) {
        QAction *panel = act(w, "actGroupPanel");
        QVERIFY(!w.body()->grid()->GroupPanelVisible());
        panel->trigger();
        QVERIFY(w.body()->grid()->GroupPanelVisible());
        QCOMPARE(panel->toolTip(), QStringLiteral("Убрать панель группировки"));
        // Grouped by the group's name: a group row over each group's wares.
        TKV_DBGridEh *grid = w.body()->grid();
        // The panel has its room over the titles.
        QVERIFY(grid->groupPanel()->isVisible());
        // The panel, the titles and the rows are stacked in that order, top to bottom, without
        // overlapping.
        QVERIFY(grid->groupPanel()->geometry().bottom() < grid->horizontalHeader()->y());
        QVERIFY(grid->horizontalHeader()->geometry().bottom() < grid->viewport()->y());
        grid->setGroupFields({QStringLiteral("L_GroupName")});
        // The four wares plus two group rows, so the fixture's wares fall into two groups.
        QCOMPARE(grid->groupModel()->rowCount(), 4 + 2);
        QVERIFY(grid->groupModel()->isGroupRow(0));
        // Row 1 is the first ware under the first group row, and its column 0 is the group's name.
        QCOMPARE(grid->groupModel()->index(1, 0).data().toString(), QStringLiteral("Материалы"));
        QVERIFY(currentRowInView(w));
        act(w, "actClose")->trigger();
    });
    pick(None, [&](TfrmWareType &w) {
        QAction *panel = act(w, "actGroupPanel");
        QVERIFY(w.body()->grid()->GroupPanelVisible());
        QVERIFY(panel->isChecked());
        QCOMPARE(panel->toolTip(), QStringLiteral("Убрать панель группировки"));
        panel->trigger();
        QCOMPARE(panel->toolTip(), QStringLiteral("Показать панель группировки"));
        act(w, "actClose")->trigger();
    });
    pick(None, [&](TfrmWareType &w) {
        QVERIFY(!w.body()->grid()->GroupPanelVisible());
        act(w, "actClose")->trigger();
    });
}

void TstWarehouseWareType::inControlPattern_data()
{
    // The action is enabled for wares of kinds 1 and 6 and disabled for kind 4.
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("cable, kind 1") << 101 << true;
    QTest::newRow("amplifier, kind 6") << 103 << true;
    QTest::newRow("connector, kind 4") << 104 << false;
}

void TstWarehouseWareType::inControlPattern()
{
    QFETCH(int, id);
    QFETCH(bool, enabled);
    // Stays null unless the editor stub is called.
    QVariant edited;
    pick(key(id), [&](TfrmWareType &w) {
        QAction *pattern = act(w, "actInControlPattern");
        QCOMPARE(pattern->isEnabled(), enabled);
        // The pattern window handed in opens on the ware, on the window's session.
        setInControlPatternEditor([&](KvSession &session, const QVariant &ware) {
            QCOMPARE(&session, &w.body()->session());
            edited = ware;
        });
        pattern->trigger();
        // The stub captures w and edited by reference, so it is cleared before they go out of
        // scope.
        setInControlPatternEditor({});
        act(w, "actClose")->trigger();
    });
    QVERIFY(m_prompts->texts().isEmpty());
    // Triggering a disabled QAction does nothing, so in that row the stub is never called.
    if (enabled)
        QCOMPARE(edited.toInt(), id);
    else
        QVERIFY(edited.isNull());
}

void TstWarehouseWareType::searchAndCurrentWareInView()
{
    // Adds 300 wares, 1001 to 1300, named "Разветвитель 001" to "Разветвитель 300" with marks
    // "Р-1" to "Р-300" and codes 1 to 300 in group 2 and kind 3.
    QVERIFY(openScratch(QStringLiteral(
        "insert into zolt.waretype (waretype_id, warekind_id, waregroup_id, measure_id, "
        "waretypename, waretypemark, fastcode) "
        "select 1000 + g, 3, 2, 2, 'Разветвитель ' || lpad(g::text, 3, '0'), 'Р-' || g, g "
        "from generate_series(1, 300) g")));
    pick(None, [&](TfrmWareType &w) {
        QLineEdit *search = w.body()->searchBox();
        // The search ignores case and moves to the first name starting with the text, here 001.
        typeText(search, QStringLiteral("разв"));
        QCOMPARE(field(w, QStringLiteral("WARETYPENAME")), QStringLiteral("Разветвитель 001"));
        // Typing continues the search text to "разветвитель 15", whose first match is 150.
        typeText(search, QStringLiteral("етвитель 15"));
        QCOMPARE(field(w, QStringLiteral("WARETYPENAME")), QStringLiteral("Разветвитель 150"));
        QVERIFY(currentRowInView(w));
        // No name matches the added "z", so the box turns red and the current row stays on 150.
        typeText(search, QStringLiteral("z"));
        QCOMPARE(search->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(field(w, QStringLiteral("WARETYPENAME")), QStringLiteral("Разветвитель 150"));

        // A copy, saved: it is current and in view; so is the row after a delete.
        act(w, "actInsertRecord")->trigger();
        QVERIFY(currentRowInView(w));
        // The copy of 150 gets code 301, the next after the 300 codes in its group and kind.
        QCOMPARE(field(w, QStringLiteral("FASTCODE")), QStringLiteral("301"));
        typeText(w.panel()->markBox(), QStringLiteral("Р-150А"));
        leave(w.panel()->markBox());
        QTest::mouseClick(w.panel()->navigator()->button(nbPost), Qt::LeftButton);
        QCOMPARE(field(w, QStringLiteral("WARETYPEMARK")), QStringLiteral("Р-150А"));
        QVERIFY(currentRowInView(w));
        // Ware 1290 is "Разветвитель 290" with the mark "Р-290".
        QVERIFY(w.list()->Locate(QStringLiteral("WARETYPE_ID"), key(1290)));
        m_prompts->answer(Prompts::Yes);
        act(w, "actDeleteRecord")->trigger();
        QVERIFY(currentRowInView(w));
        act(w, "actClose")->trigger();
    });
    // The delete question is the only prompt of the visit: the name, a space, then the mark.
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral("Удалять запись? Разветвитель 290 Р-290")});
}

// Creates the application object and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstWarehouseWareType)
#include "tst_warehouse_waretype.moc"
