/*
 * Holds the process-wide tables of child-window factories and named commands, plus a guarded
 * pointer to the host that the Kv* free functions address their UM_* messages to. Open and focus
 * requests and busy notices are sent synchronously; menu refreshes are posted.
 */
#include "KvWindowRegistry.h"

#include "KvChildWindow.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

namespace {

QHash<QString, KvWindowRegistry::Factory> &factories()
{
    // A function-local static is built on first use, so registrations from other files' static
    // initialisers work whatever their order.
    static QHash<QString, KvWindowRegistry::Factory> map;
    return map;
}

QHash<QString, std::function<void()>> &commands()
{
    static QHash<QString, std::function<void()>> map;
    return map;
}

QPointer<QObject> &hostObject()
{
    // QPointer turns null when the host is destroyed, so later messages are dropped instead of
    // reaching a dead object.
    static QPointer<QObject> object;
    return object;
}

QWidget *sendOpen(KvMessage message, const QString &className, int parameter)
{
    QObject *target = hostObject();
    if (!target)
        return nullptr;
    KvMessageEvent event(message, className, parameter);
    // Sent synchronously: the host fills event.result before sendEvent returns, and a window
    // destroyed meanwhile leaves the result null.
    QCoreApplication::sendEvent(target, &event);
    return event.result;
}

} // namespace

namespace KvWindowRegistry {

void registerChildWindow(const QString &className, Factory factory)
{
    // Registering a name again replaces its factory.
    factories().insert(className, std::move(factory));
}

bool hasChildWindow(const QString &className)
{
    return factories().contains(className);
}

KvChildWindow *createChildWindow(const QString &className)
{
    const auto it = factories().constFind(className);
    // An empty factory counts as unregistered.
    if (it == factories().constEnd() || !*it)
        return nullptr;
    KvChildWindow *window = (*it)();
    if (window)
        window->setWindowClassName(className);
    return window;
}

void registerCommand(const QString &actionName, std::function<void()> command)
{
    commands().insert(actionName, std::move(command));
}

bool hasCommand(const QString &actionName)
{
    return commands().contains(actionName);
}

bool runCommand(const QString &actionName)
{
    const auto it = commands().constFind(actionName);
    if (it == commands().constEnd() || !*it)
        return false;
    // A copy: the command may register commands itself.
    const std::function<void()> command = *it;
    command();
    return true;
}

void setHost(QObject *host)
{
    hostObject() = host;
}

QObject *host()
{
    return hostObject();
}

} // namespace KvWindowRegistry

QWidget *KvOpenChildWindow(const QString &className, int parameter)
{
    return sendOpen(UM_OPEN_CHILD, className, parameter);
}

QWidget *KvFocusChildWindow(const QString &className, int parameter)
{
    return sendOpen(UM_FOCUS_CHILD, className, parameter);
}

void KvRefreshMenu()
{
    if (QObject *target = hostObject())
        QCoreApplication::postEvent(target, new KvMessageEvent(UM_REFRESH_MENU));
}

void KvTellBusy(bool begins)
{
    if (QObject *target = hostObject()) {
        KvMessageEvent event(begins ? UM_BUSY_BEGIN : UM_BUSY_END);
        QCoreApplication::sendEvent(target, &event);
    }
}
