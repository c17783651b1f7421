/*
 * Binds the service and help commands of the main window to callbacks in the window registry, and
 * registers the SQL console as a child window built on DMR's session. The event monitor is kept as
 * a single guarded window that receives the session's event-log lines. The help translation and
 * the modal F1 filter are installed once. Destroying the host closes the help windows and the
 * monitor.
 */
#include "DiagnosticsRegistration.h"

#include "BugReport.h"
#include "KV_LIB.h"
#include "KV_SupportMail.h"
#include "KV_SystemInfo.h"
#include "KV_db.h"
#include "KvHelp.h"
#include "KvChildWindow.h"
#include "KvWindowRegistry.h"
#include "ProgramVersion.h"
#include "dmuRDM.h"
#include "frmuAbout.h"
#include "frmuBugDebug.h"
#include "frmuBugReport.h"
#include "frmuTestSql.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QUrl>

namespace {

// The monitor deletes itself on close, so this pointer becomes null then and the next
// OpenEventMonitor builds a new one.
QPointer<TfrmBugDebug> monitor;

void openOnlineHelp()
{
    // The address is the maker's site plus a docs path, with the program version as the v
    // parameter.
    const QUrl page(KvSupport::MakerSite() + QStringLiteral("/ru/docs/default.html?q=&v=") +
                    GetProgramVersion());
    // When no browser opens, the address is shown so the user can enter it by hand.
    if (!QDesktopServices::openUrl(page))
        ShowInfo(QStringLiteral("Не удалось открыть обозреватель Интернета.\n"
                                "Адрес справочной системы: %1")
                     .arg(page.toString()));
}

// The help window's own texts (search, hits) in Russian, from Qt's translations.
void installHelpTranslation()
{
    // installed is set only by a successful load and install, so a failed attempt is tried again
    // on a later call. The translator belongs to qApp.
    static bool installed = false;
    if (installed || !qApp)
        return;
    auto *translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qt_help_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installed = QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

TfrmBugDebug *EventMonitor()
{
    return monitor;
}

TfrmBugDebug *OpenEventMonitor(KvSession &session)
{
    if (!monitor) {
        // The log connection is made once per monitor. With the window as context, it goes away
        // when the monitor is deleted. The session is captured by reference and must outlive the
        // window.
        monitor = new TfrmBugDebug;
        TfrmBugDebug *window = monitor;
        // The session's LogEvent reaches the monitor only in debug mode.
        QObject::connect(&session.eventLog(), &EventLog::lineAdded, window,
                         [&session, window](const QString &line) {
                             // Debug mode is checked for each line, so switching it while the
                             // monitor is open takes effect at the next line.
                             if (!session.debugMode())
                                 return;
                             KvMessageEvent message(UM_ADD_DEBUG_INFO, line);
                             // sendEvent delivers at once to TfrmBugDebug::event, which appends
                             // the text.
                             QCoreApplication::sendEvent(window, &message);
                         });
    }
    monitor->show();
    monitor->raise();
    monitor->activateWindow();
    return monitor;
}

QString SystemInformation()
{
    return SystemInfoText(ReadMemoryStatus(), OperatingSystemLine());
}

void RegisterDiagnostics()
{
    using namespace KvWindowRegistry;
    registerChildWindow(QStringLiteral("TfrmTestSql"),
                        [] { return DMR ? new TfrmTestSql(DMR->session()) : nullptr; });
    registerCommand(QStringLiteral("actDebugMode"), [] {
        if (DMR)
            OpenEventMonitor(DMR->session());
    });
    registerCommand(QStringLiteral("actShowSystemInfo"), [] { ShowInfo(SystemInformation()); });
    registerCommand(QStringLiteral("actAppHelp"), [] { KvHelp::ShowHelpContext(0); });
    registerCommand(QStringLiteral("actHelp"),
                    [] { KvHelp::ShowHelpContext(KvHelp::CurrentHelpContext()); });
    registerCommand(QStringLiteral("actOnlineHelp"), &openOnlineHelp);
    registerCommand(QStringLiteral("actSendBugReport"), [] { ShowBugReport(QString()); });
    registerCommand(QStringLiteral("actSendTip"), [] { ShowSendTip(); });
    registerCommand(QStringLiteral("HelpAbout"), &ShowAbout);
    SetBugReportWindow(&ShowBugReportWindow);
    KvHelp::InstallModalHelpKey();
    installHelpTranslation();
    // The help goes with the main window.
    if (QObject *main = host())
        QObject::connect(main, &QObject::destroyed, [] {
            KvHelp::CloseHelpWindows();
            if (monitor)
                monitor->close();
        });
}
