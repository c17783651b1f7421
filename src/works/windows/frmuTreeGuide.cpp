/*
 * Gives the tree guides two frames around a TTreeGuideBody: a modal picker (TfrmTreeGuide) and a
 * main window child (TfrmTreeGuideChild). The two share the close action, the window look and the
 * closing step closeBody. In the picker, OpenForPick opens the data, RunPick runs the dialog, and
 * SelectItem or done settle and close it. m_closed records whether the body's data is already
 * closed, so the destructor, RunPick and done do not close it a second time. The child reloads its
 * data on each activation and keeps its placement under the look's name.
 */
#include "frmuTreeGuide.h"

#include "KV_ClientDataSet.h"
#include "KV_FormPlacement.h"
#include "KV_Prompts.h"
#include "dmuImages.h"
#include "uTreeGuideBody.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {

QAction *makeCloseAction(QObject *owner)
{
    auto *close =
        new QAction(TdmImages::build(TdmImages::imgClose), QStringLiteral("Закрыть"), owner);
    close->setObjectName(QStringLiteral("actClose"));
    close->setToolTip(QStringLiteral("Закрыть справочник"));
    close->setStatusTip(close->toolTip());
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    return close;
}

void setUpLook(QWidget *window, QWidget *body, const TreeGuideLook &look)
{
    window->setObjectName(look.name);
    window->setWindowTitle(look.caption);
    window->setProperty("helpContext", look.helpContext);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
}

// Settles a pending edit (false: the window stays open), keeps the placement and the body's
// settings and closes the lists.
bool closeBody(QWidget *window, TTreeGuideBody *body, const QString &name)
{
    if (!body->ConfirmClose())
        return false;
    // Placement and body settings are saved under the look's name, the same key that setUpWindow
    // restores from.
    TFormPlacement placement(TFormPlacement::SettingsKey(name));
    placement.SavePlacement(window);
    body->SaveSettings(placement);
    body->CloseData();
    return true;
}

} // namespace

TfrmTreeGuide::TfrmTreeGuide(QWidget *parent)
    : TfrmKvModal(parent)
{}

TfrmTreeGuide::~TfrmTreeGuide()
{
    if (!m_closed)
        m_body->CloseData();
}

void TfrmTreeGuide::setUpWindow(TTreeGuideBody *body, const TreeGuideLook &look)
{
    m_body = body;
    m_look = look;
    setUpLook(this, body, look);
    setSizeGripEnabled(true);
    // Esc cancels the row being edited; with nothing edited it closes the window, as Ctrl+W,
    // "Закрыть" and the close box do.
    cancelEditOnEscape([this] {
        if (!IsEditing(m_body->list()))
            return false;
        m_body->list()->Cancel();
        return true;
    });

    m_select = new QAction(TdmImages::build(TdmImages::imgSelect), QStringLiteral("Выбор"), this);
    m_select->setObjectName(QStringLiteral("actSelectItem"));
    m_select->setToolTip(QStringLiteral("Выбор элемента справочника"));
    m_select->setStatusTip(m_select->toolTip());
    connect(m_select, &QAction::triggered, this, [this] { SelectItem(); });
    body->addWindowAction(m_select, false);
    m_close = makeCloseAction(this);
    connect(m_close, &QAction::triggered, this, [this] { reject(); });
    body->setCloseAction(m_close);
    // Activating a node chooses it only while Выбор is enabled.
    connect(body, &TTreeGuideBody::nodeActivated, this, [this] {
        if (m_select->isEnabled())
            m_select->trigger();
    });

    TFormPlacement placement(TFormPlacement::SettingsKey(look.name));
    // Without a saved placement the look's size is used.
    if (!placement.RestorePlacement(this))
        resize(look.size);
    body->RestoreSettings(placement);
}

bool TfrmTreeGuide::OpenForPick()
{
    // Marked open before opening. A failed open closes what was opened and marks the body closed,
    // so the destructor does not close it again.
    m_closed = false;
    if (m_body->OpenData(true))
        return true;
    m_body->CloseData();
    m_closed = true;
    return false;
}

QVariant TfrmTreeGuide::RunPick(const QVariant &fallback)
{
    // m_key starts as the fallback and is replaced only by SelectItem.
    m_key = fallback;
    const int result = Prompts::current().execDialog(this);
    if (!m_closed) {
        // Ended without passing through done(): nothing pending may survive the window.
        m_body->list()->Cancel();
        m_body->CloseData();
        m_closed = true;
    }
    // Example: accepted with key 12 gives 12, while a rejection, or acceptance with a null key,
    // gives the fallback.
    return result == QDialog::Accepted && !m_key.isNull() ? m_key : fallback;
}

void TfrmTreeGuide::SelectItem()
{
    // A disabled Выбор or an unsettled edit leaves the window open with nothing chosen.
    if (!m_select->isEnabled() || !m_body->ConfirmClose())
        return;
    QVariant key;
    if (!ChooseKey(key))
        return;
    m_key = key;
    done(QDialog::Accepted);
}

void TfrmTreeGuide::done(int result)
{
    if (!m_closed) {
        // A refused close keeps the dialog open. A second done after a successful close skips
        // closeBody.
        if (!closeBody(this, m_body, m_look.name))
            return;
        m_closed = true;
    }
    TfrmKvModal::done(result);
}

TfrmTreeGuideChild::TfrmTreeGuideChild(QWidget *parent)
    : KvChildWindow(parent)
{}

TfrmTreeGuideChild::~TfrmTreeGuideChild()
{
    if (!m_closed)
        m_body->CloseData();
}

void TfrmTreeGuideChild::setUpWindow(TTreeGuideBody *body, const TreeGuideLook &look)
{
    m_body = body;
    m_name = look.name;
    setUpLook(this, body, look);
    // The look's size is used for now, and the saved placement is applied on the first activation.
    resize(look.size);
    QAction *close = makeCloseAction(this);
    connect(close, &QAction::triggered, this, [this] {
        // The frame closes the window inside it (asking the window first).
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            QWidget::close();
    });
    body->setCloseAction(close);
    TFormPlacement placement(TFormPlacement::SettingsKey(look.name));
    body->RestoreSettings(placement);
}

void TfrmTreeGuideChild::Reload(bool editable)
{
    m_body->CloseData();
    m_body->OpenData(editable);
}

void TfrmTreeGuideChild::childActivate(int parameter)
{
    // The placement is restored only on the first activation.
    if (!m_placed) {
        TFormPlacement(TFormPlacement::SettingsKey(m_name)).RestorePlacement(this);
        m_placed = true;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // When a pending edit is not settled, nothing is reloaded. Only parameter 1 opens the data for
    // editing.
    if (m_body->ConfirmClose())
        Reload(parameter == 1);
    QGuiApplication::restoreOverrideCursor();
}

void TfrmTreeGuideChild::closeEvent(QCloseEvent *event)
{
    // An unsettled edit makes the window ignore the event, so it stays open.
    if (!closeBody(this, m_body, m_name)) {
        event->ignore();
        return;
    }
    m_closed = true;
    KvChildWindow::closeEvent(event);
}
