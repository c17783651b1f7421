#pragma once

#include <QList>
#include <QVariant>

class KvListFields;
class KvSession;
class QObject;
class TKV_ClientDataSet;

// What the month and the summary work acts share in their data modules: the defaults a new
// act takes from the working configuration, the read-only lists their headers look up (objects,
// companies, personnel, kinds and ways of work), the header's lookup fields and the act's object
// set from the picker.
struct WorkActDefaults
{
    QVariant workDate;
    QVariant companyId; // the working company (its director signs the summary act)
    QVariant kindOfWorkId;
    QVariant wayOfWorkId;
    QVariant customerId;
    QVariant contractorId;
    QVariant taxPercent;

    // From the working configuration's row (null: all empty).
    static WorkActDefaults fromConfig(const TKV_ClientDataSet *config);
};

struct WorkActLookups
{
    WorkActLookups(KvSession &session, QObject *owner);

    // In opening order (the lists opened with the acts).
    QList<TKV_ClientDataSet *> all() const;

    // L_ConstrObjectName (40), L_CustomerName and L_ContractorName (companyWidth) with their
    // addresses (L_CustomerAddress, L_ContractorAddress), L_CustomerPerson and
    // L_ContractorPerson (30), L_KindOfWork and L_WayOfWork (30), by the act's key fields.
    void addHeaderFields(KvListFields &fields, int companyWidth) const;

    TKV_ClientDataSet *objects = nullptr;
    TKV_ClientDataSet *companies = nullptr;
    TKV_ClientDataSet *persons = nullptr;
    TKV_ClientDataSet *kindsOfWork = nullptr;
    TKV_ClientDataSet *waysOfWork = nullptr;
};

// Sets the act's object (CONSTROBJECT_ID) while it is edited or inserted; the objects are
// fetched again when the chosen one is new to them. False when the act is not edited or
// nothing was chosen.
bool SetWorkActObject(TKV_ClientDataSet &acts, TKV_ClientDataSet &objects,
                      const QVariant &objectId);
