/*
 * Builds the pattern groups body: a QMainWindow used as an embedded widget, holding the tree page
 * over the TdmPatternGroup master list, a tool bar with the navigator, and the pop-up menu. Each
 * action is kept in m_actions under its object name, so updateActions and the commands find it
 * through action(name). Every command first checks that its action is enabled, so a shortcut obeys
 * the same rule as the button. updateActions runs on each state, reset, current-row and field
 * change of the list, and after OpenData and CloseData.
 */
#include "uPatternGroupBody.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBNavigator.h"
#include "KV_DBTreeList.h"
#include "KV_FormPlacement.h"
#include "WorksTables.h"
#include "dmuImages.h"
#include "dmuPatternGroup.h"
#include "uClipboardCommands.h"
#include "uTreePage.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

TPatternGroupBody::TPatternGroupBody(KvSession &session, QWidget *parent)
    : QMainWindow(parent)
    , m_data(new TdmPatternGroup(session, this))
{
    // Qt::Widget keeps this main window embedded in its parent instead of opening as a window of
    // its own.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("PatternGroupBody"));
    // Turns off the main window's own context menu, the one listing tool bars; the tree gets its
    // own menu further down.
    setContextMenuPolicy(Qt::NoContextMenu);

    m_page = new TTreePage(this);
    m_page->setDataSet(list(), WorksFields::PatternGroupId, WorksFields::ParentGroupId);
    TKV_DBTreeList *t = tree();
    t->setColumns({{WorksFields::Descr, QStringLiteral("Наименование"), {}, 0}});
    t->setHeaderHidden(false);
    t->setDragMoves(true);
    // A drop is accepted only when the data module allows the dragged group under the new parent.
    t->treeModel()->acceptMove = [this](const QVariant &key, const QVariant &newParent) {
        return m_data->ParentAllowed(key, newParent);
    };
    connect(t, &TKV_DBTreeList::nodeActivated, this, &TPatternGroupBody::nodeActivated);
    setCentralWidget(m_page);

    m_toolBar = addToolBar(QStringLiteral("Панель инструментов"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setIconSize(QSize(16, 16));
    // The tree's actions show their icons (their names are their hints); the window's own
    // actions show their names too.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_nav = new TKV_DBNavigator(m_toolBar);
    m_nav->setObjectName(QStringLiteral("dbNav"));
    m_nav->setVisibleControls({nbPost, nbCancel});
    m_nav->setHints(TKV_DBNavigator::StandardHints());
    m_nav->setDataSource(list());
    m_toolBar->addWidget(m_nav);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmGuide"));
    // Actions made with a null member pointer (search, expand, collapse) get their handler
    // connected right after, since they call the tree page.
    QAction *search = makeAction("actSearch", "Поиск", "Быстрый поиск",
                                 QKeySequence(Qt::CTRL | Qt::Key_F), TdmImages::imgSearch, nullptr);
    connect(search, &QAction::triggered, this, [this] { m_page->RunSearch(); });
    makeAction("actInsertRecord", "Добавить запись", nullptr, QKeySequence(Qt::Key_Insert),
               TdmImages::imgInsert, &TPatternGroupBody::InsertRecord);
    makeAction("actInsertChildItem", "Добавить подгруппу", nullptr,
               QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Insert), TdmImages::imgFolder,
               &TPatternGroupBody::InsertChildItem);
    makeAction("actEditRecord", "Корректировка", "Корректировка записи", QKeySequence(Qt::Key_F2),
               TdmImages::imgEdit, &TPatternGroupBody::EditRecord);
    makeAction("actDeleteRecord", "Удалить запись", nullptr,
               QKeySequence(Qt::CTRL | Qt::Key_Delete), TdmImages::imgDelete,
               &TPatternGroupBody::DeleteRecord);
    QAction *expand =
        makeAction("actExpand", "Развернуть дерево", nullptr, {}, TdmImages::imgLast, nullptr);
    connect(expand, &QAction::triggered, this, [this] { m_page->FullExpand(); });
    QAction *collapse =
        makeAction("actCollapse", "Свернуть дерево", nullptr, {}, TdmImages::imgFirst, nullptr);
    connect(collapse, &QAction::triggered, this, [this] { m_page->FullCollapse(); });
    // Search stays off the tool bar and is reached through Ctrl+F and the menu; expand and
    // collapse appear only on the bar.
    for (const char *name : {"actInsertRecord", "actInsertChildItem", "actEditRecord",
                             "actDeleteRecord", "actExpand", "actCollapse"})
        m_toolBar->addAction(action(QString::fromLatin1(name)));
    m_toolBar->addSeparator();
    for (const char *name : {"actSearch", "actInsertRecord", "actEditRecord", "actDeleteRecord"})
        m_popup->addAction(action(QString::fromLatin1(name)));
    m_popup->addSeparator();
    AddClipboardCommands(m_popup);
    // Window actions added later through addWindowAction are appended after this closing
    // separator.
    m_popup->addSeparator();
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is in viewport coordinates, hence the mapping through the tree's
    // viewport.
    connect(t, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(tree()->viewport()->mapToGlobal(pos)); });

    TKV_ClientDataSet *groups = list();
    connect(groups, &TKV_ClientDataSet::stateChanged, this, [this] { updateActions(); });
    connect(groups, &TKV_ClientDataSet::reset, this, [this] { updateActions(); });
    connect(groups, &TKV_ClientDataSet::currentChanged, this, [this] { updateActions(); });
    connect(groups, &TKV_ClientDataSet::fieldChanged, this, [this] { updateActions(); });
    updateActions();
}

// Detaches the navigator and the tree from the list before the children, the data module among
// them, are deleted, so neither keeps pointing at a list that may already be gone.
TPatternGroupBody::~TPatternGroupBody()
{
    m_nav->setDataSource(nullptr);
    tree()->setDataSet(nullptr, {}, {});
}

TKV_ClientDataSet *TPatternGroupBody::list() const
{
    return m_data->cdsMaster();
}

TKV_DBTreeList *TPatternGroupBody::tree() const
{
    return m_page->tree();
}

QAction *TPatternGroupBody::makeAction(const char *name, const char *text, const char *hint,
                                       const QKeySequence &shortcut, int image,
                                       void (TPatternGroupBody::*run)())
{
    auto *a = new QAction(TdmImages::build(TdmImages::Image(image)), QString::fromUtf8(text), this);
    a->setObjectName(QString::fromLatin1(name));
    // Without a hint, the text doubles as tool tip and status tip, e.g. "Добавить запись".
    a->setToolTip(hint ? QString::fromUtf8(hint) : a->text());
    a->setStatusTip(a->toolTip());
    a->setShortcut(shortcut);
    // Shortcuts fire only while the focus is inside this body. Adding the action to the body makes
    // its shortcut work even when the action is not on the tool bar. A later action with the same
    // name replaces the earlier one in m_actions.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (run)
        connect(a, &QAction::triggered, this, run);
    addAction(a);
    m_actions.insert(a->objectName(), a);
    return a;
}

void TPatternGroupBody::addWindowAction(QAction *a, bool inMenu)
{
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    m_actions.insert(a->objectName(), a);
    m_toolBar->addAction(a);
    // Only this action's button shows its text; the rest of the bar shows icons alone.
    if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (inMenu)
        m_popup->addAction(a);
}

void TPatternGroupBody::updateActions()
{
    TKV_ClientDataSet *groups = list();
    // Adding needs an open, modifiable list, and correcting also needs a current row. The data
    // module decides whether a subgroup can be added or the group deleted.
    const bool canModify = groups->Active() && groups->CanModify();
    const bool any = canModify && !groups->IsEmpty();
    action(QStringLiteral("actInsertRecord"))->setEnabled(canModify);
    action(QStringLiteral("actInsertChildItem"))->setEnabled(m_data->CanInsertChild());
    action(QStringLiteral("actEditRecord"))->setEnabled(any);
    action(QStringLiteral("actDeleteRecord"))->setEnabled(m_data->CanDelete());
}

bool TPatternGroupBody::OpenData(bool editable)
{
    const bool ok = m_data->Open(editable);
    updateActions();
    return ok;
}

void TPatternGroupBody::CloseData()
{
    m_data->Close();
    updateActions();
}

bool TPatternGroupBody::ConfirmClose()
{
    // A name still being typed in writes its text when the editor loses the focus.
    QWidget *focus = QApplication::focusWidget();
    // When the focus sits in an editor inside the tree, moving it to the tree ends that edit
    // before the pending-edit question is asked.
    if (focus && focus != tree() && tree()->isAncestorOf(focus))
        tree()->setFocus();
    return ConfirmPendingEdit(*list());
}

bool TPatternGroupBody::LocateKey(const QVariant &key)
{
    TKV_ClientDataSet *groups = list();
    // A null key, a closed list or an empty list answers false without moving. When the current
    // row already has the key, nothing moves; e.g. key 5 on row 5 answers true at once. Otherwise
    // Locate searches.
    if (key.isNull() || !groups->Active() || groups->IsEmpty())
        return false;
    return SameGuideKey(groups->FieldValue(WorksFields::PatternGroupId), key) ||
           groups->Locate(WorksFields::PatternGroupId, key);
}

void TPatternGroupBody::FocusSearch()
{
    m_page->FocusSearch();
}

void TPatternGroupBody::InsertRecord()
{
    // The editor opens only when the insert succeeded.
    if (action(QStringLiteral("actInsertRecord"))->isEnabled() && m_data->InsertGroup())
        tree()->editCurrent();
}

void TPatternGroupBody::InsertChildItem()
{
    if (action(QStringLiteral("actInsertChildItem"))->isEnabled() && m_data->InsertChildGroup())
        tree()->editCurrent();
}

void TPatternGroupBody::EditRecord()
{
    TKV_ClientDataSet *groups = list();
    if (!action(QStringLiteral("actEditRecord"))->isEnabled())
        return;
    // In Edit or Insert the editor simply opens. From Browse the row must first enter Edit, and a
    // failed Edit stops here.
    if (groups->State() == KvDataSetState::Browse && !groups->Edit())
        return;
    tree()->setFocus();
    tree()->editCurrent();
}

void TPatternGroupBody::DeleteRecord()
{
    if (action(QStringLiteral("actDeleteRecord"))->isEnabled())
        m_data->DeleteGroup();
    // The focus returns to the tree whether or not anything was deleted.
    tree()->setFocus();
}

void TPatternGroupBody::SaveSettings(TFormPlacement &placement) const
{
    placement.WriteValue(QStringLiteral("ToolBars"), saveState());
    placement.SavePosition(m_toolBar, QStringLiteral("ToolBar1"));
}

void TPatternGroupBody::RestoreSettings(TFormPlacement &placement)
{
    const QByteArray state = placement.ReadValue(QStringLiteral("ToolBars")).toByteArray();
    // With nothing stored yet, the default tool bar layout stays.
    if (!state.isEmpty())
        restoreState(state);
}
