#pragma once

#include <QString>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The business rules of the nomenclature, without widgets: the codes and keys of new rows,
// what a ware must have to be kept, and which kinds are controlled on receipt.

// Whether receipts of the kind go through incoming quality control: kind 1 (cable) and kind 6
// (amplifier).
bool HasIncomingControl(const QVariant &wareKindId);

// The code of a new ware within its group and kind: MAX(FastCode)+1 over the wares of that
// group and kind, 1 for the first, 0 when the statement fails. A null group or kind has no
// wares, so its first code is 1.
qint64 NextWareTypeCode(KvSession &session, const QVariant &groupId, const QVariant &kindId);

// The new-row rule of the nomenclature: the key from WareType_Id_Seq, then the code within
// the group and kind given (those of the ware on screen). When the sequence answers null the
// error box "Ошибка поиска идентификатора записи" shows and the row stays without key and
// code; a server error abandons the row. False on failure.
bool InitNewWareType(TKV_ClientDataSet &wares, const QVariant &groupId, const QVariant &kindId);

// The new-row rule of the sub-kinds: the key from NextCheckedId (SubWareKind_Id_Seq, tested
// against ZOLT.SubWareKind), the kind of the current row of kinds, base measure 1 and, as the
// name to start from, the kind's name. When the sequence fails, the error box "Ошибка поиска
// идентификатора записи" and nothing is set. False on failure.
bool InitNewSubWareKind(TKV_ClientDataSet &subKinds, const TKV_ClientDataSet &kinds);

// Why the ware being edited cannot be kept: the nomenclature lists only wares with a group, a
// kind and a measure, so one saved without them would vanish from every list. Empty when
// it has all three.
QString WareTypeError(const TKV_ClientDataSet &wares);

// The current ware as the delete question names it: name, a blank and mark.
QString WareTypeDescription(const TKV_ClientDataSet &wares);
