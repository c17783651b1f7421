/*
 * Base of modal selection windows: tabbed pages and a Close button that rejects. addListsPage
 * makes the splitter that addList and addGroup then fill with titled groups; setChooseAction wires
 * one choose action to a button beside a list, the list's double click and its Enter key, and
 * re-checks its enabled state whenever the watched data sets change. The splitter's state is read
 * from the window's settings on every added group and written in done, both keyed by the window's
 * object name.
 */
#include "uSelectionWindow.h"

#include "KV_FormPlacement.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString SplitterKey = QStringLiteral("GroupHeights");

} // namespace

TfrmSelectionWindow::TfrmSelectionWindow(const QString &name, const QString &caption,
                                         QWidget *parent)
    : TfrmKvModal(parent)
{
    // Set first: the object name also picks the settings group that holds the splitter sizes.
    setObjectName(name);
    setWindowTitle(caption);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcSelection"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    // Close rejects, so closing still passes through done and saves the splitter.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);
    resize(900, 640);
}

void TfrmSelectionWindow::addListsPage(const QString &name, const QString &title)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    // Replaces any earlier splitter, so lists and groups added after this call go on this page.
    m_splitter = new QSplitter(Qt::Vertical, page);
    m_splitter->setObjectName(QStringLiteral("splGroups"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    m_pages->addTab(page, title);
}

TKV_DBGridEh *TfrmSelectionWindow::addList(const QString &name, const QString &title,
                                           TKV_ClientDataSet *list, const QList<TColumnEh> &columns)
{
    auto *grid = new TKV_DBGridEh;
    grid->setObjectName(name);
    grid->setDataSet(list);
    // The caller's columns are copied and forced read-only; the footer is shown by HasFooter of
    // the columns as given.
    QList<TColumnEh> shown = columns;
    for (TColumnEh &c : shown)
        c.ReadOnly = true;
    grid->setColumns(shown);
    grid->setReadOnly(true);
    grid->setFooterVisible(HasFooter(columns));
    addGroup(title, grid);
    return grid;
}

QGroupBox *TfrmSelectionWindow::addGroup(const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    // Stretch 1 lets the content take the width, leaving a choose button added later by
    // setChooseAction at its natural width.
    layout->addWidget(content, 1);
    m_splitter->addWidget(box);
    // The kept sizes apply once every group is in.
    const QVariant sizes =
        TFormPlacement(TFormPlacement::SettingsKey(objectName())).ReadValue(SplitterKey);
    // No saved value yet leaves the splitter's default sizes.
    if (sizes.isValid())
        m_splitter->restoreState(sizes.toByteArray());
    return box;
}

TDetailGridPanel *TfrmSelectionWindow::addDetailPage(const QString &name, const QString &title,
                                                     const TDetailGridSpec &spec)
{
    auto *panel = new TDetailGridPanel(spec);
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    m_pages->addTab(page, title);
    return panel;
}

void TfrmSelectionWindow::setChooseAction(TKV_DBGridEh *list, const KvActionSpec &spec,
                                          const QList<TKV_ClientDataSet *> &watched)
{
    m_chooseList = list;
    // m_states holds the action with its predicate spec.enabled; m_states.update re-evaluates it.
    m_choose = MakeKvAction(this, spec);
    m_states.add(m_choose, spec.enabled);
    m_chooseButton = new QPushButton(spec.caption);
    m_chooseButton->setObjectName(QStringLiteral("btnSelect"));
    m_chooseButton->setToolTip(m_choose->toolTip());
    m_chooseButton->setStatusTip(m_choose->statusTip());
    // Not auto-default, so the button is not made the dialog's default when it gets the focus.
    m_chooseButton->setAutoDefault(false);
    connect(m_chooseButton, &QPushButton::clicked, m_choose, &QAction::trigger);
    connect(m_choose, &QAction::enabledChanged, m_chooseButton, &QWidget::setEnabled);
    // The list must sit directly in a group made by addGroup, whose layout is a QHBoxLayout; the
    // button goes to the list's right, top-aligned.
    static_cast<QHBoxLayout *>(list->parentWidget()->layout())
        ->addWidget(m_chooseButton, 0, Qt::AlignTop);
    connect(list, &QAbstractItemView::doubleClicked, m_choose, &QAction::trigger);
    list->installEventFilter(this);
    // Every change in a watched data set re-runs updateChoose; this is the context object of the
    // connection.
    for (TKV_ClientDataSet *data : watched)
        OnDataChange(data, this, [this] { updateChoose(); });
    // Sets the initial enabled state before any data change arrives.
    updateChoose();
}

void TfrmSelectionWindow::updateChoose()
{
    m_states.update();
    // m_choose stays null until setChooseAction, so earlier calls only update the states.
    if (m_choose)
        m_chooseButton->setEnabled(m_choose->isEnabled());
}

bool TfrmSelectionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chooseList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both Return and the keypad Enter choose; returning true keeps the grid from also
        // handling the key, and a disabled action ignores the trigger.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_choose->trigger();
            return true;
        }
    }
    return TfrmKvModal::eventFilter(watched, event);
}

void TfrmSelectionWindow::done(int result)
{
    // m_splitter exists only after addListsPage, so windows with detail pages only save nothing;
    // accept and reject both come through here.
    if (m_splitter)
        TFormPlacement(TFormPlacement::SettingsKey(objectName()))
            .WriteValue(SplitterKey, m_splitter->saveState());
    TfrmKvModal::done(result);
}
