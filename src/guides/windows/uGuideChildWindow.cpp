/*
 * Puts a guide body into a child window of the main window. The constructor lays out the body,
 * adds a close action and restores the body's tool bar and column settings. childActivate restores
 * the window placement once, then reopens the data on each activation, editable only for parameter
 * 1. closeEvent asks about a pending edit, closes the data and saves the settings. m_closed tells
 * the destructor whether the lists are still open.
 */
#include "uGuideChildWindow.h"

#include "KV_ClientDataSet.h"
#include "KV_FormPlacement.h"
#include "dmuImages.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QVBoxLayout>

TGuideChildWindow::TGuideChildWindow(const QString &windowName, const QString &caption,
                                     const TGuideView &view, KvSession &session, QWidget *parent)
    : KvChildWindow(parent)
    , m_windowName(windowName)
    , m_body(new TGuideBody(view, session, this))
{
    setObjectName(windowName);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    resize(560, 420);

    auto *close =
        new QAction(TdmImages::build(TdmImages::imgClose), QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("actClose"));
    close->setToolTip(QStringLiteral("Закрыть справочник"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, this, [this] {
        // The frame closes the window inside it (asking the window first).
        auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
        if (frame)
            frame->close();
        else
            QWidget::close();
    });
    m_body->toolBar()->addSeparator();
    // The close action goes after a separator, on the tool bar and the pop-up. Its Ctrl+W works
    // anywhere in the window.
    m_body->addWindowAction(close);

    // Only the body's settings are restored here; the window's own placement waits for the first
    // childActivate.
    TFormPlacement placement(TFormPlacement::SettingsKey(windowName));
    m_body->RestoreSettings(placement);
}

TGuideChildWindow::~TGuideChildWindow()
{
    // Only a window destroyed without closing still has its lists open; a derived window's
    // own lists are gone by now, so only the body's are closed here.
    if (!m_closed)
        m_body->CloseData();
}

bool TGuideChildWindow::ConfirmClose()
{
    return m_body->ConfirmClose();
}

void TGuideChildWindow::OpenData(bool editable)
{
    // Read-only is set before opening, so the updateActions run inside OpenData already sees it.
    m_body->list()->setReadOnly(!editable);
    m_body->OpenData();
    // Each opening sorts by the columns' initial markers, because only the column widths are
    // saved.
    m_body->SortByMarkers();
}

void TGuideChildWindow::CloseData()
{
    m_body->CloseData();
}

void TGuideChildWindow::childActivate(int parameter)
{
    if (!m_placed) {
        TFormPlacement placement(TFormPlacement::SettingsKey(m_windowName));
        placement.RestorePlacement(this);
        m_placed = true;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // A pending edit is posted or cancelled before reloading. When the post fails, the list is
    // neither closed nor reopened.
    if (ConfirmClose()) {
        CloseData();
        OpenData(parameter == 1);
    }
    QGuiApplication::restoreOverrideCursor();
}

void TGuideChildWindow::saveSettings()
{
    TFormPlacement placement(TFormPlacement::SettingsKey(m_windowName));
    placement.SavePlacement(this);
    m_body->SaveSettings(placement);
}

void TGuideChildWindow::closeEvent(QCloseEvent *event)
{
    // m_closing is set only while the question runs; the storage places panel reads it through
    // closing().
    m_closing = true;
    const bool canClose = ConfirmClose();
    m_closing = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    CloseData();
    // Set before saving the settings, so the destructor does not close the lists a second time.
    m_closed = true;
    saveSettings();
    KvChildWindow::closeEvent(event);
}
