/*
 * Builds the patterns guide on TfrmGuide and adds the items of the current pattern beneath it. The
 * public constructor creates the TdmSWPattern and delegates to the private one, so the data module
 * already exists when the base class is handed patternView(*data). The guide's body moves into a
 * vertical splitter above the items panel. The extra actions follow the patterns list through
 * updateActions. The grouping panel choice and the grid layout are kept under the window's
 * settings key: PrepareShow restores them and done saves the layout.
 */
#include "frmuSWPattern.h"

#include "KV_BusyCursor.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_FormPlacement.h"
#include "KvChildWindow.h"
#include "KvWindowRegistry.h"
#include "WorksTables.h"
#include "dmuImages.h"
#include "dmuSWPattern.h"
#include "frmuPatternGroup.h"
#include "frmuSimpleGuides.h"
#include "uSWPatternItems.h"

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>

namespace {

const QString WindowName = QStringLiteral("frmSWPattern");
// Settings value for whether the grouping panel is shown; PrepareShow reads it and showGroupPanel
// writes it on every change.
const QString GroupPanelKey = QStringLiteral("GroupPanel");

TGuideWindow patternWindow()
{
    TGuideWindow w;
    w.name = WindowName;
    w.caption = QStringLiteral("Шаблоны заполнения состава изделий");
    w.helpContext = 7300;
    w.size = QSize(820, 600);
    w.selectHint = QStringLiteral("Выбор шаблона");
    return w;
}

// The group name column is kept hidden, while the constructor makes the grid group its rows on
// that same field.
TGuideView patternView(TdmSWPattern &data)
{
    TGuideView v;
    v.tableDef = &worksTable(WorksTable::SWPattern);
    v.sharedList = data.cdsSW_Pattern();
    TColumnEh group = GuideColumn(WorksFields::GroupName, QStringLiteral("Группа"));
    group.Visible = false;
    TColumnEh name = GuideColumn(WorksFields::Descr, QStringLiteral("Наименование"), smUpEh);
    name.Width = 180;
    TColumnEh notice = GuideColumn(WorksFields::Notice, QStringLiteral("Примечание"));
    notice.Width = 320;
    v.columns = {group, name, notice};
    return v;
}

// Long work is announced to the main window (it takes no action on it).
void tellMainWindow(KvMessage message)
{
    if (QObject *host = KvWindowRegistry::host()) {
        KvMessageEvent event(message);
        QCoreApplication::sendEvent(host, &event);
    }
}

// True only while the row is being edited or inserted; any other state, browsing included, gives
// false.
bool editing(const TKV_ClientDataSet *list)
{
    const KvDataSetState state = list->State();
    return state == KvDataSetState::Edit || state == KvDataSetState::Insert;
}

} // namespace

TfrmSWPattern::TfrmSWPattern(KvSession &session, QWidget *parent)
    : TfrmSWPattern(new TdmSWPattern(session), session, parent)
{}

TfrmSWPattern::TfrmSWPattern(TdmSWPattern *data, KvSession &session, QWidget *parent)
    : TfrmGuide(patternWindow(), patternView(*data), session, parent)
    , m_data(data)
{
    // Reparenting makes the form own the data module, so it is deleted together with the form.
    data->setParent(this);
    TGuideBody *b = body();
    b->grid()->setObjectName(QStringLiteral("dbgSW_Pattern"));
    b->grid()->setGroupFields({WorksFields::GroupName});
    m_items = new TSWPatternItemsPanel(*data, this);
    m_items->addCloseAction(closeAction());

    // The patterns (with their tool bars) over the items; each keeps its own shortcuts.
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    // The body leaves the form's layout for the splitter. Stretch factors 3 and 2 share added
    // height about three to two, e.g. 500 extra pixels as 300 for the patterns and 200 for the
    // items.
    layout()->removeWidget(b);
    splitter->addWidget(b);
    splitter->addWidget(m_items);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout()->addWidget(splitter);

    // Must come before updateActions and the connections below, which use m_clone, m_groupPanel
    // and m_groupGuide.
    createActions();
    // The search box gets a row of its own under the actions.
    if (auto *search = b->findChild<QToolBar *>(QStringLiteral("tbSearch")))
        b->insertToolBarBreak(search);
    TKV_ClientDataSet *patterns = list();
    connect(b->grid(), &TKV_DBGridEh::groupPanelVisibleChanged, this,
            [this](bool on) { showGroupPanel(on); });
    connect(patterns, &TKV_ClientDataSet::stateChanged, this, [this] { updateActions(); });
    connect(patterns, &TKV_ClientDataSet::reset, this, [this] { updateActions(); });
    connect(patterns, &TKV_ClientDataSet::currentChanged, this, [this] { updateActions(); });
    updateActions();
}

// Each extra action goes through addWindowAction with inMenu false. When wanted, it then goes into
// the pop-up menu just before the menu's first separator; with no separator the pointer stays null
// and insertAction appends it at the end.
void TfrmSWPattern::createActions()
{
    TGuideBody *b = body();
    QAction *firstSeparator = nullptr;
    for (QAction *a : b->popupMenu()->actions()) {
        if (a->isSeparator()) {
            firstSeparator = a;
            break;
        }
    }
    const auto make = [this, b, firstSeparator](const char *name, const char *text,
                                                const char *hint, TdmImages::Image image,
                                                bool inMenu) {
        auto *action = new QAction(TdmImages::build(image), QString::fromUtf8(text), this);
        action->setObjectName(QString::fromLatin1(name));
        const QString h = QString::fromUtf8(hint);
        // A hint such as "Копировать шаблон|Создать новый шаблон копированием текущего" gives the
        // tool tip from before the bar and the status tip from after it; a hint without a bar
        // serves as both.
        action->setToolTip(h.section(QLatin1Char('|'), 0, 0));
        action->setStatusTip(h.contains(QLatin1Char('|')) ? h.section(QLatin1Char('|'), 1) : h);
        b->addWindowAction(action, false);
        b->popupMenu()->removeAction(action);
        if (inMenu)
            b->popupMenu()->insertAction(firstSeparator, action);
        return action;
    };
    // Tool bar: ... navigator, clone, group panel, choose, "Справочник групп", close.
    m_clone = make("actCopyRecord", "Клонировать шаблон",
                   "Копировать шаблон|Создать новый шаблон копированием текущего",
                   TdmImages::imgCopy, false);
    connect(m_clone, &QAction::triggered, this, [this] { ClonePattern(); });
    m_groupPanel = make("actGroupPanel", "Панель группировки", "Показать панель группировки",
                        TdmImages::imgGroupPanel, true);
    m_groupPanel->setCheckable(true);
    connect(m_groupPanel, &QAction::triggered, this,
            [this](bool on) { body()->grid()->setGroupPanelVisible(on); });
    m_groupGuide = make("actGetPatternGroup", "Справочник групп", "Вызвать справочник групп",
                        TdmImages::imgFolder, true);
    connect(m_groupGuide, &QAction::triggered, this, [this] { ChoosePatternGroup(); });

    QToolBar *bar = b->toolBar();
    // addWindowAction already appended these to the bar, and inserting an action already present
    // moves it. Clone and group panel therefore end just before "Выбор", and the groups guide just
    // after it, or last when "Выбор" is the last button.
    bar->insertAction(selectAction(), m_clone);
    bar->insertAction(selectAction(), m_groupPanel);
    const QList<QAction *> onBar = bar->actions();
    const qsizetype at = onBar.indexOf(selectAction());
    bar->insertAction(at + 1 < onBar.size() ? onBar.at(at + 1) : nullptr, m_groupGuide);
}

// Cloning needs an open, modifiable, non-empty list; the groups guide works only while the current
// pattern is being edited or inserted.
void TfrmSWPattern::updateActions()
{
    TKV_ClientDataSet *patterns = list();
    const bool open = patterns->Active();
    m_clone->setEnabled(open && patterns->CanModify() && !patterns->IsEmpty());
    m_groupGuide->setEnabled(open && editing(patterns));
}

// Keeps the check mark and the hints in step with the grid, whether the panel was toggled by the
// action or by the grid itself, and stores each change at once.
void TfrmSWPattern::showGroupPanel(bool on)
{
    m_groupPanel->setChecked(on);
    m_groupPanel->setToolTip(on ? QStringLiteral("Убрать панель группировки")
                                : QStringLiteral("Показать панель группировки"));
    m_groupPanel->setStatusTip(m_groupPanel->toolTip());
    TFormPlacement(TFormPlacement::SettingsKey(WindowName)).WriteValue(GroupPanelKey, on);
}

// Restores the layout first. Then the stored panel visibility (false when nothing is stored) is
// applied to the grid and the action before the base class prepares the window.
void TfrmSWPattern::PrepareShow()
{
    TFormPlacement placement(TFormPlacement::SettingsKey(WindowName));
    TKV_DBGridEh *grid = body()->grid();
    placement.RestoreGridLayout(grid);
    const bool on = placement.ReadValue(GroupPanelKey, false).toBool();
    grid->setGroupPanelVisible(on);
    showGroupPanel(on);
    TfrmGuide::PrepareShow();
}

void TfrmSWPattern::done(int result)
{
    // When the items panel declines to close, the dialog stays open and nothing is saved.
    if (!m_items->ConfirmClose())
        return;
    if (list()->Active())
        TFormPlacement(TFormPlacement::SettingsKey(WindowName)).SaveGridLayout(body()->grid());
    TfrmGuide::done(result);
}

void TfrmSWPattern::ClonePattern()
{
    if (!m_clone->isEnabled())
        return;
    bool ok = false;
    {
        // The busy cursor lasts only for this block, and the main window is told of the start and
        // the end of the cloning.
        KvBusyCursor busy;
        tellMainWindow(UM_BUSY_BEGIN);
        ok = m_data->Clone();
        tellMainWindow(UM_BUSY_END);
    }
    body()->grid()->setFocus();
    // The copy is left in edit for its new name.
    if (ok)
        list()->Edit();
}

void TfrmSWPattern::ChoosePatternGroup()
{
    TKV_ClientDataSet *patterns = list();
    if (!m_groupGuide->isEnabled() || !editing(patterns))
        return;
    // The current group is passed as the preselection. When nothing is chosen the picker answers
    // it back, so SetPatternGroup then receives the same value.
    const QVariant current = patterns->FieldValue(WorksFields::PatternGroupId);
    m_data->SetPatternGroup(PickPatternGroup(body()->session(), current));
}

QVariant PickPattern(const QVariant &patternId)
{
    return RunGuidePicker<TfrmSWPattern>(patternId, 1);
}

QVariant PickPattern(KvSession &session, const QVariant &patternId)
{
    return RunGuidePicker<TfrmSWPattern>(session, patternId, 1);
}
