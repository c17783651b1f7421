/*
 * A top-level window with an editable plain-text log and a context menu of editing actions. Lines
 * arrive as UM_ADD_DEBUG_INFO events carrying text and are handled in event(). Its placement is
 * restored from settings under "frmBugDebug" when built and saved on close, when the host is also
 * sent UM_BUSY_END. The window deletes itself on close, which clears the QPointer kept by the
 * diagnostics registration.
 */
#include "frmuBugDebug.h"

#include "KV_FormPlacement.h"
#include "KvChildWindow.h"
#include "KvWindowRegistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

const QString PlacementKey = QStringLiteral("frmBugDebug");

void notifyMain(KvMessage message)
{
    // The message is delivered synchronously; with no host it is dropped.
    if (QObject *host = KvWindowRegistry::host()) {
        KvMessageEvent event(message);
        QCoreApplication::sendEvent(host, &event);
    }
}

} // namespace

TfrmBugDebug::TfrmBugDebug(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_memoEvents(new QPlainTextEdit(this))
    , m_popup(new QMenu(this))
{
    setObjectName(QStringLiteral("frmBugDebug"));
    setWindowTitle(QStringLiteral("Монитор событий"));
    setProperty("helpContext", 6300);
    setAttribute(Qt::WA_DeleteOnClose);
    // A starting size only; the placement restored below may replace it.
    resize(600, 400);

    m_memoEvents->setObjectName(QStringLiteral("memoEvents"));
    m_memoEvents->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memoEvents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memoEvents->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memoEvents->setContextMenuPolicy(Qt::CustomContextMenu);
    buildPopupMenu();
    connect(m_memoEvents, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->exec(m_memoEvents->viewport()->mapToGlobal(at)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_memoEvents);

    TFormPlacement(TFormPlacement::SettingsKey(PlacementKey)).RestorePlacement(this);
}

void TfrmBugDebug::AmAddDebugInfo(const QString &text)
{
    m_memoEvents->appendPlainText(text);
}

bool TfrmBugDebug::event(QEvent *event)
{
    switch (int(event->type())) {
    case UM_ADD_DEBUG_INFO:
        AmAddDebugInfo(static_cast<KvMessageEvent *>(event)->text);
        return true;
    // Activation sends the host busy begin and busy end one after the other, with the wait cursor
    // shown in between and restored at once.
    case UM_CHILD_ACTIVATE:
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        notifyMain(UM_BUSY_BEGIN);
        notifyMain(UM_BUSY_END);
        QGuiApplication::restoreOverrideCursor();
        return true;
    default:
        return QWidget::event(event);
    }
}

void TfrmBugDebug::closeEvent(QCloseEvent *event)
{
    TFormPlacement(TFormPlacement::SettingsKey(PlacementKey)).SavePlacement(this);
    notifyMain(UM_BUSY_END);
    QWidget::closeEvent(event);
}

void TfrmBugDebug::buildPopupMenu()
{
    m_popup->setObjectName(QStringLiteral("pmEvents"));
    QPlainTextEdit *memo = m_memoEvents;
    // The helper captures locals by reference and is used only within this function. Each action
    // triggers the named slot on the log widget, and the shortcut text is parsed from Latin-1.
    const auto item = [&](const QString &caption, const char *keys, auto slot) {
        QAction *action = m_popup->addAction(caption);
        if (keys)
            action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        connect(action, &QAction::triggered, memo, slot);
    };
    item(QStringLiteral("Clear All"), nullptr, &QPlainTextEdit::clear);
    item(QStringLiteral("&Copy"), "Ctrl+C", &QPlainTextEdit::copy);
    item(QStringLiteral("Cu&t"), "Ctrl+X", &QPlainTextEdit::cut);
    item(QStringLiteral("&Paste"), "Ctrl+V", &QPlainTextEdit::paste);
    item(QStringLiteral("Select &All"), "Ctrl+A", &QPlainTextEdit::selectAll);
    item(QStringLiteral("&Undo"), "Alt+Backspace", &QPlainTextEdit::undo);
}
