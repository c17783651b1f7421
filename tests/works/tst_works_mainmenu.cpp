// The main window's actions of the composition patterns, after a real sign-in: "Группы
// шаблонов" shows the pattern groups and "Шаблоны состава" the patterns, modally, with
// nothing chosen and choosing enabled; "Объекты строительства" opens the objects as a
// child window, writable, with nothing to choose.

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KvWindowRegistry.h"
#include "ScriptedPrompts.h"
#include "SessionHooks.h"
#include "ShellFixture.h"
#include "StartParams.h"
#include "TestDatabase.h"
#include "WorksRegistration.h"
#include "dmuConstrObject.h"
#include "dmuDM.h"
#include "dmuRDM.h"
#include "frmuConstrObject.h"
#include "frmuMain.h"
#include "frmuPatternGroup.h"
#include "frmuSWPattern.h"
#include "uConstrObjectBody.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TstWorksMainMenu : public QObject, private ShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void actionsShowTheGuides_data();
    void actionsShowTheGuides();
    void objectsOpenAsChildWindow();

private:
    // The scratch database the shell signs in to; initTestCase stops the whole run when it is not
    // valid, and reports its error.
    TestDatabase m_db;
    // Holds the CONNECTIONS file and the s.xml that showShell is given; the directory and its
    // files go away when the fixture is destroyed.
    QTemporaryDir m_dir;
};

void TstWorksMainMenu::initTestCase()
{
    // Qt's test mode points the standard locations at test folders, so the shell's settings are
    // not written to the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
    const QString connections = m_dir.filePath(QStringLiteral("CONNECTIONS"));
    const QString patterns = QStringLiteral(
        "insert into zolt.patterngroup (patterngroup_id, descr) values (1, 'Жилые дома');"
        "insert into zolt.sw_pattern (sw_pattern_id, descr, patterngroup_id) values "
        "(1, 'Дом', 1)");
    QString error;
    // Seeds one pattern group (1) and one pattern (1) in it, so both guides open on a non-empty
    // list.
    QVERIFY2(prepareDatabase(m_db, {patterns}, connections, &error), qPrintable(error));
    registerWorks();
    m_prompts = std::make_unique<ScriptedPrompts>();
    // The callback accepts every dialog the shell shows while starting, which takes the sign-in
    // through; the shell is up once the title below reads DEMO.
    showShell(connections, m_dir.filePath(QStringLiteral("s.xml")),
              [](QDialog *) { return int(QDialog::Accepted); });
    // QTRY_COMPARE polls until the title changes, because the sign-in finishes through the event
    // loop after showShell returns.
    QTRY_COMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
}

void TstWorksMainMenu::cleanupTestCase()
{
    closeShell();
}

void TstWorksMainMenu::actionsShowTheGuides_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("window");
    QTest::newRow("Группы шаблонов") << "actPatternGroupGuide"
                                     << "Группы шаблонов"
                                     << "Справочник групп шаблонов"
                                     << "Справочник Групп шаблонов";
    QTest::newRow("Шаблоны состава") << "actGetSWPattern"
                                     << "Шаблоны состава"
                                     << "Шаблоны заполнения состава изделий"
                                     << "Шаблоны заполнения состава изделий";
}

void TstWorksMainMenu::actionsShowTheGuides()
{
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QString, window);
    // m_main->action is not checked for null; a wrong name in the data table fails on the
    // dereference below rather than with a message.
    QAction *a = m_main->action(action);
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->toolTip(), hint);
    QVERIFY(a->isEnabled());
    bool shown = false;
    // The action opens its guide modally, so the checks run inside this handler while the dialog
    // is showing, before trigger returns.
    m_prompts->onDialog([&](QDialog *dialog) {
        shown = dialog->windowTitle() == window;
        // QVERIFY and QFAIL return from the enclosing function on failure, and that function must
        // return an int, so they are wrapped in a lambda that returns void.
        [&] {
            if (auto *groups = qobject_cast<TfrmPatternGroup *>(dialog)) {
                QVERIFY(groups->list()->Active());
                QVERIFY(groups->list()->CanModify());
                QVERIFY(groups->selectAction()->isEnabled());
                QVERIFY(groups->key().isNull());
            } else if (auto *patterns = qobject_cast<TfrmSWPattern *>(dialog)) {
                QVERIFY(patterns->list()->Active());
                QVERIFY(patterns->list()->CanModify());
                QVERIFY(patterns->selectAction()->isEnabled());
                QVERIFY(patterns->key().isNull());
            } else {
                QFAIL("another window");
            }
        }();
        // Rejecting ends the modal loop, so trigger returns; the dialog's result is handed back as
        // the value the prompts hook expects.
        dialog->reject();
        return dialog->result();
    });
    a->trigger();
    // Stays false if no dialog appeared or its title did not match the row's window column.
    QVERIFY(shown);
    // No message or question came up while the guide opened and closed.
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWorksMainMenu::objectsOpenAsChildWindow()
{
    QAction *a = m_main->action(QStringLiteral("actConstrObject"));
    QCOMPARE(a->text(), QStringLiteral("Объекты строительства"));
    QVERIFY(a->isEnabled());
    // The objects open as a child of the main window, not modally, so the test searches for the
    // window after trigger instead of hooking a dialog.
    a->trigger();
    auto *w = m_main->findChild<TfrmConstrObjectChild *>();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Объекты строительства"));
    QVERIFY(w->body()->list()->Active());
    QVERIFY(w->body()->list()->CanModify());
    // The body has no selection action in this mode, and PickKind 0 below matches it.
    QVERIFY(!w->body()->action(QStringLiteral("actSelectItem")));
    QCOMPARE(w->body()->data()->PickKind(), 0);
    // Leaves the main window with no child windows for the tests that follow.
    QVERIFY(m_main->CloseAllChildWindows());
    QVERIFY(m_prompts->texts().isEmpty());
}

QTEST_MAIN(TstWorksMainMenu)
#include "tst_works_mainmenu.moc"
