/*
 * Builds the panel that shows one detail grid of a document. The constructor turns a
 * TDetailGridSpec into a grid, a vertical navigator made by MakeDataNavigator and an empty column
 * of buttons that addButton fills later; the grid and the navigator share the spec's data set.
 * When the spec, or a later setEntered, gives an entered callback, the panel filters the grid's
 * focus events. It runs the callback only when the user moved the focus there, so focus set from
 * code or coming back after a dialog does not fire it.
 */
#include "uDetailGridPanel.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

// True as soon as one column has a footer value other than fvtNon; an empty column list gives
// false.
bool HasFooter(const QList<TColumnEh> &columns)
{
    for (const TColumnEh &column : columns) {
        if (column.Footer != fvtNon)
            return true;
    }
    return false;
}

TKV_DBNavigator *
MakeDataNavigator(QWidget *parent, const QString &name, TKV_ClientDataSet *data,
                  const QList<TKVNavigateControl> &buttons,
                  const QList<QPair<TKVNavigateControl, std::function<void()>>> &runs)
{
    auto *nav = new TKV_DBNavigator(parent);
    nav->setObjectName(name);
    TKVNavigateControls shown;
    for (TKVNavigateControl button : buttons)
        shown << button;
    nav->setVisibleControls(shown);
    nav->setHints(TKV_DBNavigator::StandardHints());
    nav->setConfirmDelete(false);
    nav->setDataSource(data);
    // Each pair replaces its button's default click with a handler that ignores the navigator
    // argument and runs the given function; buttons with no pair keep their default.
    for (const auto &[button, run] : runs)
        nav->ownEvent(button) = [run](TKV_DBNavigator *) { run(); };
    return nav;
}

QList<TKVNavigateControl> DefaultDetailButtons()
{
    return {nbPost, nbCancel, nbInsert, nbDelete, nbEdit, nbRefresh};
}

TDetailGridPanel::TDetailGridPanel(const TDetailGridSpec &spec, QWidget *parent)
    : QWidget(parent)
    , m_entered(spec.entered)
{
    setObjectName(QStringLiteral("pnl") + spec.name);
    m_grid = new TKV_DBGridEh(this);
    m_grid->setObjectName(QStringLiteral("dbg") + spec.name);
    m_grid->setDataSet(spec.dataSet);
    m_grid->setColumns(spec.columns);
    m_grid->setFrozenCols(spec.frozenColumns);
    m_grid->setFooterVisible(HasFooter(spec.columns));
    m_grid->setReadOnly(spec.readOnly);
    m_nav = MakeDataNavigator(this, QStringLiteral("dbn") + spec.name, spec.dataSet, spec.buttons,
                              spec.buttonRuns);
    m_nav->setKind(dbnVertical);
    m_nav->setVisible(!spec.buttons.isEmpty()); // a list only shown has none
    if (spec.editButton)
        connect(m_grid, &TKV_DBGridEh::editButtonClick, this, spec.editButton);
    if (spec.doubleClicked)
        connect(m_grid, &QAbstractItemView::doubleClicked, this, spec.doubleClicked);
    // The filter is installed only when a callback exists, because eventFilter calls m_entered
    // without checking it; setEntered adds the filter later if it was not installed here.
    if (m_entered)
        m_grid->installEventFilter(this);

    m_buttons = new QVBoxLayout;
    m_buttons->setContentsMargins(0, 0, 0, 0);
    auto *side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(m_nav);
    side->addLayout(m_buttons);
    side->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addLayout(side);
}

void TDetailGridPanel::setEntered(std::function<void()> entered)
{
    // Without an earlier callback the grid is not filtered yet, so the filter is added before the
    // callback is stored; with one, only the callback is replaced.
    if (!m_entered)
        m_grid->installEventFilter(this);
    m_entered = std::move(entered);
}

void TDetailGridPanel::addButton(QAction *action)
{
    auto *button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_buttons->addWidget(button);
}

bool TDetailGridPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Other reasons, such as the window becoming active again, a popup closing or focus set
        // from code, are left out, so they never count as entering the grid.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason)
            m_entered();
    }
    // The event is always passed on, never consumed.
    return QWidget::eventFilter(watched, event);
}
