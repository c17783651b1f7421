/*
 * Builds the invoice window's lists: the invoices of a date range, the items of the current
 * invoice, a read-only printed item list, and the lookups that feed names into the first two. The
 * constructor creates every lookup before any list, because the lookup fields of the invoices and
 * items point at them. defineInvoices must run before defineItems and definePrintItems, which take
 * m_invoices as their master. The calculated system and subsystem fields come from hierarchy(),
 * which caches one answer per object key until the invoices list is about to reset. The actions
 * work on the current rows and refuse when a list is closed or empty.
 */
#include "dmuConstrObjInvoice.h"

#include "ConstrObjectRules.h"
#include "GuideRules.h"
#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"
#include "KV_ItemSaving.h"
#include "KV_LIB.h"
#include "KV_Provider.h"
#include "KV_db.h"

namespace {

// Default display format for every list built with KvListFields here; the print list overrides it
// with MoneyWithKopecksFormat for price and sum.
const QString SumFormat = QStringLiteral("### ### ### ### ##0.##");

// between is inclusive at both ends, so invoices dated exactly on :P_FROM or :P_TO are listed.
const QString InvoicesSql = QStringLiteral(
    "select CONSTROBJINVOICE_ID, INVOICETYPE_ID, CONSTROBJECT_ID, CUR_ID, CUSTOMERCOMP_ID, "
    "CONTRACTORCOMP_ID, WAYOFWORK_ID, KINDOFWORK_ID, COMMISSION_ID, DOCNO, INVOICEDATE, NOTICE, "
    "INVOICESUM from ZOLT.CONSTROBJINVOICE where InvoiceDate between :P_FROM and :P_TO");
// The where clause leaves only one invoice's items, so row_number gives 1..n per invoice, padded
// to 3 characters (7 becomes "  7") to match the 3-wide ITEM_NO field. C_Sum_Value is computed by
// the query, e.g. 4 × 2.50 gives 10.00.
const QString ItemsSql = QStringLiteral(
    "select I.CONSTROBJINVOICE_ID, I.CONSTROBJINVOICEITEM_ID, I.WARECARD_ID, I.REQUIREDPART_ID, "
    "I.CONSTROBJECT_ID, I.QUANTITY, I.ITEMCOST, I.NOTICE, (I.QUANTITY * I.ITEMCOST) as "
    "C_Sum_Value, lpad((row_number() over (order by I.CONSTROBJINVOICEITEM_ID))::text, 3) "
    "as ITEM_NO from ZOLT.ConstrObjInvoiceItem I where I.CONSTROBJINVOICE_ID = "
    ":CONSTROBJINVOICE_ID order by I.CONSTROBJINVOICEITEM_ID");
// The sites (type 2) named with their parent, the subsystem.
const QString SitesSql = QStringLiteral(
    "select CC.CONSTROBJECT_ID, concat(CC.CONSTROBJECT_NAME, '  ', CP1.CONSTROBJECT_NAME) as "
    "CONSTROBJECT_NAME, CC.CONSTROBJECT_NAME as SITE_NAME from ZOLT.CONSTROBJECT CC join "
    "ZOLT.CONSTROBJECT CP1 on "
    "CC.PARENTOBJECT_ID = CP1.CONSTROBJECT_ID where CC.CONSTROBJTYPE_ID = 2 "
    "order by 2");
// Type 3 objects serve as the installation place of an item (L_CONSTROBJECT_NAME), not as the
// invoice's object.
const QString PlacesSql = QStringLiteral(
    "select CONSTROBJECT_ID, CONSTROBJECT_NAME from ZOLT.CONSTROBJECT where CONSTROBJTYPE_ID = 3 "
    "order by CONSTROBJECT_NAME");
const QString CurrenciesSql =
    QStringLiteral("select CUR_ID, SHORT_NAME from ZOLT.CURDESCR order by SHORT_NAME");
// The placeholder organisation 0 is nobody to choose.
const QString CompaniesSql = QStringLiteral(
    "select COMPANY_ID, COMPANY_NAME, UNN, OKPO, concat_ws(' ', ADRESS_STREET, ADRESS_BOX) as "
    "ADDRESS from ZOLT.COMPANY where COMPANY_ID <> 0 order by COMPANY_NAME");
const QString KindsOfWorkSql =
    QStringLiteral("select KINDOFWORK_ID, DESCR from ZOLT.KINDOFWORK order by DESCR");
const QString WaysOfWorkSql =
    QStringLiteral("select WAYOFWORK_ID, DESCR from ZOLT.WAYOFWORK order by DESCR");
const QString CommissionsSql =
    QStringLiteral("select COMMISSION_ID, DESCR from ZOLT.V_COMMISION order by DESCR");
// Inner joins leave out a card that lacks a ware type, currency or measure row.
const QString CardsSql = QStringLiteral(
    "select C.WARECARD_ID, WT.WARETYPENAME, WT.WARETYPEMARK, concat(WT.WARETYPENAME, ' ', "
    "WT.WARETYPEMARK) as FullWareTypeName, M.SHORTNAME as MeasureShortName, CUR.SHORT_NAME as "
    "Cur_Short_Name from ZOLT.WARECARD C join ZOLT.WARETYPE WT on C.WARETYPE_ID = WT.WARETYPE_ID "
    "join ZOLT.CURDESCR CUR on C.CUR_ID = CUR.CUR_ID join ZOLT.MEASURE M on "
    "WT.MEASURE_ID = M.MEASURE_ID order by WT.WARETYPENAME, WT.WARETYPEMARK");

} // namespace

TdmConstrObjInvoice::TdmConstrObjInvoice(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("dmConstrObjInvoice"));
    // Each lookup is keyed on its id column, which is the column the lookup fields below match
    // against.
    m_sites = CreateLookupList(session, "SiteObject", SitesSql, "CONSTROBJECT_ID", this);
    m_places = CreateLookupList(session, "PlaceObject", PlacesSql, "CONSTROBJECT_ID", this);
    m_currencies = CreateLookupList(session, "Currency", CurrenciesSql, "CUR_ID", this);
    m_companies = CreateLookupList(session, "Company", CompaniesSql, "COMPANY_ID", this);
    m_kindsOfWork = CreateLookupList(session, "KindOfWork", KindsOfWorkSql, "KINDOFWORK_ID", this);
    m_waysOfWork = CreateLookupList(session, "WayOfWork", WaysOfWorkSql, "WAYOFWORK_ID", this);
    m_commissions = CreateLookupList(session, "Commission", CommissionsSql, "COMMISSION_ID", this);
    m_cards = CreateLookupList(session, "WareCardList", CardsSql, "WARECARD_ID", this);
    // Order matters: the invoice lookups use m_sites, m_currencies, m_companies and the rest, and
    // the items and print lists use m_invoices as master.
    defineInvoices();
    defineItems();
    definePrintItems();
}

QList<TKV_ClientDataSet *> TdmConstrObjInvoice::invoiceLookups() const
{
    // Only the header's lookups; places and cards serve the items and are returned by
    // documentLists.
    return {m_sites, m_currencies, m_companies, m_kindsOfWork, m_waysOfWork, m_commissions};
}

QList<TKV_ClientDataSet *> TdmConstrObjInvoice::documentLists() const
{
    // m_items comes after m_cards and m_places, the lists its lookup fields read.
    return {m_cards, m_places, m_items};
}

void TdmConstrObjInvoice::defineInvoices()
{
    m_invoices = CreateDocumentList(m_session, QStringLiteral("ConstrobjInvoice"), InvoicesSql,
                                    QStringLiteral("ConstrObjInvoice_Id"),
                                    QStringLiteral("ZOLT.ConstrObjInvoice"), this);
    m_invoices->DataProvider()->addNumberField(QStringLiteral("DOCNO"));
    m_invoices->DataProvider()->addDerivedField(QStringLiteral("INVOICESUM"));
    TKV_ClientDataSet *ds = m_invoices;
    KvListFields fields(ds, SumFormat);
    fields.data("CONSTROBJINVOICE_ID", KvFieldType::Integer);
    fields.data("INVOICETYPE_ID", KvFieldType::Integer);
    fields.data("CONSTROBJECT_ID", KvFieldType::Integer);
    fields.data("CUR_ID", KvFieldType::Integer);
    fields.data("CUSTOMERCOMP_ID", KvFieldType::Integer);
    fields.data("CONTRACTORCOMP_ID", KvFieldType::Integer);
    fields.data("WAYOFWORK_ID", KvFieldType::Integer);
    fields.data("KINDOFWORK_ID", KvFieldType::Integer);
    fields.data("COMMISSION_ID", KvFieldType::Integer);
    fields.data("DOCNO", KvFieldType::Integer, "№ Док");
    fields.data("INVOICEDATE", KvFieldType::Date, "Дата");
    fields.data("NOTICE", KvFieldType::String, "Примечание", 60);
    fields.data("INVOICESUM", KvFieldType::Decimal, "Сумма");
    // Two lookups share the key CONSTROBJECT_ID in m_sites: the combined site-and-subsystem name
    // for display, and the bare SITE_NAME with no label.
    fields.lookup("L_ConstrObject_Name", "Объект строительства", KvFieldType::String,
                  "CONSTROBJECT_ID", m_sites, "CONSTROBJECT_ID", "CONSTROBJECT_NAME", 82);
    fields.lookup("L_SiteName", nullptr, KvFieldType::String, "CONSTROBJECT_ID", m_sites,
                  "CONSTROBJECT_ID", "SITE_NAME", 40);
    fields.lookup("L_Currency", "Валюта", KvFieldType::String, "CUR_ID", m_currencies, "CUR_ID",
                  "SHORT_NAME", 10);
    // Customer and contractor both look up in m_companies through different key fields, each
    // getting name, UNN and address.
    fields.lookup("L_CustomerComp", "Заказчик", KvFieldType::String, "CUSTOMERCOMP_ID", m_companies,
                  "COMPANY_ID", "COMPANY_NAME", 80);
    fields.lookup("L_CustomerUnn", nullptr, KvFieldType::String, "CUSTOMERCOMP_ID", m_companies,
                  "COMPANY_ID", "UNN", 10);
    fields.lookup("L_CustomerAddress", nullptr, KvFieldType::String, "CUSTOMERCOMP_ID", m_companies,
                  "COMPANY_ID", "ADDRESS", 101);
    fields.lookup("L_ContractorComp", "Подрядчик", KvFieldType::String, "CONTRACTORCOMP_ID",
                  m_companies, "COMPANY_ID", "COMPANY_NAME", 80);
    fields.lookup("L_ContractorUnn", nullptr, KvFieldType::String, "CONTRACTORCOMP_ID", m_companies,
                  "COMPANY_ID", "UNN", 10);
    fields.lookup("L_ContractorAddress", nullptr, KvFieldType::String, "CONTRACTORCOMP_ID",
                  m_companies, "COMPANY_ID", "ADDRESS", 101);
    fields.lookup("L_KindOfWork", "Вид работ", KvFieldType::String, "KINDOFWORK_ID", m_kindsOfWork,
                  "KINDOFWORK_ID", "DESCR", 30);
    fields.lookup("L_WayOfWork", "Способ работ", KvFieldType::String, "WAYOFWORK_ID", m_waysOfWork,
                  "WAYOFWORK_ID", "DESCR", 30);
    fields.lookup("L_Commision", "Комиссия", KvFieldType::String, "COMMISSION_ID", m_commissions,
                  "COMMISSION_ID", "DESCR", 96);
    // These four fields have no column in the query; OnCalcFields below fills them for every row.
    ds->AddCalcField(QStringLiteral("C_SystemName"), KvFieldType::String, 40)->DisplayLabel =
        QStringLiteral("Система");
    ds->AddCalcField(QStringLiteral("C_SubSystemName"), KvFieldType::String, 40)->DisplayLabel =
        QStringLiteral("Подсистема");
    ds->AddCalcField(QStringLiteral("C_System_Id"), KvFieldType::Integer);
    ds->AddCalcField(QStringLiteral("C_SubSystem_Id"), KvFieldType::Integer);

    UseDocumentListRules(*ds, QStringLiteral("INVOICEDATE"));
    // When defaults is unset, a default-constructed InvoiceDefaults is used, so a new row still
    // gets initialised.
    ds->OnNewRecord = [this](TKV_ClientDataSet &list) {
        InitNewInvoice(list, defaults ? defaults() : InvoiceDefaults());
    };
    // Each row's calculation goes through hierarchy(), so GetSiteHierarchy is called at most once
    // per object key between resets.
    ds->OnCalcFields = [this](TKV_ClientDataSet &list) {
        const SiteHierarchy *site = hierarchy(list.FieldValue(QStringLiteral("CONSTROBJECT_ID")));
        // FindField lets a missing field be skipped; without a site every calculated field is
        // cleared rather than keeping a previous row's value.
        const auto set = [&](const char *name, const QVariant &value) {
            if (KvField *f = list.FindField(QString::fromLatin1(name)))
                f->setValue(site ? value : QVariant());
        };
        set("C_SystemName", site ? QVariant(site->systemName) : QVariant());
        set("C_SubSystemName", site ? QVariant(site->subsystemName) : QVariant());
        set("C_System_Id", site ? site->systemId : QVariant());
        set("C_SubSystem_Id", site ? site->subsystemId : QVariant());
    };
    // Clearing the cache when the list resets makes a reopened list read the hierarchies again, so
    // changes in the object tree show up.
    connect(ds, &TKV_ClientDataSet::aboutToReset, this, [this] { forgetHierarchies(); });
}

const SiteHierarchy *TdmConstrObjInvoice::hierarchy(const QVariant &objectId)
{
    // A null or zero key, or a value that does not convert to a number, gives nullptr without
    // touching the cache or the session.
    if (objectId.isNull() || objectId.toLongLong() == 0)
        return nullptr;
    const qint64 key = objectId.toLongLong();
    auto found = m_hierarchies.constFind(key);
    if (found == m_hierarchies.constEnd()) {
        auto site = std::make_shared<SiteHierarchy>();
        // A failed lookup is cached too, as an empty pointer: for key 15 failing,
        // m_hierarchies[15] is empty and get() returns nullptr, so the query is not repeated for
        // 15 until forgetHierarchies.
        if (!GetSiteHierarchy(m_session, key, *site))
            site.reset();
        found = m_hierarchies.insert(key, site);
    }
    // The hash owns the object; the returned pointer is valid only until forgetHierarchies clears
    // it.
    return found.value().get();
}

void TdmConstrObjInvoice::forgetHierarchies()
{
    m_hierarchies.clear();
}

void TdmConstrObjInvoice::defineItems()
{
    m_items = CreateDocumentList(m_session, QStringLiteral("ConstrObjInvoiceItem"), ItemsSql,
                                 QStringLiteral("CONSTROBJINVOICEITEM_ID"),
                                 QStringLiteral("ZOLT.ConstrObjInvoiceItem"), this);
    // The items follow the current invoice through CONSTROBJINVOICE_ID, the same name as the
    // query's parameter.
    m_items->setMasterSource(m_invoices);
    m_items->setMasterFields(QStringLiteral("CONSTROBJINVOICE_ID"));
    TKV_ClientDataSet *ds = m_items;
    KvListFields fields(ds, SumFormat);
    fields.data("CONSTROBJINVOICE_ID", KvFieldType::Integer);
    fields.data("CONSTROBJINVOICEITEM_ID", KvFieldType::Integer);
    fields.data("WARECARD_ID", KvFieldType::Integer);
    fields.data("REQUIREDPART_ID", KvFieldType::Integer);
    fields.data("CONSTROBJECT_ID", KvFieldType::Integer);
    fields.data("QUANTITY", KvFieldType::Decimal, "Кол.");
    fields.data("ITEMCOST", KvFieldType::Decimal, "Цена пост.");
    fields.data("NOTICE", KvFieldType::String, "Примечание", 60);
    // Computed by the query, so it is read-only here; ITEM_NO likewise.
    fields.data("C_SUM_VALUE", KvFieldType::Decimal, "Сумма")->ReadOnly = true;
    fields.data("ITEM_NO", KvFieldType::String, "п.№", 3)->ReadOnly = true;
    fields.lookup("L_FULLWARETYPENAME", "Наименование", KvFieldType::String, "WARECARD_ID", m_cards,
                  "WARECARD_ID", "FULLWARETYPENAME", 61);
    fields.lookup("L_WARETYPENAME", nullptr, KvFieldType::String, "WARECARD_ID", m_cards,
                  "WARECARD_ID", "WARETYPENAME", 30);
    fields.lookup("L_WARETYPEMARK", nullptr, KvFieldType::String, "WARECARD_ID", m_cards,
                  "WARECARD_ID", "WARETYPEMARK", 30);
    fields.lookup("L_MEASURESHORTNAME", "Ед. изм.", KvFieldType::String, "WARECARD_ID", m_cards,
                  "WARECARD_ID", "MEASURESHORTNAME", 10);
    fields.lookup("L_CUR_SHORT_NAME", "Вал.", KvFieldType::String, "WARECARD_ID", m_cards,
                  "WARECARD_ID", "CUR_SHORT_NAME", 10);
    // The place comes from m_places (type 3), while the invoice's object comes from m_sites.
    fields.lookup("L_CONSTROBJECT_NAME", "Объект стр.", KvFieldType::String, "CONSTROBJECT_ID",
                  m_places, "CONSTROBJECT_ID", "CONSTROBJECT_NAME", 40);
    UseItemSaving(*m_items, m_invoices, InvoiceItemSteps());
}

void TdmConstrObjInvoice::definePrintItems()
{
    // The print list is keyed on ITEM_NO, the per-invoice number, and its columns (S_QUANTITY,
    // SUM_VALUE, CUR_DESCRT) come from InvoicePrintItemsStatement, not from the items query.
    TKV_DataSetProvider *dsp =
        CreateListProvider(m_session, QStringLiteral("dspInvoicePrintItem"),
                           InvoicePrintItemsStatement(), QStringLiteral("ITEM_NO"), this);
    m_printItems = new TKV_ClientDataSet(this);
    m_printItems->setObjectName(QStringLiteral("cdsInvoicePrintItem"));
    m_printItems->setDataProvider(dsp);
    m_printItems->setReadOnly(true);
    m_printItems->setMasterSource(m_invoices);
    m_printItems->setMasterFields(QStringLiteral("CONSTROBJINVOICE_ID"));
    KvListFields fields(m_printItems, SumFormat);
    fields.data("ITEM_NO", KvFieldType::String, "№", 3);
    fields.data("CONSTROBJINVOICE_ID", KvFieldType::Integer);
    fields.data("CONSTROBJECT_NAME", KvFieldType::String, "Объект", 40);
    fields.data("CUR_DESCRT", KvFieldType::String, "Вал.", 10);
    fields.data("WARETYPENAME", KvFieldType::String, "Наименование", 30);
    fields.data("WARETYPEMARK", KvFieldType::String, "Марка", 30);
    fields.data("MEASURE_SHORTNAME", KvFieldType::String, "Ед. изм.", 10);
    fields.data("ITEMCOST", KvFieldType::Decimal, "Цена")->DisplayFormat = MoneyWithKopecksFormat;
    fields.data("S_QUANTITY", KvFieldType::Decimal, "Кол.");
    fields.data("SUM_VALUE", KvFieldType::Decimal, "Сумма")->DisplayFormat =
        MoneyWithKopecksFormat;
}

bool TdmConstrObjInvoice::DeleteCurrentInvoice()
{
    // A closed or empty list returns false without a message.
    if (!m_invoices->Active() || m_invoices->IsEmpty())
        return false;
    QString error;
    // The delete goes to DeleteInvoice with the key, not through the list's Delete, so the list's
    // own rows are not changed here.
    if (DeleteInvoice(m_session, m_invoices->FieldValue(QStringLiteral("CONSTROBJINVOICE_ID")),
                      &error))
        return true;
    ShowError(QStringLiteral("Накладная не удалена: ") + error);
    return false;
}

bool TdmConstrObjInvoice::DeleteCurrentItem()
{
    if (!m_items->Active() || m_items->IsEmpty())
        return false;
    // The key is read before Delete, because after Delete the current row is another item.
    const QString keyField = QStringLiteral("CONSTROBJINVOICEITEM_ID");
    const QVariant item = m_items->FieldValue(keyField);
    // The list's saving rules apply the delete and recompute (UseItemSaving).
    return m_items->Delete() && m_items->Lookup(keyField, item, keyField).isNull();
}

bool TdmConstrObjInvoice::SetInvoiceObject(const QVariant &objectId)
{
    if (!IsEditing(m_invoices))
        return false;
    const QVariant current = m_invoices->FieldValue(QStringLiteral("CONSTROBJECT_ID"));
    // SameKey skips the write when the object is unchanged, yet an empty note is still filled
    // below.
    if (!SameKey(objectId, current)) {
        // When the new object is not yet in the sites list, refetching it lets the looked-up names
        // show.
        if (m_sites->Active() && !m_sites->Locate(QStringLiteral("CONSTROBJECT_ID"), objectId))
            m_sites->Refresh();
        // A refused value returns false before the note is touched.
        if (!m_invoices->FieldByName(QStringLiteral("CONSTROBJECT_ID"))->setValue(objectId))
            return false;
    }
    const QString notice = m_invoices->FieldValue(QStringLiteral("NOTICE")).toString();
    if (notice.isEmpty()) {
        // A null or zero object gives nullptr here, so the note stays empty.
        const SiteHierarchy *site = hierarchy(objectId);
        if (site)
            m_invoices->FieldByName(QStringLiteral("NOTICE"))
                ->setValue(site->subsystemName.left(60));
    }
    return true;
}

bool TdmConstrObjInvoice::SetInvoiceCommission(const QVariant &commissionId)
{
    // A null commission is refused, so the field cannot be cleared through this method.
    if (!IsEditing(m_invoices) || commissionId.isNull())
        return false;
    const QVariant current = m_invoices->FieldValue(QStringLiteral("COMMISSION_ID"));
    // An unchanged commission returns true without refetching the list.
    if (SameKey(commissionId, current))
        return true;
    const bool ok =
        m_invoices->FieldByName(QStringLiteral("COMMISSION_ID"))->setValue(commissionId);
    // The commissions are refetched after any attempted change, whether or not setValue succeeded.
    if (m_commissions->Active())
        m_commissions->Refresh();
    return ok;
}

bool TdmConstrObjInvoice::RecalcCurrentSum()
{
    // Refused while the invoice is being edited, so a pending change is not lost by the Refresh
    // below.
    if (!m_invoices->Active() || IsEditing(m_invoices))
        return false;
    bool ok = true;
    if (!m_invoices->IsEmpty()) {
        QString error;
        // CommitWork runs only when the recalculation succeeded; either failure is shown and makes
        // ok false.
        ok = RecalcInvoiceSum(m_session,
                              m_invoices->FieldValue(QStringLiteral("CONSTROBJINVOICE_ID")),
                              &error) &&
             m_session.CommitWork();
        if (!ok)
            ShowError(QStringLiteral("Сумма накладной не пересчитана: ") + error);
    }
    // The list is refetched even after a failed recalculation or on an empty list; the result is
    // true only when both succeeded.
    return m_invoices->Refresh() && ok;
}
