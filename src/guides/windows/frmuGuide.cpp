/*
 * Runs a guide as a modal dialog. The constructor builds the body, the select and close actions,
 * and restores the placement. Pick opens the lists, prepares the showing and runs the dialog;
 * done() confirms a pending edit, closes the lists and saves placement and settings. m_closed
 * records that the lists are already closed, so done(), the end of Pick and the destructor each
 * close them only once. m_key holds the handed-in key until SelectItem replaces it with the
 * current row's key.
 */
#include "frmuGuide.h"

#include "KV_ClientDataSet.h"
#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "dmuImages.h"
#include "dmuRDM.h"

#include <QAction>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

KvSession *GuideSession()
{
    return DMR ? &DMR->session() : nullptr;
}

TfrmGuide::TfrmGuide(const TGuideWindow &window, const TGuideView &view, KvSession &session,
                     QWidget *parent)
    : TfrmKvModal(parent)
    , m_window(window)
    , m_body(new TGuideBody(view, session, this))
{
    setObjectName(window.name);
    setWindowTitle(window.caption);
    setProperty("helpContext", window.helpContext);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);

    m_select = new QAction(TdmImages::build(TdmImages::imgSelect), window.selectText, this);
    m_select->setObjectName(window.selectName);
    m_select->setToolTip(window.selectHint);
    // Pick enables the select action for any mode but 0.
    m_select->setEnabled(false);
    connect(m_select, &QAction::triggered, this, [this] { SelectItem(); });
    m_body->addWindowAction(m_select);
    m_body->toolBar()->addSeparator();
    m_close = new QAction(TdmImages::build(TdmImages::imgClose), window.closeText, this);
    m_close->setObjectName(window.closeName);
    m_close->setToolTip(window.closeHint);
    m_close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(m_close, &QAction::triggered, this, [this] { reject(); });
    m_body->addWindowAction(m_close);
    m_body->toolBar()->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A row activation chooses only while the select action is enabled, so in mode 0 a double
    // click does not close the window.
    connect(m_body, &TGuideBody::rowActivated, this, [this] {
        if (m_select->isEnabled())
            m_select->trigger();
    });

    TFormPlacement placement(TFormPlacement::SettingsKey(window.name));
    // The default size applies only when no kept placement could be restored.
    if (!placement.RestorePlacement(this))
        resize(window.size);
    m_body->RestoreSettings(placement);
}

TfrmGuide::~TfrmGuide()
{
    if (!m_closed)
        m_body->CloseData();
}

QVariant TfrmGuide::Pick(const QVariant &currentKey, int mode)
{
    m_key = currentKey;
    m_mode = mode;
    // m_closed is cleared so the same window can be picked again and will close its lists again.
    m_select->setEnabled(mode != 0);
    m_closed = false;
    // When the lists fail to open, the window is never shown and the caller gets its own key back.
    if (!m_body->OpenData()) {
        m_body->CloseData();
        return currentKey;
    }
    PrepareShow();
    const int result = Prompts::current().execDialog(this);
    if (!m_closed) {
        // Ended without passing through done(): nothing pending may survive the window.
        m_body->list()->Cancel();
        m_body->CloseData();
        m_closed = true;
    }
    // Accepted with a stored key of 5 gives 5; a rejected dialog, or an accepted one whose stored
    // key is null, gives currentKey. In mode 0 SelectItem never runs, so m_key stays currentKey.
    return result == QDialog::Accepted && !m_key.isNull() ? m_key : currentKey;
}

void TfrmGuide::PrepareShow()
{
    if (m_window.russianOnShow)
        SwitchKeyboardLayout(QStringLiteral("RU"));
    if (m_window.sortOnShow)
        m_body->SortByMarkers();
    // The caller's row stays current: the search step runs only when there is none to keep
    // (the empty search box would otherwise move to the first row again).
    const bool positioned = m_window.moveToKey && m_body->LocateKey(m_key);
    if (m_window.searchOnShow && !positioned)
        m_body->RunSearch();
    else
        m_body->FocusSearch();
}

void TfrmGuide::SelectItem()
{
    // When the user keeps the pending edit, or the list is closed or empty, the window simply
    // stays open.
    if (!m_select->isEnabled() || !m_body->ConfirmClose())
        return;
    TKV_ClientDataSet *list = m_body->list();
    if (!list->Active() || list->IsEmpty())
        return;
    m_key = list->FieldValue(m_body->table().keyField);
    done(QDialog::Accepted);
}

void TfrmGuide::done(int result)
{
    if (!m_closed) {
        // A refusal here returns without closing: the window stays open and m_closed stays false.
        if (!m_body->ConfirmClose())
            return;
        m_body->CloseData();
        TFormPlacement placement(TFormPlacement::SettingsKey(m_window.name));
        placement.SavePlacement(this);
        m_body->SaveSettings(placement);
        m_closed = true;
    }
    TfrmKvModal::done(result);
}

void TfrmGuide::keyPressEvent(QKeyEvent *event)
{
    // Esc in a cell being typed in cancels the cell (the cell takes the key); anywhere else
    // it closes the guide like "Закрыть", asking first about a pending edit.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // reject() ends in done(), where the pending-edit question is asked.
        reject();
        return;
    }
    TfrmKvModal::keyPressEvent(event);
}

void TfrmGuide::showEvent(QShowEvent *event)
{
    TfrmKvModal::showEvent(event);
    // Positioned before the grid had its size: bring the current row into view now.
    TKV_DBGridEh *grid = m_body->grid();
    // Queued, so the scroll runs after the show event has finished and the grid has its size.
    QMetaObject::invokeMethod(
        grid,
        [grid] {
            if (grid->currentIndex().isValid())
                grid->scrollTo(grid->currentIndex());
        },
        Qt::QueuedConnection);
}
