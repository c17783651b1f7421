// The bank-accounts guide driven headless: the bank and organisation ellipsis buttons exist
// only while an account is edited, a bank added inside the bank picker is offered at once,
// deleting an account never asks.

#include "GuideDriver.h"
#include "GuidePickers.h"
#include "GuideTestSession.h"
#include "frmuBankAcc.h"
#include "frmuSimpleGuides.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Finds a tool button of the window by object name; the tests call isHidden on the result
// directly, so each name asked for must exist in the window.
QToolButton *button(QWidget &w, const char *name)
{
    return w.findChild<QToolButton *>(QString::fromLatin1(name));
}

} // namespace

// QtTest runs these slots in declaration order on one database seeded once, so later cases see the
// rows earlier ones added or deleted.
class TstGuidesBankAcc : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void ellipsisButtonsOnlyWhileEditing();
    void bankAddedInThePickerIsOfferedAtOnce();
    void deleteNeverAsks();

private:
    GuideTestSession m_s;
    // Rebuilt in init for every case, so one case's dialog handlers, counters and recorded message
    // texts never leak into the next.
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TstGuidesBankAcc::initTestCase()
{
    QString error;
    QVERIFY2(m_s.open(&error), qPrintable(error));
    // Seeds organisation 11, bank 21 and its two accounts 31 and 32; the cases below locate these
    // keys and read the bank's display text built from its columns.
    QVERIFY(m_s.exec(QStringLiteral(
        "insert into zolt.company (company_id, company_code, company_name) values "
        "(11, '11', 'Альфа');"
        "insert into zolt.bank (bank_id, bank_code, bank_name, adress_street, adress_box, "
        "valid_to) values (21, '153', 'Первый банк', 'Ленина', '1', date '4712-12-31');"
        "insert into zolt.bankacc (bankacc_id, company_id, bank_id, bankacctype_id, bankacc, "
        "valid_to) values (31, 11, 21, 0, '3012000001', date '4712-12-31'),"
        "(32, 11, 21, 0, '3012000002', date '4712-12-31')")));
}

void TstGuidesBankAcc::init()
{
    // The old instance is destroyed before the new one is built, so the two never exist together.
    m_prompts.reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TstGuidesBankAcc::ellipsisButtonsOnlyWhileEditing()
{
    // Only registers the handler; the guide itself opens in PickBankAcc below, which runs this
    // lambda while the window is modal.
    onGuide<TfrmBankAcc>(*m_prompts, [&](TfrmBankAcc &w) {
        QVERIFY(!w.body()->searchBox());
        // The bank lookup joins name, code, street and box with spaces: row 21 gives "Первый банк
        // 153 Ленина 1".
        QCOMPARE(current(w, QStringLiteral("L_Bank")), QStringLiteral("Первый банк 153 Ленина 1"));
        QVERIFY(button(w, "btnGetBank")->isHidden());
        QVERIFY(button(w, "btnGetCompany")->isHidden());
        // Choosing while browsing does nothing: no picker opens.
        act(w, "actGetBank")->trigger();
        act(w, "actGetCompany")->trigger();
        // The one window counted is the guide itself, so neither action opened a picker while
        // browsing.
        QCOMPARE(m_prompts->dialogsRun, 1);

        act(w, "actEditRecord")->trigger();
        QVERIFY(!button(w, "btnGetBank")->isHidden());
        QVERIFY(!button(w, "btnGetCompany")->isHidden());
        // Cancelling the edit returns to browsing, which hides the buttons again.
        pressNav(w, nbCancel);
        QVERIFY(button(w, "btnGetBank")->isHidden());
        act(w, "actClose")->trigger();
    });
    // The guide was closed rather than a row chosen, so the picker returns 0.
    QCOMPARE(PickBankAcc(0, 0).toInt(), 0);
}

void TstGuidesBankAcc::bankAddedInThePickerIsOfferedAtOnce()
{
    QVariant newBank;
    onGuide<TfrmBankAcc>(*m_prompts, [&](TfrmBankAcc &w) {
        // Inserting counts as editing, so the bank button is shown.
        act(w, "actInsertRecord")->trigger();
        QVERIFY(!button(w, "btnGetBank")->isHidden());
        // Registered before the click below so the bank picker that click opens modally is driven
        // here; it nests because the picker opens while the account guide is still modal.
        onGuide<TfrmBank>(*m_prompts, [&](TfrmBank &banks) {
            QVERIFY(act(banks, "actSelectItem")->isEnabled());
            act(banks, "actInsertRecord")->trigger();
            QVERIFY(setCell(banks, QStringLiteral("BANK_CODE"), QStringLiteral("777")));
            QVERIFY(setCell(banks, QStringLiteral("BANK_NAME"), QStringLiteral("Новый банк")));
            pressNav(banks, nbPost);
            // Read after posting, when the new row carries its key.
            newBank = banks.list()->FieldValue(QStringLiteral("BANK_ID"));
            act(banks, "actSelectItem")->trigger();
        });
        QTest::mouseClick(button(w, "btnGetBank"), Qt::LeftButton);
        QVERIFY(!newBank.isNull());
        QCOMPARE(w.list()->FieldValue(QStringLiteral("BANK_ID")).toLongLong(),
                 newBank.toLongLong());
        auto *banks = w.findChild<QComboBox *>(QStringLiteral("cbxBank"));
        // The new bank has no street or box, so those parts are empty and leave two trailing
        // spaces after the code.
        QCOMPARE(banks->currentText(), QStringLiteral("Новый банк 777  "));
        // An account belongs to an organisation: chosen in its drop-down.
        auto *companies = w.findChild<QComboBox *>(QStringLiteral("cbxCompany"));
        const int alpha = companies->findText(QStringLiteral("Альфа"));
        QVERIFY(alpha >= 0);
        companies->setCurrentIndex(alpha);
        // setCurrentIndex does not emit activated, which fires only on a user's choice, so it is
        // emitted by hand as a pick from the list would.
        Q_EMIT companies->activated(alpha);
        typeText(w.findChild<QLineEdit *>(QStringLiteral("edtBankAcc")),
                 QStringLiteral("3012000003"));
        pressNav(w, nbPost);
        act(w, "actClose")->trigger();
    });
    // Opens the account guide so the handler above runs; its result is not needed.
    PickBankAcc(0, 0);
    // No message box was shown at all; on failure the texts that were shown become the message.
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join(QLatin1Char('\n'))));
    // The account stored under the typed number points to the bank created inside the picker.
    QCOMPARE(m_s.value(QStringLiteral("select bank_id from zolt.bankacc where bankacc = "
                                      "'3012000003'"))
                 .toLongLong(),
             newBank.toLongLong());
    QVERIFY(m_prompts->texts().isEmpty());
}

void TstGuidesBankAcc::deleteNeverAsks()
{
    onGuide<TfrmBankAcc>(*m_prompts, [&](TfrmBankAcc &w) {
        QVERIFY(w.list()->Locate(QStringLiteral("BANKACC_ID"), 32));
        act(w, "actDeleteRecord")->trigger();
        QVERIFY(
            !values(w.list(), QStringLiteral("BANKACC")).contains(QStringLiteral("3012000002")));
        act(w, "actClose")->trigger();
    });
    PickBankAcc(0, 0);
    QVERIFY(m_prompts->texts().isEmpty());
    // The test takes an invalid value as no row found: account 32 is deleted from the database,
    // not only from the list.
    QVERIFY(!m_s.value(QStringLiteral("select bankacc_id from zolt.bankacc where bankacc_id = 32"))
                 .isValid());
}

QTEST_MAIN(TstGuidesBankAcc)
#include "tst_guides_bankacc.moc"
