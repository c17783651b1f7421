/*
 * Offers the construction-object directory in two forms built on the same TConstrObjectBody.
 * TfrmConstrObject is a modal picker: Pick opens the data, finds the initial id, runs the dialog
 * and returns the chosen id or the initial one. TfrmConstrObjectChild is an MDI child that reopens
 * its data on each activation. In each class m_closed records that the data is already closed, so
 * that done, Pick, closeEvent and the destructor do not close it again. Window placement and body
 * settings are saved on closing and restored under the same key.
 */
#include "frmuConstrObject.h"

#include "ConstrObjectTables.h"
#include "KV_ClientDataSet.h"
#include "KV_DBTreeList.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "dmuConstrObject.h"
#include "dmuImages.h"
#include "frmuGuide.h"
#include "uConstrObjectBody.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {

const QString WindowName = QStringLiteral("frmConstrObject");
const QString Caption = QStringLiteral("Объекты строительства");

// The close action shared by both forms, with shortcut Ctrl+W. Each form connects its own handler.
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

} // namespace

TfrmConstrObject::TfrmConstrObject(KvSession &session, QWidget *parent)
    : TfrmKvModal(parent)
    , m_body(new TConstrObjectBody(session, this))
{
    setObjectName(WindowName);
    setWindowTitle(Caption);
    setProperty("helpContext", 7110);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);

    m_select = new QAction(TdmImages::build(TdmImages::imgSelect), QStringLiteral("Выбор"), this);
    m_select->setObjectName(QStringLiteral("actSelectItem"));
    m_select->setToolTip(QStringLiteral("Выбор элемента справочника"));
    m_select->setStatusTip(m_select->toolTip());
    connect(m_select, &QAction::triggered, this, [this] { SelectItem(); });
    m_body->addWindowAction(m_select, false);
    m_close = makeCloseAction(this);
    connect(m_close, &QAction::triggered, this, [this] { reject(); });
    m_body->setCloseAction(m_close);
    // Select stays enabled only while the body's data says the current node can be selected, and
    // is rechecked on every actions update.
    connect(m_body, &TConstrObjectBody::actionsUpdated, this,
            [this] { m_select->setEnabled(m_body->data()->CanSelect()); });
    // Activating a node selects it, but only when Select is enabled at that moment.
    connect(m_body, &TConstrObjectBody::nodeActivated, this, [this] {
        if (m_select->isEnabled())
            m_select->trigger();
    });
    m_select->setEnabled(false);

    TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
    // Without saved placement the dialog opens at 560 by 600.
    if (!placement.RestorePlacement(this))
        resize(560, 600);
    m_body->RestoreSettings(placement);
}

// Closes the data only if no closing path has done so already.
TfrmConstrObject::~TfrmConstrObject()
{
    if (!m_closed)
        m_body->CloseData();
}

TKV_ClientDataSet *TfrmConstrObject::list() const
{
    return m_body->list();
}

// Sets the pick kind, opens the data and shows the dialog. If the data fails to open, the data is
// closed and the initial id returned without showing anything.
QVariant TfrmConstrObject::Pick(const QVariant &initialId, int kind)
{
    m_key = initialId;
    m_closed = false;
    m_body->data()->setPickKind(kind);
    if (!m_body->OpenData(true)) {
        m_body->CloseData();
        m_closed = true;
        return initialId;
    }
    const bool located = m_body->LocateKey(initialId);
    m_body->ShowStart(initialId.isNull());
    // The search box gets focus when the initial id was found or when one was given at all.
    if (located || !initialId.isNull())
        m_body->FocusSearch();
    m_select->setEnabled(m_body->data()->CanSelect());
    const int result = Prompts::current().execDialog(this);
    // The dialog ended without passing through done(): pending list changes are cancelled and the
    // data closed.
    if (!m_closed) {
        list()->Cancel();
        m_body->CloseData();
        m_closed = true;
    }
    // For example, accepted with m_key 42 returns 42, and rejected returns the initial id. Because
    // m_key starts as the initial id, accepting without a selection also returns the initial id.
    return result == QDialog::Accepted && !m_key.isNull() ? m_key : initialId;
}

// ConfirmClose may refuse when the body has unfinished changes. CanSelect is checked again after
// that, since the current node may have changed.
void TfrmConstrObject::SelectItem()
{
    if (!m_select->isEnabled() || !m_body->ConfirmClose())
        return;
    if (!m_body->data()->CanSelect())
        return;
    m_key = m_body->data()->CurrentId();
    done(QDialog::Accepted);
}

// Every closing path passes here. If ConfirmClose refuses, the dialog stays open. Otherwise
// placement and settings are saved and the data is closed once.
void TfrmConstrObject::done(int result)
{
    if (!m_closed) {
        if (!m_body->ConfirmClose())
            return;
        TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
        placement.SavePlacement(this);
        m_body->SaveSettings(placement);
        m_body->CloseData();
        m_closed = true;
    }
    TfrmKvModal::done(result);
}

void TfrmConstrObject::keyPressEvent(QKeyEvent *event)
{
    // Esc cancels the text being edited; the window closes with Ctrl+W, "Закрыть" or its
    // close box.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    TfrmKvModal::keyPressEvent(event);
}

// Opens at 560 by 600. Saved placement is applied on first activation, not here.
TfrmConstrObjectChild::TfrmConstrObjectChild(KvSession &session, QWidget *parent)
    : KvChildWindow(parent)
    , m_body(new TConstrObjectBody(session, this))
{
    setObjectName(WindowName);
    setWindowTitle(Caption);
    setProperty("helpContext", 7110);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    resize(560, 600);
    QAction *close = makeCloseAction(this);
    // Closing the MDI frame closes the window inside it, so closeEvent runs either way.
    connect(close, &QAction::triggered, this, [this] {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            QWidget::close();
    });
    m_body->setCloseAction(close);
    TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
    m_body->RestoreSettings(placement);
}

TfrmConstrObjectChild::~TfrmConstrObjectChild()
{
    if (!m_closed)
        m_body->CloseData();
}

// Restores placement once, on first activation. After ConfirmClose, the data is reopened with the
// flag parameter == 1 and the previously current id is found again. If ConfirmClose refuses, the
// open data is left untouched.
void TfrmConstrObjectChild::childActivate(int parameter)
{
    if (!m_placed) {
        TFormPlacement(TFormPlacement::SettingsKey(WindowName)).RestorePlacement(this);
        m_placed = true;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_body->ConfirmClose()) {
        const QVariant current = m_body->data()->CurrentId();
        m_body->CloseData();
        m_body->OpenData(parameter == 1);
        m_body->LocateKey(current);
        m_body->ShowStart(current.isNull());
    }
    QGuiApplication::restoreOverrideCursor();
}

// Refuses to close while ConfirmClose fails. Otherwise placement and settings are saved and the
// data closed before the base handles the event.
void TfrmConstrObjectChild::closeEvent(QCloseEvent *event)
{
    if (!m_body->ConfirmClose()) {
        event->ignore();
        return;
    }
    TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
    placement.SavePlacement(this);
    m_body->SaveSettings(placement);
    m_body->CloseData();
    m_closed = true;
    KvChildWindow::closeEvent(event);
}

QVariant PickConstrObject(const QVariant &initialId, int kind, QWidget *parent)
{
    KvSession *session = GuideSession();
    // With no guide session, the initial id is returned unchanged.
    return session ? PickConstrObject(*session, initialId, kind, parent) : initialId;
}

QVariant PickConstrObject(KvSession &session, const QVariant &initialId, int kind, QWidget *parent)
{
    // A new modal window is made on the stack for each pick and destroyed on return.
    TfrmConstrObject window(session, parent);
    return window.Pick(initialId, kind);
}
