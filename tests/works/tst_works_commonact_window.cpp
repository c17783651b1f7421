// The summary acts' window after a real sign-in, driven as a user would: the road of one act
// ("Сводные акты" of the main menu, a new act with its object, a month act gathered and the
// sum following, the summaries under "Затраты" with "Налоги", an additional expense outside
// the sums, the printed statement read back from its PDF, the list's sums, the act removed
// and the summary act deleted), and the demonstration data's act printed with every value
// filled.

#include "CommonActTestData.h"
#include "DocPrintDriver.h"
#include "GuideDriver.h"
#include "InvoiceTestData.h"
#include "KV_ClientDataSet.h"
#include "KV_DBNavigator.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_SumInWords.h"
#include "MonthActTestData.h"
#include "ScriptedPrompts.h"
#include "ShellFixture.h"
#include "StoreOrderTestData.h"
#include "WareTestData.h"
#include "WorksRegistration.h"
#include "dmuCommonWorkAct.h"
#include "dmuDM.h"
#include "frmuCommonWorkAct.h"
#include "frmuConstrObject.h"
#include "frmuMain.h"
#include "uDocListPage.h"
#include "uDocPage.h"
#include "uPeriodActions.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Expense kind 4 is loaded with the fixtures in roadOfOneAct. The additional expense of that case
// uses it, and it appears in the printed "Транспортные расходы" lines.
const QString ExtraKinds = QStringLiteral(
    "insert into zolt.expensedescr (expensedescr_id, descr) values (4, 'Транспортные расходы')");

// Sets the value through the field object and returns setValue's result, so a refused value fails
// the QVERIFY.
bool setField(TKV_ClientDataSet *list, const char *field, const QVariant &value)
{
    return list->FieldByName(QString::fromLatin1(field))->setValue(value);
}

} // namespace

// CaseShellFixture supplies the scratch database, prompts, main window and temporary directory
// (m_db, m_prompts, m_main, m_dir) used below.
class TstWorksCommonActWindow : public QObject, private CaseShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void roadOfOneAct();
    void demonstrationActPrints();

private:
    TfrmCommonWorkAct *openWindow();
    QString owner(const QString &sql) const { return m_db->valueAsOwner(sql).toString(); }
};

void TstWorksCommonActWindow::initTestCase()
{
    // Qt's test mode sends settings and standard paths to test locations, so the cases do not
    // touch a real user's files.
    QStandardPaths::setTestModeEnabled(true);
    registerWorks();
}

void TstWorksCommonActWindow::init()
{
    newCase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Any stored placement of the window is forgotten, so every case opens it the same way,
    // maximized as roadOfOneAct checks.
    forgetPlacements({"frmCommonWorkAct"});
}

void TstWorksCommonActWindow::cleanup()
{
    closeCase();
}

TfrmCommonWorkAct *TstWorksCommonActWindow::openWindow()
{
    // The window is opened through the main menu's action, as a user would. A null result means it
    // did not open, and the caller checks it.
    auto *w = openFromMenu<TfrmCommonWorkAct>("actFullAct");
    if (w)
        w->periodActions()->SetPeriodKind(0); // every act, whatever its date
    return w;
}

void TstWorksCommonActWindow::roadOfOneAct()
{
    // Signs in with the fixtures in this order, the expense kind included before the month and
    // summary acts.
    QVERIFY(signInForDocuments({WareScratch::NomenclatureFixture, StoreOrderFixture, InvoiceFixture,
                                ExtraKinds, MonthActFixture, CommonActFixture, DemoConfiguration}));
    TfrmCommonWorkAct *w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->property("helpContext").toInt(), 7510);
    QVERIFY(w->parentWidget()->isMaximized());
    // With period kind 0 the title shows the end date 31/12/4712 rather than a date within 2024.
    QCOMPARE(w->windowTitle(), QStringLiteral("Сводные акты (по 31/12/4712)"));

    // A new act on the site.
    w->action(daInsert)->trigger();
    QCOMPARE(w->windowTitle(), QStringLiteral("Добавление нового документа"));
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edtDocNo"))->text(), QStringLiteral("6"));
    QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cbxTaxPrc"))->currentText(),
             QStringLiteral("20%"));
    // The handler for the object picker is registered before the action that opens it. It picks
    // object 803 and confirms, and the edit then shows its name.
    onGuide<TfrmConstrObject>(*m_prompts, [](TfrmConstrObject &picker) {
        QVERIFY(picker.list()->Locate(QStringLiteral("CONSTROBJECT_ID"), 803));
        picker.selectAction()->trigger();
    });
    w->actAction(QStringLiteral("actGetConstrObject"))->trigger();
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edtConstrObject"))->text(),
             QStringLiteral("ул. Советская"));
    TKV_ClientDataSet *acts = w->data().cdsCommonWorkAct();
    QVERIFY(setField(acts, "DOC_DATE", QDate(2024, 3, 25)));
    QVERIFY(setField(acts, "CUSTOMERCOMP_ID", 5));
    QVERIFY(setField(acts, "CONTRACTORCOMP_ID", 1));
    QVERIFY(setField(acts, "CUSTOMERPERSON_ID", 31));
    QVERIFY(setField(acts, "CONTRACTORPERSON_ID", 32));
    QVERIFY(setField(acts, "DIRECTOR_ID", 33));

    // Gathering waits for the act to be saved; then the month act moves over with its sum.
    QAction *add = w->actAction(QStringLiteral("actAddAct"));
    // Adding stays disabled while the new act is unsaved and becomes enabled after Post().
    QVERIFY(!add->isEnabled());
    QVERIFY(acts->Post());
    QVERIFY(w->data().cdsAvailableActs()->Locate(QStringLiteral("MONTHWORKACT_ID"), 951));
    QVERIFY(add->isEnabled());
    add->trigger();
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    QCOMPARE(w->data().cdsCommonWorkActItem()->RecordCount(), 1);
    QVERIFY(!w->data().cdsAvailableActs()->Locate(QStringLiteral("MONTHWORKACT_ID"), 951));
    // Read as the owner and cast to text, the stored sum keeps its two decimals ("1010.00").
    QCOMPARE(owner(QStringLiteral("select doc_sum::text from zolt.commonworkact where doc_no = 6")),
             QStringLiteral("1010.00"));

    // "Затраты": only the line carried into the act; the deductions under "Налоги".
    w->detailPages()->setCurrentIndex(1);
    QCOMPARE(w->data().cdsExpenseSum()->RecordCount(), 1);
    QCOMPARE(w->data().cdsPercDeductionSum()->RecordCount(), 1);
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("lblPercDeductionSum")));

    // "Доп. затраты": one more expense, outside the act's sum.
    w->detailPages()->setCurrentIndex(2);
    // The navigator of detail panel 4 belongs to the additional expenses, and its insert button
    // puts the list into Insert state.
    TKV_DBNavigator *extraNav = w->documentPage()->detailPanels().at(4)->navigator();
    TKV_ClientDataSet *extra = w->data().cdsAddExpence();
    extraNav->BtnClick(nbInsert);
    QCOMPARE(extra->State(), KvDataSetState::Insert);
    QVERIFY(setField(extra, "EXPENSEDESCR_ID", 4));
    QVERIFY(setField(extra, "ADDEXPENCESUM", QVariant::fromValue(KvDecimal(125))));
    QVERIFY(setField(extra, "EQUIPSGN", 1));
    extraNav->BtnClick(nbPost);
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    // The joined row shows the document sum unchanged at 1010.00 beside the posted expense 125.00
    // with flag 1.
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', c.doc_sum, a.addexpencesum, a.equipsgn) "
                                  "from zolt.commonworkact c join zolt.addexpence a using "
                                  "(commonworkact_id) where c.doc_no = 6")),
             QStringLiteral("1010.00|125.00|1"));

    // The printed statement.
    const QString text =
        printedText(w, m_main->mdiArea(), m_dir->filePath(QStringLiteral("act.pdf")));
    // Each fragment must appear in the printed text. The flagged expense prints as "да", and the
    // sum in words is that of the total 1412.
    for (const QString &expected :
         {QStringLiteral("СПРАВКА"), QStringLiteral("Форма С-3 (КС-3)"),
          QStringLiteral("ул. Советская"), QStringLiteral("ЗАО \"Кабельные системы\""),
          QStringLiteral("25/03/2024"),
          QStringLiteral("1 Транспортные расходы 1000.00 200.00 1200.00"),
          QStringLiteral("Итого затрат 1000.00 200.00 1200.00"), // totals with kopecks
          QStringLiteral("1 Плановые накопления 1 10.00"),
          QStringLiteral("Транспортные расходы да 125.00"),
          QStringLiteral("Итого по справке (затраты с отчислениями) 1010.00"),
          QStringLiteral("НДС по ставкам затрат 200.00"), QStringLiteral("НДС 20 % 202.00"),
          QStringLiteral("Всего с НДС 1412.00"), QStringLiteral("Мороз И.С."),
          QStringLiteral("Ковалев А.П."), QStringLiteral("Лапицкая Е.В."),
          RoublesInWords(KvDecimal::fromString(QStringLiteral("1412")))})
        QVERIFY2(text.contains(expected), qPrintable(expected + " in: " + text));

    // Back to the list: the act with its sums in whole units.
    w->action(daBrowse)->trigger();
    QVERIFY(w->onListPage());
    QCOMPARE(w->windowTitle(), QStringLiteral("Сводные акты (по 31/12/4712)"));
    QVERIFY(w->LocateDocument(acts->FieldValue(QStringLiteral("COMMONWORKACT_ID"))));
    // On the list the full sum shows in whole units with a space between thousands, so 1412.00
    // reads "1 412".
    QCOMPARE(acts->FieldByName(QStringLiteral("FULL_SUM"))->DisplayText(), QStringLiteral("1 412"));

    // "Убрать акт": the month act is open again and the sum 0.
    w->action(daProperties)->trigger();
    QCOMPARE(w->windowTitle(), QStringLiteral("Документ №6"));
    w->actAction(QStringLiteral("actRemoveAct"))->trigger();
    QCOMPARE(w->data().cdsCommonWorkActItem()->RecordCount(), 0);
    // Removing the item puts 951 back among the available acts, and the stored sum drops to 0.00.
    QVERIFY(w->data().cdsAvailableActs()->Locate(QStringLiteral("MONTHWORKACT_ID"), 951));
    QCOMPARE(owner(QStringLiteral("select doc_sum::text from zolt.commonworkact where doc_no = 6")),
             QStringLiteral("0.00"));

    // Deleting asks with the number and date and takes the additional expenses.
    m_prompts->answer(Prompts::Yes);
    w->action(daDelete)->trigger();
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral("Удалять запись? Документ №6 от 25/03/2024")});
    // The left join also counts expenses whose act no longer exists, so 0 means the deleted act
    // left no additional expense behind.
    QCOMPARE(owner(QStringLiteral("select count(*) from zolt.addexpence a left join "
                                  "zolt.commonworkact c using (commonworkact_id) where "
                                  "c.commonworkact_id is null or c.doc_no = 6")),
             QStringLiteral("0"));
}

void TstWorksCommonActWindow::demonstrationActPrints()
{
    // Both the demonstration data and a successful sign-in with it are required before the window
    // opens.
    const QString demo = demonstrationData();
    QVERIFY(!demo.isEmpty());
    QVERIFY(signInForDocuments({demo}));
    TfrmCommonWorkAct *w = openWindow();
    QVERIFY(w);
    QVERIFY(w->LocateDocument(1));
    // Setting KORVEL_COMMONACT_PDF keeps the printed PDF at that path. Otherwise it goes to the
    // temporary directory.
    const QString pdf = qEnvironmentVariableIsSet("KORVEL_COMMONACT_PDF")
                            ? qEnvironmentVariable("KORVEL_COMMONACT_PDF")
                            : m_dir->filePath(QStringLiteral("demo.pdf"));
    const QString text =
        printedText(w, m_main->mdiArea(), pdf).replace(QStringLiteral("- "), QStringLiteral("-"));
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    TKV_ClientDataSet *acts = w->data().cdsCommonWorkAct();
    // Every value of the header and every sum is filled and printed.
    for (const char *field :
         {"DOC_NO", "DOC_DATE", "L_CustomerName", "L_ContractorName", "L_CustomerAddress",
          "L_ContractorAddress", "L_ConstrObjectName", "L_KindOfWork", "L_WayOfWork",
          "L_CustomerPerson", "L_ContractorPerson", "L_Director"}) {
        const QString value = acts->FieldByName(QString::fromLatin1(field))->DisplayText();
        QVERIFY2(!value.trimmed().isEmpty(), field);
        // simplified() collapses the whitespace of a value spanning lines, so it matches the
        // single-spaced printed text.
        QVERIFY2(text.contains(value.simplified()), qPrintable(value + " in: " + text));
    }
    for (const char *field : {"DOC_SUM", "TAX_SUM", "ETAX_SUM", "NOTAX_SUM", "FULL_SUM",
                              "PERC_DEDUCTION_SUM", "L_MatSum", "L_EquipSum"}) {
        const QVariant value = acts->FieldValue(QString::fromLatin1(field));
        QVERIFY2(!value.isNull(), field);
        // Sums are looked for without trailing zeros, the same form sum() gives in the other test.
        const QString printed = DecimalFromVariant(value).normalized().toString();
        QVERIFY2(text.contains(printed),
                 qPrintable(QString::fromLatin1(field) + ' ' + printed + " in: " + text));
    }
    // The summaries and the additional expenses.
    QVERIFY(w->data().cdsExpenseSum()->RecordCount() > 0);
    QVERIFY(w->data().cdsPercDeductionSum()->RecordCount() > 0);
    QVERIFY(w->data().cdsAddExpence()->RecordCount() > 0);
    for (TKV_ClientDataSet *list : {w->data().cdsExpenseSum(), w->data().cdsPercDeductionSum()}) {
        for (bool more = list->First(); more && !list->Eof(); more = list->Next()) {
            // The third field of each summary row must be non-empty and printed.
            const QString kind = list->Fields().at(2)->DisplayText();
            QVERIFY2(!kind.isEmpty() && text.contains(kind), qPrintable(kind + " in: " + text));
        }
    }
    // These texts appear only when a summary is empty, so neither may be printed for the
    // demonstration act.
    for (const QString &empty : {QStringLiteral("Затрат, включаемых в сводный акт, нет"),
                                 QStringLiteral("Отчислений нет")})
        QVERIFY2(!text.contains(empty), qPrintable(text));
    // The sum in words is built from FULL_SUM, the same total the window test checks with 1412.
    const QString words =
        RoublesInWords(DecimalFromVariant(acts->FieldValue(QStringLiteral("FULL_SUM"))));
    QVERIFY2(text.contains(words), qPrintable(words + " in: " + text));
}

QTEST_MAIN(TstWorksCommonActWindow)
#include "tst_works_commonact_window.moc"
