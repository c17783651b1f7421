/*
 * Chooses ware to issue into an invoice through a chain of three lists: the type 3 places below an
 * object, the parts of the current place still short of their required quantity, and the stock
 * cards of the current part's ware kind. Open sets the object parameter and opens the lists from
 * master to detail; Close closes them in reverse. Issue takes the current place, part and card,
 * hands them to IssueInvoiceItem, and on success refetches parts and stock so that shortfalls and
 * card quantities show their new values.
 */
#include "dmuConstrObjPackage.h"

#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"

namespace {

const QString QuantityFormat = QStringLiteral("### ### ### ### ##0.##");

// The places below the object, walked down the parent index.
const QString ObjectsSql = QStringLiteral(
    "with recursive sub (CONSTROBJECT_ID, CONSTROBJECT_NAME, CONSTROBJTYPE_ID) as ("
    "select CONSTROBJECT_ID, CONSTROBJECT_NAME, CONSTROBJTYPE_ID from ZOLT.CONSTROBJECT "
    "where CONSTROBJECT_ID = :CONSTROBJECT_ID union all "
    "select c.CONSTROBJECT_ID, c.CONSTROBJECT_NAME, c.CONSTROBJTYPE_ID from ZOLT.CONSTROBJECT c "
    "join sub on c.PARENTOBJECT_ID = sub.CONSTROBJECT_ID) "
    "select distinct CONSTROBJECT_ID, CONSTROBJECT_NAME from sub where CONSTROBJTYPE_ID = 3 "
    "order by CONSTROBJECT_NAME, CONSTROBJECT_ID");
// A part issued nothing yet (empty current quantity) still needs all it requires.
const QString PartsSql = QStringLiteral(
    "select REQUIREDPART_ID, WAREKIND_ID, SUBWAREKIND_ID, CONSTROBJECT_ID, REQUIREDQUANTITY, "
    "CURRENTQUANTITY, (REQUIREDQUANTITY - coalesce(CURRENTQUANTITY, 0)) as TO_INSTAL, NOTICE, "
    "MEASURESHORTNAME, SUBWAREKINDNAME from ZOLT.V_REQUIREDPART "
    "where CONSTROBJECT_ID = :CONSTROBJECT_ID and REQUIREDQUANTITY > coalesce(CURRENTQUANTITY, 0) "
    "order by SUBWAREKINDNAME, REQUIREDPART_ID");
// Only cards with quantity above zero of the part's ware kind, from every storage place; ordering
// by price and then card key keeps cards of one ware type in a stable order.
const QString StockSql = QStringLiteral(
    "select T.WARETYPENAME, T.WARETYPEMARK, C.CURRENTQUANTITY, C.REGISTRATIONPRICE, "
    "(C.CURRENTQUANTITY * C.REGISTRATIONPRICE) as SUM_VALUE, CUR.SHORT_NAME as CUR_SHORT_NAME, "
    "C.CARD_NO, C.CARDDATE, ST.STORENAME, T.WARETYPE_ID, T.WAREKIND_ID, C.WARECARD_ID, C.CUR_ID, "
    "C.STORAGEPLACE_ID from ZOLT.WARETYPE T join ZOLT.WARECARD C on T.WARETYPE_ID = C.WARETYPE_ID "
    "join ZOLT.CURDESCR CUR on CUR.CUR_ID = C.CUR_ID "
    "join ZOLT.STORAGEPLACE ST on C.STORAGEPLACE_ID = ST.STORAGEPLACE_ID "
    "where T.WAREKIND_ID = :WAREKIND_ID and C.CURRENTQUANTITY > 0 "
    "order by T.WARETYPENAME, T.WARETYPEMARK, C.REGISTRATIONPRICE, C.WARECARD_ID");

// A null or non-numeric value counts as 0, e.g. an empty CURRENTQUANTITY gives 0.
KvDecimal decimalOf(const TKV_ClientDataSet *ds, const char *name)
{
    bool ok = false;
    const KvDecimal value = DecimalFromVariant(ds->FieldValue(QString::fromLatin1(name)), &ok);
    return ok ? value : KvDecimal(0);
}

} // namespace

TdmConstrObjPackage::TdmConstrObjPackage(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("dmConstrObjPackage"));
    m_objects = CreateLookupList(session, "Objects", ObjectsSql, "CONSTROBJECT_ID", this);
    KvListFields objects(m_objects, QuantityFormat);
    objects.data("CONSTROBJECT_ID", KvFieldType::Integer);
    objects.data("CONSTROBJECT_NAME", KvFieldType::String, "Наименование объекта", 40);

    m_parts = CreateLookupList(session, "RequiredParts", PartsSql, "REQUIREDPART_ID", this);
    KvListFields parts(m_parts, QuantityFormat);
    // The parts follow the current place's CONSTROBJECT_ID, the same name as their query
    // parameter.
    m_parts->setMasterSource(m_objects);
    m_parts->setMasterFields(QStringLiteral("CONSTROBJECT_ID"));
    parts.data("REQUIREDPART_ID", KvFieldType::Integer);
    parts.data("WAREKIND_ID", KvFieldType::Integer);
    parts.data("SUBWAREKIND_ID", KvFieldType::Integer);
    parts.data("CONSTROBJECT_ID", KvFieldType::Integer);
    parts.data("REQUIREDQUANTITY", KvFieldType::Decimal, "Треб.");
    parts.data("CURRENTQUANTITY", KvFieldType::Decimal, "Текущее");
    parts.data("TO_INSTAL", KvFieldType::Decimal, "К установке");
    parts.data("NOTICE", KvFieldType::String, "Примечание", 60);
    parts.data("MEASURESHORTNAME", KvFieldType::String, "Ед.изм.", 10);
    parts.data("SUBWAREKINDNAME", KvFieldType::String, "Наименование оборудования", 30);

    m_stock = CreateLookupList(session, "Stock", StockSql, "WARECARD_ID", this);
    KvListFields stock(m_stock, QuantityFormat);
    // The stock follows the current part's WAREKIND_ID, so moving along the parts changes the
    // cards shown.
    m_stock->setMasterSource(m_parts);
    m_stock->setMasterFields(QStringLiteral("WAREKIND_ID"));
    stock.data("WARETYPENAME", KvFieldType::String, "Наименование", 30);
    stock.data("WARETYPEMARK", KvFieldType::String, "Марка", 30);
    stock.data("CURRENTQUANTITY", KvFieldType::Decimal, "Тек. кол-во");
    stock.data("REGISTRATIONPRICE", KvFieldType::Decimal, "Цена");
    stock.data("SUM_VALUE", KvFieldType::Decimal, "На сумму");
    stock.data("CUR_SHORT_NAME", KvFieldType::String, "Вал.", 10);
    stock.data("CARD_NO", KvFieldType::Integer, "№");
    stock.data("CARDDATE", KvFieldType::Date, "Дата");
    stock.data("STORENAME", KvFieldType::String, "Склад", 30);
    stock.data("WARETYPE_ID", KvFieldType::Integer);
    stock.data("WAREKIND_ID", KvFieldType::Integer);
    stock.data("WARECARD_ID", KvFieldType::Integer);
    stock.data("CUR_ID", KvFieldType::Integer);
    stock.data("STORAGEPLACE_ID", KvFieldType::Integer);
}

bool TdmConstrObjPackage::Open(const QVariant &objectId)
{
    // Closing first makes the new parameter take effect on reopening.
    Close();
    m_objects->Params().setValue(QStringLiteral("CONSTROBJECT_ID"), objectId);
    // Short-circuit: if the objects fail to open, parts and stock stay closed and the result is
    // false.
    return m_objects->Open() && m_parts->Open() && m_stock->Open();
}

void TdmConstrObjPackage::Close()
{
    // Details close before their masters.
    m_stock->Close();
    m_parts->Close();
    m_objects->Close();
}

bool TdmConstrObjPackage::CanIssue() const
{
    // Both a current card and a current part are needed to build an issue.
    return m_stock->Active() && !m_stock->IsEmpty() && m_parts->Active() && !m_parts->IsEmpty();
}

KvDecimal TdmConstrObjPackage::DefaultQuantity() const
{
    // Missing values enter as 0 through decimalOf.
    return DefaultIssueQuantity(decimalOf(m_parts, "TO_INSTAL"),
                                decimalOf(m_stock, "CURRENTQUANTITY"));
}

IssueResult TdmConstrObjPackage::Issue(const QVariant &invoiceId, const KvDecimal &quantity,
                                       const ConfirmOverIssue &confirm, QString *error)
{
    if (!CanIssue()) {
        if (error)
            *error = QStringLiteral("Нечего выбрать");
        return IssueResult::Failed;
    }
    InvoiceIssue issue;
    issue.invoiceId = invoiceId;
    issue.wareCardId = m_stock->FieldValue(QStringLiteral("WARECARD_ID"));
    issue.requiredPartId = m_parts->FieldValue(QStringLiteral("REQUIREDPART_ID"));
    // The object is the current place from m_objects, not the object the invoice names.
    issue.objectId = m_objects->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    issue.quantity = quantity;
    issue.notice = m_parts->FieldValue(QStringLiteral("SUBWAREKINDNAME")).toString();
    const IssueResult result = IssueInvoiceItem(m_session, issue, confirm, nullptr, error);
    // Only a successful issue refetches; any other result leaves the lists and current rows as
    // they were.
    if (result == IssueResult::Issued)
        RefreshPartsAndStock();
    return result;
}

void TdmConstrObjPackage::RefreshPartsAndStock()
{
    if (!m_parts->Active())
        return;
    // A part whose shortfall reaches zero drops out on refetch because of the query's filter; the
    // stock is refetched after it, since it depends on the current part.
    m_parts->Refresh();
    if (m_stock->Active())
        m_stock->Refresh();
}
