/*
 * Holds the row rules of the nomenclature: whether a kind gets incoming control, the key and code
 * of a new ware or sub-kind, what a ware lacks before it can be kept, and its display name. New
 * rows take their table, key field and sequence from the shared descriptions that wareTable
 * returns. Ware codes come from NextNumber over that same table.
 */
#include "WareRules.h"

#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_ServerQueries.h"
#include "WareTables.h"

bool HasIncomingControl(const QVariant &wareKindId)
{
    bool ok = false;
    const qint64 kind = wareKindId.toLongLong(&ok);
    // Only a value that converts to exactly 1 or 6 counts; a null or non-numeric value gives
    // false.
    return ok && !wareKindId.isNull() && (kind == 1 || kind == 6);
}

qint64 NextWareTypeCode(KvSession &session, const QVariant &groupId, const QVariant &kindId)
{
    // A null value compares equal to nothing: no wares, code 1.
    return NextNumber(session, WareFields::FastCode, wareTable(WareTable::WareType).tableName,
                      QStringLiteral("where WareGroup_Id = ? and WareKind_Id = ?"),
                      {groupId, kindId});
}

bool InitNewWareType(TKV_ClientDataSet &wares, const QVariant &groupId, const QVariant &kindId)
{
    const GuideTableDef &def = wareTable(WareTable::WareType);
    KvSession *session = wares.session();
    // AssignNextId is called first, so the row gets no code when no key could be assigned.
    if (!session || !AssignNextId(wares, def.keyField, def.sequence))
        return false;
    KvField *code = wares.FindField(WareFields::FastCode);
    return code && code->setValue(QVariant::fromValue(NextWareTypeCode(*session, groupId, kindId)));
}

bool InitNewSubWareKind(TKV_ClientDataSet &subKinds, const TKV_ClientDataSet &kinds)
{
    const GuideTableDef &def = wareTable(WareTable::SubWareKind);
    KvSession *session = subKinds.session();
    qint64 key = 0;
    // Unlike InitNewWareType, the key comes from NextCheckedId, tested against the sub-kind table,
    // and any failure (no session included) shows the error box here before anything is set.
    if (!session || !NextCheckedId(*session, def.sequence, def.keyField, {}, def.tableName, key)) {
        ShowError(QStringLiteral("Ошибка поиска идентификатора записи"));
        return false;
    }
    KvField *keyField = subKinds.FindField(def.keyField);
    KvField *kind = subKinds.FindField(WareFields::WareKindId);
    KvField *measure = subKinds.FindField(WareFields::MeasureId);
    KvField *descr = subKinds.FindField(WareFields::Descr);
    // The && chain stops at the first missing field or failed set, so later fields may stay unset
    // while the answer is false.
    return keyField && kind && measure && descr && keyField->setValue(QVariant::fromValue(key)) &&
           kind->setValue(kinds.FieldValue(WareFields::WareKindId)) &&
           measure->setValue(QVariant::fromValue(qint64(1))) &&
           descr->setValue(kinds.FieldValue(WareFields::WareKindName));
}

QString WareTypeError(const TKV_ClientDataSet &wares)
{
    const struct
    {
        const QString &field;
        const char *text;
    } needed[] = {{WareFields::WareKindId, "Не выбран вид товара"},
                  {WareFields::WareGroupId, "Не выбрана группа товара"},
                  {WareFields::MeasureId, "Не выбрана единица измерения"}};
    // The fields are checked in this order, so a ware lacking several gets only the first message:
    // with no kind and no measure, the kind's message is returned.
    for (const auto &n : needed) {
        if (wares.FieldValue(n.field).isNull())
            return QString::fromUtf8(n.text);
    }
    return {};
}

QString WareTypeDescription(const TKV_ClientDataSet &wares)
{
    return wares.FieldValue(WareFields::WareTypeName).toString() + QLatin1Char(' ') +
           wares.FieldValue(WareFields::WareTypeMark).toString();
}
