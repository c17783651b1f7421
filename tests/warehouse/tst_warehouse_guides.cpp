// The ware groups and ware kinds guides as the main window opens them (child windows), with
// the sub-kind panel: codes of new rows, the delete checks in their order, the sub-kinds' new
// row and measure picker, read-only opening and the question on close.

#include "GuideDriver.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_GridTitle.h"
#include "KvChildWindow.h"
#include "WareTestData.h"
#include "frmuSimpleGuides.h"
#include "frmuWareGroup.h"
#include "frmuWareKind.h"
#include "uSubWareKindPanel.h"

#include <QMenu>
#include <QtTest>

#include <memory>

namespace {

// Opens a guide child window on the session as the main window does, with its parameter.
template <class W>
std::unique_ptr<W> openGuide(KvSession &session, int parameter = 1)
{
    // Delete-on-close is turned off so that the unique_ptr stays the owner.
    // readOnlyAndQuestionOnClose reads the panel after close(). The activation event carries the
    // parameter: 0 opens the window read-only, 1 opens it editable.
    auto window = std::make_unique<W>(session);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    KvMessageEvent activate(UM_CHILD_ACTIVATE, {}, parameter);
    QCoreApplication::sendEvent(window.get(), &activate);
    return window;
}

// Looks up the action by object name on the guide's body and returns null if it is not there.
QAction *bodyAction(TGuideChildWindow &w, const char *name)
{
    return w.body()->action(QString::fromLatin1(name));
}

// Clicks the navigator's own button with the mouse, so posting goes through the button's click
// path.
void pressNavButton(TKV_DBNavigator *nav, TKVNavigateControl button)
{
    QTest::mouseClick(nav->button(button), Qt::LeftButton);
}

} // namespace

class TstWarehouseGuides : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void windowsAsOpened_data();
    void windowsAsOpened();
    void codeOfNewRow_data();
    void codeOfNewRow();
    void deleteChecks_data();
    void deleteChecks();
    void newSubKindAndMeasurePicker();
    void readOnlyAndQuestionOnClose();

private:
    // Recreated for every test in init. It is reset first, so two prompt scripts never exist at
    // once.
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstWarehouseGuides::init()
{
    m_prompts.reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TstWarehouseGuides::windowsAsOpened_data()
{
    QTest::addColumn<bool>("kinds");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("codeHint");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("groups") << false << QStringLiteral("Справочник групп товаров")
                            << QStringList{"Код", "Наименование"}
                            << QStringLiteral("Код для формирования номенклатурного номера")
                            << QStringList{"Инструмент", "Материалы", "Оборудование"};
    QTest::newRow("kinds") << true << QStringLiteral("Справочник видов товаров")
                           << QStringList{"Код", "Наименование вида"}
                           << QStringLiteral("Код, используемый при формировании номенклатурного №")
                           << QStringList{"Кабель", "Ответвитель", "Разветвитель", "Соединитель",
                                          "Усилитель"};
}

void TstWarehouseGuides::windowsAsOpened()
{
    QFETCH(bool, kinds);
    QFETCH(QString, caption);
    QFETCH(QStringList, titles);
    QFETCH(QString, codeHint);
    QFETCH(QStringList, names);
    // Each row opens its own scratch database, and open() reports why it failed.
    WareScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    std::unique_ptr<TGuideChildWindow> w;
    if (kinds)
        w = openGuide<TfrmWareKind>(s.session);
    else
        w = openGuide<TfrmWareGroup>(s.session);
    QCOMPARE(w->windowTitle(), caption);
    TKV_DBGridEh *grid = w->body()->grid();
    QStringList shown;
    for (int c = 0; c < grid->Columns().size(); ++c)
        shown << grid->Title()->caption(c);
    QCOMPARE(shown, titles);
    QCOMPARE(grid->Columns().at(0).Hint, codeHint);
    // Sorted by name at first.
    QCOMPARE(values(w->body()->list(), grid->Columns().at(1).FieldName), names);
    QCOMPARE(bodyAction(*w, "actClose")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWarehouseGuides::codeOfNewRow_data()
{
    QTest::addColumn<bool>("kinds");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("code");
    // Empty tables start the code at 1, while the default fixture gives the next free code, 4. For
    // kinds, the dependent tables are emptied in the listed order, children before their parents,
    // so that warekind can be deleted. The last row expects 7 even though one kind has a null
    // code.
    QTest::newRow("first group") << false
                                 << QStringLiteral("delete from zolt.waretype;"
                                                   "delete from zolt.waregroup")
                                 << 1;
    QTest::newRow("next group") << false << QString() << 4;
    QTest::newRow("first kind") << true
                                << QStringLiteral("delete from zolt.requiredpart;"
                                                  "delete from zolt.sw_patternitem;"
                                                  "delete from zolt.waretype;"
                                                  "delete from zolt.subwarekind;"
                                                  "delete from zolt.warekind")
                                << 1;
    QTest::newRow("next kind, over a null code") << true << QString() << 7;
}

void TstWarehouseGuides::codeOfNewRow()
{
    QFETCH(bool, kinds);
    QFETCH(QString, fixture);
    QFETCH(int, code);
    WareScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    // Rows with an empty fixture also run it, so an empty script must succeed.
    QVERIFY(s.exec(fixture));
    std::unique_ptr<TGuideChildWindow> w;
    if (kinds)
        w = openGuide<TfrmWareKind>(s.session);
    else
        w = openGuide<TfrmWareGroup>(s.session);
    TKV_ClientDataSet *list = w->body()->list();
    bodyAction(*w, "actInsertRecord")->trigger();
    // The new row already carries its FASTCODE before anything is typed.
    QCOMPARE(list->State(), KvDataSetState::Insert);
    QCOMPARE(list->FieldValue(QStringLiteral("FASTCODE")).toInt(), code);
    const QString nameField = kinds ? QStringLiteral("WAREKIND_NAME") : "WAREGROUPNAME";
    QVERIFY(list->FieldByName(nameField)->setValue(QStringLiteral("Новая")));
    // Posting through the navigator must store the same code that was proposed.
    pressNavButton(w->body()->navigator(), nbPost);
    const QString table = kinds ? QStringLiteral("warekind") : "waregroup";
    QCOMPARE(s.value(QStringLiteral("select fastcode from zolt.%1 where %2 = 'Новая'")
                         .arg(table, nameField))
                 .toInt(),
             code);
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWarehouseGuides::deleteChecks_data()
{
    // One row per case in the order the checks run; an empty warning: no reference, the
    // question is asked and Yes deletes.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("remaining");
    // Window tags and queries are Latin-1, while names and warnings are Cyrillic and are read as
    // UTF-8.
    const auto row = [](const char *tag, const char *window, const char *name, const char *text,
                        const char *remaining) {
        QTest::newRow(tag) << QString::fromLatin1(window) << QString::fromUtf8(name)
                           << QString::fromUtf8(text) << QString::fromLatin1(remaining);
    };
    row("group used by a ware", "group", "Материалы",
        "\"Материалы\" удалить нельзя, т.к. есть ссылка из номенклатурного справочника",
        "select count(*) from zolt.waregroup where waregroup_id = 1");
    row("unused group", "group", "Инструмент", "",
        "select count(*) from zolt.waregroup where waregroup_id = 3");
    // "Кабель" is referenced both by wares and by sub-kinds, yet the nomenclature warning is
    // shown, so that check runs before the sub-kind check.
    row("kind used by wares and sub-kinds", "kind", "Кабель",
        "\"Кабель\" удалить нельзя, т.к. есть ссылка из номенклатурного справочника",
        "select count(*) from zolt.warekind where warekind_id = 1");
    row("kind with sub-kinds, no wares", "kind", "Ответвитель",
        "\"Ответвитель\" удалить нельзя, т.к. есть ссылка из Справочника подвидов",
        "select count(*) from zolt.warekind where warekind_id = 2");
    row("unused kind", "kind", "Разветвитель", "",
        "select count(*) from zolt.warekind where warekind_id = 3");
    // Sub-kind 11 is referenced both by the composition and by a pattern, and the composition
    // warning wins. This shows that the composition check runs first.
    row("sub-kind required by an object and a pattern", "subkind", "Кабель магистральный",
        "\"Кабель магистральный\" удалить нельзя, т.к. есть ссылка из состава изделий",
        "select count(*) from zolt.subwarekind where subwarekind_id = 11");
    row("sub-kind in a pattern", "subkind", "Кабель абонентский",
        "\"Кабель абонентский\" удалить нельзя, т.к. есть ссылка из шаблонов состава",
        "select count(*) from zolt.subwarekind where subwarekind_id = 12");
    row("unused sub-kind", "subkind", "Кабель лишний", "",
        "select count(*) from zolt.subwarekind where subwarekind_id = 13");
}

void TstWarehouseGuides::deleteChecks()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, warning);
    QFETCH(QString, remaining);
    WareScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));

    std::unique_ptr<TGuideChildWindow> w;
    TKV_ClientDataSet *list = nullptr;
    QAction *deleteAction = nullptr;
    QWidget *focusAfter = nullptr;
    if (window == QLatin1String("group")) {
        w = openGuide<TfrmWareGroup>(s.session);
        list = w->body()->list();
        QVERIFY(list->Locate(QStringLiteral("WAREGROUPNAME"), name));
        deleteAction = bodyAction(*w, "actDeleteRecord");
    } else {
        auto kinds = openGuide<TfrmWareKind>(s.session);
        list = kinds->body()->list();
        // The kind "Кабель" must be current, because the panel lists only that kind's sub-kinds.
        // The panel's delete action is looked up under its name exactly as spelled. The window is
        // activated so that the focus check at the end can succeed.
        if (window == QLatin1String("subkind")) {
            QVERIFY(list->Locate(QStringLiteral("WAREKIND_NAME"), QStringLiteral("Кабель")));
            list = kinds->subKinds()->list();
            QVERIFY(list->Locate(QStringLiteral("DESCR"), name));
            deleteAction = kinds->subKinds()->findChild<QAction *>("actDeleteSubWarwKind");
            focusAfter = kinds->subKinds()->grid();
            kinds->activateWindow();
        } else {
            QVERIFY(list->Locate(QStringLiteral("WAREKIND_NAME"), name));
            deleteAction = bodyAction(*kinds, "actDeleteRecord");
        }
        // Moving the window into w keeps it alive until the end of the test.
        w = std::move(kinds);
    }
    const int rows = list->RecordCount();
    // Yes is queued for the question. In a warning case only the warning is shown, and no row is
    // deleted.
    m_prompts->answer(Prompts::Yes);
    deleteAction->trigger();
    if (warning.isEmpty()) {
        QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Удалять запись? ") + name});
        QCOMPARE(s.count(remaining), 0);
        QCOMPARE(list->RecordCount(), rows - 1);
    } else {
        QCOMPARE(m_prompts->texts(), QStringList{warning});
        QCOMPARE(m_prompts->shown().constFirst().kind, Prompts::Kind::Warning);
        QCOMPARE(s.count(remaining), 1);
        QCOMPARE(list->RecordCount(), rows);
    }
    // After deleting a sub-kind the focus is back in the sub-kind grid.
    if (focusAfter && warning.isEmpty())
        QTRY_COMPARE(QApplication::focusWidget(), focusAfter);
}

void TstWarehouseGuides::newSubKindAndMeasurePicker()
{
    WareScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    auto w = openGuide<TfrmWareKind>(s.session);
    TKV_ClientDataSet *kinds = w->body()->list();
    TSubWareKindPanel *panel = w->subKinds();
    TKV_ClientDataSet *subKinds = panel->list();
    QVERIFY(kinds->Locate(QStringLiteral("WAREKIND_NAME"), QStringLiteral("Кабель")));
    QCOMPARE(values(subKinds, QStringLiteral("DESCR")),
             (QStringList{"Кабель абонентский", "Кабель лишний", "Кабель магистральный"}));
    // The sub-kind navigator is vertical and shows exactly these five buttons.
    QCOMPARE(panel->navigator()->Kind(), dbnVertical);
    QVERIFY(panel->navigator()->VisibleControls() ==
            TKVNavigateControls({nbPost, nbCancel, nbInsert, nbDelete, nbEdit}));
    // Each sub-kind action is checked for its text and shortcut, and must also be in the panel's
    // popup menu.
    const struct
    {
        const char *name;
        const char *text;
        QKeySequence shortcut;
    } actions[] = {
        {"actInsertSubWareKind", "Добавить запись", QKeySequence(Qt::Key_Insert)},
        {"actEditSubWareKind", "Корректировка", QKeySequence(Qt::Key_F2)},
        {"actDeleteSubWarwKind", "Удалить запись", QKeySequence(Qt::CTRL | Qt::Key_Delete)}};
    for (const auto &a : actions) {
        QAction *action = panel->findChild<QAction *>(QString::fromLatin1(a.name));
        QVERIFY2(action, a.name);
        QCOMPARE(action->text(), QString::fromUtf8(a.text));
        QCOMPARE(action->shortcut(), a.shortcut);
        QVERIFY(panel->popupMenu()->actions().contains(action));
    }

    // A new sub-kind: a free key (the sequence's value is taken), the kind, measure 1 and
    // the kind's name to start from; the focus goes to the sub-kind grid.
    w->activateWindow();
    panel->findChild<QAction *>("actInsertSubWareKind")->trigger();
    QCOMPARE(subKinds->State(), KvDataSetState::Insert);
    // The expected key 22 is the value the sequence supplies here.
    QCOMPARE(subKinds->FieldValue(QStringLiteral("SUBWAREKIND_ID")).toInt(), 22);
    QCOMPARE(subKinds->FieldValue(QStringLiteral("WAREKIND_ID")).toInt(), 1);
    QCOMPARE(subKinds->FieldValue(QStringLiteral("MEASURE_ID")).toInt(), 1);
    QCOMPARE(subKinds->FieldValue(QStringLiteral("DESCR")).toString(), QStringLiteral("Кабель"));
    QCOMPARE(subKinds->FieldValue(QStringLiteral("L_Measure")).toString(), QStringLiteral("м"));
    QTRY_COMPARE(QApplication::focusWidget(), panel->grid());

    // The ellipsis of the measure opens the measure picker on the row's measure.
    QVariant shownOn;
    // The picker records the key it was opened on, then selects "шт" through its select action.
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &picker) {
        shownOn = picker.key();
        QVERIFY(picker.list()->Locate(QStringLiteral("SHORTNAME"), QStringLiteral("шт")));
        act(picker, "actSelectItem")->trigger();
    });
    // Emitting the grid's edit-button signal for L_Measure does what clicking the ellipsis would
    // do.
    Q_EMIT panel->grid()->editButtonClick(QStringLiteral("L_Measure"));
    // The picker opened on measure 1. After the choice the row shows "шт", which is stored as
    // measure 2.
    QCOMPARE(shownOn.toInt(), 1);
    QCOMPARE(subKinds->FieldValue(QStringLiteral("L_Measure")).toString(), QStringLiteral("шт"));
    // The two adjacent literals join into "Кабель связи".
    QVERIFY(subKinds->FieldByName(QStringLiteral("DESCR"))
                ->setValue(QStringLiteral("Кабель "
                                          "связи")));
    pressNavButton(panel->navigator(), nbPost);
    QCOMPARE(s.value(QStringLiteral("select concat(warekind_id, ':', measure_id, ':', descr) "
                                    "from zolt.subwarekind where subwarekind_id = 22"))
                 .toString(),
             QStringLiteral("1:2:Кабель связи"));

    // Outside edit state the ellipsis does nothing.
    Q_EMIT panel->grid()->editButtonClick(QStringLiteral("L_Measure"));
    QCOMPARE(m_prompts->dialogsRun, 1);
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWarehouseGuides::readOnlyAndQuestionOnClose()
{
    WareScratch s;
    QString error;
    QVERIFY2(s.open(&error), qPrintable(error));
    // Parameter 0 makes both lists unmodifiable and disables both insert actions.
    auto w = openGuide<TfrmWareKind>(s.session, 0);
    TSubWareKindPanel *panel = w->subKinds();
    QVERIFY(!w->body()->list()->CanModify());
    QVERIFY(!panel->list()->CanModify());
    QVERIFY(!bodyAction(*w, "actInsertRecord")->isEnabled());
    QVERIFY(!panel->findChild<QAction *>("actInsertSubWareKind")->isEnabled());

    // Opened again from the menu: editable; a sub-kind left in edit state is asked about on
    // close, and No discards it.
    KvMessageEvent editable(UM_CHILD_ACTIVATE, {}, 1);
    QCoreApplication::sendEvent(w.get(), &editable);
    QVERIFY(panel->list()->CanModify());
    QVERIFY(w->body()->list()->Locate(QStringLiteral("WAREKIND_NAME"), QStringLiteral("Кабель")));
    // The sub-kind is left in edit state with a changed DESCR. On close the save question is
    // answered No, so the change is discarded, the panel's list is closed, and no 'Иное' row is
    // stored.
    panel->EditRecord();
    QVERIFY(panel->list()->FieldByName(QStringLiteral("DESCR"))->setValue(QStringLiteral("Иное")));
    m_prompts->answer(Prompts::No);
    QVERIFY(w->close());
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Данные изменены, записать?")});
    QVERIFY(!panel->list()->Active());
    QCOMPARE(s.count(QStringLiteral("select count(*) from zolt.subwarekind where descr = 'Иное'")),
             0);
}

QTEST_MAIN(TstWarehouseGuides)
#include "tst_warehouse_guides.moc"
