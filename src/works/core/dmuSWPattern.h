#pragma once

#include <QObject>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The lists of the patterns window, without widgets: the patterns cdsSW_Pattern (provider
// dspSW_Pattern, target ZOLT.SW_Pattern) with the group's name L_Group from the group list
// cdsPatternGroupName; the items of the current pattern cdsSWPatternItem (dspSW_PatternItem,
// ZOLT.SW_PatternItem), a detail fetched per pattern, with the sub-kind's name L_SubWareKind
// (by sub-kind and ware kind) and measure L_Measure from the sub-kind list cdsSubWareKind
// (ordered by idxDescr_ASC).
//
// Opening the patterns opens the group and sub-kind lists first and the items after; closing
// them closes the items first and the lists last. Both editable lists follow the guide
// rules: each post and delete applied and committed at once, each delete refetched, refused
// rows reported and undone, texts longer than their columns refused. New patterns and items
// take their keys from NextCheckedId; a new item belongs to the current pattern, and an item
// without sub-kind is refused before its post.
class TdmSWPattern : public QObject
{
    Q_OBJECT
public:
    explicit TdmSWPattern(KvSession &session, QObject *parent = nullptr);

    KvSession &session() const { return *m_session; }
    TKV_ClientDataSet *cdsSW_Pattern() const { return m_patterns; }
    TKV_ClientDataSet *cdsSWPatternItem() const { return m_items; }
    TKV_ClientDataSet *cdsSubWareKind() const { return m_subKinds; }
    TKV_ClientDataSet *cdsPatternGroupName() const { return m_groups; }

    // Opens everything (the editable lists read-only unless editable); false when the
    // patterns did not open.
    bool Open(bool editable = true);
    void Close();
    void setEditable(bool editable);

    // Fetches the group names again (a group added or renamed meanwhile shows).
    void ReopenGroups();
    // "Справочник групп": the pattern being edited takes the group (a null group or the same
    // one changes nothing). False when nothing was stored.
    bool SetPatternGroup(const QVariant &groupId);

    // "Клонировать шаблон" (ClonePattern) after an item being entered is saved; the copy's
    // items are shown.
    bool Clone();

    // A new item of the current pattern; a pattern still being entered is saved first.
    bool InsertItem();
    // The item being edited takes this sub-kind and its ware kind.
    bool SetItemSubWareKind(const QVariant &subWareKindId);

private:
    KvSession *m_session;
    TKV_ClientDataSet *m_patterns = nullptr;
    TKV_ClientDataSet *m_items = nullptr;
    TKV_ClientDataSet *m_subKinds = nullptr;
    TKV_ClientDataSet *m_groups = nullptr;
};
