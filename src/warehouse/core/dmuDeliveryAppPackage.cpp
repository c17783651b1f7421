/*
 * Builds the read-only lists behind the application-composition selection: the construction-object
 * tree, the sub-kind names, a per-sub-kind summary of what one object's subtree is to install, and
 * the ware types of the summary's current ware kind. The summary takes its name and measure from
 * the sub-kind list and computes the remaining quantity per row. The ware-type list follows the
 * summary as master through WAREKIND_ID. Open fetches the tree and sub-kinds, ShowObject then
 * opens the summary and ware types for one object, and Close shuts all four and forgets that
 * object. DeliveryNotes reads the distinct line notes with a plain query.
 */
#include "dmuDeliveryAppPackage.h"

#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"
#include "KV_db.h"

#include <QSqlQuery>

namespace {

// Handed to each list's KvListFields; C_REQUIREDQUANTITY sets its own three-decimal format
// instead.
const QString QuantityFormat = QStringLiteral("### ### ### ### ##0.##");

// One flat list sorted by name, without the row keyed 0; the hierarchy rests only on
// PARENTOBJECT_ID.
const QString TreeSql = QStringLiteral(
    "select CONSTROBJECT_ID, CONSTROBJECT_NAME, PARENTOBJECT_ID, NOTICE, CONSTROBJTYPE_ID "
    "from ZOLT.CONSTROBJECT where CONSTROBJECT_ID <> 0 order by CONSTROBJECT_NAME");
// The installation places of the subtree, walked down the parent index.
const QString RequiredSql = QStringLiteral(
    "with recursive sub (CONSTROBJECT_ID, CONSTROBJTYPE_ID) as ("
    "select CONSTROBJECT_ID, CONSTROBJTYPE_ID from ZOLT.CONSTROBJECT "
    "where CONSTROBJECT_ID = :CONSTROBJECT_ID union "
    "select c.CONSTROBJECT_ID, c.CONSTROBJTYPE_ID from ZOLT.CONSTROBJECT c "
    "join sub on c.PARENTOBJECT_ID = sub.CONSTROBJECT_ID) "
    "select RP.SubWareKind_Id, WK.Descr as SubWareKindDescr, RP.WareKind_Id, "
    "sum(RP.REQUIREDQUANTITY) as SUM_REQUIREDQUANTITY, "
    "coalesce(sum(RP.CURRENTQUANTITY), 0) as SUM_CURRENTQUANTITY "
    "from ZOLT.RequiredPart RP join ZOLT.SubWareKind WK on RP.SubWareKind_Id = WK.SubWareKind_Id "
    "where RP.ConstrObject_Id in (select CONSTROBJECT_ID from sub where CONSTROBJTYPE_ID = 3) "
    "group by RP.SubWareKind_Id, RP.WareKind_Id, WK.Descr order by SubWareKindDescr");
// Read from the view so the measure's short name comes with each sub-kind; the summary's
// L_SubWareKind and L_Measure look their values up here.
const QString SubKindsSql = QStringLiteral(
    "select sk.SubWareKind_Id, sk.WareKind_Id, sk.Descr, sk.Measure_Id, sk.MeasureShortName, "
    "sk.WareKind_Name from ZOLT.V_SubWareKind sk order by sk.DESCR, sk.WareKind_Name");
// The :warekind_id parameter matches the WAREKIND_ID master field set in the constructor, so the
// list shows the types of the summary's current row.
const QString WareTypesSql =
    QStringLiteral("select waretype_id, warekind_id, waretypename, waretypemark from ZOLT.WareType "
                   "where warekind_id = :warekind_id order by waretypename, waretypemark");
// Null notes are left out and distinct drops repeats, so each note appears once, sorted.
const QString NotesSql = QStringLiteral(
    "select distinct ShortNotice from ZOLT.DeliveryAppLst where ShortNotice is not null "
    "order by ShortNotice");

} // namespace

TdmDeliveryAppPackage::TdmDeliveryAppPackage(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("dmDeliveryAppPackage"));
    m_tree = CreateLookupList(session, "DA_ConstrObjTree", TreeSql, "CONSTROBJECT_ID", this);
    KvListFields tree(m_tree, QuantityFormat);
    tree.data("CONSTROBJECT_ID", KvFieldType::Integer);
    // Only the name and the note get a caption and width; the id columns are declared without
    // them.
    tree.data("CONSTROBJECT_NAME", KvFieldType::String, "Наименование", 40);
    tree.data("PARENTOBJECT_ID", KvFieldType::Integer);
    tree.data("NOTICE", KvFieldType::String, "Примечание", 60);
    tree.data("CONSTROBJTYPE_ID", KvFieldType::Integer);

    m_subKinds = CreateLookupList(session, "DA_SubWareKind", SubKindsSql, "SUBWAREKIND_ID", this);
    m_required = CreateLookupList(session, "DA_SRequiredPart", RequiredSql, "SUBWAREKIND_ID", this);
    KvListFields required(m_required, QuantityFormat);
    required.data("SUBWAREKIND_ID", KvFieldType::Integer);
    required.data("SUBWAREKINDDESCR", KvFieldType::String, nullptr, 30);
    required.data("WAREKIND_ID", KvFieldType::Integer);
    required.data("SUM_REQUIREDQUANTITY", KvFieldType::Decimal, "К установке");
    required.data("SUM_CURRENTQUANTITY", KvFieldType::Decimal, "Текущее");
    // Matches the summary's SUBWAREKIND_ID against the sub-kind list's key and shows its DESCR;
    // L_Measure below does the same for MEASURESHORTNAME.
    required.lookup("L_SubWareKind", "Наименование оборудования", KvFieldType::String,
                    "SUBWAREKIND_ID", m_subKinds, "SUBWAREKIND_ID", "DESCR", 30);
    required.lookup("L_Measure", "Ед.изм.", KvFieldType::String, "SUBWAREKIND_ID", m_subKinds,
                    "SUBWAREKIND_ID", "MEASURESHORTNAME", 10);
    KvField *need =
        m_required->AddCalcField(QStringLiteral("C_REQUIREDQUANTITY"), KvFieldType::Decimal);
    need->DisplayLabel = QStringLiteral("Треб.");
    need->DisplayFormat = QStringLiteral("### ### ### ### ##0.###");
    // Remaining quantity is to-install minus issued, e.g. 10 and 3 give 7, while 5 and 8 give -3.
    // A null on either side gives 0; since the statement coalesces the issued sum, only a null
    // required sum reaches that case.
    m_required->OnCalcFields = [](TKV_ClientDataSet &ds) {
        const KvField *toInstall = ds.FindField(QStringLiteral("SUM_REQUIREDQUANTITY"));
        const KvField *issued = ds.FindField(QStringLiteral("SUM_CURRENTQUANTITY"));
        KvField *rest = ds.FindField(QStringLiteral("C_REQUIREDQUANTITY"));
        rest->setValue(toInstall->IsNull() || issued->IsNull()
                           ? KvDecimal(0)
                           : toInstall->AsDecimal() - issued->AsDecimal());
    };

    m_wareTypes =
        CreateLookupList(session, "DA_SRequiredPartWareType", WareTypesSql, "WARETYPE_ID", this);
    // The ware types move with the summary's current row; closing or reopening the summary affects
    // them, which is why ShowObject closes them first.
    m_wareTypes->setMasterSource(m_required);
    m_wareTypes->setMasterFields(QStringLiteral("WAREKIND_ID"));
    KvListFields wares(m_wareTypes, QuantityFormat);
    wares.data("WARETYPE_ID", KvFieldType::Integer);
    wares.data("WAREKIND_ID", KvFieldType::Integer);
    wares.data("WARETYPENAME", KvFieldType::String, "Наименование", 40);
    wares.data("WARETYPEMARK", KvFieldType::String, "Марка", 20);
}

// The sub-kinds' open result is not checked; the return value reflects only the tree. The summary
// stays closed until ShowObject.
bool TdmDeliveryAppPackage::Open()
{
    m_subKinds->Open();
    return m_tree->Open();
}

// Details are closed before their masters. Clearing m_object leaves no stale id for ShowObject to
// compare against.
void TdmDeliveryAppPackage::Close()
{
    for (TKV_ClientDataSet *list : {m_wareTypes, m_required, m_subKinds, m_tree})
        list->Close();
    m_object = QVariant();
}

void TdmDeliveryAppPackage::ShowObject(const QVariant &objectId)
{
    // Nothing is refetched when the same object is already shown.
    if (m_required->Active() && m_object == objectId)
        return;
    m_wareTypes->Close();
    m_required->Close();
    m_object = objectId;
    // A null id leaves both lists closed and m_object null.
    if (objectId.isNull())
        return;
    // The parameter is bound before the summary opens; the ware types open after it so their
    // master has a current row.
    m_required->Params().setValue(QStringLiteral("CONSTROBJECT_ID"), objectId);
    m_required->Open();
    m_wareTypes->Open();
}

KvDecimal TdmDeliveryAppPackage::RequiredQuantity() const
{
    // A closed or empty summary yields 0, as does a null computed field.
    if (!m_required->Active() || m_required->IsEmpty())
        return KvDecimal(0);
    const KvField *rest = m_required->FindField(QStringLiteral("C_REQUIREDQUANTITY"));
    return rest && !rest->IsNull() ? rest->AsDecimal() : KvDecimal(0);
}

void TdmDeliveryAppPackage::ReopenWareTypes()
{
    m_wareTypes->Close();
    // The ware types are reopened only when the summary is open, since their parameter comes from
    // its current row.
    if (m_required->Active())
        m_wareTypes->Open();
}

QStringList DeliveryNotes(KvSession &session)
{
    QStringList notes;
    // No connection or a failed statement gives an empty list rather than an error.
    if (!session.isConnected())
        return notes;
    QSqlQuery query(session.database());
    if (!session.run(query, NotesSql, {}, nullptr, false))
        return notes;
    while (query.next())
        notes << query.value(0).toString();
    return notes;
}
