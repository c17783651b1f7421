#pragma once

#include "InvoiceRules.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

class KvSession;
class TKV_ClientDataSet;
struct SiteHierarchy;

// The lists of the invoice window, without widgets:
//
// - cdsConstrobjInvoice: the invoices of the working period (dspConstrobjInvoice,
//   ZOLT.ConstrObjInvoice) with the object ("Участок" and its parent), currency, customer,
//   contractor, kind and way of work and commission looked up, and the object's system and
//   subsystem (C_SystemName, C_SubSystemName, C_System_Id, C_SubSystem_Id);
// - cdsConstrObjInvoiceItem: the items of the current invoice with the ware, measure and
//   currency of the card and the installation place looked up, numbered (ITEM_NO) and summed
//   (C_SUM_VALUE); items are added by the selection (IssueInvoiceItem) and deleted by
//   DeleteCurrentItem;
// - cdsInvoicePrintItem: the printed item list of the current invoice;
// - the read-only lists: objects of type 2 and 3, currencies, companies, kinds and ways of
//   work, commissions, cards.
//
// The rules: invoices follow the document saving rules (each post and delete applied and
// committed at once, refused rows reported and undone); a new invoice takes its key, number
// and the defaults of the working configuration; a posted invoice keeps within the working
// period; the items follow the item saving rules (UseItemSaving): a deleted item's card stock,
// required part and the invoice's sum are recomputed in the same unit of work
// (InvoiceItemSteps).
class TdmConstrObjInvoice : public QObject
{
    Q_OBJECT
public:
    explicit TdmConstrObjInvoice(KvSession &session, QObject *parent = nullptr);

    KvSession &session() const { return m_session; }
    TKV_ClientDataSet *cdsConstrobjInvoice() const { return m_invoices; }
    TKV_ClientDataSet *cdsConstrObjInvoiceItem() const { return m_items; }
    TKV_ClientDataSet *cdsInvoicePrintItem() const { return m_printItems; }
    TKV_ClientDataSet *cdsSiteObject() const { return m_sites; }
    TKV_ClientDataSet *cdsPlaceObject() const { return m_places; }
    TKV_ClientDataSet *cdsCurrency() const { return m_currencies; }
    TKV_ClientDataSet *cdsCompany() const { return m_companies; }
    TKV_ClientDataSet *cdsKindOfWork() const { return m_kindsOfWork; }
    TKV_ClientDataSet *cdsWayOfWork() const { return m_waysOfWork; }
    TKV_ClientDataSet *cdsCommission() const { return m_commissions; }
    TKV_ClientDataSet *cdsWareCard() const { return m_cards; }

    // The lists opened with the invoices and those of the document page, in opening order.
    QList<TKV_ClientDataSet *> invoiceLookups() const;
    QList<TKV_ClientDataSet *> documentLists() const;

    // The working configuration's defaults for new invoices (read at each new row).
    std::function<InvoiceDefaults()> defaults;

    // Deletes the current invoice with its items (DeleteInvoice); the user is told why when
    // it fails.
    bool DeleteCurrentInvoice();
    // Deletes the current item through the list (its saving recomputes) and refetches the
    // items; the user is told why when it fails.
    bool DeleteCurrentItem();
    // Sets the invoice's object (it must be in edit or insert state): refetches the object
    // list when the object is new to it, and gives an empty note the object's parent's name.
    bool SetInvoiceObject(const QVariant &objectId);
    // Sets the invoice's commission (edit or insert state) and refetches the commissions.
    bool SetInvoiceCommission(const QVariant &commissionId);
    // Recomputes the current invoice's sum and refetches the list (keeping the invoice).
    bool RecalcCurrentSum();
    // The system and subsystem of an object, remembered until the lists reopen.
    const SiteHierarchy *hierarchy(const QVariant &objectId);
    void forgetHierarchies();

private:
    void defineInvoices();
    void defineItems();
    void definePrintItems();

    KvSession &m_session;
    TKV_ClientDataSet *m_invoices = nullptr;
    TKV_ClientDataSet *m_items = nullptr;
    TKV_ClientDataSet *m_printItems = nullptr;
    TKV_ClientDataSet *m_sites = nullptr;
    TKV_ClientDataSet *m_places = nullptr;
    TKV_ClientDataSet *m_currencies = nullptr;
    TKV_ClientDataSet *m_companies = nullptr;
    TKV_ClientDataSet *m_kindsOfWork = nullptr;
    TKV_ClientDataSet *m_waysOfWork = nullptr;
    TKV_ClientDataSet *m_commissions = nullptr;
    TKV_ClientDataSet *m_cards = nullptr;
    QHash<qint64, std::shared_ptr<SiteHierarchy>> m_hierarchies;
};
