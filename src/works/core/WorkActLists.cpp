/*
 * Builds what the month and summary act data modules share: defaults for a new act read from the
 * configuration row, five read-only lookup lists created from fixed statements, header lookup
 * fields that show names through those lists, and the setter for the act's object. The lookup
 * fields point at the struct's lists, so a WorkActLookups must be built before addHeaderFields is
 * called on it. Each list is created with the owner passed to the constructor.
 */
#include "WorkActLists.h"

#include "KV_ClientDataSet.h"
#include "KV_DocumentLists.h"
#include "KV_Lists.h"

namespace {

const QString ObjectsSql = QStringLiteral(
    "select CONSTROBJECT_ID, CONSTROBJECT_NAME from ZOLT.CONSTROBJECT order by CONSTROBJECT_NAME");
// Each company carries ADDRESS as street and box joined by one space; concat_ws skips a null part,
// so a company with only a street gets just the street.
const QString CompaniesSql = QStringLiteral(
    "select COMPANY_ID, COMPANY_NAME, UNN, concat_ws(' ', ADRESS_STREET, ADRESS_BOX) as ADDRESS "
    "from ZOLT.COMPANY where COMPANY_ID <> 0 order by COMPANY_NAME");
const QString PersonsSql =
    QStringLiteral("select PERSON_ID, COMPANY_ID, PERSNAME from ZOLT.PERSONNEL order by PERSNAME");
const QString KindsOfWorkSql =
    QStringLiteral("select KINDOFWORK_ID, DESCR from ZOLT.KINDOFWORK order by DESCR");
const QString WaysOfWorkSql =
    QStringLiteral("select WAYOFWORK_ID, DESCR from ZOLT.WAYOFWORK order by DESCR");

} // namespace

WorkActDefaults WorkActDefaults::fromConfig(const TKV_ClientDataSet *config)
{
    WorkActDefaults d;
    // A closed configuration list is treated like a missing one: every default stays a null
    // QVariant.
    if (!config || !config->Active())
        return d;
    // The values come from the configuration's current row.
    const auto value = [config](const char *name) {
        return config->FieldValue(QString::fromLatin1(name));
    };
    d.workDate = value("WORK_DATE");
    d.companyId = value("COMPANY_ID");
    d.kindOfWorkId = value("KINDOFWORK_ID");
    d.wayOfWorkId = value("WAYOFWORK_ID");
    d.customerId = value("CUSTOMERCOMP_ID");
    d.contractorId = value("CONTRACTORCOMP_ID");
    d.taxPercent = value("TAX_PERCENT");
    return d;
}

WorkActLookups::WorkActLookups(KvSession &session, QObject *owner)
    : objects(CreateLookupList(session, "ConstrObject", ObjectsSql, "CONSTROBJECT_ID", owner))
    , companies(CreateLookupList(session, "Company", CompaniesSql, "COMPANY_ID", owner))
    , persons(CreateLookupList(session, "Personnel", PersonsSql, "PERSON_ID", owner))
    , kindsOfWork(CreateLookupList(session, "KindOfWork", KindsOfWorkSql, "KINDOFWORK_ID", owner))
    , waysOfWork(CreateLookupList(session, "WayOfWork", WaysOfWorkSql, "WAYOFWORK_ID", owner))
{}

QList<TKV_ClientDataSet *> WorkActLookups::all() const
{
    return {objects, companies, persons, kindsOfWork, waysOfWork};
}

void WorkActLookups::addHeaderFields(KvListFields &fields, int companyWidth) const
{
    const auto S = KvFieldType::String;
    fields.lookup("L_ConstrObjectName", "Объект", S, "CONSTROBJECT_ID", objects, "CONSTROBJECT_ID",
                  "CONSTROBJECT_NAME", 40);
    // Customer and contractor both look up the single companies list, each through its own key
    // field on the act; the two address fields do the same, without a label and with a fixed width
    // of 101.
    fields.lookup("L_CustomerName", "Заказчик", S, "CUSTOMERCOMP_ID", companies, "COMPANY_ID",
                  "COMPANY_NAME", companyWidth);
    fields.lookup("L_ContractorName", "Подрядчик", S, "CONTRACTORCOMP_ID", companies, "COMPANY_ID",
                  "COMPANY_NAME", companyWidth);
    fields.lookup("L_CustomerAddress", nullptr, S, "CUSTOMERCOMP_ID", companies, "COMPANY_ID",
                  "ADDRESS", 101);
    fields.lookup("L_ContractorAddress", nullptr, S, "CONTRACTORCOMP_ID", companies, "COMPANY_ID",
                  "ADDRESS", 101);
    fields.lookup("L_CustomerPerson", "Предст. з.", S, "CUSTOMERPERSON_ID", persons, "PERSON_ID",
                  "PERSNAME", 30);
    fields.lookup("L_ContractorPerson", "Предст. п.", S, "CONTRACTORPERSON_ID", persons,
                  "PERSON_ID", "PERSNAME", 30);
    fields.lookup("L_KindOfWork", "Вид работ", S, "KINDOFWORK_ID", kindsOfWork, "KINDOFWORK_ID",
                  "DESCR", 30);
    fields.lookup("L_WayOfWork", "Способ работ", S, "WAYOFWORK_ID", waysOfWork, "WAYOFWORK_ID",
                  "DESCR", 30);
}

bool SetWorkActObject(TKV_ClientDataSet &acts, TKV_ClientDataSet &objects, const QVariant &objectId)
{
    if (!IsEditing(&acts) || objectId.isNull())
        return false;
    // Choosing the object that is already set succeeds without touching the field.
    if (SameKey(objectId, acts.FieldValue(QStringLiteral("CONSTROBJECT_ID"))))
        return true;
    // When the open objects list lacks the chosen key, it is refreshed so the L_ConstrObjectName
    // lookup can find the name; a closed list is left closed.
    if (objects.Active() && !objects.Locate(QStringLiteral("CONSTROBJECT_ID"), objectId))
        objects.Refresh();
    // The answer is then whatever setting the field reports.
    return acts.FieldByName(QStringLiteral("CONSTROBJECT_ID"))->setValue(objectId);
}
