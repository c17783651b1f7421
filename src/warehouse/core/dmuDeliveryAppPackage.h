#pragma once

#include "KV_Decimal.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

class KvSession;
class TKV_ClientDataSet;

// The lists of the selection "Подбор состава заявки", without widgets, all read-only:
//
// - cdsDA_ConstrObjTree: every construction object (the tree, by PARENTOBJECT_ID);
// - cdsDA_SRequiredPart: for the object of ShowObject, per ware sub-kind what the
//   installation places of its subtree (the object included) are to install and have been
//   issued, C_REQUIREDQUANTITY the difference (nothing issued counts as 0), with the
//   sub-kind's name and measure looked up (L_SubWareKind, L_Measure);
// - cdsDA_SRequiredPartWareType: the ware types of the current sub-kind's ware kind.
class TdmDeliveryAppPackage : public QObject
{
    Q_OBJECT
public:
    explicit TdmDeliveryAppPackage(KvSession &session, QObject *parent = nullptr);

    TKV_ClientDataSet *cdsConstrObjTree() const { return m_tree; }
    TKV_ClientDataSet *cdsRequiredPart() const { return m_required; }
    TKV_ClientDataSet *cdsWareType() const { return m_wareTypes; }

    // Opens the tree, the sub-kinds and the ware types; false when the tree did not open.
    bool Open();
    void Close();
    // The summary follows the tree's current object (reopened only when it changed).
    void ShowObject(const QVariant &objectId);
    // What the current summary row still needs (0 when there is none); may be 0 or negative.
    KvDecimal RequiredQuantity() const;
    // Fetches the ware types again (a ware added in the nomenclature shows).
    void ReopenWareTypes();

private:
    KvSession &m_session;
    TKV_ClientDataSet *m_tree = nullptr;
    TKV_ClientDataSet *m_subKinds = nullptr;
    TKV_ClientDataSet *m_required = nullptr;
    TKV_ClientDataSet *m_wareTypes = nullptr;
    QVariant m_object;
};

// Every distinct note already given to application lines, in order (the note box's choices).
QStringList DeliveryNotes(KvSession &session);
