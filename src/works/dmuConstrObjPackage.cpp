/*
 * Prepares a read-only chain for issuing stock to a construction object. It lists the places under
 * the object, each place's parts still short of their required quantity, and the stock cards of
 * the current part's ware kind that hold a positive quantity. Each list is a detail of the one
 * above it through its master fields, so moving on a place or a part refetches the lists below.
 * Open sets the object and opens the lists top to bottom, while Close goes bottom to top. Issue
 * sends the current rows to IssueInvoiceItem and refreshes the parts and stock after a successful
 * issue.
 */
#include "dmuConstrObjPackage.h"

#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_Provider.h"

namespace {

// Display format given to every decimal field by field().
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
// Only cards of the part's ware kind with a quantity above zero are listed; SUM_VALUE is quantity
// times price, and the card id ends the ordering, so cards that are equal otherwise keep a fixed
// order.
const QString StockSql = QStringLiteral(
    "select T.WARETYPENAME, T.WARETYPEMARK, C.CURRENTQUANTITY, C.REGISTRATIONPRICE, "
    "(C.CURRENTQUANTITY * C.REGISTRATIONPRICE) as SUM_VALUE, CUR.SHORT_NAME as CUR_SHORT_NAME, "
    "C.CARD_NO, C.CARDDATE, ST.STORENAME, T.WARETYPE_ID, T.WAREKIND_ID, C.WARECARD_ID, C.CUR_ID, "
    "C.STORAGEPLACE_ID from ZOLT.WARETYPE T join ZOLT.WARECARD C on T.WARETYPE_ID = C.WARETYPE_ID "
    "join ZOLT.CURDESCR CUR on CUR.CUR_ID = C.CUR_ID "
    "join ZOLT.STORAGEPLACE ST on C.STORAGEPLACE_ID = ST.STORAGEPLACE_ID "
    "where T.WAREKIND_ID = :WAREKIND_ID and C.CURRENTQUANTITY > 0 "
    "order by T.WARETYPENAME, T.WARETYPEMARK, C.REGISTRATIONPRICE, C.WARECARD_ID");

// The base name makes both object names; "Stock" gives the provider dspStock and the list
// cdsStock. The key names the provider's key field.
TKV_ClientDataSet *makeList(KvSession &session, QObject *owner, const char *name,
                            const QString &statement, const QString &key)
{
    const QString base = QString::fromLatin1(name);
    TKV_DataSetProvider *dsp =
        CreateListProvider(session, QStringLiteral("dsp") + base, statement, key, owner);
    auto *cds = new TKV_ClientDataSet(owner);
    cds->setObjectName(QStringLiteral("cds") + base);
    SetUpLookupList(*cds, dsp);
    return cds;
}

// The label is set only when one is given, and every Decimal field gets QuantityFormat, whatever
// its label.
void field(TKV_ClientDataSet *ds, const char *name, KvFieldType type, const char *label = nullptr,
           int size = 0)
{
    KvField *f = ds->AddField(QString::fromLatin1(name), type, size);
    if (label)
        f->DisplayLabel = QString::fromUtf8(label);
    if (type == KvFieldType::Decimal)
        f->DisplayFormat = QuantityFormat;
}

// A null or unconvertible value counts as 0, so an empty current quantity or an empty list gives 0
// rather than failing.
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
    m_objects = makeList(session, this, "Objects", ObjectsSql, QStringLiteral("CONSTROBJECT_ID"));
    field(m_objects, "CONSTROBJECT_ID", KvFieldType::Integer);
    field(m_objects, "CONSTROBJECT_NAME", KvFieldType::String, "Наименование объекта", 40);

    m_parts = makeList(session, this, "RequiredParts", PartsSql, QStringLiteral("REQUIREDPART_ID"));
    // The parts follow the current place through CONSTROBJECT_ID.
    m_parts->setMasterSource(m_objects);
    m_parts->setMasterFields(QStringLiteral("CONSTROBJECT_ID"));
    field(m_parts, "REQUIREDPART_ID", KvFieldType::Integer);
    field(m_parts, "WAREKIND_ID", KvFieldType::Integer);
    field(m_parts, "SUBWAREKIND_ID", KvFieldType::Integer);
    field(m_parts, "CONSTROBJECT_ID", KvFieldType::Integer);
    field(m_parts, "REQUIREDQUANTITY", KvFieldType::Decimal, "Треб.");
    field(m_parts, "CURRENTQUANTITY", KvFieldType::Decimal, "Текущее");
    field(m_parts, "TO_INSTAL", KvFieldType::Decimal, "К установке");
    field(m_parts, "NOTICE", KvFieldType::String, "Примечание", 60);
    field(m_parts, "MEASURESHORTNAME", KvFieldType::String, "Ед.изм.", 10);
    field(m_parts, "SUBWAREKINDNAME", KvFieldType::String, "Наименование оборудования", 30);

    m_stock = makeList(session, this, "Stock", StockSql, QStringLiteral("WARECARD_ID"));
    // The stock follows the current part through its ware kind, not its sub-kind, so every
    // sub-kind of that kind shares the same cards.
    m_stock->setMasterSource(m_parts);
    m_stock->setMasterFields(QStringLiteral("WAREKIND_ID"));
    field(m_stock, "WARETYPENAME", KvFieldType::String, "Наименование", 30);
    field(m_stock, "WARETYPEMARK", KvFieldType::String, "Марка", 30);
    field(m_stock, "CURRENTQUANTITY", KvFieldType::Decimal, "Тек. кол-во");
    field(m_stock, "REGISTRATIONPRICE", KvFieldType::Decimal, "Цена");
    field(m_stock, "SUM_VALUE", KvFieldType::Decimal, "На сумму");
    field(m_stock, "CUR_SHORT_NAME", KvFieldType::String, "Вал.", 10);
    field(m_stock, "CARD_NO", KvFieldType::Integer, "№");
    field(m_stock, "CARDDATE", KvFieldType::Date, "Дата");
    field(m_stock, "STORENAME", KvFieldType::String, "Склад", 30);
    field(m_stock, "WARETYPE_ID", KvFieldType::Integer);
    field(m_stock, "WAREKIND_ID", KvFieldType::Integer);
    field(m_stock, "WARECARD_ID", KvFieldType::Integer);
    field(m_stock, "CUR_ID", KvFieldType::Integer);
    field(m_stock, "STORAGEPLACE_ID", KvFieldType::Integer);
}

bool TdmConstrObjPackage::Open(const QVariant &objectId)
{
    // Closing first makes a second Open with another object fetch afresh; the parameter is set
    // while the lists are closed.
    Close();
    // Only the top list takes the object; parts and stock get their parameters from their masters.
    m_objects->Params().setValue(QStringLiteral("CONSTROBJECT_ID"), objectId);
    // The opens run in order and stop at the first failure, so if the places fail nothing below
    // them opens and false is returned.
    return m_objects->Open() && m_parts->Open() && m_stock->Open();
}

void TdmConstrObjPackage::Close()
{
    m_stock->Close();
    m_parts->Close();
    m_objects->Close();
}

bool TdmConstrObjPackage::CanIssue() const
{
    // Both a current part and a current stock card are needed, since Issue reads from both.
    return m_stock->Active() && !m_stock->IsEmpty() && m_parts->Active() && !m_parts->IsEmpty();
}

KvDecimal TdmConstrObjPackage::DefaultQuantity() const
{
    // Empty values count as 0 on either side before DefaultIssueQuantity decides.
    return DefaultIssueQuantity(decimalOf(m_parts, "TO_INSTAL"),
                                decimalOf(m_stock, "CURRENTQUANTITY"));
}

IssueResult TdmConstrObjPackage::Issue(const QVariant &invoiceId, const KvDecimal &quantity,
                                       const ConfirmOverIssue &confirm, QString *error)
{
    // An empty or closed list fails at once with "Нечего выбрать" and nothing is sent.
    if (!CanIssue()) {
        if (error)
            *error = QStringLiteral("Нечего выбрать");
        return IssueResult::Failed;
    }
    InvoiceIssue issue;
    issue.invoiceId = invoiceId;
    // The card, the part and the place all come from the current rows, and the part's sub-kind
    // name becomes the notice.
    issue.wareCardId = m_stock->FieldValue(QStringLiteral("WARECARD_ID"));
    issue.requiredPartId = m_parts->FieldValue(QStringLiteral("REQUIREDPART_ID"));
    issue.objectId = m_objects->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    issue.quantity = quantity;
    issue.notice = m_parts->FieldValue(QStringLiteral("SUBWAREKINDNAME")).toString();
    const IssueResult result = IssueInvoiceItem(m_session, issue, confirm, nullptr, error);
    // Only an issued result refreshes; any other result leaves the rows as they were.
    if (result == IssueResult::Issued)
        RefreshPartsAndStock();
    return result;
}

void TdmConstrObjPackage::RefreshPartsAndStock()
{
    // With the parts closed nothing is refreshed; the stock is refreshed after the parts, and only
    // when it is open.
    if (!m_parts->Active())
        return;
    m_parts->Refresh();
    if (m_stock->Active())
        m_stock->Refresh();
}
