/*
 * Runs the two stock reports, the balance statement and the month stock book, either on screen or
 * into a PDF file. Each report function builds its data module, opens its lists and binds them to
 * a TKV_Report under fixed dataset names. It then hands the report to a Present callback and
 * closes the lists once the callback returns. Shown gives the screen callback and Written gives
 * the file callback. The export functions turn Written's flag and message into a bool and a
 * reason. RegisterStockReportCommands binds the main window's action names to these calls through
 * the guide session, and the month commands share the global PeriodFrom.
 */
#include "StockReportWindows.h"

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_Report.h"
#include "KvWindowRegistry.h"
#include "StockReports.h"
#include "dmuDM.h"
#include "dmuReports.h"
#include "frmuGuide.h"
#include "frmuReportDesigner.h"
#include "frmuReportPreview.h"
#include "frmuSelectMonth.h"

#include <functional>

namespace {

// Selects which window Shown opens: the read-only preview or the report designer.
enum class Show { Preview, Design };

// Template file names, joined to ReportFormsPath when loaded.
const QString BalanceTemplate = QStringLiteral("BalanceMovement.frf");
const QString MonthTemplate = QStringLiteral("MonthMovement.frf");

// What becomes of a report once its lists are open: shown, or written to a file.
using Present = std::function<void(TKV_Report &report, const QString &templateName)>;

// Loads the template and shows the report; the designer opens also without a template, so
// that one can be written.
Present Shown(Show show, QWidget *parent)
{
    // Captures show and parent by value, so the callback can run after Shown has returned. A
    // failed load stops only the preview, never the designer.
    return [show, parent](TKV_Report &report, const QString &templateName) {
        const bool loaded = report.LoadFromFile(ReportFormsPath + templateName);
        if (show == Show::Design)
            TfrmReportDesigner::Design(report, parent);
        else if (loaded)
            TfrmReportPreview::ShowReport(report, KvPreviewMode::MdiChild, parent);
    };
}

// The report the preview would show, written to a PDF file; *done tells whether it was.
Present Written(const QString &pdfFileName, bool *done, QString *error)
{
    // Captures the pointers by value. The caller's done and error must outlive the call to
    // present. ExportToPdf runs only when the load succeeded, because of the && short-circuit.
    return [=](TKV_Report &report, const QString &templateName) {
        *done = report.LoadFromFile(ReportFormsPath + templateName) &&
                report.ExportToPdf(pdfFileName, false);
        // The message is taken from the report whichever step failed, load or export.
        if (!*done)
            *error = report.LastErrorMessage();
    };
}

// Opens only cdsBalance after BuildBalanceStatement has prepared it for workDate. If it does not
// open, present is never called and the report stays unbuilt.
void BalanceMovement(KvSession &session, const QDate &workDate, const Present &present)
{
    TdmReports reports(session);
    reports.BuildBalanceStatement(workDate);
    if (!reports.cdsBalance()->Open())
        return;
    TKV_Report report;
    report.addDataSet(QStringLiteral("frdsBalanceMovement"), reports.cdsBalance());
    // The name "frdsBalanceMovement" must match the dataset name the template refers to.
    present(report, BalanceTemplate);
    reports.CloseAll();
}

// Both the master and the detail list must open, or the report is skipped. Because of ||, the
// detail is not opened at all when the master fails.
void MonthMovement(KvSession &session, const QDate &monthStart, const Present &present)
{
    TdmReports reports(session);
    reports.PrepareMonthMovement(monthStart);
    if (!reports.cdsMonthMovement()->Open() || !reports.cdsMonthMovementDetail()->Open())
        return;
    TKV_Report report;
    report.addDataSet(QStringLiteral("frdsMonthMovement"), reports.cdsMonthMovement());
    report.addDataSet(QStringLiteral("frdsMonthMovementDetail"), reports.cdsMonthMovementDetail());
    // The template prints MonthTitle, computed here from monthStart.
    report.setVariable(QStringLiteral("MonthTitle"), MonthMovementTitle(monthStart));
    // Each memo's text passes through the data module before printing. The hook holds the local
    // reports by reference, so it is good only while this call is running.
    report.OnBeforePrint = [&reports](const QString &memo, QString &text) {
        reports.MonthMovementMemo(memo, text);
    };
    present(report, MonthTemplate);
    reports.CloseAll();
}

// The answer of an export: false with a reason also when the lists did not open.
bool Exported(bool done, QString *error, const QString &why)
{
    // A message from the report is kept. The fallback reason is used only when nothing else was
    // written, for example when the lists did not open and present never ran. A null error pointer
    // is left alone.
    if (!done && error && error->isEmpty())
        *error = why;
    return done;
}

// The working date from the main configuration. It falls back to today when there is no DM, the
// config is not active, or WORK_DATE is null or not a valid date.
QDate WorkDate()
{
    TKV_ClientDataSet *config = DM ? DM->cdsMainCFG() : nullptr;
    const QDate date = config && config->Active()
                           ? config->FieldValue(QStringLiteral("WORK_DATE")).toDate()
                           : QDate();
    return date.isValid() ? date : QDate::currentDate();
}

// Does nothing when GuideSession returns null, so no command runs without a session.
void OnSession(const std::function<void(KvSession &)> &run)
{
    if (KvSession *session = GuideSession())
        run(*session);
}

} // namespace

void PreviewBalanceMovement(KvSession &session, const QDate &workDate, QWidget *parent)
{
    BalanceMovement(session, workDate, Shown(Show::Preview, parent));
}

void DesignBalanceMovement(KvSession &session, const QDate &workDate, QWidget *parent)
{
    BalanceMovement(session, workDate, Shown(Show::Design, parent));
}

void PreviewMonthMovement(KvSession &session, const QDate &monthStart, QWidget *parent)
{
    MonthMovement(session, monthStart, Shown(Show::Preview, parent));
}

void DesignMonthMovement(KvSession &session, const QDate &monthStart, QWidget *parent)
{
    MonthMovement(session, monthStart, Shown(Show::Design, parent));
}

// done starts false and why starts empty. When cdsBalance does not open, both stay that way, and
// Exported returns false with the balance reason.
bool ExportBalanceMovement(KvSession &session, const QDate &workDate, const QString &pdfFileName,
                           QString *error)
{
    bool done = false;
    QString why;
    BalanceMovement(session, workDate, Written(pdfFileName, &done, &why));
    *error = why;
    // The reason text is passed to Exported as a literal and is shown to the user as it stands.
    return Exported(done, error, QStringLiteral("ведомость оборотов не прочитана"));
}

// Same flow as the balance export. A failure of either month list gives the stock-book reason.
bool ExportMonthMovement(KvSession &session, const QDate &monthStart, const QString &pdfFileName,
                         QString *error)
{
    bool done = false;
    QString why;
    MonthMovement(session, monthStart, Written(pdfFileName, &done, &why));
    *error = why;
    return Exported(done, error, QStringLiteral("книга учета товаров не прочитана"));
}

// The lambdas capture nothing: they read WorkDate() and the global PeriodFrom each time they fire.
void RegisterStockReportCommands()
{
    KvWindowRegistry::registerCommand(QStringLiteral("actBalanceMovement"), [] {
        OnSession([](KvSession &s) { PreviewBalanceMovement(s, WorkDate()); });
    });
    KvWindowRegistry::registerCommand(QStringLiteral("actDesignBalanceMovement"), [] {
        OnSession([](KvSession &s) { DesignBalanceMovement(s, WorkDate()); });
    });
    KvWindowRegistry::registerCommand(QStringLiteral("actMonthMovement"), [] {
        // The preview resets PeriodFrom to the first day of the current month before the choice. A
        // cancelled SelectMonth leaves nothing shown.
        PeriodFrom = FirstDayOfMonth(QDate::currentDate());
        if (SelectMonth(PeriodFrom))
            OnSession([](KvSession &s) { PreviewMonthMovement(s, PeriodFrom); });
    });
    // The designer skips the reset, so its choice begins from whatever PeriodFrom holds now.
    KvWindowRegistry::registerCommand(QStringLiteral("actDesignMonthMovement"), [] {
        if (SelectMonth(PeriodFrom))
            OnSession([](KvSession &s) { DesignMonthMovement(s, PeriodFrom); });
    });
}
