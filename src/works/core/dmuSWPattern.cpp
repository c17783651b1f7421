/*
 * Builds the patterns window's lists. Two lookup lists, the group names and the sub-kinds, supply
 * display fields to the patterns and their items, and the items are a detail of the patterns
 * through SWPatternId. Handlers on the pattern list fix the order: lookups open before the
 * patterns and items after them, while closing closes the items and commits pending changes before
 * the patterns close and the lookups go last. Changing a group reopens the group names, cloning
 * saves a pending item and refetches the items, and adding an item first posts a pattern still
 * being entered.
 */
#include "dmuSWPattern.h"

#include "GuideRules.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_Provider.h"
#include "PatternRules.h"
#include "WorksTables.h"

namespace {

const QString SubKindIndex = QStringLiteral("idxDescr_ASC");

} // namespace

TdmSWPattern::TdmSWPattern(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(&session)
{
    setObjectName(QStringLiteral("dmSWPattern"));
    using namespace WorksFields;
    m_groups = new TKV_ClientDataSet(this);
    m_groups->setObjectName(QStringLiteral("cdsPatternGroupName"));
    SetUpLookupList(*m_groups,
                    CreateListProvider(session, QStringLiteral("dspPatternGroupName"),
                                       WorksLists::PatternGroupNames, PatternGroupId, this));
    m_subKinds = new TKV_ClientDataSet(this);
    m_subKinds->setObjectName(QStringLiteral("cdsSubWareKind"));
    SetUpLookupList(*m_subKinds,
                    CreateListProvider(session, QStringLiteral("dspPatternSubWareKind"),
                                       WorksLists::PatternSubWareKinds, SubWareKindId, this));
    // The sub-kinds are sorted by name, ignoring case, on every open.
    m_subKinds->AfterOpen = [](TKV_ClientDataSet &ds) {
        ds.AddIndex(SubKindIndex, Descr, ixCaseInsensitive);
        ds.setIndexName(SubKindIndex);
    };

    const GuideTableDef &patterns = worksTable(WorksTable::SWPattern);
    m_patterns = new TKV_ClientDataSet(this);
    m_patterns->setObjectName(QStringLiteral("cdsSW_Pattern"));
    TKV_DataSetProvider *dsp = CreateGuideProvider(session, patterns, this);
    SetUpGuideList(*m_patterns, dsp, patterns);
    m_patterns->setExcludeCopyFields(SWPatternId);
    // L_Group shows the group's Descr from m_groups, matched on PatternGroupId.
    m_patterns->AddLookupField(GroupName, KvFieldType::String, PatternGroupId, m_groups,
                               PatternGroupId, Descr, 30);
    m_patterns->OnNewRecord = [](TKV_ClientDataSet &ds) { InitNewPattern(ds); };
    m_patterns->BeforePost = [](TKV_ClientDataSet &ds) { RefuseBadRow(ds); };

    const GuideTableDef &items = worksTable(WorksTable::SWPatternItem);
    m_items = new TKV_ClientDataSet(this);
    m_items->setObjectName(QStringLiteral("cdsSWPatternItem"));
    SetUpGuideList(*m_items, CreateGuideProvider(session, items, this), items);
    // The name is matched on sub-kind and ware kind together, so the same sub-kind id under
    // another ware kind shows no name.
    m_items->AddLookupField(SubWareKindName, KvFieldType::String,
                            SubWareKindId + QLatin1Char(';') + WareKindId, m_subKinds,
                            SubWareKindId + QLatin1Char(';') + WareKindId, Descr, 30);
    // The measure is matched on the sub-kind alone.
    m_items->AddLookupField(MeasureName, KvFieldType::String, SubWareKindId, m_subKinds,
                            SubWareKindId, MeasureShortName, 10);
    // The pattern's key is read when the item row is made, so the item belongs to whichever
    // pattern is current then.
    m_items->OnNewRecord = [this](TKV_ClientDataSet &ds) {
        InitNewPatternItem(ds, m_patterns->FieldValue(SWPatternId));
    };
    m_items->BeforePost = [](TKV_ClientDataSet &ds) { RefuseBadRow(ds, PatternItemError(ds)); };
    // The items follow the current pattern through SWPatternId, so moving on patterns refetches
    // them.
    m_items->setMasterSource(m_patterns);
    m_items->setMasterFields(SWPatternId);

    // Keys taken as the largest stored key plus one may be taken by another user first.
    dsp->addNumberField(patterns.keyField, {}, false);
    m_items->provider()->addNumberField(items.keyField, {}, false);

    // Lookup lists already open are left as they are, so reopening the patterns does not refetch
    // them.
    m_patterns->BeforeOpen = [this](TKV_ClientDataSet &) {
        for (TKV_ClientDataSet *l : {m_groups, m_subKinds}) {
            if (!l->Active())
                l->Open();
        }
    };
    m_patterns->AfterOpen = [this](TKV_ClientDataSet &) { m_items->Open(); };
    // The items close first; the patterns' pending changes are then applied and committed before
    // the list closes.
    m_patterns->BeforeClose = [this](TKV_ClientDataSet &ds) {
        m_items->Close();
        ApplyAndCommit(ds);
    };
    m_patterns->AfterClose = [this](TKV_ClientDataSet &) {
        m_subKinds->Close();
        m_groups->Close();
    };
}

void TdmSWPattern::setEditable(bool editable)
{
    m_patterns->setReadOnly(!editable);
    m_items->setReadOnly(!editable);
}

bool TdmSWPattern::Open(bool editable)
{
    setEditable(editable);
    // An open list only has its editability changed and is not fetched again.
    return m_patterns->Active() || m_patterns->Open();
}

void TdmSWPattern::Close()
{
    m_patterns->Close();
}

void TdmSWPattern::ReopenGroups()
{
    m_groups->Close();
    m_groups->Open();
}

bool TdmSWPattern::SetPatternGroup(const QVariant &groupId)
{
    // Nothing changes when the pattern is not being edited, the group is null or the key equals
    // the current one.
    if (!IsEditing(m_patterns) || groupId.isNull() ||
        SameKey(groupId, m_patterns->FieldValue(WorksFields::PatternGroupId)))
        return false;
    if (!m_patterns->FieldByName(WorksFields::PatternGroupId)->setValue(groupId))
        return false;
    // The group names are fetched again, so a group added in the meantime gets a name in L_Group.
    ReopenGroups();
    return true;
}

bool TdmSWPattern::Clone()
{
    // An item being entered is saved first: the copy takes the pattern's items as stored.
    if (m_items->Active() && !m_items->CheckBrowseMode())
        return false;
    // A failed clone leaves the items list as it was.
    if (!ClonePattern(*m_patterns))
        return false;
    // The copy's items were fetched (none) when it was saved, before they were copied.
    m_items->Close();
    m_items->Open();
    return true;
}

bool TdmSWPattern::InsertItem()
{
    // An item needs an open, writable items list and a current pattern.
    if (!m_items->Active() || !m_items->CanModify() || !m_patterns->Active() ||
        m_patterns->IsEmpty())
        return false;
    // A pattern still being entered is saved first: its items need it.
    if (IsEditing(m_patterns) && !m_patterns->Post())
        return false;
    // The new item takes the pattern's key in OnNewRecord, so the post above must come first.
    return m_items->Append();
}

bool TdmSWPattern::SetItemSubWareKind(const QVariant &subWareKindId)
{
    // Outside edit or insert state nothing is assigned and false is returned.
    return IsEditing(m_items) && AssignSubWareKind(*m_items, *m_subKinds, subWareKindId);
}
