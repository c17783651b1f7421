/*
 * Builds the nomenclature guide on top of TfrmGuide. wareTypeWindow and wareTypeView describe the
 * window and its grid, and the constructor puts TWareTypePanel under the read-only grid and fills
 * the guide body's row callbacks. createActions then adds three tool-bar actions ahead of the
 * select action. updateActions is hooked to the list's data changes, so the measure and pattern
 * actions follow the current row and its edit state. PickWareType runs the same window modally as
 * a picker, with opening parameter 1.
 */
#include "frmuWareType.h"

#include "GuideRules.h"
#include "InControlPattern.h"
#include "KV_Actions.h"
#include "KV_ClientDataSet.h"
#include "KV_DBNavigator.h"
#include "KV_FormPlacement.h"
#include "KV_GroupPanelSwitch.h"
#include "WareRules.h"
#include "WareTables.h"
#include "dmuImages.h"
#include "dmuWareType.h"
#include "frmuSimpleGuides.h"
#include "uWareTypePanel.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString WindowName = QStringLiteral("frmWareType");

// Window settings handed to TfrmGuide; the name is also the settings key under which the grouping
// switch keeps the user's choice.
TGuideWindow wareTypeWindow()
{
    TGuideWindow w;
    w.name = WindowName;
    w.caption = QStringLiteral("Справочник номенклатуры товаров");
    w.helpContext = 7060;
    w.size = QSize(1060, 640);
    w.selectText = QStringLiteral("Выбрать");
    w.selectHint = QStringLiteral("Выбрать данную строку");
    // The wares keep their order by name; the search box only gets the focus.
    w.sortOnShow = false;
    w.searchOnShow = false;
    w.escapeCloses = true;
    return w;
}

TGuideView wareTypeView(TdmWareType &data)
{
    TGuideView v;
    v.tableDef = &wareTable(WareTable::WareType);
    v.sharedList = data.cdsWareType();
    // The marker on the name shows the order; grouping keeps it within each group.
    const auto column = [](const QString &field, const char *title, int width) {
        TColumnEh c = GuideColumn(field, QString::fromUtf8(title),
                                  field == WareFields::WareTypeName ? smUpEh : smNoneEh);
        c.Width = width;
        return c;
    };
    v.columns = {column(WareFields::GroupName, "Группа", 120),
                 column(WareFields::KindName, "Вид", 120),
                 column(WareFields::WareTypeName, "Наименование", 250),
                 column(WareFields::WareTypeMark, "Марка", 110),
                 column(WareFields::FastCode, "Код", 50),
                 column(WareFields::WareTypeNo, "Номенклатурный №", 140),
                 column(WareFields::Weight, "Вес", 70)};
    // The grid only shows rows; changes are made in TWareTypePanel below it.
    v.gridReadOnly = true;
    return v;
}

} // namespace

TfrmWareType::TfrmWareType(KvSession &session, QWidget *parent)
    : TfrmGuide(wareTypeWindow(), wareTypeView(TdmWareType::of(session)), session, parent)
    , m_data(&TdmWareType::of(session))
{
    TGuideBody *b = body();
    TKV_ClientDataSet *wares = list();
    m_panel = new TWareTypePanel(*m_data, b);
    b->centralLayout()->addWidget(m_panel);
    // The body's navigator keeps only insert, delete and refresh. Editing starts from the panel's
    // own navigator, whose edit button goes to the body's EditRecord so the body's edit callbacks
    // still run.
    b->navigator()->setVisibleControls({nbInsert, nbDelete, nbRefresh});
    m_panel->navigator()->OnEditBtnClick = [b](TKV_DBNavigator *) { b->EditRecord(); };

    // Adding copies the current ware; both adding and editing go to the name.
    b->rowName = [wares] { return WareTypeDescription(*wares); };
    // An empty list has no current ware to copy, so a blank row is appended; otherwise AppendCopy
    // starts from the current ware.
    b->appendRow = [wares] { return wares->IsEmpty() ? wares->Append() : wares->AppendCopy(); };
    const auto focusName = [this] { m_panel->nameBox()->setFocus(); };
    b->beforeInsert = focusName;
    b->afterInsert = focusName;
    b->beforeEdit = focusName;
    b->afterEdit = [] {};
    QAction *edit = b->action(QStringLiteral("actEditRecord"));
    edit->setToolTip(QStringLiteral("Корректировка текущей записи"));
    edit->setStatusTip(edit->toolTip());

    // Must come before the connect below, which uses m_measureGuide; that pointer is null until
    // createActions sets it.
    createActions();
    // The filter turns Enter in the grid into the select action (see eventFilter).
    b->grid()->installEventFilter(this);
    connect(m_panel, &TWareTypePanel::measureButtonClicked, m_measureGuide, &QAction::trigger);
    // Each data change re-evaluates the actions; the direct call sets them once for the start.
    OnDataChange(wares, this, [this] { updateActions(); });
    updateActions();
}

void TfrmWareType::createActions()
{
    // Each action is added to the body as a window action and inserted just before the select
    // action, so the three end up in creation order, ahead of it.
    const auto make = [this](const char *name, const char *text, const char *hint,
                             TdmImages::Image image) {
        auto *action = new QAction(TdmImages::build(image), QString::fromUtf8(text), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(QString::fromUtf8(hint));
        action->setStatusTip(action->toolTip());
        body()->addWindowAction(action, false);
        body()->toolBar()->insertAction(selectAction(), action);
        return action;
    };
    m_groupPanel = make("actGroupPanel", "Панель группировки", "Показать панель группировки",
                        TdmImages::imgGroupPanel);
    // Ties the action to the grid's grouping panel and keeps its state under the window's settings
    // key; PrepareShow restores it.
    m_groupSwitch = new KvGroupPanelSwitch(m_groupPanel, body()->grid(),
                                           TFormPlacement::SettingsKey(WindowName));
    m_measureGuide = make("actMeasureGuide", "Спр. Ед. изм.", "Справочник единиц измерения",
                          TdmImages::imgFolder);
    // Also reached from the panel's measure button, which triggers this action.
    connect(m_measureGuide, &QAction::triggered, this, [this] { ChooseMeasure(); });
    m_pattern = make("actInControlPattern", "Шаблон вх. контроля",
                     "Шаблон параметров входного контроля", TdmImages::imgProperty);
    connect(m_pattern, &QAction::triggered, this, [this] {
        if (m_pattern->isEnabled())
            EditInControlPattern(body()->session(), list()->FieldValue(WareFields::WareTypeId));
    });
}

void TfrmWareType::updateActions()
{
    TKV_ClientDataSet *wares = list();
    const bool open = wares->Active();
    // The measure picker only makes sense while the current ware is inserted or edited; the
    // pattern needs a non-empty list and a kind for which HasIncomingControl holds.
    m_measureGuide->setEnabled(open && IsEditing(wares));
    m_pattern->setEnabled(open && !wares->IsEmpty() &&
                          HasIncomingControl(wares->FieldValue(WareFields::WareKindId)));
}

void TfrmWareType::PrepareShow()
{
    TfrmGuide::PrepareShow();
    // After the base preparation, the saved state of the grouping panel is brought back.
    m_groupSwitch->restore(false);
}

void TfrmWareType::ChooseMeasure()
{
    TKV_ClientDataSet *wares = list();
    if (!wares->Active() || !IsEditing(wares))
        return;
    KvField *measure = wares->FieldByName(WareFields::MeasureId);
    const QVariant current = measure->Value();
    const QVariant chosen = RunGuidePicker<TfrmMeasure>(body()->session(), current, 1);
    // Ends without change when the picker answers null (closed without choosing) or the measure
    // already set. Example: current 3, answer 3 leaves the row; answer 5 reopens the measures and
    // sets 5.
    if (chosen.isNull() || SameKey(chosen, current))
        return;
    // A measure added in the picker appears in the list.
    m_data->ReopenMeasures();
    measure->setValue(chosen);
}

bool TfrmWareType::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the grid chooses, as a double click does.
    if (watched == body()->grid() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            if (selectAction()->isEnabled())
                selectAction()->trigger();
            // The key is consumed even when select is disabled, so Enter never reaches the grid's
            // own handling.
            return true;
        }
    }
    return TfrmGuide::eventFilter(watched, event);
}

// Same picker as the overload below, for callers without a session at hand.
QVariant PickWareType(const QVariant &wareTypeId)
{
    return RunGuidePicker<TfrmWareType>(wareTypeId, 1);
}

QVariant PickWareType(KvSession &session, const QVariant &wareTypeId)
{
    return RunGuidePicker<TfrmWareType>(session, wareTypeId, 1);
}
