/*
 * Gives MDI child windows their shared behaviour: each deletes itself when closed and, from its
 * destructor, posts UM_REFRESH_MENU to the registry's host, while UM_CHILD_ACTIVATE events become
 * calls of the virtual childActivate. GiveFrameKeysToWindow removes a shortcut from the frame's
 * system menu wherever the framed window uses the same key.
 */
#include "KvChildWindow.h"

#include "KvWindowRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>

KvChildWindow::KvChildWindow(QWidget *parent)
    : QWidget(parent)
{
    // Closing therefore destroys the window, which runs the destructor that asks for the menu
    // refresh.
    setAttribute(Qt::WA_DeleteOnClose);
}

QString KvChildWindow::windowClassName() const
{
    return m_className.isEmpty() ? QString::fromLatin1(metaObject()->className()) : m_className;
}

KvChildWindow::~KvChildWindow()
{
    // Posted, not sent: the frame around this window is still going away.
    if (QObject *host = KvWindowRegistry::host())
        QCoreApplication::postEvent(host, new KvMessageEvent(UM_REFRESH_MENU));
}

void KvChildWindow::setWindowClassName(const QString &className)
{
    m_className = className;
    // "TfrmStoreOrder" gives the object name "frmStoreOrder"; a name without the leading T is used
    // whole.
    setObjectName(className.startsWith(QLatin1Char('T')) ? className.mid(1) : className);
}

bool KvChildWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Type(UM_CHILD_ACTIVATE)) {
        childActivate(static_cast<KvMessageEvent *>(event)->parameter);
        event->accept();
        // Handled here, so QWidget::event never sees the custom type.
        return true;
    }
    return QWidget::event(event);
}

void GiveFrameKeysToWindow(QMdiSubWindow *frame)
{
    if (!frame || !frame->widget() || !frame->systemMenu())
        return;
    QWidget *window = frame->widget();
    QList<QAction *> own = window->actions();
    // findChildren searches recursively, so actions held by nested widgets count as well.
    own += window->findChildren<QAction *>();
    QList<QKeySequence> taken;
    for (const QAction *action : std::as_const(own)) {
        for (const QKeySequence &key : action->shortcuts())
            taken << key;
    }
    for (const QShortcut *shortcut : window->findChildren<QShortcut *>())
        taken << shortcut->key();
    for (QAction *item : frame->systemMenu()->actions()) {
        QList<QKeySequence> keys = item->shortcuts();
        const qsizetype before = keys.size();
        keys.removeIf([&taken](const QKeySequence &key) { return taken.contains(key); });
        if (keys.size() != before)
            item->setShortcuts(keys);
    }
}
