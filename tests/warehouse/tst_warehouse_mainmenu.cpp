// The main window's actions of the warehouse, after a real sign-in: "Группы товаров" and
// "Вид товара" open their child windows (editable, listed in the window menu), "Номенклатура"
// shows the nomenclature modally with no ware chosen, "Склад" the card window for browsing.

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KvWindowRegistry.h"
#include "ScriptedPrompts.h"
#include "SessionHooks.h"
#include "ShellFixture.h"
#include "StartParams.h"
#include "TestDatabase.h"
#include "WarehouseRegistration.h"
#include "dmuDM.h"
#include "dmuRDM.h"
#include "frmuMain.h"
#include "frmuWareCard.h"
#include "frmuWareGroup.h"
#include "frmuWareKind.h"
#include "frmuWareType.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives the real main window through ShellFixture, which supplies m_main and m_prompts; all slots
// share one shell opened once in initTestCase, so each test must leave the MDI area empty and no
// dialog pending for the next.
class TstWarehouseMainMenu : public QObject, private ShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void actionsOpenTheWindows_data();
    void actionsOpenTheWindows();
    void nomenclatureIsModal();
    void wareCardsForBrowsing();

private:
    // Looks an action up by object name on the main window; a missing name gives whatever
    // m_main->action returns, and the tests dereference it directly.
    QAction *act(const QString &name) const { return m_main->action(name); }

    TestDatabase m_db;
    // Holds the connections file and the settings file for the whole run; both disappear with the
    // directory when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TstWarehouseMainMenu::initTestCase()
{
    // Qt's test mode redirects standard locations to test directories, so settings written by the
    // shell do not land in the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
    const QString connections = m_dir.filePath(QStringLiteral("CONNECTIONS"));
    QString error;
    // The connections file must exist before showShell reads it; registerWarehouse then has to run
    // before the shell builds its menus.
    QVERIFY2(prepareDatabase(m_db, {}, connections, &error), qPrintable(error));
    registerWarehouse();
    m_prompts = std::make_unique<ScriptedPrompts>();
    // The dialog callback accepts every dialog, which lets the sign-in pass without input; the
    // title check below then waits until the session is up.
    showShell(connections, m_dir.filePath(QStringLiteral("s.xml")),
              [](QDialog *) { return int(QDialog::Accepted); });
    QTRY_COMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
}

void TstWarehouseMainMenu::cleanupTestCase()
{
    closeShell();
}

void TstWarehouseMainMenu::actionsOpenTheWindows_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("window");
    QTest::newRow("Группы товаров") << "actWareGroupGuide"
                                    << "Группы товаров"
                                    << "Справочник групп товаров"
                                    << "frmWareGroup";
    QTest::newRow("Вид товара") << "actWareKindGuide"
                                << "Вид товара"
                                << "Вид товара"
                                << "frmWareKind";
}

void TstWarehouseMainMenu::actionsOpenTheWindows()
{
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QString, window);
    QAction *a = act(action);
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->toolTip(), hint);
    QVERIFY(a->isEnabled());
    // Triggering is synchronous for the window itself, so the new window is already the active
    // subwindow when the next line runs.
    a->trigger();
    QMdiSubWindow *sub = m_main->mdiArea()->activeSubWindow();
    QVERIFY(sub);
    auto *guide = qobject_cast<TGuideChildWindow *>(sub->widget());
    QVERIFY(guide);
    QCOMPARE(guide->objectName(), window);
    // From the main menu: editable, open and sorted by name.
    QVERIFY(guide->body()->list()->Active());
    QVERIFY(guide->body()->list()->CanModify());
    QVERIFY(!guide->body()->list()->IsEmpty());
    // The close action closes the window and its frame.
    guide->body()->action(QStringLiteral("actClose"))->trigger();
    // QTRY because closing the subwindow can finish only after pending events are processed; an
    // empty list also keeps the next data row's activeSubWindow unambiguous.
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    // No prompt text recorded means opening and closing raised no message box.
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWarehouseMainMenu::nomenclatureIsModal()
{
    QAction *a = act(QStringLiteral("actWareType"));
    QCOMPARE(a->text(), QStringLiteral("Номенклатура"));
    QCOMPARE(a->toolTip(), QStringLiteral("Номенклатура товаров"));
    bool shown = false;
    // The handler runs while the action's modal dialog is shown; the immediately called void
    // lambda lets QVERIFY use its plain return inside a handler that must return an int, and a
    // failure is still recorded.
    m_prompts->onDialog([&](QDialog *dialog) {
        auto *w = qobject_cast<TfrmWareType *>(dialog);
        shown = w != nullptr;
        if (w) {
            [&] {
                QVERIFY(w->list()->Active());
                QVERIFY(w->key().isNull());
                QVERIFY(w->selectAction()->isEnabled());
            }();
        }
        // Rejecting and returning the result closes the modal loop, so trigger returns and shown
        // can be checked.
        dialog->reject();
        return dialog->result();
    });
    a->trigger();
    QVERIFY(shown);
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWarehouseMainMenu::wareCardsForBrowsing()
{
    QAction *a = act(QStringLiteral("actWareCard"));
    QCOMPARE(a->text(), QStringLiteral("Склад"));
    QCOMPARE(a->toolTip(), QStringLiteral("Картотека товаров на складах"));
    QVERIFY(m_db.execAsOwner(QStringLiteral("insert into zolt.storageplace (storageplace_id, "
                                            "storename) values (1, 'Основной'), (2, 'Дальний')")));
    // Config id 1 names 'Основной'; since 'Дальний' sorts first by name, a box showing 'Основной'
    // proves the config value chose the store.
    QVERIFY(DM->cdsMainCFG()->FieldByName(QStringLiteral("STORAGE_PLACE_ID"))->setValue(1));
    bool shown = false;
    m_prompts->onDialog([&](QDialog *dialog) {
        auto *w = qobject_cast<TfrmWareCard *>(dialog);
        shown = w != nullptr;
        if (w) {
            [&] {
                QVERIFY(w->cards()->Active());
                QVERIFY(!w->action(QStringLiteral("actSelectItem"))->isEnabled());
                // On the user's working storage place, not the first by name.
                QCOMPARE(w->storeBox()->currentText(), QStringLiteral("Основной"));
            }();
        }
        dialog->reject();
        return dialog->result();
    });
    a->trigger();
    QVERIFY(shown);
    QVERIFY(m_prompts->texts().isEmpty());
}

QTEST_MAIN(TstWarehouseMainMenu)
#include "tst_warehouse_mainmenu.moc"
