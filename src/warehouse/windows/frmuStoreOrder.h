#pragma once

#include "frmuDocWindow.h"

class KvSession;
class TdmStoreOrder;

// The store orders ("Приходные ордера"): the shared document window over the orders of the
// working period and the items of the current order (TdmStoreOrder).
//
// The document page shows the order's header ("Склад", "Документ №:", "От:", "Поставщик",
// "Основание", "Валюта", "Примечание") and its items with their sums; the items grid keeps
// "№ п/п" and "Наименование" in view. Items are added through the item dialog, which finds or
// creates the card the receipt goes onto; "Корректировка" edits price, quantity and tax
// percent in the grid (adding an item when there is none), "Записать" posts; the edit button
// of "Наименование" puts the item on another card (the card picker); deleting an item asks
// "Удалять запись? " with its number and ware. Every change of items recomputes the stock of
// the cards concerned and the order's sum. Incoming control: "Вх контроль" forms the protocols
// of the order's cable and amplifiers, "Печать вх. контр." previews each protocol,
// "Входной контроль" (also a double click on an item of kind 1 or 6) opens the item's
// protocol and "Удалить" deletes it after asking; the items show "Док. вх. контроля".
//
// UM_CHILD_ACTIVATE reopens the list and moves to the order whose key is the parameter.
class TfrmStoreOrder : public TfrmDocWindow
{
    Q_OBJECT
public:
    // config: the working configuration's row (new orders and items read their defaults
    // from it); the client data module's when not given.
    explicit TfrmStoreOrder(KvSession &session, TKV_ClientDataSet *config = nullptr,
                            QWidget *parent = nullptr);
    ~TfrmStoreOrder() override;

    TdmStoreOrder &data() const { return *m_data; }
    QAction *itemAction(const QString &name) const { return documentAction(name); }

    // The store-order list's reopening: every list closed, the working period bound, the
    // lookups and the orders opened, the caption renewed (the shared ReopenList). False when
    // the orders did not open.
    bool ReopenStoreOrder() { return ReopenList(); }

    void InsertWareItem();
    void EditWareItem();
    // The edit button of "Наименование": the card picker on the item's card.
    void ChooseItemCard();

private:
    TDocumentView makeView();
    QList<KvActionSpec> itemActions();
    void leaveHeader();

    KvSession &m_session;
    TKV_ClientDataSet *m_config;
    TdmStoreOrder *m_data;
};
