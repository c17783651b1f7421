/*
 * Extends a guide body of patterns into the patterns window. The body's grid is renamed and
 * grouped by group name. The body and a new items panel go into a vertical splitter that replaces
 * the body in the window's layout. Clone, group-panel and group-guide actions are added to the
 * body's tool bar and pop-up menu. updateActions reruns on every data change of the patterns
 * dataset, and the grid layout and grouping state share one settings key.
 */
#include "uSWPatternTools.h"

#include "GuideRules.h"
#include "KV_Actions.h"
#include "KV_BusyCursor.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_FormPlacement.h"
#include "KV_GroupPanelSwitch.h"
#include "KvChildWindow.h"
#include "KvWindowRegistry.h"
#include "WorksTables.h"
#include "dmuImages.h"
#include "dmuSWPattern.h"
#include "frmuPatternGroup.h"
#include "uGuideBody.h"
#include "uSWPatternItems.h"

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>

namespace {

// Computed once. The group-panel switch and both grid-settings methods use it, so all of them read
// and write the same place.
const QString SettingsKey = TFormPlacement::SettingsKey(QStringLiteral("frmSWPattern"));

// Long work is announced to the main window (it takes no action on it).
void tellMainWindow(KvMessage message)
{
    // With no registered host the message is dropped. sendEvent delivers it synchronously, so the
    // event can live on the stack.
    if (QObject *host = KvWindowRegistry::host()) {
        KvMessageEvent event(message);
        QCoreApplication::sendEvent(host, &event);
    }
}

} // namespace

// Parented to window, so it is destroyed with it. window's layout must already hold body.
TSWPatternTools::TSWPatternTools(TdmSWPattern &data, TGuideBody *body, QWidget *window,
                                 QAction *choose, QAction *close)
    : QObject(window)
    , m_data(&data)
    , m_body(body)
{
    body->grid()->setObjectName(QStringLiteral("dbgSW_Pattern"));
    body->grid()->setGroupFields({WorksFields::GroupName});
    // Created on window and then reparented by the splitter.
    m_items = new TSWPatternItemsPanel(data, window);
    m_items->addCloseAction(close);

    // The patterns (with their tool bars) over the items; each keeps its own shortcuts.
    auto *splitter = new QSplitter(Qt::Vertical, window);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    // body must leave the layout before the splitter takes it; the splitter itself is appended at
    // the end of the layout.
    window->layout()->removeWidget(body);
    splitter->addWidget(body);
    splitter->addWidget(m_items);
    // Extra height is shared three to two: 500 spare pixels give 300 to the patterns and 200 to
    // the items.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    window->layout()->addWidget(splitter);

    // Needs the body's tool bar and menu in place, and close already on the bar so the new actions
    // can be placed before it.
    createActions(choose, close);
    // The search box gets a row of its own under the actions.
    if (auto *search = body->findChild<QToolBar *>(QStringLiteral("tbSearch")))
        body->insertToolBarBreak(search);
    TKV_ClientDataSet *patterns = data.cdsSW_Pattern();
    // Keeps the clone and group-guide states in step with the patterns dataset. The direct call
    // sets them before the first change arrives.
    OnDataChange(patterns, this, [this] { updateActions(); });
    updateActions();
}

void TSWPatternTools::createActions(QAction *choose, QAction *close)
{
    QAction *firstSeparator = nullptr;
    // New menu entries go before the first separator, that is, after the guide's own first group.
    // With no separator, insertAction with null appends them at the end.
    for (QAction *a : m_body->popupMenu()->actions()) {
        if (a->isSeparator()) {
            firstSeparator = a;
            break;
        }
    }
    // Builds a window action from a hint split at the first bar: "A|B" gives tooltip A and status
    // tip B, while "A" gives A for both.
    const auto make = [this, firstSeparator](const char *name, const char *text, const char *hint,
                                             TdmImages::Image image, bool inMenu) {
        auto *action = new QAction(TdmImages::build(image), QString::fromUtf8(text), this);
        action->setObjectName(QString::fromLatin1(name));
        const QString h = QString::fromUtf8(hint);
        action->setToolTip(h.section(QLatin1Char('|'), 0, 0));
        action->setStatusTip(h.contains(QLatin1Char('|')) ? h.section(QLatin1Char('|'), 1) : h);
        // Whatever the body placed in the menu is removed again, so inMenu alone decides whether
        // and where the action appears there.
        m_body->addWindowAction(action, false);
        m_body->popupMenu()->removeAction(action);
        if (inMenu)
            m_body->popupMenu()->insertAction(firstSeparator, action);
        return action;
    };
    m_clone = make("actCopyRecord", "Клонировать шаблон",
                   "Копировать шаблон|Создать новый шаблон копированием текущего",
                   TdmImages::imgCopy, false);
    connect(m_clone, &QAction::triggered, this, [this] { ClonePattern(); });
    m_groupPanel = make("actGroupPanel", "Панель группировки", "Показать панель группировки",
                        TdmImages::imgGroupPanel, true);
    // The switch ties the group-panel action to the grid and persists its state under SettingsKey.
    m_groupSwitch = new KvGroupPanelSwitch(m_groupPanel, m_body->grid(), SettingsKey);
    m_groupGuide = make("actGetPatternGroup", "Справочник групп", "Вызвать справочник групп",
                        TdmImages::imgFolder, true);
    connect(m_groupGuide, &QAction::triggered, this, [this] { ChoosePatternGroup(); });

    // Tool bar: navigator, clone, group panel, [choose,] "Справочник групп", close.
    QToolBar *bar = m_body->toolBar();
    const QList<QAction *> onBar = bar->actions();
    // If close is preceded by a separator, the new actions go before that separator. If close is
    // not on the bar, insertAction appends them. Example: [nav, choose, sep, close] becomes [nav,
    // clone, groupPanel, choose, groupGuide, sep, close].
    const qsizetype at = onBar.indexOf(close);
    QAction *beforeClose = at > 0 && onBar.at(at - 1)->isSeparator() ? onBar.at(at - 1) : close;
    bar->insertAction(choose ? choose : beforeClose, m_clone);
    bar->insertAction(choose ? choose : beforeClose, m_groupPanel);
    bar->insertAction(beforeClose, m_groupGuide);
}

void TSWPatternTools::updateActions()
{
    TKV_ClientDataSet *patterns = m_data->cdsSW_Pattern();
    const bool open = patterns->Active();
    // Cloning needs an open, modifiable, non-empty set. The group guide is enabled only while a
    // pattern is being edited.
    m_clone->setEnabled(open && patterns->CanModify() && !patterns->IsEmpty());
    m_groupGuide->setEnabled(open && IsEditing(patterns));
}

void TSWPatternTools::RestoreGridSettings()
{
    TFormPlacement placement(SettingsKey);
    TKV_DBGridEh *grid = m_body->grid();
    // The grid layout is restored first, then the grouping panel's stored state.
    placement.RestoreGridLayout(grid);
    m_groupSwitch->restore(false);
}

void TSWPatternTools::SaveGridSettings()
{
    // The layout is saved only while the patterns dataset is open.
    if (m_data->cdsSW_Pattern()->Active())
        TFormPlacement(SettingsKey).SaveGridLayout(m_body->grid());
}

bool TSWPatternTools::ConfirmClose()
{
    return m_items->ConfirmClose();
}

void TSWPatternTools::ClonePattern()
{
    // Rechecked because the method is public and can be called without the action.
    if (!m_clone->isEnabled())
        return;
    bool ok = false;
    {
        // The braces end the busy cursor once Clone returns, and the begin and end messages
        // bracket only the cloning.
        KvBusyCursor busy;
        tellMainWindow(UM_BUSY_BEGIN);
        ok = m_data->Clone();
        tellMainWindow(UM_BUSY_END);
    }
    // Focus returns to the grid even when cloning failed.
    m_body->grid()->setFocus();
    // The copy is left in edit for its new name.
    if (ok)
        m_data->cdsSW_Pattern()->Edit();
}

void TSWPatternTools::ChoosePatternGroup()
{
    TKV_ClientDataSet *patterns = m_data->cdsSW_Pattern();
    if (!m_groupGuide->isEnabled() || !IsEditing(patterns))
        return;
    // The current group key is handed to the picker, and its result is passed straight to
    // SetPatternGroup.
    const QVariant current = patterns->FieldValue(WorksFields::PatternGroupId);
    m_data->SetPatternGroup(PickPatternGroup(m_body->session(), current));
}
