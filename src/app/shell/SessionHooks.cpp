/*
 * Connects the data module to the shell through the sign-in dialog and the busy feedback.
 * BusyBegin and BusyEnd work in pairs: each sets or restores one override cursor. Each also hands
 * a text, or an empty text, to the busy window hook when one is set.
 */
#include "SessionHooks.h"

#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "dmuDM.h"
#include "frmuPasswordDlg.h"

#include <QApplication>
#include <QGuiApplication>

namespace {

std::function<void(const QString &)> &busyWindowHook()
{
    // A function-local static, so the hook exists, empty, before any window sets one.
    static std::function<void(const QString &)> hook;
    return hook;
}

bool runPasswordDialog(TDM::Credentials &credentials, const QStringList &dataBases)
{
    // The English layout is switched on before the dialog opens, for typing the name and password.
    SwitchKeyboardLayout(QStringLiteral("EN"));
    TfrmPasswordDlg dialog(credentials.userName, credentials.password, credentials.dataBase,
                           dataBases, QApplication::activeWindow());
    if (Prompts::current().execDialog(&dialog) != QDialog::Accepted)
        return false;
    credentials.userName = dialog.userName();
    credentials.password = dialog.password();
    credentials.dataBase = dialog.dataBase();
    return true;
}

} // namespace

void InstallSessionHooks(TDM &dm)
{
    dm.setCredentialsDialog(&runPasswordDialog);
    dm.setBusyFeedback({&BusyBegin, &BusyEnd});
}

void SetBusyWindowHook(std::function<void(const QString &)> hook)
{
    busyWindowHook() = std::move(hook);
}

void BusyBegin(const QString &text)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (busyWindowHook())
        busyWindowHook()(text);
}

void BusyEnd()
{
    if (busyWindowHook())
        busyWindowHook()(QString());
    QGuiApplication::restoreOverrideCursor();
}

void NormalCursor()
{
    // Override cursors stack, so each is restored in turn until none remains.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}
