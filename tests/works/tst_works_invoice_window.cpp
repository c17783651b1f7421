// The invoice window after a real sign-in, driven as a user would: the road of one issue
// ("Накладные на отгрузку", a new invoice for a "Участок", two items through "Подбор состава
// накладной", saved), the refusals of an invoice without an object, the printed invoice read
// back from its PDF with its total in words, and the demonstration data's invoice printed with
// every value filled.

#include "AppVars.h"
#include "DocPrintDriver.h"
#include "GuideDriver.h"
#include "InvoiceTestData.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_SumInWords.h"
#include "KvWindowRegistry.h"
#include "PdfText.h"
#include "ScriptedPrompts.h"
#include "SessionHooks.h"
#include "ShellFixture.h"
#include "StartParams.h"
#include "StoreOrderTestData.h"
#include "TestDatabase.h"
#include "WareTestData.h"
#include "WorksRegistration.h"
#include "dmuConstrObjInvoice.h"
#include "dmuConstrObjPackage.h"
#include "dmuDM.h"
#include "dmuRDM.h"
#include "frmuConstrObjInvoice.h"
#include "frmuConstrObjPackage.h"
#include "frmuConstrObject.h"
#include "frmuMain.h"
#include "frmuReportPreview.h"
#include "uDocListPage.h"
#include "uDocPage.h"
#include "uPeriodActions.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The quantity dialog of "Выбор": checks the offered quantity, types another (unless empty).
void onQuantity(ScriptedPrompts &prompts, const QString &offered, const QString &typed)
{
    onGuide<TfrmIssueQuantity>(prompts, [offered, typed](TfrmIssueQuantity &d) {
        // QCOMPARE returns from the function it sits in, so the check runs in its own immediately
        // called lambda; a failed compare then ends only this block and the dialog is still
        // accepted below, instead of being left open.
        [&] { QCOMPARE(d.quantityEdit()->text(), offered); }();
        if (!typed.isEmpty())
            d.quantityEdit()->setText(typed);
        d.accept();
    });
}

} // namespace

// Each test slot builds a fresh case through the private fixture, signs in with the listed fixture
// scripts, opens the invoice window from the main menu and drives it through actions, guide
// handlers and scripted prompt answers. Results are checked both on the widgets and by querying
// the database directly.
class TstWorksInvoiceWindow : public QObject, private CaseShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void roadOfOneIssue();
    void selectionAsksBeforeIssuingMore_data();
    void selectionAsksBeforeIssuingMore();
    void invoiceWithoutObjectIsRefused_data();
    void invoiceWithoutObjectIsRefused();
    void printedTotalInWords_data();
    void printedTotalInWords();
    void demonstrationInvoicePrints();

private:
    TfrmConstrObjInvoice *openWindow();
    // Runs the given SQL through the database helper's owner connection and answers its value as
    // text; the queries below join several columns with concat_ws so one string can be compared.
    QString owner(const QString &sql) const { return m_db->valueAsOwner(sql).toString(); }
    // Prints the current invoice to a PDF and answers its text (blanks simplified).
    QString printed(TfrmConstrObjInvoice *w, const QString &pdf);
};

// Standard paths are switched to test mode before anything is registered, so settings written by
// the windows stay out of the user's own locations.
void TstWorksInvoiceWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    registerWorks();
}

// Every case starts from a new database; a failed connection stops the case with the helper's
// error text.
void TstWorksInvoiceWindow::init()
{
    newCase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Nothing kept from earlier runs (placement, the list's layout).
    forgetPlacements({"frmConstrObjInvoice"});
}

void TstWorksInvoiceWindow::cleanup()
{
    closeCase();
}

TfrmConstrObjInvoice *TstWorksInvoiceWindow::openWindow()
{
    return openFromMenu<TfrmConstrObjInvoice>("actConstrObjInvoiceList");
}

// Delegates to the shared print helper, which needs the main window's MDI area to find the
// preview; the answer is the PDF's text with blanks simplified.
QString TstWorksInvoiceWindow::printed(TfrmConstrObjInvoice *w, const QString &pdf)
{
    return printedText(w, m_main->mdiArea(), pdf);
}

void TstWorksInvoiceWindow::roadOfOneIssue()
{
    QVERIFY(signInForDocuments(
        {WareScratch::NomenclatureFixture, StoreOrderFixture, InvoiceFixture, DemoConfiguration}));
    TfrmConstrObjInvoice *w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("frmConstrObjInvoice"));
    QCOMPARE(w->property("helpContext").toInt(), 7200);
    QVERIFY(w->parentWidget()->isMaximized());
    // The default period runs from the first day of the current month to its last day, and the
    // list window's title carries that period's caption.
    const QString period =
        PeriodCaption(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1),
                      LastDayOfMonth(QDate::currentDate()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Накладные отгрузки ") + period);

    // A new invoice with the defaults; no object yet, so no items.
    w->action(daInsert)->trigger();
    QCOMPARE(w->windowTitle(), QStringLiteral("Добавление новой накладной"));
    // With the fixtures loaded the next document number offered is 7, the same number the database
    // query and the printed heading use later.
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edtDocNo"))->text(), QStringLiteral("7"));
    QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cbxCustomerComp"))->currentText(),
             QStringLiteral("ООО \"Телесеть-Монтаж\""));
    QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cbxKindOfWork"))->currentText(),
             QStringLiteral("Монтаж сетей"));
    QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cbxCommission"))->currentText(),
             QStringLiteral("Ковалев А.П., Лапицкая Е.В., Мороз И.С."));
    // Selecting items before an object is chosen is refused with a single message; the prompts are
    // cleared so the later checks see only what follows.
    w->invoiceAction(QStringLiteral("actInvoiceBuilder"))->trigger();
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Накладная не полностью заполнена")});
    m_prompts->clear();

    // "Участок": the object picker on the site; the note takes the subsystem's name.
    onGuide<TfrmConstrObject>(*m_prompts, [](TfrmConstrObject &picker) {
        QVERIFY(picker.list()->Locate(QStringLiteral("CONSTROBJECT_ID"), 803));
        QVERIFY(picker.selectAction()->isEnabled());
        picker.selectAction()->trigger();
    });
    w->invoiceAction(QStringLiteral("actGetConstrObject"))->trigger();
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edtConstrObject"))->text(),
             QStringLiteral("ул. Советская  Советский район"));
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edtSystemName"))->text(),
             QStringLiteral("Сеть КТВ г. Гомеля"));
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edtNotice"))->text(),
             QStringLiteral("Советский район"));

    // "Подбор": 3 of card 304 to the house, all the trunk still needs of card 301.
    onGuide<TfrmConstrObjPackage>(*m_prompts, [this](TfrmConstrObjPackage &p) {
        TdmConstrObjPackage &d = p.data();
        [&] {
            QCOMPARE(values(d.cdsObjects(), QStringLiteral("CONSTROBJECT_NAME")),
                     (QStringList{QStringLiteral("Дом Советская 11"),
                                  QStringLiteral("Магистраль ул. Советская")}));
            QVERIFY(d.cdsStock()->Locate(QStringLiteral("WARECARD_ID"), 304));
        }();
        // Card 304 offers 10; typing 3 leaves 7.00 still to install on the required part, as the
        // TO_INSTAL check just below shows.
        onQuantity(*m_prompts, QStringLiteral("10"), QStringLiteral("3"));
        p.selectButton()->click();
        [&] {
            QCOMPARE(d.cdsRequiredParts()->FieldValue(QStringLiteral("TO_INSTAL")).toString(),
                     QStringLiteral("7.00"));
            QVERIFY(d.cdsObjects()->Locate(QStringLiteral("CONSTROBJECT_ID"), 805));
            QVERIFY(d.cdsStock()->Locate(QStringLiteral("WARECARD_ID"), 301));
        }();
        // An empty typed value keeps the offered 15, so the whole quantity of card 301 is issued.
        onQuantity(*m_prompts, QStringLiteral("15"), QString());
        p.selectButton()->click();
        p.reject();
    });
    w->invoiceAction(QStringLiteral("actInvoiceBuilder"))->trigger();
    // After a full object and two selections no message may appear; the join shows any that did.
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    TKV_DBGridEh *grid = w->documentPage()->itemsGrid();
    QCOMPARE(grid->DataSet()->RecordCount(), 2);
    // The footer sums both items: 37.50 for the 15 units of card 301 plus 3.75 for the 3 units of
    // card 304 gives 41.25.
    QCOMPARE(grid->footerText(QStringLiteral("C_SUM_VALUE")), QStringLiteral("41.25"));

    w->action(daBrowse)->trigger();
    QVERIFY(w->onListPage());
    // Fields in order: invoice sum, note, card 304 left (10 − 3 = 7.00), card 301 left (15 − 15 =
    // 0.00), part 811 issued 3.00, part 812 issued 15.00.
    QCOMPARE(owner(QStringLiteral(
                 "select concat_ws('|', i.invoicesum, i.notice, c1.currentquantity, "
                 "c2.currentquantity, p1.currentquantity, p2.currentquantity) from "
                 "zolt.constrobjinvoice i, zolt.warecard c1, zolt.warecard c2, zolt.requiredpart "
                 "p1, zolt.requiredpart p2 where i.docno = 7 and c1.warecard_id = 304 and "
                 "c2.warecard_id = 301 and p1.requiredpart_id = 811 and p2.requiredpart_id = 812")),
             QStringLiteral("41.25|Советский район|7.00|0.00|3.00|15.00"));
    QCOMPARE(w->listPage()->grid()->footerText(QStringLiteral("INVOICESUM")),
             QStringLiteral("41.25"));

    // The printed invoice.
    const QString text = printed(w, m_dir->filePath(QStringLiteral("invoice.pdf")));
    // Each piece must appear in the PDF text; a failure prints the missing piece together with the
    // whole text.
    for (const QString &expected :
         {QStringLiteral("НАКЛАДНАЯ № 7"), QStringLiteral("на отпуск материалов на сторону"),
          QStringLiteral("ООО \"Телесеть-Монтаж\""), QStringLiteral("Сеть КТВ г. Гомеля"),
          QStringLiteral("Советский район"), QStringLiteral("ул. Советская"),
          QStringLiteral("Дом Советская 11"), QStringLiteral("Магистраль ул. Советская"),
          QStringLiteral("Кабель коаксиальный RG-6"), QStringLiteral("Кабель коаксиальный RG-11"),
          QStringLiteral("37.50"), QStringLiteral("41.25"),
          QStringLiteral("Сорок один рубль 25 копеек"),
          QStringLiteral("Ковалев А.П., Лапицкая Е.В., Мороз И.С."), QStringLiteral("Отпустил"),
          QStringLiteral("Получил")})
        QVERIFY2(text.contains(expected), qPrintable(expected + " in: " + text));

    // Deleting an item asks with the ware's name and puts the card and the part back.
    TKV_ClientDataSet *items = w->data().cdsConstrObjInvoiceItem();
    QVERIFY(items->Locate(QStringLiteral("WARECARD_ID"), 304));
    m_prompts->clear();
    // The answer is set before the delete button is pressed, since the question is asked while the
    // click is handled.
    m_prompts->answer(Prompts::Yes);
    w->documentPage()->itemsNavigator()->BtnClick(nbDelete);
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral("Удалять запись? Кабель коаксиальный RG-6")});
    QCOMPARE(items->RecordCount(), 1);
    // Deleting the 3 units of card 304 drops the sum to 37.50, returns card 304 to 10.00 and
    // brings part 811 back to 0.00.
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', i.invoicesum, c.currentquantity, "
                                  "p.currentquantity) from zolt.constrobjinvoice i, "
                                  "zolt.warecard c, zolt.requiredpart p where i.docno = 7 and "
                                  "c.warecard_id = 304 and p.requiredpart_id = 811")),
             QStringLiteral("37.50|10.00|0.00"));
}

void TstWorksInvoiceWindow::selectionAsksBeforeIssuingMore_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("after"); // items|stock of card 302|issued to part 811

    // Answering Yes issues 6 from a card of 4, leaving −2.00 on the card and 6.00 on part 811; No
    // leaves no item and both quantities untouched.
    QTest::newRow("issue anyway") << int(Prompts::Yes) << "1|-2.00|6.00";
    QTest::newRow("keep the stock") << int(Prompts::No) << "0|4.00|0.00";
}

void TstWorksInvoiceWindow::selectionAsksBeforeIssuingMore()
{
    QFETCH(int, answer);
    QFETCH(QString, after);
    QVERIFY(signInForDocuments(
        {WareScratch::NomenclatureFixture, StoreOrderFixture, InvoiceFixture, DemoConfiguration}));
    TfrmConstrObjInvoice *w = openWindow();
    QVERIFY(w);
    w->periodActions()->SetPeriodKind(0);
    QVERIFY(w->LocateDocument(901));
    w->action(daProperties)->trigger();

    // Card 302 holds 4: letters are refused and asked again, 6 asks before it is issued.
    onGuide<TfrmConstrObjPackage>(*m_prompts, [this](TfrmConstrObjPackage &p) {
        // The check runs in its own lambda so a failure still lets the quantity and click steps
        // below run.
        [&] { QVERIFY(p.data().cdsStock()->Locate(QStringLiteral("WARECARD_ID"), 302)); }();
        // Two quantity handlers are queued: the first types letters, which are refused, and the
        // second answers the repeated dialog with 6.
        onQuantity(*m_prompts, QStringLiteral("4"), QStringLiteral("шесть"));
        onQuantity(*m_prompts, QStringLiteral("4"), QStringLiteral("6"));
        p.selectButton()->click();
        p.reject();
    });
    // The single scripted answer goes to the question about issuing more than the card holds; the
    // refusal of the letters is only a message.
    m_prompts->answer(Prompts::Answer(answer));
    w->invoiceAction(QStringLiteral("actInvoiceBuilder"))->trigger();
    // Both messages are expected in this order, and the card's remaining 4 is quoted in the
    // question.
    QCOMPARE(m_prompts->texts(),
             (QStringList{QStringLiteral("\"шесть\" не является числом"),
                          QStringLiteral("На карточке осталось 4. Отпустить больше?")}));
    QCOMPARE(owner(QStringLiteral(
                 "select concat_ws('|', (select count(*) from zolt.constrobjinvoiceitem), "
                 "(select currentquantity from zolt.warecard where warecard_id = 302), "
                 "(select currentquantity from zolt.requiredpart where requiredpart_id = 811))")),
             after);
}

void TstWorksInvoiceWindow::invoiceWithoutObjectIsRefused_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("onList");

    // Yes cancels the changes and returns to the list, No keeps the invoice page open; in neither
    // case is the unfinished invoice stored.
    QTest::newRow("cancel the changes") << int(Prompts::Yes) << true;
    QTest::newRow("stay on the invoice") << int(Prompts::No) << false;
}

void TstWorksInvoiceWindow::invoiceWithoutObjectIsRefused()
{
    QFETCH(int, answer);
    QFETCH(bool, onList);
    QVERIFY(signInForDocuments(
        {WareScratch::NomenclatureFixture, StoreOrderFixture, InvoiceFixture, DemoConfiguration}));
    TfrmConstrObjInvoice *w = openWindow();
    QVERIFY(w);
    w->action(daInsert)->trigger();
    m_prompts->answer(Prompts::Answer(answer));
    w->action(daBrowse)->trigger();
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral("Накладная не полностью заполнена, отменить изменения ?")});
    QCOMPARE(w->onListPage(), onList);
    // Only the fixture's two invoices exist afterwards, whichever answer was given.
    QCOMPARE(owner(QStringLiteral("select count(*) from zolt.constrobjinvoice")),
             QStringLiteral("2"));
}

void TstWorksInvoiceWindow::printedTotalInWords_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");

    // The rows cover a multi-group amount, an exact million, the singular form at 21 and a zero
    // rouble part with two-digit kopecks.
    QTest::newRow("1 234 567.89") << "1234567.89"
                                  << "Один миллион двести тридцать четыре тысячи пятьсот "
                                     "шестьдесят семь рублей 89 копеек";
    QTest::newRow("1 000 000") << "1000000"
                               << "Один миллион рублей 00 копеек";
    QTest::newRow("21") << "21"
                        << "Двадцать один рубль 00 копеек";
    QTest::newRow("0.05") << "0.05"
                          << "Ноль рублей 05 копеек";
}

void TstWorksInvoiceWindow::printedTotalInWords()
{
    QFETCH(QString, amount);
    QFETCH(QString, words);
    // Invoice 901 with one item of that price.
    const QString item =
        QStringLiteral("insert into zolt.constrobjinvoiceitem (constrobjinvoiceitem_id, "
                       "constrobjinvoice_id, warecard_id, requiredpart_id, constrobject_id, "
                       "quantity, itemcost) values (3001, 901, 304, 811, 804, 1, %1);"
                       "update zolt.constrobjinvoice set invoicesum = %1 where "
                       "constrobjinvoice_id = 901")
            .arg(amount);
    QVERIFY(signInForDocuments({WareScratch::NomenclatureFixture, StoreOrderFixture, InvoiceFixture,
                                DemoConfiguration, item}));
    TfrmConstrObjInvoice *w = openWindow();
    QVERIFY(w);
    w->periodActions()->SetPeriodKind(0);
    QVERIFY(w->LocateDocument(901));
    const QString text = printed(w, m_dir->filePath(QStringLiteral("words.pdf")));
    // The label is part of the match, so the words must follow it directly.
    QVERIFY2(text.contains(QStringLiteral("Всего отпущено на сумму: ") + words), qPrintable(text));
}

void TstWorksInvoiceWindow::demonstrationInvoicePrints()
{
    const QString demo = demonstrationData();
    QVERIFY(!demo.isEmpty());
    QVERIFY(signInForDocuments({demo}));
    TfrmConstrObjInvoice *w = openWindow();
    QVERIFY(w);
    w->periodActions()->SetPeriodKind(0);
    QVERIFY(w->LocateDocument(1));
    // Setting the environment variable sends the PDF to a chosen path, so it can be kept for a
    // look; otherwise it goes to the case's temporary directory.
    const QString pdf = qEnvironmentVariableIsSet("KORVEL_INVOICE_PDF")
                            ? qEnvironmentVariable("KORVEL_INVOICE_PDF")
                            : m_dir->filePath(QStringLiteral("demo.pdf"));
    // A word broken at its hyphen at a line's end reads whole again.
    const QString text = printed(w, pdf).replace(QStringLiteral("- "), QStringLiteral("-"));
    TKV_ClientDataSet *invoices = w->data().cdsConstrobjInvoice();
    // Every value of the header is filled and printed.
    for (const char *field : {"DOCNO", "INVOICEDATE", "L_CustomerComp", "L_ContractorComp",
                              "L_KindOfWork", "L_WayOfWork", "L_Currency", "C_SystemName",
                              "C_SubSystemName", "L_SiteName", "L_Commision", "NOTICE"}) {
        // DisplayText is used so lookups and dates are compared in the form the report shows;
        // blank values fail with the field's name.
        const QString value = invoices->FieldByName(QString::fromLatin1(field))->DisplayText();
        QVERIFY2(!value.trimmed().isEmpty(), field);
        // The value is simplified the same way as the printed text, so inner runs of blanks do not
        // break the match.
        QVERIFY2(text.contains(value.simplified()), qPrintable(value + " in: " + text));
    }
    // The expected words are computed from the stored sum with the same conversion used for the
    // total in words, so this check holds for whatever amount the demonstration data holds.
    const QString words =
        RoublesInWords(DecimalFromVariant(invoices->FieldValue(QStringLiteral("INVOICESUM"))));
    QVERIFY2(text.contains(words), qPrintable(words + " in: " + text));
}

QTEST_MAIN(TstWorksInvoiceWindow)
#include "tst_works_invoice_window.moc"
