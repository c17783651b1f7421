/*
 * Builds the data lists of the delivery-application window: applications of a date range, their
 * lines, each line's distribution over construction objects, the stock cards of the line's ware
 * type, and the read-only lookup lists supplying names. The lists chain as master and detail:
 * lines follow the application by DELIVERYAPPLICATION_ID, the distribution follows the line by
 * DELIVERYAPPLST_ID, and stock follows it by WARETYPE_ID. Saving a line or a distribution row goes
 * through UseItemSaving with a function that recomputes the application's sums. After a
 * distribution row is posted or deleted, lines and applications are refetched so booked quantities
 * and sums show. The public methods recompute, delete and refetch around the current application
 * or line.
 */
#include "dmuDeliveryApplication.h"

#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"
#include "KV_ItemSaving.h"
#include "KV_LIB.h"
#include "KV_Provider.h"
#include "KV_db.h"

#include <utility>

namespace {

// List columns show two decimals; the computed sums use the three-decimal format below.
const QString SumFormat = QStringLiteral("### ### ### ### ##0.##");
const QString FullSumFormat = QStringLiteral("### ### ### ### ##0.###");

// Between includes both ends; the two parameters are the ones UseDocumentListRules is given for
// DOC_DATE.
const QString ApplicationsSql = QStringLiteral(
    "select DELIVERYAPPLICATION_ID, STATE_SGN, SUPPLIER_ID, DOC_NO, DOC_DATE, CUR_ID, DOC_SUM, "
    "TAX_SUM, PERSON_ID, ADD_DOC_NO, ADD_DOC_INFO from ZOLT.DELIVERYAPPLICATION "
    "where DOC_DATE between :P_DATE_FROM and :P_DATE_TO");
// The position of a line is its place in the list, padded to three characters.
const QString LinesSql = QStringLiteral(
    "select lpad(row_number() over (order by L.DeliveryAppLst_Id)::text, 3) as ITEM_NO, "
    "L.DeliveryAppLst_Id, L.DeliveryApplication_Id, L.WareType_Id, L.ShortNotice, L.WareCost, "
    "L.Tax_Perc, (T.Weight * coalesce(sum(I.WareQuantity), 0)) as RO_WEIGHT, "
    "coalesce(sum(I.WareQuantity), 0) as RO_SUM_QUANTITY from ZOLT.DeliveryAppLst L "
    "join ZOLT.WareType T on T.WareType_Id = L.WareType_Id "
    "left join ZOLT.DeliveryAppByConstrObj I on I.DeliveryAppLst_Id = L.DeliveryAppLst_Id "
    "where L.DeliveryApplication_Id = :DeliveryApplication_Id group by L.DeliveryAppLst_Id, "
    "L.DeliveryApplication_Id, L.WareType_Id, L.ShortNotice, L.WareCost, L.Tax_Perc, T.Weight "
    "order by L.DeliveryAppLst_Id");
// One row per line and object, matching the two-field key given in defineDistribution.
const QString DistributionSql = QStringLiteral(
    "select DeliveryAppLst_Id, ConstrObject_Id, WareQuantity from ZOLT.DeliveryAppByConstrObj "
    "where DeliveryAppLst_Id = :DeliveryAppLst_Id order by ConstrObject_Id");
// Only cards still holding stock are listed; WARETYPE_ID comes from the current line through the
// master link.
const QString StockSql = QStringLiteral(
    "select C.WARECARD_ID, C.WARETYPE_ID, C.STORAGEPLACE_ID, S.STORENAME, C.RegistrationPrice, "
    "C.CurrentQuantity from ZOLT.WareCard C join ZOLT.StoragePlace S on "
    "C.STORAGEPLACE_ID = S.STORAGEPLACE_ID where C.WARETYPE_ID = :WARETYPE_ID and "
    "C.CurrentQuantity > 0 order by C.WARECARD_ID");
const QString SuppliersSql =
    QStringLiteral("select COMPANY_ID, COMPANY_NAME, UNN, OKPO, LICENSE_NO from ZOLT.COMPANY "
                   "order by COMPANY_NAME");
const QString CurrenciesSql =
    QStringLiteral("select CUR_ID, SHORT_NAME from ZOLT.CURDESCR order by SHORT_NAME");
const QString PersonsSql = QStringLiteral(
    "select PERSON_ID, PASSPORTSER, PASSPORTNO, PASSPMAKER, PASSPORTDATE, "
    "concat(DUTYPOST, ' ', PERSNAME) as DESCR from ZOLT.PERSONNEL order by DUTYPOST, PERSNAME");
// The full name joins name and mark with a space; the join on MEASURE_ID lists only ware types
// whose measure exists.
const QString WaresSql = QStringLiteral(
    "select WT.WARETYPE_ID, concat(WT.WARETYPENAME, ' ', WT.WARETYPEMARK) as FullWareTypeName, "
    "M.SHORTNAME as MeasureShortName from ZOLT.MEASURE M, ZOLT.WARETYPE WT "
    "where WT.MEASURE_ID = M.MEASURE_ID order by WT.WARETYPENAME, WT.WARETYPEMARK");
// Every object, unordered and with no row excluded, used only to show names in the distribution.
const QString ObjectsSql =
    QStringLiteral("select CONSTROBJECT_ID, CONSTROBJECT_NAME from ZOLT.CONSTROBJECT");
// Positional parameter, bound from the value list passed to session.execute.
const QString LineApplicationSql = QStringLiteral(
    "select DeliveryApplication_Id from ZOLT.DeliveryAppLst where DeliveryAppLst_Id = ?");

// A change of a distribution row feeds the sums of the line's application.
bool recalcLineApplication(KvSession &session, const QVariant &line, QString *error)
{
    // A failed lookup copies its message into error when one is given and returns false. An empty
    // first value means no application was found; that counts as success with nothing recomputed.
    // Otherwise the application's sums are recomputed under its numeric key.
    const KvExecResult application = session.execute(LineApplicationSql, {line});
    if (!application.ok) {
        if (error)
            *error = application.message;
        return false;
    }
    return application.firstValue.isEmpty() ||
           RecalcDeliveryApplicationSums(session, application.firstValue.toLongLong(), error);
}

} // namespace

TdmDeliveryApplication::TdmDeliveryApplication(KvSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("dmDeliveryApplication"));
    m_suppliers = CreateLookupList(session, "Supplier", SuppliersSql, "COMPANY_ID", this);
    m_currencies = CreateLookupList(session, "CurDescr", CurrenciesSql, "CUR_ID", this);
    m_persons = CreateLookupList(session, "MatPerson", PersonsSql, "PERSON_ID", this);
    m_wares = CreateLookupList(session, "DeliveryWareType", WaresSql, "WARETYPE_ID", this);
    m_objects =
        CreateLookupList(session, "DeliveryConstrObject", ObjectsSql, "CONSTROBJECT_ID", this);
    // Order matters: the read-only lists above must exist for the lookups, each define call uses
    // the list made by the one before as its master, and the stock list needs m_lines.
    defineApplications();
    defineLines();
    defineDistribution();
    m_stock =
        CreateLookupList(session, "DeliveryAppByConstrObjWareCard", StockSql, "WARECARD_ID", this);
    // Stock moves with the current line's ware type.
    m_stock->setMasterSource(m_lines);
    m_stock->setMasterFields(QStringLiteral("WARETYPE_ID"));
    KvListFields stock(m_stock, SumFormat);
    stock.data("WARECARD_ID", KvFieldType::Integer);
    stock.data("WARETYPE_ID", KvFieldType::Integer);
    stock.data("STORAGEPLACE_ID", KvFieldType::Integer);
    stock.data("STORENAME", KvFieldType::String, "Склад", 30);
    stock.data("REGISTRATIONPRICE", KvFieldType::Decimal, "Цена");
    stock.data("CURRENTQUANTITY", KvFieldType::Decimal, "Количество");
}

void TdmDeliveryApplication::defineApplications()
{
    m_applications = CreateDocumentList(m_session, QStringLiteral("DeliveryApplication"),
                                        ApplicationsSql, QStringLiteral("DELIVERYAPPLICATION_ID"),
                                        QStringLiteral("ZOLT.DeliveryApplication"), this);
    m_applications->DataProvider()->addNumberField(QStringLiteral("DOC_NO"));
    m_applications->DataProvider()->addDerivedField(QStringLiteral("DOC_SUM"));
    m_applications->DataProvider()->addDerivedField(QStringLiteral("TAX_SUM"));
    KvListFields fields(m_applications, SumFormat);
    fields.data("DELIVERYAPPLICATION_ID", KvFieldType::Integer, "Код");
    fields.data("STATE_SGN", KvFieldType::Integer, "Актуален");
    fields.data("SUPPLIER_ID", KvFieldType::Integer);
    fields.data("DOC_NO", KvFieldType::Integer, "№ Док.");
    fields.data("DOC_DATE", KvFieldType::Date, "Дата");
    fields.data("CUR_ID", KvFieldType::Integer);
    fields.data("DOC_SUM", KvFieldType::Decimal, "Сумма");
    fields.data("TAX_SUM", KvFieldType::Decimal, "НДС");
    fields.data("PERSON_ID", KvFieldType::Integer);
    fields.data("ADD_DOC_NO", KvFieldType::String, "№ ТТН", 20);
    fields.data("ADD_DOC_INFO", KvFieldType::String, "№ и дата платежного поручения", 30);
    fields.lookup("L_Supplier", "Поставщик", KvFieldType::String, "SUPPLIER_ID", m_suppliers,
                  "COMPANY_ID", "COMPANY_NAME", 80);
    fields.lookup("L_SupplierUnn", "УНН", KvFieldType::String, "SUPPLIER_ID", m_suppliers,
                  "COMPANY_ID", "UNN", 10);
    fields.lookup("L_CurDescr", "Вал.", KvFieldType::String, "CUR_ID", m_currencies, "CUR_ID",
                  "SHORT_NAME", 10);
    fields.lookup("L_MatPerson", "МОЛ", KvFieldType::String, "PERSON_ID", m_persons, "PERSON_ID",
                  "DESCR", 50);
    // Filled on each calculation pass by CalcDeliveryApplication.
    KvField *full =
        m_applications->AddCalcField(QStringLiteral("C_Full_Sum"), KvFieldType::Decimal);
    full->DisplayLabel = QStringLiteral("Сумма");
    full->DisplayFormat = FullSumFormat;
    m_applications->OnCalcFields = [](TKV_ClientDataSet &ds) { CalcDeliveryApplication(ds); };

    // The parameter names match those in ApplicationsSql.
    UseDocumentListRules(*m_applications, QStringLiteral("DOC_DATE"), QStringLiteral("P_DATE_FROM"),
                         QStringLiteral("P_DATE_TO"));
    // The defaults callback is read at every new row; when none is set, a default-constructed
    // DeliveryApplicationDefaults is used.
    m_applications->OnNewRecord = [this](TKV_ClientDataSet &ds) {
        InitNewDeliveryApplication(ds, defaults ? defaults() : DeliveryApplicationDefaults());
    };
}

void TdmDeliveryApplication::defineLines()
{
    m_lines = CreateDocumentList(m_session, QStringLiteral("DeliveryAppLst"), LinesSql,
                                 QStringLiteral("DELIVERYAPPLST_ID"),
                                 QStringLiteral("ZOLT.DeliveryAppLst"), this);
    // Lines show only those of the current application.
    m_lines->setMasterSource(m_applications);
    m_lines->setMasterFields(QStringLiteral("DELIVERYAPPLICATION_ID"));
    KvListFields fields(m_lines, SumFormat);
    // ITEM_NO, RO_WEIGHT and RO_SUM_QUANTITY come from the statement's numbering and sums, not
    // from table columns, so they are read-only. ITEM_NO's width of 3 matches its padding.
    fields.data("ITEM_NO", KvFieldType::String, "п.№", 3)->ReadOnly = true;
    fields.data("DELIVERYAPPLST_ID", KvFieldType::Integer);
    fields.data("DELIVERYAPPLICATION_ID", KvFieldType::Integer);
    fields.data("WARETYPE_ID", KvFieldType::Integer);
    fields.data("SHORTNOTICE", KvFieldType::String, "Кр. примечание", 20);
    fields.data("WARECOST", KvFieldType::Decimal, "Цена");
    fields.data("TAX_PERC", KvFieldType::Integer, "% НДС");
    fields.data("RO_WEIGHT", KvFieldType::Decimal, "Вес")->ReadOnly = true;
    fields.data("RO_SUM_QUANTITY", KvFieldType::Decimal, "Кол.")->ReadOnly = true;
    fields.lookup("L_WareType", "Наименование", KvFieldType::String, "WARETYPE_ID", m_wares,
                  "WARETYPE_ID", "FULLWARETYPENAME", 61);
    fields.lookup("L_Measure", "Ед. изм.", KvFieldType::String, "WARETYPE_ID", m_wares,
                  "WARETYPE_ID", "MEASURESHORTNAME", 10);
    // Three computed sums with one format; names are Latin-1 while labels are decoded as UTF-8
    // because they hold Cyrillic text.
    for (const auto &[name, label] :
         {std::pair{"C_SUM", "Сумма"}, std::pair{"C_TAX_SUM", "Сумма НДС"},
          std::pair{"C_FULL_SUM", "Сумма с НДС"}}) {
        KvField *f = m_lines->AddCalcField(QString::fromLatin1(name), KvFieldType::Decimal);
        f->DisplayLabel = QString::fromUtf8(label);
        f->DisplayFormat = FullSumFormat;
    }
    // CalcDeliveryLine fills C_SUM, C_TAX_SUM and C_FULL_SUM for each row.
    m_lines->OnCalcFields = [](TKV_ClientDataSet &ds) { CalcDeliveryLine(ds); };
    // Lines are saved with the application list as owner. The pair ties DELIVERYAPPLICATION_ID to
    // the function that recomputes that application's sums.
    UseItemSaving(*m_lines, m_applications,
                  {{QStringLiteral("DELIVERYAPPLICATION_ID"), RecalcDeliveryApplicationSums}});
}

void TdmDeliveryApplication::defineDistribution()
{
    // The key has two fields separated by a semicolon, so one line may hold one row per object.
    m_distribution =
        CreateDocumentList(m_session, QStringLiteral("DeliveryAppByConstrObj"), DistributionSql,
                           QStringLiteral("DELIVERYAPPLST_ID;CONSTROBJECT_ID"),
                           QStringLiteral("ZOLT.DeliveryAppByConstrObj"), this);
    m_distribution->setMasterSource(m_lines);
    m_distribution->setMasterFields(QStringLiteral("DELIVERYAPPLST_ID"));
    KvListFields fields(m_distribution, SumFormat);
    fields.data("DELIVERYAPPLST_ID", KvFieldType::Integer);
    fields.data("CONSTROBJECT_ID", KvFieldType::Integer);
    fields.data("WAREQUANTITY", KvFieldType::Decimal, "Кол-во");
    fields.lookup("L_ConstObject", "Объект", KvFieldType::String, "CONSTROBJECT_ID", m_objects,
                  "CONSTROBJECT_ID", "CONSTROBJECT_NAME", 40);
    // The distribution only knows its line, so it recomputes through recalcLineApplication, which
    // first finds the line's application.
    UseItemSaving(*m_distribution, m_lines,
                  {{QStringLiteral("DELIVERYAPPLST_ID"), recalcLineApplication}});
    // The line's quantity and the application's sums show what was booked.
    const auto showBooked = [this](TKV_ClientDataSet &) {
        // Skipped while the user edits that list. The current line's key is kept and located after
        // Refresh so the cursor returns to the same line.
        if (m_lines->Active() && !IsEditing(m_lines)) {
            const QVariant line = m_lines->FieldValue(QStringLiteral("DELIVERYAPPLST_ID"));
            m_lines->Refresh();
            m_lines->Locate(QStringLiteral("DELIVERYAPPLST_ID"), line);
        }
        if (m_applications->Active() && !IsEditing(m_applications))
            m_applications->Refresh();
    };
    // Runs after both post and delete, since either changes the line's booked quantity.
    m_distribution->AfterPost.add(showBooked);
    m_distribution->AfterDelete.add(showBooked);
}

QList<TKV_ClientDataSet *> TdmDeliveryApplication::applicationLookups() const
{
    // Suppliers, currencies and persons, the lists the application rows look names up in.
    return {m_suppliers, m_currencies, m_persons};
}

QList<TKV_ClientDataSet *> TdmDeliveryApplication::documentLists() const
{
    // Lookup lists first, then lines before their details, in the order they are meant to be
    // opened.
    return {m_wares, m_objects, m_lines, m_distribution, m_stock};
}

QVariant TdmDeliveryApplication::currentApplication() const
{
    // Null when the applications list is closed.
    return m_applications->Active()
               ? m_applications->FieldValue(QStringLiteral("DELIVERYAPPLICATION_ID"))
               : QVariant();
}

bool TdmDeliveryApplication::RecalcCurrentSums()
{
    const QVariant key = currentApplication();
    QString error;
    // With no current application nothing is recomputed and no message is given.
    if (key.isNull())
        return false;
    if (!RecalcDeliveryApplicationSums(m_session, key, &error)) {
        // A failure is logged to the session, not shown to the user.
        m_session.LogError(error);
        return false;
    }
    // The refetch is skipped while the application is being edited, yet the method still returns
    // true. Locate returns to the same application after Refresh.
    if (!IsEditing(m_applications)) {
        m_applications->Refresh();
        m_applications->Locate(QStringLiteral("DELIVERYAPPLICATION_ID"), key);
    }
    return true;
}

bool TdmDeliveryApplication::DeleteCurrentApplication()
{
    QString error;
    // The current key goes as is; whatever DeleteDeliveryApplication decides about it sets the
    // result.
    if (DeleteDeliveryApplication(m_session, currentApplication(), &error))
        return true;
    ShowError(QStringLiteral("Заявка не удалена: ") + error);
    return false;
}

bool TdmDeliveryApplication::DeleteCurrentLine()
{
    // Nothing to delete when the lines list is closed or empty.
    if (!m_lines->Active() || m_lines->IsEmpty())
        return false;
    QString error;
    const bool deleted = DeleteDeliveryLine(
        m_session, m_lines->FieldValue(QStringLiteral("DELIVERYAPPLST_ID")), &error);
    if (!deleted)
        ShowError(QStringLiteral("Запись не удалена: ") + error);
    // Lines and applications are refetched whether or not the delete succeeded, so both lists show
    // the database's state.
    ReopenLines();
    if (!IsEditing(m_applications) && m_applications->Active()) {
        const QVariant key = currentApplication();
        m_applications->Refresh();
        m_applications->Locate(QStringLiteral("DELIVERYAPPLICATION_ID"), key);
    }
    return deleted;
}

void TdmDeliveryApplication::ReopenLines()
{
    // Closed lists are left closed; open ones are refetched.
    for (TKV_ClientDataSet *list : {m_lines, m_distribution, m_stock}) {
        if (list->Active())
            list->Refresh();
    }
}
