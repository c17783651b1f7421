// The stock reports from the main window: the printed balance statement and stock book read
// back from their PDF, the month chosen for the book kept as the working period's start, a
// missing template, and the installation detail of an empty object list.

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KV_Field.h"
#include "PdfText.h"
#include "ScriptedPrompts.h"
#include "ShellFixture.h"
#include "StockReportTestData.h"
#include "WareTestData.h"
#include "WarehouseRegistration.h"
#include "dmuStoreOrder.h"
#include "frmuDetailWareKindInfo.h"
#include "frmuGuide.h"
#include "frmuMain.h"
#include "frmuReportPreview.h"
#include "frmuSelectMonth.h"
#include "frmuStoreOrder.h"
#include "uOkBtnPanelFrame.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

namespace {

// DEMO's working configuration (the sign-in moves its date to today).
const QString Configuration = QStringLiteral(
    "insert into zolt.company (company_id, company_name) values (1, 'ООО \"Телесеть-Монтаж\"');"
    "insert into zolt.app_user (user_id, status_id, login_name, valid_to) "
    "values (7, 1, 'DEMO', date '4712-12-31');"
    "insert into zolt.main_cfg (cfg_id, user_id, work_date, company_id, storage_place_id, "
    "tax_percent, cur_id, periodfromtype, periodtotype, mainsupplier_id) "
    "values (1, 7, date '2004-03-15', 1, 1, 20, 112, 1, 1, 5)");

// The month dialog answered with a month (1-12) of a year.
ScriptedPrompts::DialogHandler chooseMonth(int month, int year)
{
    // The handler is copied into the prompt script and answers whichever dialog opens next; any
    // dialog other than the month selector is rejected, so an unexpected prompt cancels instead of
    // being filled in.
    return [=](QDialog *dialog) {
        auto *select = qobject_cast<TfrmSelectMonth *>(dialog);
        if (!select)
            return int(QDialog::Rejected);
        // The combo box lists the months from index 0, so month 3 (March) selects index 2.
        select->cbxMonth()->setCurrentIndex(month - 1);
        select->seYear()->setValue(year);
        return int(QDialog::Accepted);
    };
}

} // namespace

// Each test works on a fresh case: init opens it and signs in, and cleanup closes it, so no
// database state or open window passes from one test to the next.
class TstWarehouseReportsWindow : public QObject, private CaseShellFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void printedReports_data();
    void printedReports();
    void monthChosenStartsWorkingPeriod();
    void missingTemplate();
    void installationDetailOfEmptyList();

private:
    // The preview the last action opened, printed to a PDF and read back.
    QString printedPreview(const QString &name);
};

void TstWarehouseReportsWindow::initTestCase()
{
    // Qt's test mode sends standard locations to test directories, so the run does not read or
    // write the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    registerWarehouse();
}

void TstWarehouseReportsWindow::init()
{
    newCase();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // The sign-in loads the ware nomenclature, the stock book data and the configuration together;
    // the title "DEMO" confirms it signed in as user 7 from the configuration.
    QVERIFY(
        signInForDocuments({WareScratch::NomenclatureFixture, StockBookFixture, Configuration}));
    QCOMPARE(m_main->windowTitle(), QStringLiteral("DEMO"));
}

void TstWarehouseReportsWindow::cleanup()
{
    closeCase();
}

QString TstWarehouseReportsWindow::printedPreview(const QString &name)
{
    // Failures return marker strings instead of failing here, so a caller's contains() check fails
    // and prints the marker alongside the expected text.
    auto *preview = activeChild<TfrmReportPreview>();
    if (!preview)
        return QStringLiteral("no preview");
    const QString pdf = m_dir->filePath(name);
    if (!preview->view()->exportPdf(pdf))
        return QStringLiteral("not printed");
    // simplified() collapses the PDF's line breaks and repeated spaces into single spaces, so
    // expected phrases match however the page wrapped them.
    return pdfText(pdf).simplified();
}

void TstWarehouseReportsWindow::printedReports_data()
{
    // Each string in "printed" only has to appear somewhere in the report text; order and position
    // are not checked.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("Обороты: the months of the working date's year")
        << QStringLiteral("actBalanceMovement")
        << QStringList{
               QStringLiteral("Обороты по складу"), QStringLiteral("Январь 2004 г. 100 12 0 112"),
               QStringLiteral("Февраль 2004 г. 112 25 12 125"),
               QStringLiteral("Март 2004 г. 125 500 100 525"), QStringLiteral("Итого 537 112")};
    QTest::newRow("Движение товара за месяц: the stock book of March")
        << QStringLiteral("actMonthMovement")
        << QStringList{QStringLiteral("Книга учета товаров (за Март 2004 г.)"),
                       QStringLiteral("Карточка № 7 Кабель коаксиальный RG-11 цена 2.5 BYB"),
                       QStringLiteral("Карточка № 9 Усилитель домовой УД-30 цена 100 BYB"),
                       QStringLiteral("Вх. остаток"),
                       QStringLiteral("Док N13 от 05.03.2004"),
                       QStringLiteral("Док N21 от 31.03.2004 Дом 1"),
                       QStringLiteral("Исх. остаток")};
}

void TstWarehouseReportsWindow::printedReports()
{
    QFETCH(QString, action);
    QFETCH(QStringList, printed);
    // The working date as the main window's date field sets it.
    QVERIFY(
        m_dm->cdsMainCFG()->FindField(QStringLiteral("WORK_DATE"))->setValue(QDate(2004, 3, 15)));
    // The handler is registered before the trigger because the month dialog runs inside the
    // action.
    m_prompts->onDialog(chooseMonth(3, 2004));
    QAction *act = m_main->action(action);
    QVERIFY(act->isEnabled());
    act->trigger();
    const QString text = printedPreview(action + QStringLiteral(".pdf"));
    for (const QString &expected : printed)
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
    // The book leaves out the card whose movements cancel out and that of April.
    QVERIFY(!text.contains(QStringLiteral("Карточка № 8")));
    QVERIFY(!text.contains(QStringLiteral("Карточка № 10")));
    // Any message box shown during the report would leave text here; the test expects none.
    QVERIFY2(m_prompts->texts().isEmpty(), qPrintable(m_prompts->texts().join('\n')));
}

void TstWarehouseReportsWindow::monthChosenStartsWorkingPeriod()
{
    // A start far from both expected dates shows that the action itself overwrote the value.
    PeriodFrom = QDate(2010, 5, 1);
    m_prompts->onDialog([](QDialog *dialog) {
        // The dialog starts on the current month.
        auto *select = qobject_cast<TfrmSelectMonth *>(dialog);
        const QDate today = QDate::currentDate();
        // The selector must open on today's month and year; otherwise the handler rejects it and
        // the later comparison with March 2004 fails.
        if (!select || select->cbxMonth()->currentIndex() != today.month() - 1 ||
            select->seYear()->value() != today.year())
            return int(QDialog::Rejected);
        return chooseMonth(3, 2004)(dialog);
    });
    m_main->action(QStringLiteral("actMonthMovement"))->trigger();
    // March 2004 is stored as the first day of that month, 2004-03-01.
    QCOMPARE(PeriodFrom, QDate(2004, 3, 1));
    QVERIFY(printedPreview(QStringLiteral("book.pdf")).contains(QStringLiteral("Март 2004")));
    // A document list opened afterwards starts its period there.
    auto *orders = openFromMenu<TfrmStoreOrder>("actStoreOrderList");
    QVERIFY(orders);
    // The list's P_FROM parameter is read from the shared start, so it shows the month chosen in
    // the book.
    QCOMPARE(orders->data().cdsStoreOrder()->Params().value(QStringLiteral("P_FROM")).toDate(),
             QDate(2004, 3, 1));

    // Cancelled, the month stays where the action put it: the current one.
    m_prompts->onDialog([](QDialog *) { return int(QDialog::Rejected); });
    m_main->action(QStringLiteral("actMonthMovement"))->trigger();
    // A rejected dialog keeps the month the dialog opened on, so the start becomes the first of
    // the current month, not 2010 or March 2004.
    QCOMPARE(PeriodFrom, QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
}

void TstWarehouseReportsWindow::missingTemplate()
{
    QTemporaryDir empty;
    // The trailing slash is needed because the template name is appended directly; the expected
    // message shows "<dir>/BalanceMovement.frf".
    ReportFormsPath = empty.path() + QLatin1Char('/');
    const int windows = int(m_main->mdiArea()->subWindowList().size());
    m_main->action(QStringLiteral("actBalanceMovement"))->trigger();
    QCOMPARE(m_prompts->texts(), QStringList{QStringLiteral("Файл: ") + empty.path() +
                                             QStringLiteral("/BalanceMovement.frf не найден")});
    // An unchanged window count shows that no preview was opened for the missing template.
    QCOMPARE(int(m_main->mdiArea()->subWindowList().size()), windows);
}

void TstWarehouseReportsWindow::installationDetailOfEmptyList()
{
    // The guide session must exist before the installation detail can be shown.
    KvSession *session = GuideSession();
    QVERIFY(session);
    bool shown = false;
    // The handler records whether the dialog was the detail form with its data set open but empty
    // and titled with the object name, then accepts it so the call returns.
    m_prompts->onDialog([&shown](QDialog *dialog) {
        auto *detail = qobject_cast<TfrmDetailWareKindInfo *>(dialog);
        shown = detail && detail->cdsDetailWareKindInfo()->Active() &&
                detail->cdsDetailWareKindInfo()->IsEmpty() &&
                detail->windowTitle() ==
                    QStringLiteral("Дом 1 [Детальная информация по установке оборудования]");
        return int(QDialog::Accepted);
    });
    ShowInstallationDetail(QStringLiteral("Дом 1"), 1);
    // "shown" stays false if no dialog opened or any of the checks failed.
    QVERIFY(shown);
}

// QTEST_MAIN creates the application object that the widgets need.
QTEST_MAIN(TstWarehouseReportsWindow)
#include "tst_warehouse_reports_window.moc"
