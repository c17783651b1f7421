#pragma once

#include "frmuDocWindow.h"

class KvSession;
class TdmConstrObjInvoice;

// The invoices to construction objects ("Накладные на отгрузку"): the shared document window
// over the invoices of the working period and the items of the current invoice
// (TdmConstrObjInvoice).
//
// The document page shows the invoice's header ("Док №:", "От:", "Система:", "Участок:"
// with its picker, "Примеч.:", "Валюта:", "Заказчик", "Подрядчик", "Вид работ:",
// "Способ работ:", "Комиссия:" with the commission picker) and its items, read-only: items
// are added only through "Подбор" (the selection window "Подбор состава накладной") and
// deleted with the question "Удалять запись? " and the ware's name; each change of items
// recomputes the card's stock, the part's issued quantity and the invoice's sum. An invoice
// without an object ("Участок") cannot get items: "Накладная не полностью заполнена".
//
// UM_CHILD_ACTIVATE reopens the list; the list can be changed only when the parameter is 1
// (the main menu's).
class TfrmConstrObjInvoice : public TfrmDocWindow
{
    Q_OBJECT
public:
    // config: the working configuration's row (new invoices read their defaults from it);
    // the client data module's when not given.
    explicit TfrmConstrObjInvoice(KvSession &session, TKV_ClientDataSet *config = nullptr,
                                  QWidget *parent = nullptr);
    ~TfrmConstrObjInvoice() override;

    TdmConstrObjInvoice &data() const { return *m_data; }
    QAction *invoiceAction(const QString &name) const { return documentAction(name); }

    // "Участок": the object picker (kind 1) on the invoice's object, only while editing.
    void GetConstrObject();
    // "Подбор": after the completeness check, the selection window for the invoice.
    void InvoiceBuilder();

private:
    TDocumentView makeView();

    KvSession &m_session;
    TKV_ClientDataSet *m_config;
    TdmConstrObjInvoice *m_data;
};
