#pragma once

#include "InvoiceRules.h"

#include <QObject>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The lists of the selection window "Подбор состава накладной", without widgets, each one
// statement on an index:
//
// - cdsObjects: the installation places (type 3) below the invoice's object;
// - cdsRequiredParts: the current place's required parts still to install (TO_INSTAL);
// - cdsStock: the cards in stock of the current part's ware kind, in every store.
//
// Issue() turns the current place, part and card into an invoice line (IssueInvoiceItem)
// and fetches the parts and the stock again.
class TdmConstrObjPackage : public QObject
{
    Q_OBJECT
public:
    explicit TdmConstrObjPackage(KvSession &session, QObject *parent = nullptr);

    TKV_ClientDataSet *cdsObjects() const { return m_objects; }
    TKV_ClientDataSet *cdsRequiredParts() const { return m_parts; }
    TKV_ClientDataSet *cdsStock() const { return m_stock; }

    // Opens the lists on the places below the object; false when the places did not open.
    bool Open(const QVariant &objectId);
    // Closes the stock, the parts and the places.
    void Close();
    // Whether there is a card to issue from (the stock list is open and has rows).
    bool CanIssue() const;
    // The quantity offered for the current part and card (DefaultIssueQuantity).
    KvDecimal DefaultQuantity() const;
    // Issues the quantity from the current card to the current part of the current place on
    // the invoice; afterwards the parts and the stock are fetched again (the part stays
    // current while it still needs something).
    IssueResult Issue(const QVariant &invoiceId, const KvDecimal &quantity,
                      const ConfirmOverIssue &confirm, QString *error = nullptr);
    // Fetches the parts and the stock again, keeping the current part when it is still listed.
    void RefreshPartsAndStock();

private:
    KvSession &m_session;
    TKV_ClientDataSet *m_objects = nullptr;
    TKV_ClientDataSet *m_parts = nullptr;
    TKV_ClientDataSet *m_stock = nullptr;
};
