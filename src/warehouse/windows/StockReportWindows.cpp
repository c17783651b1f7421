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

namespace {

enum class Show { Preview, Design };

const QString BalanceTemplate = QStringLiteral("BalanceMovement.frf");
const QString MonthTemplate = QStringLiteral("MonthMovement.frf");

// Loads the template and shows the report; the designer opens also without a template, so
// that one can be written.
void ShowReport(TKV_Report &report, const QString &templateName, Show show, QWidget *parent)
{
    const bool loaded = report.LoadFromFile(ReportFormsPath + templateName);
    if (show == Show::Design)
        TfrmReportDesigner::Design(report, parent);
    else if (loaded)
        TfrmReportPreview::ShowReport(report, KvPreviewMode::MdiChild, parent);
}

void BalanceMovement(KvSession &session, const QDate &workDate, Show show, QWidget *parent)
{
    TdmReports reports(session);
    reports.BuildBalanceStatement(workDate);
    if (!reports.cdsBalance()->Open())
        return;
    TKV_Report report;
    report.addDataSet(QStringLiteral("frdsBalanceMovement"), reports.cdsBalance());
    ShowReport(report, BalanceTemplate, show, parent);
    reports.CloseAll();
}

void MonthMovement(KvSession &session, const QDate &monthStart, Show show, QWidget *parent)
{
    TdmReports reports(session);
    reports.PrepareMonthMovement(monthStart);
    if (!reports.cdsMonthMovement()->Open() || !reports.cdsMonthMovementDetail()->Open())
        return;
    TKV_Report report;
    report.addDataSet(QStringLiteral("frdsMonthMovement"), reports.cdsMonthMovement());
    report.addDataSet(QStringLiteral("frdsMonthMovementDetail"), reports.cdsMonthMovementDetail());
    report.setVariable(QStringLiteral("MonthTitle"), MonthMovementTitle(monthStart));
    report.OnBeforePrint = [&reports](const QString &memo, QString &text) {
        reports.MonthMovementMemo(memo, text);
    };
    ShowReport(report, MonthTemplate, show, parent);
    reports.CloseAll();
}

QDate WorkDate()
{
    TKV_ClientDataSet *config = DM ? DM->cdsMainCFG() : nullptr;
    const QDate date = config && config->Active()
                           ? config->FieldValue(QStringLiteral("WORK_DATE")).toDate()
                           : QDate();
    return date.isValid() ? date : QDate::currentDate();
}

void OnSession(const std::function<void(KvSession &)> &run)
{
    if (KvSession *session = GuideSession())
        run(*session);
}

} // namespace

void PreviewBalanceMovement(KvSession &session, const QDate &workDate, QWidget *parent)
{
    BalanceMovement(session, workDate, Show::Preview, parent);
}

void DesignBalanceMovement(KvSession &session, const QDate &workDate, QWidget *parent)
{
    BalanceMovement(session, workDate, Show::Design, parent);
}

void PreviewMonthMovement(KvSession &session, const QDate &monthStart, QWidget *parent)
{
    MonthMovement(session, monthStart, Show::Preview, parent);
}

void DesignMonthMovement(KvSession &session, const QDate &monthStart, QWidget *parent)
{
    MonthMovement(session, monthStart, Show::Design, parent);
}

void RegisterStockReportCommands()
{
    KvWindowRegistry::registerCommand(QStringLiteral("actBalanceMovement"), [] {
        OnSession([](KvSession &s) { PreviewBalanceMovement(s, WorkDate()); });
    });
    KvWindowRegistry::registerCommand(QStringLiteral("actDesignBalanceMovement"), [] {
        OnSession([](KvSession &s) { DesignBalanceMovement(s, WorkDate()); });
    });
    KvWindowRegistry::registerCommand(QStringLiteral("actMonthMovement"), [] {
        PeriodFrom = FirstDayOfMonth(QDate::currentDate());
        if (SelectMonth(PeriodFrom))
            OnSession([](KvSession &s) { PreviewMonthMovement(s, PeriodFrom); });
    });
    KvWindowRegistry::registerCommand(QStringLiteral("actDesignMonthMovement"), [] {
        if (SelectMonth(PeriodFrom))
            OnSession([](KvSession &s) { DesignMonthMovement(s, PeriodFrom); });
    });
}
