/*
 * Builds and drives the lists behind the construction-object window: the object tree with its type
 * lookup, the editable required parts of an installation place, the summary of parts under any
 * other object, and the type and sub-kind lookups these rely on. The constructor wires each list's
 * hooks. New objects get their key and parent from beginObject through m_newNodeId and
 * m_newParentId before Append fires OnNewRecord. SyncParts keeps at most one of the parts and
 * summary lists open, bound to the current object through its ConstrObjectId parameter. Operations
 * that change parts on the server close both lists and then call SyncParts again.
 */
#include "dmuConstrObject.h"

#include "ConstrObjectRules.h"
#include "ConstrObjectTables.h"
#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_Provider.h"
#include "KV_ServerQueries.h"
#include "KV_db.h"

using namespace ConstrObjectFields;

namespace {

// Added after every open (AfterOpen), so the tree is ordered by name, ignoring case, each time the
// list is fetched.
const QString NameIndex = QStringLiteral("idxConstrObject_Name_ASC");
const QString IdError = QStringLiteral("Ошибка поиска идентификатора записи");

} // namespace

TdmConstrObject::TdmConstrObject(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(&session)
{
    setObjectName(QStringLiteral("dmConstrObject"));
    // Created first because the objects' type lookup field and their BeforeOpen hook both refer to
    // this list.
    m_types = new TKV_ClientDataSet(this);
    m_types->setObjectName(QStringLiteral("cdsConstrObjType"));
    SetUpLookupList(*m_types,
                    CreateListProvider(session, QStringLiteral("dspConstrObjType"),
                                       ConstrObjectLists::ObjectTypes, ConstrObjTypeId, this));
    m_subKinds = new TKV_ClientDataSet(this);
    m_subKinds->setObjectName(QStringLiteral("cdsSubWareKind"));
    SetUpLookupList(*m_subKinds,
                    CreateListProvider(session, QStringLiteral("dspSubWareKind"),
                                       ConstrObjectLists::SubWareKinds, SubWareKindId, this));
    m_summary = new TKV_ClientDataSet(this);
    m_summary->setObjectName(QStringLiteral("cdsRequiredPartSum"));
    SetUpLookupList(*m_summary, CreateListProvider(session, QStringLiteral("dspRequiredPartSum"),
                                                   ConstrObjectLists::RequiredPartSummary,
                                                   SubWareKindId, this));

    const GuideTableDef &objects = constrObjectTable(ConstrObjectTable::ConstrObject);
    m_objects = new TKV_ClientDataSet(this);
    m_objects->setObjectName(QStringLiteral("cdsConstrObject"));
    SetUpGuideList(*m_objects, CreateGuideProvider(session, objects, this), objects);
    // Shows the type's Descr by matching ConstrObjTypeId against m_types, so the column only
    // resolves while m_types is open; BeforeOpen and Open see to that.
    KvField *type = m_objects->AddLookupField(TypeName, KvFieldType::String, ConstrObjTypeId,
                                              m_types, ConstrObjTypeId, Descr, 20);
    type->DisplayLabel = QStringLiteral("Тип");
    // Fires inside Append, called from beginObject, which has just stored the key and parent. The
    // type defaults to that of the object posted last, or 0 before any post.
    m_objects->OnNewRecord = [this](TKV_ClientDataSet &ds) {
        ds.FieldByName(ConstrObjectId)->setValue(m_newNodeId);
        ds.FieldByName(ParentObjectId)->setValue(m_newParentId);
        ds.FieldByName(ConstrObjTypeId)->setValue(m_lastTypeId);
    };
    m_objects->BeforePost = [](TKV_ClientDataSet &ds) {
        RefuseBadRow(ds);
        // An object is never its own parent: it would leave the tree.
        KvField *parent = ds.FindField(ParentObjectId);
        if (parent && !parent->IsNull() &&
            SameKey(parent->Value(), ds.FieldValue(ConstrObjectId)))
            parent->Clear();
    };
    // The next new object starts with this type; for example, after posting an object of type 3,
    // the next InsertObject row also has type 3.
    m_objects->AfterPost = [this](TKV_ClientDataSet &ds) {
        m_lastTypeId = ds.FieldValue(ConstrObjTypeId);
    };
    // Runs on each open, so the name ordering holds after every reopen of the tree.
    m_objects->AfterOpen = [](TKV_ClientDataSet &ds) {
        ds.AddIndex(NameIndex, ConstrObjectName, ixCaseInsensitive);
        ds.setIndexName(NameIndex);
    };
    // The types are opened first when they are closed, so the type lookup column is not empty when
    // the objects arrive.
    m_objects->BeforeOpen = [this](TKV_ClientDataSet &) {
        if (!m_types->Active())
            m_types->Open();
    };

    const GuideTableDef &parts = constrObjectTable(ConstrObjectTable::RequiredPart);
    m_parts = new TKV_ClientDataSet(this);
    m_parts->setObjectName(QStringLiteral("cdsRequiredPart"));
    TKV_DataSetProvider *partsProvider = CreateGuideProvider(session, parts, this);
    partsProvider->addDerivedField(CurrentQuantity); // issued: the engine recomputes it
    SetUpGuideList(*m_parts, partsProvider, parts);
    // A two-key lookup: the name is found only when both WareKindId and SubWareKindId match a
    // sub-kind row, so a part whose ware kind disagrees with its sub-kind shows no name.
    KvField *name = m_parts->AddLookupField(
        SubWareKindName, KvFieldType::String, WareKindId + QLatin1Char(';') + SubWareKindId,
        m_subKinds, WareKindId + QLatin1Char(';') + SubWareKindId, Descr, 30);
    name->DisplayLabel = QStringLiteral("Наименование");
    // The measure is matched on the sub-kind alone, unlike the name.
    KvField *measure = m_parts->AddLookupField(MeasureName, KvFieldType::String, SubWareKindId,
                                               m_subKinds, SubWareKindId, MeasureShortName, 10);
    measure->DisplayLabel = QStringLiteral("Ед.изм.");
    KvField *needed = m_parts->AddCalcField(NeededQuantity, KvFieldType::Decimal);
    needed->DisplayLabel = QStringLiteral("К устан.");
    // Needed equals required minus issued; for example, 10 required and 4 issued gives 6. When
    // either quantity is null, the field is left unset rather than given a partial figure.
    m_parts->OnCalcFields = [](TKV_ClientDataSet &ds) {
        const KvField *required = ds.FindField(RequiredQuantity);
        const KvField *current = ds.FindField(CurrentQuantity);
        KvField *rest = ds.FindField(NeededQuantity);
        if (required && current && rest && !required->IsNull() && !current->IsNull())
            rest->setValue(required->AsDecimal() - current->AsDecimal());
    };
    // The key comes from the table's sequence first. When no key can be taken, the owner and
    // quantities are not filled in.
    m_parts->OnNewRecord = [this](TKV_ClientDataSet &ds) {
        if (!AssignNextId(ds, RequiredPartId,
                          constrObjectTable(ConstrObjectTable::RequiredPart).sequence))
            return;
        // Both quantities start at 0, so the needed column reads 0 straight away.
        ds.FieldByName(ConstrObjectId)->setValue(CurrentId());
        ds.FieldByName(RequiredQuantity)->setValue(KvDecimal(0));
        ds.FieldByName(CurrentQuantity)->setValue(KvDecimal(0));
    };
    // A part without a sub-kind is refused with a message. With a sub-kind chosen, the text passed
    // is empty.
    m_parts->BeforePost = [](TKV_ClientDataSet &ds) {
        RefuseBadRow(ds, ds.FieldValue(SubWareKindId).isNull()
                             ? QStringLiteral("Не выбран подвид товара")
                             : QString());
    };
}

// Read-only is set before anything opens, so the lists open in the requested mode. An already
// active list is kept rather than reopened. The parts are opened later by SyncParts, not here.
bool TdmConstrObject::Open(bool editable)
{
    m_objects->setReadOnly(!editable);
    m_parts->setReadOnly(!editable);
    if (!m_types->Active() && !m_types->Open())
        return false;
    return m_objects->Active() || m_objects->Open();
}

// Lists close before the lookups they use: the summary and parts before the sub-kinds, and the
// objects before the types.
void TdmConstrObject::Close()
{
    m_summary->Close();
    m_parts->Close();
    m_subKinds->Close();
    m_objects->Close();
    m_types->Close();
}

bool TdmConstrObject::Writable() const
{
    return m_objects->Active() && m_objects->CanModify();
}

// Null when the list is closed or empty; callers treat a null result as "no current object".
QVariant TdmConstrObject::CurrentId() const
{
    if (!m_objects->Active() || m_objects->IsEmpty())
        return {};
    return m_objects->FieldValue(ConstrObjectId);
}

QVariant TdmConstrObject::CurrentType() const
{
    if (!m_objects->Active() || m_objects->IsEmpty())
        return {};
    return m_objects->FieldValue(ConstrObjTypeId);
}

QString TdmConstrObject::CurrentName() const
{
    if (!m_objects->Active() || m_objects->IsEmpty())
        return {};
    return m_objects->FieldValue(ConstrObjectName).toString();
}

// Scans the parent column of the loaded rows, so only children present in the fetched list count.
// For example, with parents (null, 5, 5), HasChildren(5) is true.
bool TdmConstrObject::HasChildren(const QVariant &objectId) const
{
    if (objectId.isNull() || !m_objects->Active())
        return false;
    const KvField *parent = m_objects->FindField(ParentObjectId);
    for (int row = 0; parent && row < m_objects->RecordCount(); ++row) {
        const QVariant value = m_objects->valueAt(parent, row);
        if (!value.isNull() && SameKey(value, objectId))
            return true;
    }
    return false;
}

bool TdmConstrObject::CanInsert() const
{
    return Writable();
}

bool TdmConstrObject::CanInsertChild() const
{
    return Writable() && !CurrentId().isNull();
}

// Only a leaf object may be deleted, which keeps the tree from losing subtrees.
bool TdmConstrObject::CanDelete() const
{
    const QVariant id = CurrentId();
    return Writable() && !id.isNull() && !HasChildren(id);
}

// Needs a current object. With PickKind 1, an object of type 2 may be chosen and one of type 1 may
// not; with 3, any object may be chosen; 0 or any other kind allows nothing.
bool TdmConstrObject::CanSelect() const
{
    const QVariant type = CurrentType();
    if (CurrentId().isNull())
        return false;
    switch (m_pickKind) {
    case 1:
        return !type.isNull() && type.toInt() == 2;
    case 2:
        return !type.isNull() && type.toInt() == 1;
    case 3:
        return true;
    default:
        return false;
    }
}

// The key must be taken before Append, because OnNewRecord copies it from m_newNodeId. On failure,
// the session's text is logged when there is one, IdError is shown, and no row is begun.
bool TdmConstrObject::beginObject(const QVariant &parent)
{
    qint64 id = 0;
    QString error;
    if (!NextSequenceValue(*m_session, constrObjectTable(ConstrObjectTable::ConstrObject).sequence,
                           id, &error)) {
        if (!error.isEmpty())
            m_session->LogError(error);
        ShowError(IdError);
        return false;
    }
    m_newNodeId = QVariant::fromValue(id);
    m_newParentId = parent.isNull() ? QVariant() : parent;
    return m_objects->Append();
}

bool TdmConstrObject::InsertObject()
{
    if (!CanInsert() || !m_objects->CheckBrowseMode())
        return false;
    // The new row shares the current row's parent, so an object added beside a root is itself a
    // root; on an empty list it becomes a root too.
    return beginObject(m_objects->IsEmpty() ? QVariant() : m_objects->FieldValue(ParentObjectId));
}

bool TdmConstrObject::InsertChildObject()
{
    if (!m_objects->CheckBrowseMode() || !CanInsertChild())
        return false;
    return beginObject(CurrentId());
}

bool TdmConstrObject::DeleteObject()
{
    if (!CanDelete() || !m_objects->CheckBrowseMode())
        return false;
    const QVariant id = CurrentId();
    if (!ConfirmDelete(QStringLiteral("RU"), CurrentName()))
        return false;
    QString why;
    const bool deleted = DeleteConstrObject(*m_session, id, &why);
    if (!deleted)
        ShowError(QStringLiteral("Запись не удалена: ") + why);
    // Both parts lists are closed before the tree refresh, so SyncParts opens the list for
    // whichever object is current afterwards. This runs whether or not the delete succeeded.
    m_parts->Close();
    m_summary->Close();
    m_objects->Refresh();
    SyncParts(m_partsVisible);
    return deleted;
}

bool TdmConstrObject::MoveAllowed(const QVariant &, const QVariant &) const
{
    return Writable();
}

bool TdmConstrObject::ShowsOwnParts() const
{
    const QVariant type = CurrentType();
    return !type.isNull() && type.toInt() == 3;
}

// The visibility is remembered for later ReopenParts calls. With the list hidden, or with no
// current object, both parts lists close; the sub-kinds close only when the list is hidden.
void TdmConstrObject::SyncParts(bool visible)
{
    m_partsVisible = visible;
    const QVariant id = CurrentId();
    if (!visible || id.isNull()) {
        m_parts->Close();
        m_summary->Close();
        if (!visible)
            m_subKinds->Close();
        return;
    }
    if (!m_subKinds->Active())
        m_subKinds->Open();
    // An installation place (type 3) shows its own editable parts; any other object shows the
    // summary.
    TKV_ClientDataSet *shown = ShowsOwnParts() ? m_parts : m_summary;
    TKV_ClientDataSet *other = shown == m_parts ? m_summary : m_parts;
    other->Close();
    const QVariant bound = shown->Params().value(ConstrObjectId);
    // The list is reopened only when it is closed or bound to another object. Moving from object 7
    // to 9 rebinds it to 9 and reopens it, while staying on 7 leaves it untouched.
    if (shown->Active() && SameKey(bound, id))
        return;
    shown->Close();
    shown->Params().setValue(ConstrObjectId, id);
    shown->Open();
}

// Closing both lists first defeats SyncParts' early return for an unchanged object, so the rows
// really are fetched again.
void TdmConstrObject::ReopenParts()
{
    m_parts->Close();
    m_summary->Close();
    SyncParts(m_partsVisible);
}

bool TdmConstrObject::InsertPart()
{
    if (!m_parts->Active() || !m_parts->CanModify() || CurrentId().isNull())
        return false;
    // A pending edit of the object is posted first, because the new part takes CurrentId() as its
    // owner. If that post fails, no part is begun.
    if (IsEditing(m_objects) && !m_objects->Post())
        return false;
    return m_parts->Append();
}

bool TdmConstrObject::DeletePart()
{
    if (!m_parts->Active() || !m_parts->CanModify() || m_parts->IsEmpty())
        return false;
    if (!ConfirmDelete(QStringLiteral("RU"), m_parts->FieldValue(SubWareKindName).toString()))
        return false;
    return m_parts->Delete();
}

bool TdmConstrObject::SetPartSubWareKind(const QVariant &subWareKindId)
{
    if (!IsEditing(m_parts))
        return false;
    // The ware kind comes from the sub-kinds list; an invalid result means the sub-kind is not
    // listed there, and nothing changes. Both fields are set so that the two-key name lookup
    // resolves. The sub-kind is set first and is not undone if the second setValue fails.
    const QVariant kind = m_subKinds->Lookup(SubWareKindId, subWareKindId, WareKindId);
    if (!kind.isValid())
        return false;
    return m_parts->FieldByName(SubWareKindId)->setValue(subWareKindId) &&
           m_parts->FieldByName(WareKindId)->setValue(kind);
}

bool TdmConstrObject::FillFromPattern(const QVariant &patternId)
{
    const QVariant id = CurrentId();
    if (id.isNull() || patternId.isNull())
        return false;
    // Pending part edits must settle before the server copies the pattern's items into this
    // object. The parts are reopened even after a failed copy.
    if (m_parts->Active() && !m_parts->CheckBrowseMode())
        return false;
    QString why;
    const bool ok = CopyPatternToObject(*m_session, patternId, id, &why);
    if (!ok)
        ShowError(QStringLiteral("Ошибка копирования шаблона"));
    ReopenParts();
    return ok;
}

bool TdmConstrObject::RefreshInfo()
{
    const QVariant id = CurrentId();
    if (id.isNull() || !m_objects->CheckBrowseMode())
        return false;
    if (m_parts->Active() && !m_parts->CheckBrowseMode())
        return false;
    // The recomputation runs on the server; the objects and parts are then fetched again whatever
    // its result.
    const bool ok = RecalcObjectRequiredParts(*m_session, id);
    m_objects->Refresh();
    ReopenParts();
    return ok;
}

bool TdmConstrObject::BuildSubtreeList()
{
    const QVariant id = CurrentId();
    return !id.isNull() && BuildObjectSubtreeList(*m_session, id);
}

QVariant TdmConstrObject::CurrentWareKind() const
{
    // Reads from the list that SyncParts shows for the current object: its own parts for an
    // installation place, otherwise the summary.
    const TKV_ClientDataSet *list = ShowsOwnParts() ? m_parts : m_summary;
    if (!list->Active() || list->IsEmpty())
        return {};
    return list->FieldValue(WareKindId);
}
