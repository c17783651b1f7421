#pragma once

#include "frmuKvModal.h"
#include "uSelectionWindow.h"

#include <QVariant>

class KvSession;
class QLineEdit;
class QPushButton;
class TKV_ClientDataSet;
class TKV_DBGridEh;
class TdmConstrObjPackage;

// The quantity of one line: "Введите количество отгрузки", "Количество:", OK and Cancel.
class TfrmIssueQuantity : public TfrmKvModal
{
    Q_OBJECT
public:
    explicit TfrmIssueQuantity(const QString &quantity, QWidget *parent = nullptr);
    QLineEdit *quantityEdit() const { return m_edit; }

private:
    QLineEdit *m_edit = nullptr;
};

// "Подбор состава накладной": the selection of an invoice's items. The page "Оборудование"
// shows, each under the previous one, the installation places below the invoice's object
// ("Объекты строительства"), the current place's parts still to install ("Требуемое
// оборудование") and the cards in stock of the current part's ware kind in every store
// ("Остатки на складе"); "Выбор" issues a quantity from the current card to the current part
// (IssueInvoiceItem: asks when the card holds less). The page "Состав накладной" shows the
// invoice's items; deleting one recomputes as DeleteInvoiceItem does. The groups' heights are
// kept in the user's settings.
class TfrmConstrObjPackage : public TfrmSelectionWindow
{
    Q_OBJECT
public:
    TfrmConstrObjPackage(KvSession &session, const QVariant &invoiceId, const QVariant &objectId,
                         TKV_ClientDataSet *items, QWidget *parent = nullptr);
    ~TfrmConstrObjPackage() override;

    TdmConstrObjPackage &data() const { return *m_data; }
    TKV_DBGridEh *objectsGrid() const { return m_objectsGrid; }
    TKV_DBGridEh *partsGrid() const { return m_partsGrid; }
    TKV_DBGridEh *stockGrid() const { return m_stockGrid; }
    TKV_DBGridEh *itemsGrid() const { return m_itemsGrid; }
    QPushButton *selectButton() const { return chooseButton(); }

    // "Выбор": asks the quantity (the default offered), issues it, fetches the lists again.
    void SelectItem();
    // The items page's delete: asks, DeleteInvoiceItem, fetches the lists again.
    void DeleteItem();

    // Closes the lists.
    void done(int result) override;

private:
    void refreshAll();

    KvSession &m_session;
    QVariant m_invoiceId;
    TKV_ClientDataSet *m_items;
    TdmConstrObjPackage *m_data;
    TKV_DBGridEh *m_objectsGrid = nullptr;
    TKV_DBGridEh *m_partsGrid = nullptr;
    TKV_DBGridEh *m_stockGrid = nullptr;
    TKV_DBGridEh *m_itemsGrid = nullptr;
};

// Runs "Подбор состава накладной" modally for the invoice on the object's places; items is the
// invoice's item list, shown on the page "Состав накладной" and fetched again meanwhile.
// Returns the object handed in.
QVariant SelectInvoiceItems(KvSession &session, const QVariant &invoiceId, const QVariant &objectId,
                            TKV_ClientDataSet *items, QWidget *parent = nullptr);
