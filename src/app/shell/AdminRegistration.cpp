/*
 * Provides the shell commands for accounts and the schema: the signed-in user's password change,
 * and the structure update run as the schema owner. RegisterAdminWindows registers both commands
 * and the users window with the window registry. Both commands work through DM and report the
 * outcome in message boxes. The update wraps its run in busy notices sent to the registry's host
 * window.
 */
#include "AdminRegistration.h"

#include "AppVars.h"
#include "KV_BusyCursor.h"
#include "KV_LIB.h"
#include "KvChildWindow.h"
#include "KvWindowRegistry.h"
#include "SessionHooks.h"
#include "dmuDM.h"
#include "dmuRDM.h"
#include "frmuAppUsers.h"
#include "frmuChangePassword.h"
#include "frmuMain.h"

#include <QCoreApplication>

namespace {

void tellHost(KvMessage message)
{
    if (QObject *host = KvWindowRegistry::host()) {
        // Sent synchronously, so the host has handled the notice before the work goes on; nothing
        // is sent when there is no host.
        KvMessageEvent event(message);
        QCoreApplication::sendEvent(host, &event);
    }
}

} // namespace

void ChangePasswordExecute()
{
    if (!DM || !DM->IsDatabaseConnected())
        return;
    QString newPassword;
    if (!ChangePasswordDialog(LogonPassword, newPassword))
        return;
    QString error;
    bool changed;
    {
        // Scoped to the call alone, so the hourglass is gone before any message box appears.
        KvBusyCursor busy;
        changed = DM->ChangeUserPassword(newPassword, &error);
    }
    if (changed) {
        ShowInfo(QStringLiteral("Пароль заменен"));
        return;
    }
    if (DMR)
        DMR->LogError(error);
    ShowError(QStringLiteral("Ошибка изменения пароля пользователя") +
              (error.isEmpty() ? QString() : QLatin1Char('\n') + error));
}

void CorrectDataExecute()
{
    if (!DM)
        return;
    QString password;
    if (!OwnerPasswordDialog(password))
        return;
    // Checked before any window closes: a wrong password keeps the work as it is.
    QString refusal;
    bool accepted;
    {
        KvBusyCursor busy;
        accepted = DM->CheckOwnerPassword(password, &refusal);
    }
    if (!accepted) {
        ShowError(refusal);
        return;
    }
    // A child window that refuses to close stops the update; without a connection there are no
    // windows to close first.
    if (frmMain && DM->IsDatabaseConnected() && !frmMain->CloseAllChildWindows())
        return;
    tellHost(UM_BUSY_BEGIN);
    BusyBegin(QStringLiteral("Обновление структуры БД .."));
    const DbUpgradeResult result = DM->UpdateDbStructure(password);
    BusyEnd();
    tellHost(UM_BUSY_END);
    // Drops every hourglass still set, including any left by the upgrade.
    NormalCursor();
    if (!result.ok) {
        ShowError(result.error);
        return;
    }
    QStringList steps;
    // For example, applied steps 3 and 4 give the text "выполнены шаги 3, 4"; no steps give the
    // message that the structure already matches.
    for (int number : result.appliedSteps)
        steps << QString::number(number);
    ShowInfo(steps.isEmpty() ? QStringLiteral("Структура БД соответствует версии программы.")
                             : QStringLiteral("Структура БД обновлена (выполнены шаги %1).")
                                   .arg(steps.join(QStringLiteral(", "))));
    // The session was opened against the old structure: the user signs in again.
    if (frmMain && DM->IsDatabaseConnected())
        frmMain->FileDatabaseConnectExecute();
}

void RegisterAdminWindows()
{
    KvWindowRegistry::registerChildWindow(QStringLiteral("TfrmAppUsers"), []() -> KvChildWindow * {
        // Returns null without a server module, so no window is made.
        return DMR ? new TfrmAppUsers(DMR->session()) : nullptr;
    });
    KvWindowRegistry::registerCommand(QStringLiteral("actChangePassword"), &ChangePasswordExecute);
    KvWindowRegistry::registerCommand(QStringLiteral("actCorrectData"), &CorrectDataExecute);
}
