// The units-of-measure guide driven headless against the server: the pattern every guide
// follows (adding and editing in the grid, the search box, deleting with the reference check,
// the picker's answer, the save question on close, a refused post, sort markers).

#include "GuideDriver.h"
#include "GuidePickers.h"
#include "GuideTestSession.h"
#include "frmuSimpleGuides.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {
// Field name of a unit's full name. It is used to locate rows, read and edit cells, and as the
// column the list is sorted by when the guide opens.
const QString Name = QStringLiteral("MEASURENAME");

// Whether the texts come in this order in the list (other rows may lie between).
bool inOrder(const QStringList &list, const QStringList &texts)
{
    // Each text must sit at a larger index than the one before it. A missing text gives indexOf
    // -1, which is never above last, so it fails too. Example: the list {Килограмм, Литр (дм3),
    // Метр, Штука} with texts {Килограмм, Метр, Штука} gives indexes 0, 2, 3 and passes. A text
    // repeated in texts gives the same index twice and fails.
    int last = -1;
    for (const QString &t : texts) {
        const int at = list.indexOf(t);
        if (at <= last)
            return false;
        last = at;
    }
    return true;
}

// Moves the guide's list to the row whose name equals the given text. Callers check the result as
// whether that row was found.
bool locate(TfrmGuide &w, const QString &name)
{
    return w.list()->Locate(Name, name);
}

} // namespace

// QtTest runs these slots in declaration order against one server session, so later test functions
// see rows left by earlier ones. For example, escapeAsksAboutPendingEditFirst edits the "Литр
// (дм3)" row that addedAndEditedInTheGrid saves.
class TstGuidesMeasure : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void addedAndEditedInTheGrid();
    void searchBox_data();
    void searchBox();
    void deleteRefusedWhileAWareTypeUsesTheUnit();
    void deleteAsksAndDeletesAFreeUnit();
    void pickerAnswer_data();
    void pickerAnswer();
    void mainMenuModeCannotChoose();
    void escapeAsksAboutPendingEditFirst();
    void pendingCellSavedByNavigatorPost_data();
    void pendingCellSavedByNavigatorPost();
    void closeAnsweredNoDiscardsNewRow();
    void refusedPostReportedAndUndone();
    void cellEditorTakesNoMoreThanTheField();
    void sortMarkersAndFreshStart();

private:
    // Opened once in initTestCase and kept for every test function. Rows inserted, edited or
    // deleted by one test remain for the tests after it.
    GuideTestSession m_s;
    // Scripted answers to questions, plus the texts of every prompt shown. It is replaced before
    // each test function.
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstGuidesMeasure::initTestCase()
{
    QString error;
    // A failed open reports the session's own error text and stops all tests.
    QVERIFY2(m_s.open(&error), qPrintable(error));
    // Four units keyed 101 to 104. Later tests refer to them by these numbers: 101 is the caller's
    // unit in pickerAnswer, 103 gets a ware type, 104 is deleted.
    QVERIFY(m_s.exec(QStringLiteral(
        "insert into zolt.measure (measure_id, recalcfactor, shortname, measurename) values "
        "(101, 1, 'шт', 'Штука'), (102, 1, 'кг', 'Килограмм'), (103, 1, 'м', 'Метр'),"
        "(104, 1000, 'т', 'Тонна')")));
}

void TstGuidesMeasure::init()
{
    // The old prompts object is destroyed before the new one is made. Answers queued and texts
    // recorded by one test function therefore never reach the next.
    m_prompts.reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TstGuidesMeasure::addedAndEditedInTheGrid()
{
    QVariant key;
    // The callback is handed to onGuide first. The guide it drives is the one opened by the
    // PickMeasure call after it, here in mode 0, where choosing is disabled.
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        act(w, "actInsertRecord")->trigger();
        QCOMPARE(w.list()->State(), KvDataSetState::Insert);
        QVERIFY(setCell(w, QStringLiteral("SHORTNAME"), QStringLiteral("л")));
        QVERIFY(setCell(w, Name, QStringLiteral("Литр")));
        pressNav(w, nbPost);
        // Read after the post, so the key is the one the saved row carries and can be looked up on
        // the server below.
        key = w.list()->FieldValue(QStringLiteral("MEASURE_ID"));

        // Typing into a row that is not being edited changes nothing.
        QVERIFY(!setCell(w, Name, QStringLiteral("Литр?")));
        // Editing has to be started explicitly before setCell succeeds again.
        act(w, "actEditRecord")->trigger();
        QVERIFY(setCell(w, Name, QStringLiteral("Литр (дм3)")));
        pressNav(w, nbPost);
        QCOMPARE(w.list()->State(), KvDataSetState::Browse);
        act(w, "actClose")->trigger();
    });
    // With no caller value and mode 0 the picker answers a null QVariant.
    QCOMPARE(PickMeasure(QVariant(), 0), QVariant());
    QVERIFY(!key.isNull());
    // recalcfactor is never set in the grid; the expected 1 is what the saved row ends up with.
    // The cast to float8 makes it print as "1".
    QCOMPARE(
        m_s.value(QStringLiteral("select concat(shortname, '|', measurename, '|', "
                                 "recalcfactor::float8) from zolt.measure where measure_id = %1")
                      .arg(key.toLongLong()))
            .toString(),
        QStringLiteral("л|Литр (дм3)|1"));
    // Neither adding nor editing raised any question or error.
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstGuidesMeasure::searchBox_data()
{
    // Each row gives the text typed into the search box, the name expected to be current
    // afterwards, and whether the box's text turns red.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    QTest::addColumn<bool>("red");
    QTest::newRow("beginning of a name")
        << QStringLiteral("шт") << QStringLiteral("Штука") << false;
    QTest::newRow("any letter case")
        << QStringLiteral("КИЛ") << QStringLiteral("Килограмм") << false;
    // An unmatched search leaves the row located before typing ("Метр") current and colours the
    // box red.
    QTest::newRow("no such name") << QStringLiteral("zz") << QStringLiteral("Метр") << true;
}

void TstGuidesMeasure::searchBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    QFETCH(bool, red);
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        QLineEdit *box = w.body()->searchBox();
        QCOMPARE(box->objectName(), QStringLiteral("edtSearch"));
        // Starting on "Метр" gives the no-match case a known result. A search that moved the row
        // would leave another name current.
        QVERIFY(locate(w, QStringLiteral("Метр")));
        typeText(box, typed);
        QCOMPARE(current(w, Name), found);
        QCOMPARE(box->palette().color(QPalette::Text) == QColor(Qt::red), red);
        // Enter hands the focus to the grid.
        w.activateWindow();
        box->setFocus();
        // Where the window cannot become active or the box cannot take focus, the Enter check is
        // skipped rather than failed.
        if (QTest::qWaitForWindowActive(&w) && box->hasFocus()) {
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), w.body()->grid());
        }
        act(w, "actClose")->trigger();
    });
    // Opens the guide the callback above drives. Its answer is not needed here.
    PickMeasure(QVariant(), 0);
}

void TstGuidesMeasure::deleteRefusedWhileAWareTypeUsesTheUnit()
{
    // Ware type 501 points at unit 103 ("Метр"). That gives the delete a reference to refuse on.
    QVERIFY(m_s.exec(QStringLiteral("insert into zolt.waretype (waretype_id, measure_id, "
                                    "waretypename) values (501, 103, 'Провод')")));
    m_prompts->defaultAnswer = Prompts::Yes; // a question would delete
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        QVERIFY(locate(w, QStringLiteral("Метр")));
        act(w, "actDeleteRecord")->trigger();
        // The row is still listed after the delete action.
        QVERIFY(locate(w, QStringLiteral("Метр")));
        act(w, "actClose")->trigger();
    });
    PickMeasure(QVariant(), 0);
    // Exactly one prompt, and it is a warning. The refusal is shown instead of a confirmation, so
    // the default Yes never gets used.
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->shown().first().kind, Prompts::Kind::Warning);
    QCOMPARE(m_prompts->shown().first().text,
             QStringLiteral("\"Метр\" удалить нельзя, т.к. есть ссылка из номенклатурного "
                            "справочника"));
    QCOMPARE(
        m_s.value(QStringLiteral("select measurename from zolt.measure where measure_id = 103"))
            .toString(),
        QStringLiteral("Метр"));
}

void TstGuidesMeasure::deleteAsksAndDeletesAFreeUnit()
{
    // Yes is queued for the confirmation "Удалять запись? Тонна".
    m_prompts->answer(Prompts::Yes);
    QStringList left;
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        // "Тонна" (104) has no ware type pointing at it, unlike "Метр".
        QVERIFY(locate(w, QStringLiteral("Тонна")));
        pressNav(w, nbDelete);
        // Names are read while the guide is still open, after the delete went through.
        left = values(w.list(), Name);
        act(w, "actClose")->trigger();
    });
    PickMeasure(QVariant(), 0);
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Удалять запись? Тонна")});
    QVERIFY(!left.contains(QStringLiteral("Тонна")));
    QVERIFY(left.contains(QStringLiteral("Метр")));
    // Row 104 is gone from the server as well; an empty result is checked as an invalid QVariant.
    QVERIFY(!m_s.value(QStringLiteral("select measure_id from zolt.measure where measure_id = 104"))
                 .isValid());
}

void TstGuidesMeasure::pickerAnswer_data()
{
    // how selects the way the window is left. chosen tells whether the picker should answer the
    // located unit.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("Выбор") << QStringLiteral("select") << true;
    QTest::newRow("double click") << QStringLiteral("double click") << true;
    QTest::newRow("Закрыть") << QStringLiteral("close") << false;
    QTest::newRow("close box") << QStringLiteral("close box") << false;
}

void TstGuidesMeasure::pickerAnswer()
{
    QFETCH(QString, how);
    QFETCH(bool, chosen);
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        // The caller's unit is current when the window shows.
        QCOMPARE(current(w, Name), QStringLiteral("Штука"));
        QVERIFY(act(w, "actSelectItem")->isEnabled());
        QVERIFY(locate(w, QStringLiteral("Метр")));
        TKV_DBGridEh *grid = w.body()->grid();
        // Choosing through the action or a double click answers the current row. The "close"
        // action and the window's close box leave without choosing.
        if (how == QLatin1String("select")) {
            act(w, "actSelectItem")->trigger();
        } else if (how == QLatin1String("double click")) {
            doubleClick(grid, cell(w, Name));
        } else if (how == QLatin1String("close")) {
            act(w, "actClose")->trigger();
        } else {
            w.close();
        }
        // Every one of the four ways hides the window.
        QVERIFY(!w.isVisible());
    });
    // The caller passes 101 ("Штука") in mode 1. The choosing ways answer 103 ("Метр", located
    // above); the closing ways hand back 101 unchanged.
    const QVariant answer = PickMeasure(QVariant::fromValue(qint64(101)), 1);
    QCOMPARE(answer.toLongLong(), chosen ? 103 : 101);
}

void TstGuidesMeasure::mainMenuModeCannotChoose()
{
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        // Opened in mode 0, the guide keeps its choose action disabled.
        QVERIFY(!act(w, "actSelectItem")->isEnabled());
        TKV_DBGridEh *grid = w.body()->grid();
        QVERIFY(locate(w, QStringLiteral("Метр")));
        // A double click here neither closes the guide nor starts editing the row.
        doubleClick(grid, cell(w, Name));
        QVERIFY(w.isVisible());
        QCOMPARE(w.list()->State(), KvDataSetState::Browse);
        // Esc closes the guide as "Закрыть" does.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    });
    QCOMPARE(PickMeasure(QVariant(), 0), QVariant());
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstGuidesMeasure::escapeAsksAboutPendingEditFirst()
{
    // Yes saves the row; the guide closes in the same step.
    m_prompts->answer(Prompts::Yes);
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        // This row exists only because addedAndEditedInTheGrid saved it earlier in the run.
        QVERIFY(locate(w, QStringLiteral("Литр (дм3)")));
        act(w, "actEditRecord")->trigger();
        QVERIFY(setCell(w, QStringLiteral("SHORTNAME"), QStringLiteral("дм3")));
        // Esc with an unsaved edit asks the save question before closing.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    });
    PickMeasure(QVariant(), 0);
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Данные изменены, записать?")});
    // The Yes answer stored the changed short name.
    QCOMPARE(m_s.value(QStringLiteral("select shortname from zolt.measure where measurename = "
                                      "'Литр (дм3)'"))
                 .toString(),
             QStringLiteral("дм3"));
}

void TstGuidesMeasure::pendingCellSavedByNavigatorPost_data()
{
    // "post" saves through the navigator. "close" saves through the close question answered Yes.
    QTest::addColumn<QString>("how");
    QTest::newRow("navigator's post") << QStringLiteral("post");
    QTest::newRow("closing, answered Yes") << QStringLiteral("close");
}

void TstGuidesMeasure::pendingCellSavedByNavigatorPost()
{
    QFETCH(QString, how);
    QVariant key;
    // Yes is queued only for the closing path; the post path must raise no question at all.
    if (how == QLatin1String("close"))
        m_prompts->answer(Prompts::Yes);
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        act(w, "actInsertRecord")->trigger();
        // The name is still being typed in its cell when the row is posted.
        TKV_DBGridEh *grid = w.body()->grid();
        const QModelIndex index = cell(w, Name);
        grid->setCurrentIndex(index);
        // The editor is opened and typed into without leaving the cell. The name exists only in
        // the open editor when the row is saved.
        grid->edit(index);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        typeText(editor, QStringLiteral("рулон"));
        // Read before saving; the inserted row already carries its key.
        key = w.list()->FieldValue(QStringLiteral("MEASURE_ID"));
        if (how == QLatin1String("post")) {
            pressNav(w, nbPost);
            QCOMPARE(w.list()->State(), KvDataSetState::Browse);
            QCOMPARE(current(w, Name), QStringLiteral("рулон"));
            // The check retries until the open cell editor has gone from the viewport.
            QTRY_VERIFY(!grid->viewport()->findChild<QLineEdit *>());
            act(w, "actClose")->trigger();
        } else {
            act(w, "actClose")->trigger();
        }
        QVERIFY(!w.isVisible());
    });
    PickMeasure(QVariant(), 0);
    QVERIFY(!key.isNull());
    QCOMPARE(m_s.value(QStringLiteral("select measurename from zolt.measure where measure_id = %1")
                           .arg(key.toLongLong()))
                 .toString(),
             QStringLiteral("рулон"));
    // Neither path reports an error.
    QCOMPARE(m_prompts->texts(Prompts::Kind::Error), QStringList());
}

void TstGuidesMeasure::closeAnsweredNoDiscardsNewRow()
{
    // No answers the save question, so the inserted row is thrown away.
    m_prompts->answer(Prompts::No);
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        act(w, "actInsertRecord")->trigger();
        QVERIFY(setCell(w, Name, QStringLiteral("Временная")));
        act(w, "actClose")->trigger();
        QVERIFY(!w.isVisible());
    });
    PickMeasure(QVariant(), 0);
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Данные изменены, записать?")});
    // Nothing with that name reached the server.
    QVERIFY(!m_s.value(QStringLiteral("select measure_id from zolt.measure where "
                                      "measurename = 'Временная'"))
                 .isValid());
}

void TstGuidesMeasure::refusedPostReportedAndUndone()
{
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        act(w, "actInsertRecord")->trigger();
        // The key of another unit: the server refuses the row.
        w.list()->FieldByName(QStringLiteral("MEASURE_ID"))->setValue(101);
        QVERIFY(setCell(w, Name, QStringLiteral("Дубль")));
        pressNav(w, nbPost);
        // After the refusal the list is back in Browse, and the rejected row is not in it.
        QCOMPARE(w.list()->State(), KvDataSetState::Browse);
        QVERIFY(!values(w.list(), Name).contains(QStringLiteral("Дубль")));
        QVERIFY(w.isVisible());
        // The guide goes on working.
        QVERIFY(locate(w, QStringLiteral("Штука")));
        act(w, "actClose")->trigger();
    });
    PickMeasure(QVariant(), 0);
    // In Russian for the user; the server's own words and the statement go to the log.
    QCOMPARE(m_prompts->texts(Prompts::Kind::Error),
             QStringList{QStringLiteral("Запись не сохранена: запись с номером 101 уже есть (её "
                                        "мог только что добавить другой пользователь). Добавьте "
                                        "запись снова.")});
    const QStringList log = m_s.session().eventLog().lines();
    // The first two lines of the session's log hold the server's duplicate-key message and then
    // the insert statement.
    QVERIFY2(log.at(0).startsWith(QStringLiteral("ERROR: Ошибка обновления - cdsMaster "
                                                 "Добавление\rduplicate key value")),
             qPrintable(log.at(0)));
    QVERIFY2(log.at(1).startsWith(QStringLiteral("ERROR: insert into ZOLT.MEASURE")),
             qPrintable(log.at(1)));
    // The existing row 101 is untouched by the refused insert.
    QCOMPARE(
        m_s.value(QStringLiteral("select measurename from zolt.measure where measure_id = 101"))
            .toString(),
        QStringLiteral("Штука"));
}

void TstGuidesMeasure::cellEditorTakesNoMoreThanTheField()
{
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        QVERIFY(locate(w, QStringLiteral("Метр")));
        act(w, "actEditRecord")->trigger();
        TKV_DBGridEh *grid = w.body()->grid();
        const QModelIndex index = cell(w, Name);
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // The cell editor is limited to 30 characters. Typing 40 leaves exactly 30.
        QCOMPARE(editor->maxLength(), 30);
        typeText(editor, QString(40, QLatin1Char('x')));
        QCOMPARE(editor->text().size(), 30);
        // Cancel throws the truncated name away, so "Метр" stays as it was for the tests after.
        pressNav(w, nbCancel);
        act(w, "actClose")->trigger();
    });
    PickMeasure(QVariant(), 0);
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstGuidesMeasure::sortMarkersAndFreshStart()
{
    // The expected order by name, ascending. Other units such as "Литр (дм3)" or "рулон" may lie
    // between them, which inOrder allows.
    const QStringList byName = {QStringLiteral("Килограмм"), QStringLiteral("Метр"),
                                QStringLiteral("Штука")};
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        TKV_DBGridEh *grid = w.body()->grid();
        QVERIFY(inOrder(values(w.list(), Name), byName));
        // Clearing first leaves SHORTNAME as the only sort key.
        grid->clearSortMarkers();
        grid->setSortMarker(QStringLiteral("SHORTNAME"), smDownEh);
        // Short names in descending order: шт, м, кг.
        QVERIFY(inOrder(values(w.list(), QStringLiteral("SHORTNAME")),
                        {QStringLiteral("шт"), QStringLiteral("м"), QStringLiteral("кг")}));
        act(w, "actClose")->trigger();
    });
    PickMeasure(QVariant(), 0);
    // On a second opening the sort chosen in the first is gone. The list is sorted by name
    // ascending again, with SHORTNAME unmarked.
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        TKV_DBGridEh *grid = w.body()->grid();
        QCOMPARE(grid->sortMarker(Name), smUpEh);
        QCOMPARE(grid->sortMarker(QStringLiteral("SHORTNAME")), smNoneEh);
        QVERIFY(inOrder(values(w.list(), Name), byName));
        act(w, "actClose")->trigger();
    });
    PickMeasure(QVariant(), 0);
}

// QTEST_MAIN builds the application and runs the private slots: initTestCase once, and init before
// each test function.
QTEST_MAIN(TstGuidesMeasure)
#include "tst_guides_measure.moc"
