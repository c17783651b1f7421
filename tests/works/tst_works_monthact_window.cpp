// The month acts' window after a real sign-in, driven as a user would: the road of one act
// ("Месячные акты вып. работ", a new act refused lines until its object is chosen, the
// object, two lines of which the wages bring their deductions, "Раздел материалов" bringing
// the materials line of the month, the list's sums and filters, the printed act read back
// from its PDF), and the demonstration data's act printed with every value filled.

#include "DocPrintDriver.h"
#include "GuideDriver.h"
#include "InvoiceTestData.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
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
#include "dmuDM.h"
#include "dmuMonthWorkAct.h"
#include "frmuConstrObject.h"
#include "frmuMain.h"
#include "frmuMonthWorkAct.h"
#include "uDocListPage.h"
#include "uDocPage.h"
#include "uPeriodActions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives the month acts' MDI window against a scratch database. Each case signs in with fixtures
// and opens the window from the main menu through openWindow. It then works the window through its
// actions, navigators, grid model and data module as a user would, and checks both the widgets and
// the rows that owner reads back. ScriptedPrompts records every message text, so a case reads the
// texts, clears them, or presets an answer before the action that asks. init starts a new case and
// forgets the window's stored placement, and cleanup closes it. ExtraKinds adds expense kind 4,
// the transport kind used by the act's second line.
const QString ExtraKinds = QStringLiteral(
    "insert into zolt.expensedescr (expensedescr_id, descr) values (4, 'Транспортные расходы')");

// Returns what the field's setValue returns, so each caller wraps it in QVERIFY and a refused
// value fails the test at that very line.
bool setField(TKV_ClientDataSet *list, const char *field, const QVariant &value)
{
    return list->FieldByName(QString::fromLatin1(field))->setValue(value);
}

} // namespace

class TstWorksMonthActWindow : public QObject, private CaseShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void roadOfOneAct();
    void listFilters_data();
    void listFilters();
    void demonstrationActPrints();

private:
    TfrmMonthWorkAct *openWindow();
    // Runs the query through valueAsOwner and returns its single value as text, which is how the
    // cases compare database state with strings such as "1846.00".
    QString owner(const QString &sql) const { return m_db->valueAsOwner(sql).toString(); }
    // Detail panel 0 is the one whose navigator inserts and posts the expense lines, as the Insert
    // state of cdsExpenseLst after its BtnClick shows.
    TKV_DBNavigator *navigator(TfrmMonthWorkAct *w, int detail) const
    {
        return w->documentPage()->detailPanels().at(detail)->navigator();
    }
};

void TstWorksMonthActWindow::initTestCase()
{
    // Qt's test mode sends QStandardPaths, and so settings files, to test-only locations, keeping
    // a real user's stored settings out of the run.
    QStandardPaths::setTestModeEnabled(true);
    registerWorks();
}

void TstWorksMonthActWindow::init()
{
    newCase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Forgetting the stored placement of frmMonthWorkAct makes the window open with its default
    // placement, which roadOfOneAct relies on when it checks that the window comes up maximized.
    forgetPlacements({"frmMonthWorkAct"});
}

void TstWorksMonthActWindow::cleanup()
{
    closeCase();
}

TfrmMonthWorkAct *TstWorksMonthActWindow::openWindow()
{
    // openFromMenu may give null; the caller's QVERIFY catches that, so the period is set only on
    // a real window.
    auto *w = openFromMenu<TfrmMonthWorkAct>("actMonthWorkAct");
    if (w)
        w->periodActions()->SetPeriodKind(0); // every act, whatever its month
    return w;
}

void TstWorksMonthActWindow::roadOfOneAct()
{
    // The acts of MonthActFixture are numbered 3, 4 and 5, as listFilters shows, so the act added
    // below is proposed number 6, and later queries find it by that number.
    QVERIFY(signInForDocuments({WareScratch::NomenclatureFixture, StoreOrderFixture, InvoiceFixture,
                                ExtraKinds, MonthActFixture, DemoConfiguration}));
    TfrmMonthWorkAct *w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->property("helpContext").toInt(), 7500);
    QVERIFY(w->parentWidget()->isMaximized());
    QCOMPARE(w->windowTitle(), QStringLiteral("Месячные акты (по 31/12/4712)"));

    // A new act; no object yet, so no lines.
    w->action(daInsert)->trigger();
    QCOMPARE(w->windowTitle(), QStringLiteral("Добавление нового документа"));
    // The new act proposes the next free number after the fixture's acts and a 20% tax rate.
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edtDocNo"))->text(), QStringLiteral("6"));
    QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cbxTaxPrc"))->currentText(),
             QStringLiteral("20%"));
    // Inserting a line before the object is chosen is refused with one prompt and leaves the
    // expense list empty; the prompt is cleared so later checks of texts() start from nothing.
    navigator(w, 0)->BtnClick(nbInsert);
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral("Не выбран объект строительства (производства)")});
    m_prompts->clear();
    QCOMPARE(w->data().cdsExpenseLst()->RecordCount(), 0);

    // "Участок": any kind of object; the site.
    onGuide<TfrmConstrObject>(*m_prompts, [](TfrmConstrObject &picker) {
        QVERIFY(picker.list()->Locate(QStringLiteral("CONSTROBJECT_ID"), 803));
        picker.selectAction()->trigger();
    });
    w->actAction(QStringLiteral("actGetConstrObject"))->trigger();
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edtConstrObject"))->text(),
             QStringLiteral("ул. Советская"));
    TKV_ClientDataSet *acts = w->data().cdsMonthWorkAct();
    // PERIOD_DATE is given as 17 February, but the query further down reads it back as 01/02/2024,
    // so the stored period is the first day of the given month.
    QVERIFY(setField(acts, "PERIOD_DATE", QDate(2024, 2, 17)));
    QVERIFY(setField(acts, "ACT_DATE", QDate(2024, 2, 29)));
    QVERIFY(setField(acts, "CUSTOMERCOMP_ID", 5));
    QVERIFY(setField(acts, "CONTRACTORCOMP_ID", 1));
    QVERIFY(setField(acts, "CUSTOMERPERSON_ID", 31));
    QVERIFY(setField(acts, "CONTRACTORPERSON_ID", 32));

    // Two lines: the wages bring their two deductions; transport at 20 %.
    TKV_ClientDataSet *lines = w->data().cdsExpenseLst();
    navigator(w, 0)->BtnClick(nbInsert);
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    QCOMPARE(lines->State(), KvDataSetState::Insert);
    QVERIFY(setField(lines, "EXPENSEDESCR_ID", 2));
    // A sum that is no number is refused by the grid's editor.
    TKV_DBGridEh *grid = w->documentPage()->itemsGrid();
    // The cell is taken from the grid's model at the current row, so setData goes through the same
    // checks that an edit typed into the grid would.
    const QModelIndex sumCell = grid->model()->index(grid->currentIndex().row(),
                                                     grid->columnOf(QStringLiteral("EXPENSESUM")));
    // A text that is not a number makes setData return false and raises one prompt naming the
    // field; "999.5" is then accepted and shown as typed, before setField replaces it with 1000
    // for the sums below.
    QVERIFY(!grid->model()->setData(sumCell, QStringLiteral("тысяча"), Qt::EditRole));
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral(
                                     "В поле «Сумма» нужно ввести число: «тысяча» не подходит.")});
    m_prompts->clear();
    QVERIFY(grid->model()->setData(sumCell, QStringLiteral("999.5"), Qt::EditRole));
    QCOMPARE(lines->FieldByName(QStringLiteral("EXPENSESUM"))->DisplayText(),
             QStringLiteral("999.5"));
    QVERIFY(setField(lines, "EXPENSESUM", QVariant::fromValue(KvDecimal(1000))));
    QVERIFY(setField(lines, "TAX_PRC", 0));
    QVERIFY(setField(lines, "TAXSGN", 1));
    navigator(w, 0)->BtnClick(nbPost);
    // Posting the wages line, kind 2, is what creates its two deduction rows.
    QCOMPARE(w->data().cdsPercDeductionLst()->RecordCount(), 2);
    navigator(w, 0)->BtnClick(nbInsert);
    QVERIFY(setField(lines, "EXPENSEDESCR_ID", 4));
    QVERIFY(setField(lines, "EXPENSESUM", QVariant::fromValue(KvDecimal(500))));
    QVERIFY(setField(lines, "TAX_PRC", 20));
    QVERIFY(setField(lines, "TAXSGN", 0));
    navigator(w, 0)->BtnClick(nbPost);
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    // 1846.00 is the act's sum before the materials line exists; the 34 % deduction on the 1000 of
    // wages is 340, as the print shows.
    QCOMPARE(owner(QStringLiteral("select concat_ws('|', to_char(period_date, 'DD/MM/YYYY'), "
                                  "doc_sum) from zolt.monthworkact where docno = 6")),
             QStringLiteral("01/02/2024|1846.00"));
    // Only the transport line carries tax, so the footer's tax sum is 20 % of 500, which is 100;
    // the wages line was posted with TAX_PRC 0.
    QCOMPARE(grid->footerText(QStringLiteral("C_Tax_Sum")), QStringLiteral("100"));

    // "Раздел материалов": the month's materials and equipment, the line that carries both.
    w->detailPages()->setCurrentIndex(1);
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    QCOMPARE(w->data().cdsWareGroup()->RecordCount(), 2);
    QCOMPARE(lines->RecordCount(), 3);
    QVERIFY(lines->Locate(QStringLiteral("EXPENSEDESCR_ID"), 1));
    QCOMPARE(lines->FieldByName(QStringLiteral("EXPENSESUM"))->DisplayText(),
             QStringLiteral("113.75"));
    QCOMPARE(owner(QStringLiteral("select doc_sum from zolt.monthworkact where docno = 6")),
             QStringLiteral("1959.75"));

    // The printed act.
    const QString text =
        printedText(w, m_main->mdiArea(), m_dir->filePath(QStringLiteral("act.pdf")));
    // printedText prints the open act to a PDF in the case's temporary directory and returns the
    // text read back from it. Each string below must occur somewhere in that text. VAT at 20 % of
    // 1959.75 is 391.95, giving 2351.70 with VAT, and the sum in words is built from that same
    // total.
    for (const QString &expected :
         {QStringLiteral("АКТ"),
          QStringLiteral("Форма С-2 (КС-2)"),
          QStringLiteral("ул. Советская"),
          QStringLiteral("ЗАО \"Кабельные системы\""),
          QStringLiteral("Февраль 2024 г."),
          QStringLiteral("01/02/2024"),
          QStringLiteral("29/02/2024"),
          QStringLiteral("Заработная плата"),
          QStringLiteral("Отчисления в ФСЗН, 34 % 340"),
          QStringLiteral("Транспортные расходы 20 500.00 100.00 600.00 нет"),
          QStringLiteral("113.75"),
          QStringLiteral("Итого по акту 1959.75"),
          QStringLiteral("НДС 20 % 391.95"),
          QStringLiteral("Всего с НДС 2351.70"),
          QStringLiteral("Оборудование 100.00"),
          QStringLiteral("Усилитель домовой УД-30"),
          QStringLiteral("Кабель коаксиальный RG-11"),
          QStringLiteral("Ковалев А.П."),
          QStringLiteral("Лапицкая Е.В."),
          RoublesInWords(KvDecimal::fromString(QStringLiteral("2351.70")))})
        QVERIFY2(text.contains(expected), qPrintable(expected + " in: " + text));

    // Back to the list: the act with its sums.
    w->action(daBrowse)->trigger();
    QVERIFY(w->onListPage());
    // The list is positioned on the act by its key. There, C_Full_Sum shows 2351.70 with a space
    // between the thousands and the trailing zero dropped, unlike the print.
    QVERIFY(w->LocateDocument(acts->FieldValue(QStringLiteral("MONTHWORKACT_ID"))));
    QCOMPARE(acts->FieldByName(QStringLiteral("C_Full_Sum"))->DisplayText(),
             QStringLiteral("2 351.7"));

    // Deleting the act asks with its number and date and takes its lines.
    m_prompts->answer(Prompts::Yes);
    w->action(daDelete)->trigger();
    QCOMPARE(m_prompts->texts(),
             QStringList{QStringLiteral("Удалять запись? Месячный акт №6 от 29/02/2024")});
    // The left join counts the lines of act 6 and the lines whose act no longer exists, so 0 shows
    // that the act's lines went with it and that no orphan lines were left.
    QCOMPARE(owner(QStringLiteral("select count(*) from zolt.expenselst e left join "
                                  "zolt.monthworkact a using (monthworkact_id) where "
                                  "a.monthworkact_id is null or a.docno = 6")),
             QStringLiteral("0"));
}

void TstWorksMonthActWindow::listFilters_data()
{
    QTest::addColumn<int>("filter");
    // Filter 0 shows all three fixture acts, 1 only the closed act 5, and 2 the open acts 3 and 4.
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("Все") << 0 << QStringList{"3", "4", "5"};
    QTest::newRow("Закрытые") << 1 << QStringList{"5"};
    QTest::newRow("Не закрытые") << 2 << QStringList{"3", "4"};
}

void TstWorksMonthActWindow::listFilters()
{
    QFETCH(int, filter);
    QFETCH(QStringList, numbers);
    QVERIFY(signInForDocuments({WareScratch::NomenclatureFixture, StoreOrderFixture, InvoiceFixture,
                                ExtraKinds, MonthActFixture, DemoConfiguration}));
    TfrmMonthWorkAct *w = openWindow();
    QVERIFY(w);
    // Both the combo index and SetFilter are set, so the combo shows the same filter that the list
    // applies.
    w->findChild<QComboBox *>(QStringLiteral("cbxFilter"))->setCurrentIndex(filter);
    w->SetFilter(filter);
    TKV_ClientDataSet *acts = w->data().cdsMonthWorkAct();
    QStringList shown;
    // First() and Next() report whether they moved, and Eof is checked too, so an empty list ends
    // the loop at once; the numbers are sorted afterwards, so the list's own order does not
    // matter.
    for (bool more = acts->First(); more && !acts->Eof(); more = acts->Next())
        shown << acts->FieldValue(QStringLiteral("DOCNO")).toString();
    shown.sort();
    QCOMPARE(shown, numbers);

    // A gathered act is not deleted; the user reads which summary act holds it.
    if (filter != 1)
        return;
    // Under filter 1 the only row, and so the current one, is act 5.
    m_prompts->answer(Prompts::Yes);
    w->action(daDelete)->trigger();
    // Only the second prompt text is checked: the refusal naming summary act 4. The count query
    // then shows that act 5 is still stored.
    QCOMPARE(m_prompts->texts().value(1),
             QStringLiteral("Акт не удален: Акт включен в сводный акт № 4 от 10/03/2024"));
    QCOMPARE(owner(QStringLiteral("select count(*) from zolt.monthworkact where docno = 5")),
             QStringLiteral("1"));
}

void TstWorksMonthActWindow::demonstrationActPrints()
{
    // demonstrationData() gives the demonstration script as text; the case signs in with it alone,
    // without the test fixtures, and prints act 1.
    const QString demo = demonstrationData();
    QVERIFY(!demo.isEmpty());
    QVERIFY(signInForDocuments({demo}));
    TfrmMonthWorkAct *w = openWindow();
    QVERIFY(w);
    QVERIFY(w->LocateDocument(1));
    // When KORVEL_MONTHACT_PDF is set, it names where the PDF is written, so the printed act can
    // be kept and looked at; otherwise the PDF goes to the case's temporary directory.
    const QString pdf = qEnvironmentVariableIsSet("KORVEL_MONTHACT_PDF")
                            ? qEnvironmentVariable("KORVEL_MONTHACT_PDF")
                            : m_dir->filePath(QStringLiteral("demo.pdf"));
    // Every "- " in the read-back text is turned into "-" before any value is looked for in it.
    const QString text =
        printedText(w, m_main->mdiArea(), pdf).replace(QStringLiteral("- "), QStringLiteral("-"));
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
    TKV_ClientDataSet *acts = w->data().cdsMonthWorkAct();
    // Every value of the header is filled and printed.
    for (const char *field :
         {"DOCNO", "ACT_DATE", "PERIOD_DATE", "C_PeriodEnd", "C_PeriodLine", "L_CustomerName",
          "L_ContractorName", "L_CustomerAddress", "L_ContractorAddress", "L_ConstrObjectName",
          "L_KindOfWork", "L_WayOfWork", "L_CustomerPerson", "L_ContractorPerson"}) {
        // Each header field must have a non-blank display text, and that text, with its runs of
        // white space made single, must be found in the printed text.
        const QString value = acts->FieldByName(QString::fromLatin1(field))->DisplayText();
        QVERIFY2(!value.trimmed().isEmpty(), field);
        QVERIFY2(text.contains(value.simplified()), qPrintable(value + " in: " + text));
    }
    // The lines, their deductions and the wares of the month.
    TKV_ClientDataSet *lines = w->data().cdsExpenseLst();
    // At least three lines are required, and each line's kind name must be non-empty and printed.
    QVERIFY(lines->RecordCount() >= 3);
    for (bool more = lines->First(); more && !lines->Eof(); more = lines->Next()) {
        const QString kind = lines->FieldByName(QStringLiteral("L_ExpenseDescr"))->DisplayText();
        QVERIFY2(!kind.isEmpty() && text.contains(kind), qPrintable(kind + " in: " + text));
    }
    QVERIFY2(text.contains(QStringLiteral("Отчисления в ФСЗН")), qPrintable(text));
    // With ware groups present, the print must not contain the phrase "не отпускались".
    QVERIFY(w->data().cdsWareGroup()->RecordCount() > 0);
    QVERIFY2(!text.contains(QStringLiteral("не отпускались")), qPrintable(text));
    const QString words =
        RoublesInWords(DecimalFromVariant(acts->FieldValue(QStringLiteral("C_Full_Sum"))));
    // The words come from the list's own C_Full_Sum through DecimalFromVariant, so the printed sum
    // in words must agree with the computed total.
    QVERIFY2(text.contains(words), qPrintable(words + " in: " + text));
}

QTEST_MAIN(TstWorksMonthActWindow)
#include "tst_works_monthact_window.moc"
