// The main window's actions of the composition patterns, after a real sign-in: "Группы
// шаблонов" shows the pattern groups and "Шаблоны састава" the patterns, modally, with
// nothing chosen and choosing enabled; "Объекты строительства" opens the objects as a
// child window, writable, with nothing to choose.

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KvWindowRegistry.h"
#include "ScriptedPrompts.h"
#include "SessionHooks.h"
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

class TstWorksMainMenu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void actionsShowTheGuides_data();
    void actionsShowTheGuides();
    void objectsOpenAsChildWindow();

private:
    TestDatabase m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TDMR> m_dmr;
    std::unique_ptr<TDM> m_dm;
};

void TstWorksMainMenu::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_db.isValid(), qPrintable(m_db.error()));
    const QString connections = m_dir.filePath(QStringLiteral("CONNECTIONS"));
    QVERIFY(!m_db.writeUdl(connections, QStringLiteral("DEMO")).isEmpty());
    QVERIFY(m_db.execAsOwner(QStringLiteral(
        "insert into zolt.patterngroup (patterngroup_id, descr) values (1, 'Жилые дома');"
        "insert into zolt.sw_pattern (sw_pattern_id, descr, patterngroup_id) values "
        "(1, 'Дом', 1)")));
    registerWorks();
    m_prompts = std::make_unique<ScriptedPrompts>();
    // In the program's order: main window, server module, client module; then sign in.
    m_main = std::make_unique<TfrmMain>(StartParams{}, m_dir.filePath(QStringLiteral("s.xml")));
    ConnectionsPath = connections + QLatin1Char('/');
    m_dmr = std::make_unique<TDMR>();
    m_dm = std::make_unique<TDM>(m_dmr.get());
    InstallSessionHooks(*m_dm);
    m_prompts->onDialog([](QDialog *) { return int(QDialog::Accepted); });
    m_main->show();
    QTRY_COMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
}

void TstWorksMainMenu::cleanupTestCase()
{
    m_main.reset();
    m_dm.reset();
    m_dmr.reset();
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
    QTest::newRow("Шаблоны састава") << "actGetSWPattern"
                                     << "Шаблоны састава"
                                     << "Шаблоны заполнения состава изделий"
                                     << "Шаблоны заполнения состава изделий";
}

void TstWorksMainMenu::actionsShowTheGuides()
{
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QString, window);
    QAction *a = m_main->action(action);
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->toolTip(), hint);
    QVERIFY(a->isEnabled());
    bool shown = false;
    m_prompts->onDialog([&](QDialog *dialog) {
        shown = dialog->windowTitle() == window;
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
        dialog->reject();
        return dialog->result();
    });
    a->trigger();
    QVERIFY(shown);
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstWorksMainMenu::objectsOpenAsChildWindow()
{
    QAction *a = m_main->action(QStringLiteral("actConstrObject"));
    QCOMPARE(a->text(), QStringLiteral("Объекты строительства"));
    QVERIFY(a->isEnabled());
    a->trigger();
    auto *w = m_main->findChild<TfrmConstrObjectChild *>();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Объекты строительства"));
    QVERIFY(w->body()->list()->Active());
    QVERIFY(w->body()->list()->CanModify());
    QVERIFY(!w->body()->action(QStringLiteral("actSelectItem")));
    QCOMPARE(w->body()->data()->PickKind(), 0);
    QVERIFY(m_main->CloseAllChildWindows());
    QVERIFY(m_prompts->texts().isEmpty());
}

QTEST_MAIN(TstWorksMainMenu)
#include "tst_works_mainmenu.moc"
