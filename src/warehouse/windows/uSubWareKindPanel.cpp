/*
 * Builds the sub-kind panel: a lookup list of measures, the sub-kind list as a detail of the kinds
 * list, the grid, a navigator and a pop-up menu whose actions call the same InsertRecord,
 * EditRecord and DeleteRecord. OpenData opens the measures before the sub-kinds so the lookup
 * column has its source, and CloseData closes them in reverse. The destructor unhooks the grid,
 * navigator and master link before Qt deletes the child objects.
 */
#include "uSubWareKindPanel.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_DBNavigator.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "KV_RecordActions.h"
#include "WareRules.h"
#include "WareTables.h"
#include "dmuImages.h"
#include "frmuSimpleGuides.h"
#include "uGuideDelegate.h"
#include "uViewCommands.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>

namespace {

const QString MeasureColumn = QStringLiteral("L_Measure");

} // namespace

TSubWareKindPanel::TSubWareKindPanel(KvSession &session, TKV_ClientDataSet *kinds, QWidget *parent)
    : QWidget(parent)
    , m_session(&session)
    , m_kinds(kinds)
{
    setObjectName(QStringLiteral("pnlSubWareKind"));
    const GuideTableDef &def = wareTable(WareTable::SubWareKind);
    m_measures = new TKV_ClientDataSet(this);
    m_measures->setObjectName(QStringLiteral("cdsSubWareKindMeasure"));
    // Source of the short names shown in the L_Measure column.
    SetUpLookupList(*m_measures,
                    CreateListProvider(session, QStringLiteral("dspSubWareKindMeasure"),
                                       WareLists::MeasureShortNames, WareFields::MeasureId, this));

    m_list = new TKV_ClientDataSet(this);
    m_list->setObjectName(QStringLiteral("cdsSubWareKind"));
    SetUpGuideList(*m_list, CreateGuideProvider(session, def, this), def);
    // New rows are filled from the current kind, which is why InsertRecord first makes sure a
    // saved current kind exists.
    m_list->OnNewRecord = [this](TKV_ClientDataSet &ds) { InitNewSubWareKind(ds, *m_kinds); };
    // Lookup column: the row's measure key is looked up in m_measures and its short name shown,
    // width 10.
    m_list->AddLookupField(MeasureColumn, KvFieldType::String, WareFields::MeasureId, m_measures,
                           WareFields::MeasureId, WareFields::ShortName, 10);
    // As a detail, the list holds only the sub-kinds whose kind key matches the current kind and
    // follows its moves.
    m_list->setMasterSource(kinds);
    m_list->setMasterFields(WareFields::WareKindId);

    m_grid = new TKV_DBGridEh(this);
    m_grid->setObjectName(QStringLiteral("dbgSubWareKind"));
    TColumnEh measure = GuideColumn(MeasureColumn, QStringLiteral("Баз. Ед.Изм."));
    measure.Hint = QStringLiteral("Базовая единица измерения");
    measure.EditButton = true;
    m_grid->setColumns(
        {GuideColumn(WareFields::Descr, QStringLiteral("Наименование подвида")), measure});
    m_grid->setItemDelegate(new TGuideDelegate(m_grid));
    m_grid->setDataSet(m_list);
    connect(m_grid, &TKV_DBGridEh::editButtonClick, this, [this](const QString &field) {
        // Only the measure column opens the picker; other edit buttons are ignored.
        if (field == MeasureColumn)
            ChooseMeasure();
    });

    m_nav = CreateDetailNavigator(
        this, QStringLiteral("dbNavSubWareKind"), m_list, [this] { InsertRecord(); },
        [this] { DeleteRecord(); }, [this] { EditRecord(); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_nav);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmSubWareKind"));
    // Pop-up actions over the sub-kinds and the kinds, calling the same handlers as the navigator.
    m_actions = new KvRecordActions(
        this, {"actInsertSubWareKind", "actEditSubWareKind", "actDeleteSubWarwKind"}, m_list,
        m_kinds, [this] { InsertRecord(); }, [this] { EditRecord(); }, [this] { DeleteRecord(); });
    m_popup->addActions(m_actions->actions());
    AttachPopupMenu(m_grid, m_popup);
}

TSubWareKindPanel::~TSubWareKindPanel()
{
    // Detached in reverse of the wiring, so grid, navigator and detail link stop referring to the
    // list before the children go.
    m_grid->setDataSet(nullptr);
    m_nav->setDataSource(nullptr);
    m_list->setMasterSource(nullptr);
}

void TSubWareKindPanel::OpenData(bool editable)
{
    m_measures->Open();
    m_list->setReadOnly(!editable);
    m_list->Open();
}

void TSubWareKindPanel::CloseData()
{
    m_list->Close();
    m_measures->Close();
}

bool TSubWareKindPanel::ConfirmClose()
{
    // An open cell editor is settled first so its text is part of the pending row that
    // ConfirmPendingEdit asks about.
    SettleOpenEditor(m_grid);
    return ConfirmPendingEdit(*m_list);
}

void TSubWareKindPanel::InsertRecord()
{
    // Nothing is added without an open, modifiable list and a current kind; an empty kinds list
    // gives the new row no owner.
    if (!m_list->Active() || !m_list->CanModify() || !m_kinds->Active() || m_kinds->IsEmpty())
        return;
    // A kind still being entered is saved first: its sub-kinds need it.
    if (IsEditing(m_kinds) && !m_kinds->Post())
        return;
    if (m_list->Append())
        m_grid->setFocus();
}

void TSubWareKindPanel::EditRecord()
{
    // A row already in edit is left as it is.
    if (!m_list->Active() || m_list->IsEmpty() || IsEditing(m_list))
        return;
    if (m_list->Edit())
        m_grid->setFocus();
}

void TSubWareKindPanel::DeleteRecord()
{
    if (!m_list->Active() || m_list->IsEmpty() || !m_list->CanModify())
        return;
    const GuideTableDef &def = wareTable(WareTable::SubWareKind);
    const QString name = m_list->FieldValue(WareFields::Descr).toString();
    // Runs the sub-kind table's reference checks for this key; a non-empty text means the row is
    // still used and deletion is refused.
    const QString warning =
        ReferenceWarning(*m_session, def.checks, m_list->FieldValue(def.keyField), name);
    if (!warning.isEmpty()) {
        Prompts::current().message(Prompts::Kind::Warning, warning);
        return;
    }
    if (ConfirmDelete(QStringLiteral("RU"), name))
        m_list->Delete();
    // The focus returns to the grid whether or not the user confirmed.
    m_grid->setFocus();
}

void TSubWareKindPanel::ChooseMeasure()
{
    // The picker is offered only while the row is inserted or edited; a null or unchanged answer
    // leaves the field alone.
    if (!IsEditing(m_list))
        return;
    KvField *measure = m_list->FieldByName(WareFields::MeasureId);
    const QVariant current = measure->Value();
    const QVariant chosen = RunGuidePicker<TfrmMeasure>(*m_session, current, 1);
    if (chosen.isNull() || SameKey(chosen, current))
        return;
    // A measure added in the picker is not in the list yet.
    if (!m_measures->Lookup(WareFields::MeasureId, chosen, WareFields::MeasureId).isValid()) {
        m_measures->Close();
        m_measures->Open();
    }
    measure->setValue(chosen);
}
