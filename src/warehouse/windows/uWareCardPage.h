#pragma once

#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class TKV_DBGridEh;
class TKV_DBNavigator;
class TdmWareCard;

// The card page of the card window, bound to the current card: "Карточка №:", "От:",
// "Номенклат. №" (read-only), "Наименование" (the ware, chosen from the nomenclature; its
// ellipsis button shows only while the card is edited), "Цена", "% НДС" ("без НДС", "10%",
// "18%", "20%"), a navigator (post, cancel, edit), "Пересчитать количество", the store
// "Склад" (the working configuration's, as on the list page), "Стеллаж:", "Ячейка"; the
// movements of the card (operation with the count of rows, date, document, receipts and issues
// with their sums); "Текущее количество" (read-only) and "Закрыть".
//
// The page only arranges controls: its buttons run the window's actions.
class TWareCardPage : public QWidget
{
    Q_OBJECT
public:
    TWareCardPage(TdmWareCard &data, QWidget *parent = nullptr);

    // Connects the buttons to the window's actions: recompute, choose the ware, back to the
    // list.
    void setActions(QAction *recalc, QAction *wareTypeGuide, QAction *browseMode);

    QLineEdit *cardNoBox() const { return m_cardNo; }
    QDateEdit *cardDateBox() const { return m_cardDate; }
    QLineEdit *wareTypeNoBox() const { return m_wareTypeNo; }
    QComboBox *wareTypeBox() const { return m_wareType; }
    QToolButton *wareTypeButton() const { return m_wareTypeButton; }
    QLineEdit *priceBox() const { return m_price; }
    QComboBox *taxBox() const { return m_tax; }
    QComboBox *storeBox() const { return m_store; }
    QLineEdit *rackBox() const { return m_rack; }
    QLineEdit *cellBox() const { return m_cell; }
    QLineEdit *quantityBox() const { return m_quantity; }
    TKV_DBNavigator *navigator() const { return m_nav; }
    TKV_DBGridEh *movementGrid() const { return m_movements; }
    QPushButton *recalcButton() const { return m_recalc; }
    QPushButton *closeButton() const { return m_close; }

private:
    void updateState();

    TdmWareCard &m_data;
    QLineEdit *m_cardNo = nullptr;
    QDateEdit *m_cardDate = nullptr;
    QLineEdit *m_wareTypeNo = nullptr;
    QComboBox *m_wareType = nullptr;
    QToolButton *m_wareTypeButton = nullptr;
    QLineEdit *m_price = nullptr;
    QComboBox *m_tax = nullptr;
    QComboBox *m_store = nullptr;
    QLineEdit *m_rack = nullptr;
    QLineEdit *m_cell = nullptr;
    QLineEdit *m_quantity = nullptr;
    TKV_DBNavigator *m_nav = nullptr;
    TKV_DBGridEh *m_movements = nullptr;
    QPushButton *m_recalc = nullptr;
    QPushButton *m_close = nullptr;
};

// The store selector of both pages: the storage places by name, bound to the working
// configuration's STORAGE_PLACE_ID (choosing one changes the user's working store and the
// cards shown). Without a configuration it moves the storage-place list itself.
QComboBox *MakeStoreSelector(TdmWareCard &data, QWidget *parent);
