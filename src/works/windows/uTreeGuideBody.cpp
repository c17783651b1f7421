/*
 * Implements a QMainWindow used as an embedded widget that hosts a tree page over a dataset, with
 * a tool bar, a pop-up menu and a table of actions keyed by name. The owner binds the dataset with
 * setUpTree and calls createBars before any action is placed. It then registers actions with the
 * make and addBodyActions calls, lays them out by name with fillBars, and adds window actions
 * after. LocateKey positions the dataset on a key, and SaveSettings and RestoreSettings keep the
 * tool bar state and tree layout.
 */
#include "uTreeGuideBody.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_FormPlacement.h"
#include "KV_RecordActions.h"
#include "dmuImages.h"
#include "uTreePage.h"
#include "uViewCommands.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

// Splits at the first bar only: "A|B|C" gives tooltip "A" and status tip "B|C"; with no bar both
// get the whole hint.
void SetActionHint(QAction *a, const QString &hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    a->setToolTip(bar < 0 ? hint : hint.left(bar));
    a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QString ActionHint(const QAction *a)
{
    // Rebuilds the hint SetActionHint would take: equal tips give just "A", different ones give
    // "A|B".
    return a->toolTip() == a->statusTip() ? a->toolTip() : a->toolTip() + u'|' + a->statusTip();
}

TTreeGuideBody::TTreeGuideBody(const QString &name, QWidget *parent)
    : QMainWindow(parent)
{
    // Qt::Widget lets the main window sit inside another window's layout instead of being
    // top-level.
    setWindowFlags(Qt::Widget);
    setObjectName(name);
    // Suppresses QMainWindow's own tool-bar context menu; the tree gets its own pop-up from
    // createBars.
    setContextMenuPolicy(Qt::NoContextMenu);
    m_page = new TTreePage(this);
}

TTreeGuideBody::~TTreeGuideBody()
{
    // Detaches the tree from the dataset before the page is destroyed.
    tree()->setDataSet(nullptr, {}, {});
}

TKV_DBTreeList *TTreeGuideBody::tree() const
{
    return m_page->tree();
}

void TTreeGuideBody::setUpTree(TKV_ClientDataSet *list, const QString &keyField,
                               const QString &parentField, const QList<TTreeColumn> &columns,
                               std::function<bool(const QVariant &, const QVariant &)> acceptMove)
{
    // Kept for LocateKey, which reads the key field of the current record.
    m_list = list;
    m_keyField = keyField;
    m_page->setDataSet(list, keyField, parentField);
    TKV_DBTreeList *t = tree();
    t->setColumns(columns);
    t->setHeaderHidden(false);
    t->setDragMoves(true);
    // Drag moves are enabled, and this callback is stored on the tree model for it to consult.
    t->treeModel()->acceptMove = std::move(acceptMove);
    connect(t, &TKV_DBTreeList::nodeActivated, this, &TTreeGuideBody::nodeActivated);
}

// Must run before fillBars and addWindowAction, which use m_toolBar and m_popup without checks.
void TTreeGuideBody::createBars(const QString &menuName)
{
    m_toolBar = addToolBar(QStringLiteral("Панель инструментов"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setIconSize(QSize(16, 16));
    // The body's actions show their icons (their names are their hints); the window's own
    // actions show their names too.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_popup = new QMenu(this);
    m_popup->setObjectName(menuName);
    AttachPopupMenu(tree(), m_popup);
}

void TTreeGuideBody::addBodyActions(const QList<KvActionSpec> &specs)
{
    for (const KvActionSpec &spec : specs)
        m_actions.insert(spec.name, MakeKvAction(this, spec));
}

void TTreeGuideBody::makeRecordActions(const char *childCaption, std::function<void()> insert,
                                       std::function<void()> insertChild,
                                       std::function<void()> edit, std::function<void()> remove)
{
    QList<KvActionSpec> specs =
        RecordActionSpecs({"actInsertRecord", "actEditRecord", "actDeleteRecord"},
                          std::move(insert), std::move(edit), std::move(remove));
    // specs[1] is the edit action here. Inserting the child action at index 1 gives the order
    // insert, insert child, edit, delete.
    specs[1].hint = QStringLiteral("Корректировка записи");
    specs.insert(1, DocActionSpec("actInsertChildItem", childCaption, nullptr, TdmImages::imgFolder,
                                  0, std::move(insertChild), {},
                                  QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Insert)));
    addBodyActions(specs);
}

void TTreeGuideBody::makeSearchAction()
{
    // Ctrl+F runs the page's search.
    addBodyActions({DocActionSpec("actSearch", "Поиск", "Быстрый поиск", TdmImages::imgSearch, 0,
                                  [this] { RunSearch(); }, {}, QKeySequence(Qt::CTRL | Qt::Key_F))});
}

void TTreeGuideBody::makeExpandActions()
{
    // Expanding and collapsing act on the whole tree through the page.
    addBodyActions({DocActionSpec("actExpand", "Развернуть дерево", nullptr, TdmImages::imgLast, 0,
                                  [this] { m_page->FullExpand(); }),
                    DocActionSpec("actCollapse", "Свернуть дерево", nullptr, TdmImages::imgFirst,
                                  0, [this] { m_page->FullCollapse(); })});
}

void TTreeGuideBody::RunSearch()
{
    m_page->RunSearch();
}

void TTreeGuideBody::fillBars(std::initializer_list<const char *> onToolBar,
                              std::initializer_list<const char *> inMenu)
{
    for (const char *name : onToolBar)
        m_toolBar->addAction(action(QString::fromLatin1(name)));
    // The closing separator divides the body's actions from window actions added later.
    m_toolBar->addSeparator();
    for (const char *name : inMenu) {
        // An entry starting with '-' is a separator in the menu.
        if (name[0] == '-')
            m_popup->addSeparator();
        else
            m_popup->addAction(action(QString::fromLatin1(name)));
    }
}

void TTreeGuideBody::addWindowAction(QAction *a, bool inMenu)
{
    // The shortcut fires only while the focus is inside this body, so several bodies can use the
    // same keys.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the body itself makes its shortcut work even when it is not in the
    // menu.
    addAction(a);
    m_actions.insert(a->objectName(), a);
    m_toolBar->addAction(a);
    if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (inMenu)
        m_popup->addAction(a);
}

void TTreeGuideBody::setCloseAction(QAction *close)
{
    addWindowAction(close);
}

bool TTreeGuideBody::LocateKey(const QVariant &key)
{
    // A null key, a closed list or an empty list finds nothing.
    if (key.isNull() || !m_list->Active() || m_list->IsEmpty())
        return false;
    // The current record is checked first, so a key already under the cursor does not trigger a
    // Locate.
    return SameKey(m_list->FieldValue(m_keyField), key) || m_list->Locate(m_keyField, key);
}

void TTreeGuideBody::FocusSearch()
{
    m_page->FocusSearch();
}

void TTreeGuideBody::SaveSettings(TFormPlacement &placement) const
{
    // The whole main-window state is stored along with the tool bar's own position and the tree
    // layout.
    placement.WriteValue(QStringLiteral("ToolBars"), saveState());
    placement.SavePosition(m_toolBar, QStringLiteral("ToolBar1"));
    placement.SaveTreeLayout(tree());
}

void TTreeGuideBody::RestoreSettings(TFormPlacement &placement)
{
    const QByteArray state = placement.ReadValue(QStringLiteral("ToolBars")).toByteArray();
    // With nothing saved yet, the default tool bar layout is kept.
    if (!state.isEmpty())
        restoreState(state);
    placement.RestoreTreeLayout(tree());
}
