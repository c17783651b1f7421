#pragma once

#include "DeliveryRules.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>

class KvSession;
class TKV_ClientDataSet;

// The lists of the delivery-application window, without widgets:
//
// - cdsDeliveryApplication: the applications of the working period (ZOLT.DeliveryApplication),
//   with supplier, currency and recipient looked up (L_Supplier, L_CurDescr, L_MatPerson) and
//   C_Full_Sum;
// - cdsDeliveryAppLst: the lines of the current application (ZOLT.DeliveryAppLst) with their
//   position (ITEM_NO), booked quantity and weight (RO_SUM_QUANTITY, RO_WEIGHT), the ware's
//   name and measure (L_WareType, L_Measure) and the sums C_SUM, C_TAX_SUM, C_FULL_SUM;
// - cdsDeliveryAppByConstrObj: the distribution of the current line over the objects
//   (L_ConstObject);
// - cdsDeliveryAppByConstrObjWareCard: the cards of the current line's ware holding stock;
// - the read-only lists: suppliers, currencies, persons, ware names, object names.
//
// The rules: applications, lines and distribution follow the document saving rules; a new
// application takes its key, number and defaults (InitNewDeliveryApplication); a posted
// application keeps within the working period; each change of a line or of a distribution row
// recomputes the application's sums in the same unit of work.
class TdmDeliveryApplication : public QObject
{
    Q_OBJECT
public:
    explicit TdmDeliveryApplication(KvSession &session, QObject *parent = nullptr);

    KvSession &session() const { return m_session; }
    TKV_ClientDataSet *cdsDeliveryApplication() const { return m_applications; }
    TKV_ClientDataSet *cdsDeliveryAppLst() const { return m_lines; }
    TKV_ClientDataSet *cdsDeliveryAppByConstrObj() const { return m_distribution; }
    TKV_ClientDataSet *cdsDeliveryAppByConstrObjWareCard() const { return m_stock; }
    TKV_ClientDataSet *cdsSupplier() const { return m_suppliers; }
    TKV_ClientDataSet *cdsCurDescr() const { return m_currencies; }
    TKV_ClientDataSet *cdsMatPerson() const { return m_persons; }

    // The lists opened with the applications and those of the document page, in opening order.
    QList<TKV_ClientDataSet *> applicationLookups() const;
    QList<TKV_ClientDataSet *> documentLists() const;

    // The working configuration's defaults for new applications (read at each new row).
    std::function<DeliveryApplicationDefaults()> defaults;

    QVariant currentApplication() const;
    // Recomputes the current application's sums and shows them (the list refetched).
    bool RecalcCurrentSums();
    // Deletes the current application (DeleteDeliveryApplication); the user is told why when
    // it fails.
    bool DeleteCurrentApplication();
    // Deletes the current line with its distribution and recomputes the sums; the lines and
    // the distribution are fetched again. The user is told why when it fails.
    bool DeleteCurrentLine();
    // Fetches the lines and the distribution again (those that are open).
    void ReopenLines();

private:
    void defineApplications();
    void defineLines();
    void defineDistribution();

    KvSession &m_session;
    TKV_ClientDataSet *m_applications = nullptr;
    TKV_ClientDataSet *m_lines = nullptr;
    TKV_ClientDataSet *m_distribution = nullptr;
    TKV_ClientDataSet *m_stock = nullptr;
    TKV_ClientDataSet *m_suppliers = nullptr;
    TKV_ClientDataSet *m_currencies = nullptr;
    TKV_ClientDataSet *m_persons = nullptr;
    TKV_ClientDataSet *m_wares = nullptr;
    TKV_ClientDataSet *m_objects = nullptr;
};
