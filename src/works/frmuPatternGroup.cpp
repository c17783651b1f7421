/*
 * Offers the pattern-group directory in two forms built on the same TPatternGroupBody.
 * TfrmPatternGroup is a modal picker: Pick opens the data, finds the given group, runs the dialog
 * and returns the selected group id or the given one. TfrmPatternGroupChild is an MDI child that
 * reopens its data on each activation. In each class m_closed marks the data as already closed, so
 * that done, Pick, closeEvent and the destructor close it only once. Placement and body settings
 * are saved on closing under the window name and restored from it.
 */
#include "frmuPatternGroup.h"

#include "KV_ClientDataSet.h"
#include "KV_DBTreeList.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "WorksTables.h"
#include "dmuImages.h"
#include "frmuGuide.h"
#include "uPatternGroupBody.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString WindowName = QStringLiteral("frmPatternGroup");

} // namespace

TfrmPatternGroup::TfrmPatternGroup(KvSession &session, QWidget *parent)
    : TfrmKvModal(parent)
    , m_body(new TPatternGroupBody(session, this))
{
    setObjectName(WindowName);
    setWindowTitle(QStringLiteral("Справочник Групп шаблонов"));
    setProperty("helpContext", 7310);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);

    // Select is created enabled and is not tied to any state of the body. SelectItem does the
    // checking itself.
    m_select = new QAction(TdmImages::build(TdmImages::imgSelect), QStringLiteral("Выбор"), this);
    m_select->setObjectName(QStringLiteral("actSelectItem"));
    m_select->setToolTip(QStringLiteral("Выбор элемента справочника"));
    m_select->setStatusTip(m_select->toolTip());
    connect(m_select, &QAction::triggered, this, [this] { SelectItem(); });
    m_body->addWindowAction(m_select, false);
    m_close = new QAction(TdmImages::build(TdmImages::imgClose), QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("actClose"));
    m_close->setToolTip(QStringLiteral("Закрыть справочник"));
    m_close->setStatusTip(m_close->toolTip());
    m_close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(m_close, &QAction::triggered, this, [this] { reject(); });
    m_body->addWindowAction(m_close);
    // Activating a node selects it, but only when Select is enabled.
    connect(m_body, &TPatternGroupBody::nodeActivated, this, [this] {
        if (m_select->isEnabled())
            m_select->trigger();
    });

    TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
    // Without saved placement the dialog opens at 420 by 480.
    if (!placement.RestorePlacement(this))
        resize(420, 480);
    m_body->RestoreSettings(placement);
}

// Closes the data only if no closing path has done so already.
TfrmPatternGroup::~TfrmPatternGroup()
{
    if (!m_closed)
        m_body->CloseData();
}

TKV_ClientDataSet *TfrmPatternGroup::list() const
{
    return m_body->list();
}

// If the data fails to open, the data is closed and the given id returned without a dialog.
// Otherwise the keyboard layout is switched, the group is found and the search box focused before
// the dialog runs.
QVariant TfrmPatternGroup::Pick(const QVariant &groupId)
{
    m_key = groupId;
    m_closed = false;
    if (!m_body->OpenData(true)) {
        m_body->CloseData();
        m_closed = true;
        return groupId;
    }
    SwitchKeyboardLayout(QStringLiteral("RU"));
    m_body->LocateKey(groupId);
    m_body->FocusSearch();
    const int result = Prompts::current().execDialog(this);
    if (!m_closed) {
        // Ended without passing through done(): nothing pending may survive the window.
        list()->Cancel();
        m_body->CloseData();
        m_closed = true;
    }
    // For example, accepted with m_key 7 returns 7, and rejected returns groupId. Because m_key
    // starts as groupId, an acceptance without a selection also returns groupId.
    return result == QDialog::Accepted && !m_key.isNull() ? m_key : groupId;
}

// Stops if ConfirmClose refuses or if there is no row, and otherwise takes the group id from the
// current row of the list.
void TfrmPatternGroup::SelectItem()
{
    if (!m_select->isEnabled() || !m_body->ConfirmClose())
        return;
    TKV_ClientDataSet *groups = list();
    if (!groups->Active() || groups->IsEmpty())
        return;
    m_key = groups->FieldValue(WorksFields::PatternGroupId);
    done(QDialog::Accepted);
}

// Every closing path passes here. A refusal from ConfirmClose keeps the dialog open. Otherwise the
// data is closed, placement and settings are saved, and m_closed is set.
void TfrmPatternGroup::done(int result)
{
    if (!m_closed) {
        if (!m_body->ConfirmClose())
            return;
        m_body->CloseData();
        TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
        placement.SavePlacement(this);
        m_body->SaveSettings(placement);
        m_closed = true;
    }
    TfrmKvModal::done(result);
}

void TfrmPatternGroup::keyPressEvent(QKeyEvent *event)
{
    // Esc cancels the name being edited; the window closes with Ctrl+W, "Закрыть" or its
    // close box.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    TfrmKvModal::keyPressEvent(event);
}

// Opens at 420 by 480. Saved placement is applied on first activation.
TfrmPatternGroupChild::TfrmPatternGroupChild(KvSession &session, QWidget *parent)
    : KvChildWindow(parent)
    , m_body(new TPatternGroupBody(session, this))
{
    setObjectName(WindowName);
    setWindowTitle(QStringLiteral("Справочник Групп шаблонов"));
    setProperty("helpContext", 7310);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    resize(420, 480);
    auto *close =
        new QAction(TdmImages::build(TdmImages::imgClose), QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("actClose"));
    close->setToolTip(QStringLiteral("Закрыть справочник"));
    close->setStatusTip(close->toolTip());
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, this, [this] {
        // The frame closes the window inside it (asking the window first).
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            QWidget::close();
    });
    m_body->addWindowAction(close);
    TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
    m_body->RestoreSettings(placement);
}

TfrmPatternGroupChild::~TfrmPatternGroupChild()
{
    if (!m_closed)
        m_body->CloseData();
}

// Restores placement only on the first activation. After ConfirmClose, the data is reopened with
// the flag parameter == 1. Unlike the object child, it does not go back to the previously current
// row.
void TfrmPatternGroupChild::childActivate(int parameter)
{
    if (!m_placed) {
        TFormPlacement(TFormPlacement::SettingsKey(WindowName)).RestorePlacement(this);
        m_placed = true;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_body->ConfirmClose()) {
        m_body->CloseData();
        m_body->OpenData(parameter == 1);
    }
    QGuiApplication::restoreOverrideCursor();
}

// Refuses to close while ConfirmClose fails. Otherwise the data is closed and placement and
// settings saved before the base handles the event.
void TfrmPatternGroupChild::closeEvent(QCloseEvent *event)
{
    if (!m_body->ConfirmClose()) {
        event->ignore();
        return;
    }
    m_body->CloseData();
    m_closed = true;
    TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
    placement.SavePlacement(this);
    m_body->SaveSettings(placement);
    KvChildWindow::closeEvent(event);
}

QVariant PickPatternGroup(const QVariant &groupId)
{
    KvSession *session = GuideSession();
    // With no guide session, the given id is returned unchanged.
    return session ? PickPatternGroup(*session, groupId) : groupId;
}

QVariant PickPatternGroup(KvSession &session, const QVariant &groupId)
{
    // A new modal window, with no parent, is made on the stack for each pick.
    TfrmPatternGroup window(session);
    return window.Pick(groupId);
}
