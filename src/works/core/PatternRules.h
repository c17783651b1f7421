#pragma once

#include <QString>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The rules of the composition patterns, without widgets: keys of new patterns and items,
// the two levels of pattern groups, what an item must have, copying a pattern's items and
// cloning a pattern.

// The key of a new pattern from NextCheckedId (SW_Pattern_Id_Seq over ZOLT.SW_Pattern: the
// sequence's value, or the largest stored key plus one when that value is taken). When the
// sequence fails, the error box "Ошибка поиска идентификатора записи" and the key stays
// empty. False on failure.
bool InitNewPattern(TKV_ClientDataSet &patterns);

// The same for a new item (SW_PatternItem_Id_Seq over ZOLT.SW_PatternItem), which belongs
// to patternId.
bool InitNewPatternItem(TKV_ClientDataSet &items, const QVariant &patternId);

// Gives the item being edited the sub-kind and the sub-kind's ware kind, both read from the
// sub-kind list (SUBWAREKIND_ID, WAREKIND_ID). False when the sub-kind is not listed.
bool AssignSubWareKind(TKV_ClientDataSet &items, TKV_ClientDataSet &subKinds,
                       const QVariant &subWareKindId);

// Why the item being edited cannot be kept: an item names a sub-kind ("Не выбран подвид
// товара"). Empty when it does.
QString PatternItemError(const TKV_ClientDataSet &items);

// Copies every item of the pattern source to the pattern target: new keys (the sequence
// SW_PatternItem_Id_Seq, checked against the stored keys as NextCheckedId does), the same
// ware kinds, sub-kinds and quantities, copied on the server. All or nothing: when a key
// cannot be taken or an insert fails, nothing is copied (the reason is logged) and the
// answer is false. A pattern without items copies nothing and answers true.
bool CopyPatternItems(KvSession &session, const QVariant &source, const QVariant &target);

// "Клонировать шаблон": a copy of the current pattern (every field but its key, which comes
// from InitNewPattern) is added and saved, and the current pattern's items are copied to
// it, all in one unit of work. The copy becomes the current pattern. When anything fails,
// nothing stays (the copy leaves the list), "Ошибка копирования шаблона" is shown and the
// answer is false. A pattern being entered is saved first; nothing happens on an empty list.
bool ClonePattern(TKV_ClientDataSet &patterns);

// The two levels of pattern groups: a group may be put under newParent (null: made a
// top-level group) only when newParent is a top-level group and the group has no subgroups
// of its own. groups is the list of all groups (PATTERNGROUP_ID, PARENTGROUP_ID).
bool PatternGroupParentAllowed(TKV_ClientDataSet &groups, const QVariant &groupId,
                               const QVariant &newParent);

// Whether a group has subgroups in the list.
bool PatternGroupHasChildren(TKV_ClientDataSet &groups, const QVariant &groupId);

// Before a group is posted: a parent equal to the group's own key is dropped (the group is
// stored without parent).
void DropOwnParent(TKV_ClientDataSet &groups);
