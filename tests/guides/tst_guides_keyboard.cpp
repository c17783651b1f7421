// The guides at the keyboard, driven headless: shortcuts wherever the window has the focus,
// Ctrl+F selecting the text searched last, the search by the sorted column and by any shown
// column, lists sorted by name, and the refresh that reloads looked-up columns.

#include "GuideDriver.h"
#include "GuidePickers.h"
#include "GuideTestSession.h"
#include "frmuBankAcc.h"
#include "frmuSimpleGuides.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// Each test opens a guide window through onGuide, works it with keys and actions, and closes it
// with actClose.
class TstGuidesKeyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void shortcutsWorkWhereverTheWindowHasFocus();
    void ctrlFSelectsTheSearchText();
    void banksOpenSortedAndFoundByAnyShownText_data();
    void banksOpenSortedAndFoundByAnyShownText();
    void refreshReloadsLookedUpColumns();

private:
    GuideTestSession m_s;
    // Rebuilt in init before every test, so the texts checked belong to that test alone.
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstGuidesKeyboard::initTestCase()
{
    QString error;
    QVERIFY2(m_s.open(&error), qPrintable(error));
    // Two units, organisation 11, three banks valid with no end, and account 31 of organisation 11
    // at bank 21, which the refresh test renames.
    QVERIFY(m_s.exec(QStringLiteral(
        "insert into zolt.measure (measure_id, shortname, measurename) values "
        "(101, 'шт', 'Штука'), (102, 'м', 'Метр');"
        "insert into zolt.company (company_id, company_code, company_name) values "
        "(11, '11', 'Альфа');"
        "insert into zolt.bank (bank_id, bank_code, bank_name, adress_street, valid_to) values "
        "(21, '153001749', 'ЗАО \"Минский промышленный банк\"', 'Мясникова', "
        "date '4712-12-31'),"
        "(22, '151501661', 'ОАО \"Гомельский коммерческий банк\"', 'Ленина', "
        "date '4712-12-31'),"
        "(23, '151501602', 'ОАО \"Полесский банк развития\"', 'Победы', date '4712-12-31');"
        "insert into zolt.bankacc (bankacc_id, company_id, bank_id, bankacctype_id, bankacc, "
        "valid_to) values (31, 11, 21, 0, '3012000001', date '4712-12-31')")));
}

void TstGuidesKeyboard::init()
{
    // Resetting first destroys the old object before the new one is built, so two never exist at
    // once.
    m_prompts.reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TstGuidesKeyboard::shortcutsWorkWhereverTheWindowHasFocus()
{
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Edit and post to leave the window in the state it has after a save, then give the focus
        // to the window itself.
        QVERIFY(w.list()->Locate(QStringLiteral("MEASURENAME"), QStringLiteral("Метр")));
        // After a save the focus may rest on the window itself, outside its controls.
        act(w, "actEditRecord")->trigger();
        pressNav(w, nbPost);
        w.setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), &w);
        // Ctrl+Delete still reaches the window's action, which asks before deleting and names the
        // current row.
        QTest::keyClick(&w, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Удалять запись? Метр")});
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), w.body()->searchBox());
        act(w, "actClose")->trigger();
    });
    PickMeasure(QVariant(), 0);
}

void TstGuidesKeyboard::ctrlFSelectsTheSearchText()
{
    onGuide<TfrmMeasure>(*m_prompts, [&](TfrmMeasure &w) {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLineEdit *box = w.body()->searchBox();
        // Types "шт", moves the focus to the grid, then presses Ctrl+F there. The box must take
        // the focus with its text selected.
        typeText(box, QStringLiteral("шт"));
        w.body()->grid()->setFocus();
        QTest::keyClick(w.body()->grid(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->selectedText(), QStringLiteral("шт"));
        // What is typed next replaces the text searched last.
        QTest::keyClick(box, Qt::Key_M);
        QCOMPARE(box->text(), QStringLiteral("m"));
        act(w, "actClose")->trigger();
    });
    PickMeasure(QVariant(), 0);
}

void TstGuidesKeyboard::banksOpenSortedAndFoundByAnyShownText_data()
{
    // Each row gives the typed text and the BANK_NAME of the row it must find. An empty found
    // expects the box's text to turn red.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // BANK_NAME of the current row; empty: box red
    QTest::newRow("the beginning of the name")
        << QStringLiteral("зао") << QStringLiteral("ЗАО \"Минский промышленный банк\"");
    QTest::newRow("a word inside the name, any letter case")
        << QStringLiteral("гомельский") << QStringLiteral("ОАО \"Гомельский коммерческий банк\"");
    // Codes 151501661 (bank 22) and 151501602 (bank 23) both contain "1515016". The search stops
    // at the first match in name order, bank 22.
    QTest::newRow("the code") << QStringLiteral("1515016")
                              << QStringLiteral("ОАО \"Гомельский коммерческий банк\"");
    QTest::newRow("the street") << QStringLiteral("победы")
                                << QStringLiteral("ОАО \"Полесский банк развития\"");
    QTest::newRow("nothing") << QStringLiteral("Витебск") << QString();
}

void TstGuidesKeyboard::banksOpenSortedAndFoundByAnyShownText()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    onGuide<TfrmBank>(*m_prompts, [&](TfrmBank &w) {
        // The list opens sorted ascending by BANK_NAME, with the marker showing on that column.
        QCOMPARE(w.body()->grid()->sortMarker(QStringLiteral("BANK_NAME")), smUpEh);
        QCOMPARE(values(w.list(), QStringLiteral("BANK_NAME")),
                 (QStringList{QStringLiteral("ЗАО \"Минский промышленный банк\""),
                              QStringLiteral("ОАО \"Гомельский коммерческий банк\""),
                              QStringLiteral("ОАО \"Полесский банк развития\"")}));
        QLineEdit *box = w.body()->searchBox();
        typeText(box, typed);
        // Red text marks a search with no match. In that case the current row is not compared.
        const bool red = box->palette().color(QPalette::Text) == QColor(Qt::red);
        QCOMPARE(red, found.isEmpty());
        if (!found.isEmpty())
            QCOMPARE(current(w, QStringLiteral("BANK_NAME")), found);
        act(w, "actClose")->trigger();
    });
    PickBank(0, 0);
}

void TstGuidesKeyboard::refreshReloadsLookedUpColumns()
{
    onGuide<TfrmBankAcc>(*m_prompts, [&](TfrmBankAcc &w) {
        // Bank 21 is looked up into the account's L_Bank column.
        QVERIFY(w.list()->Locate(QStringLiteral("BANKACC_ID"), 31));
        QVERIFY(current(w, QStringLiteral("L_Bank")).startsWith(QStringLiteral("ЗАО")));
        // Another user renames the bank; the refresh shows it.
        QVERIFY(m_s.exec(QStringLiteral("update zolt.bank set bank_name = 'Белинвестбанк' "
                                        "where bank_id = 21")));
        pressNav(w, nbRefresh);
        // The row is found again after the refresh before its looked-up text is read.
        QVERIFY(w.list()->Locate(QStringLiteral("BANKACC_ID"), 31));
        // The new name shows, so the refresh reloads the looked-up columns as well as the
        // account's own rows.
        QVERIFY2(current(w, QStringLiteral("L_Bank")).startsWith(QStringLiteral("Белинвестбанк")),
                 qPrintable(current(w, QStringLiteral("L_Bank"))));
        act(w, "actClose")->trigger();
    });
    PickBankAcc(0, 0);
    // The whole pass must show no prompt.
    QVERIFY(m_prompts->texts().isEmpty());
}

QTEST_MAIN(TstGuidesKeyboard)
#include "tst_guides_keyboard.moc"
