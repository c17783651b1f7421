// Start-up: splash, the main window and the session modules, then the message loop.

#include "AdminRegistration.h"
#include "DiagnosticsRegistration.h"
#include "GuideRegistration.h"
#include "KV_Prompts.h"
#include "KvApplication.h"
#include "MessageBoxPrompts.h"
#include "PrintCommand.h"
#include "SessionHooks.h"
#include "StartParams.h"
#include "WarehouseRegistration.h"
#include "WorksRegistration.h"
#include "dmuDM.h"
#include "dmuImages.h"
#include "dmuRDM.h"
#include "frmuCFG.h"
#include "frmuMain.h"
#include "frmuSplash.h"
#include "frmuWait.h"

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// The names the settings, the log and the window titles go by.
void NameApplication()
{
    QApplication::setApplicationDisplayName(QStringLiteral("Корвель"));
    QApplication::setApplicationName(QStringLiteral("korvel"));
    QApplication::setOrganizationName(QStringLiteral("Tervalon"));
    QApplication::setApplicationVersion(QStringLiteral(KORVEL_VERSION));
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (command == "--help" || command == "-h") {
        std::fputs(ProgramUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (command == "print") {
        // No display: the windows that prepare a document for print are made, never shown.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QuietQtNotes();
        KvApplication app(argc, argv);
        NameApplication();
        return RunPrintCommand(QCoreApplication::arguments().mid(2));
    }

    KvApplication app(argc, argv);

    auto splash = std::make_unique<TfrmSplash>();
    splash->show();
    app.processEvents();

    NameApplication();
    MessageBoxPrompts prompts;
    Prompts::install(&prompts);

    const StartParams params = ParseStartParams(QCoreApplication::arguments());
    std::unique_ptr<TdmImages> dmImages;
    std::unique_ptr<TfrmMain> mainWindow;
    std::unique_ptr<TDMR> dmr;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmWait> frmWait;
    try {
        dmImages = std::make_unique<TdmImages>();
        mainWindow = std::make_unique<TfrmMain>(params);
        dmr = std::make_unique<TDMR>();
        dm = std::make_unique<TDM>(dmr.get(), params.remoteServer ? 0 : 1);
        frmWait = std::make_unique<TfrmWait>();
        InstallSessionHooks(*dm);
        // Long session steps (signing in) show their text in the busy window.
        SetBusyWindowHook([](const QString &text) {
            if (text.isEmpty()) {
                Wait::HideWait();
                return;
            }
            Wait::SetMessage(text);
            Wait::ShowWait();
        });
        registerGuides();
        registerWarehouse();
        registerWorks();
        RegisterConfigWindow();
        RegisterAdminWindows();
        RegisterDiagnostics();
    } catch (const std::exception &e) {
        splash.reset();
        Prompts::current().message(Prompts::Kind::Error, QString::fromLocal8Bit(e.what()));
        return 1;
    }
    splash.reset();

    int result = 1;
    try {
        mainWindow->ShowAtPlacement();
        result = app.exec();
    } catch (...) {
        Prompts::current().message(Prompts::Kind::Error, QStringLiteral("Untrapped exception !"));
    }
    // The main window saves the settings; then the modules close datasets and connection.
    mainWindow.reset();
    frmWait.reset();
    dm.reset();
    dmr.reset();
    return result;
}
