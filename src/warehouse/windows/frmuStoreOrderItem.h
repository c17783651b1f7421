#pragma once

#include "frmuKvModal.h"

#include <QVariant>

class KvSession;
class QComboBox;
class QLineEdit;
class TKV_ClientDataSet;
class TOkCancelBtnsFrame;

// The item dialog of a store order ("Добавление товара", modal): the ware ("Наименование",
// chosen from the wares by full name or through "Номенклатурный справочник", Ctrl+F1, which
// runs the nomenclature picker and also runs at once when the dialog opens), the item's price
// ("Цена") and quantity ("Количество") written into the item being inserted, and the tax
// percent ("% НДС": "без НДС", "10%", "18%", "20%"), which the picker resets to the working
// configuration's.
//
// The price and the quantity take numbers only (two decimals at most); a negative quantity
// (a return to the supplier) is taken only when the user confirms it; "Готово" without a
// ware says so and keeps the dialog open.
class TfrmStoreOrderItem : public TfrmKvModal
{
    Q_OBJECT
public:
    TfrmStoreOrderItem(KvSession &session, TKV_ClientDataSet *items, const QVariant &defaultTax,
                       QWidget *parent = nullptr);
    ~TfrmStoreOrderItem() override;

    // Opens the lists, runs the nomenclature picker (Esc there ends it: no ware, no dialog),
    // then the dialog. True when it was confirmed with a ware chosen (wareTypeId() and
    // taxPercent() tell what).
    bool Execute();
    QVariant wareTypeId() const { return m_wareType; }
    QVariant taxPercent() const { return m_tax; }

    // "Номенклатурный справочник"; true when the item has a ware afterwards.
    bool ChooseWareType();

    QComboBox *wareTypeBox() const { return m_wareBox; }
    QLineEdit *priceEdit() const { return m_price; }
    QLineEdit *quantityEdit() const { return m_quantity; }
    QComboBox *taxBox() const { return m_taxBox; }
    TKV_ClientDataSet *memory() const { return m_memory; }

    // "Готово" closes only a dialog with a ware chosen and a quantity the user stands by.
    void done(int result) override;

private:
    bool confirmable();
    void keepChoice();

    KvSession &m_session;
    TKV_ClientDataSet *m_items;
    QVariant m_defaultTax;
    TKV_ClientDataSet *m_memory = nullptr;
    TKV_ClientDataSet *m_wareTypes = nullptr;
    QComboBox *m_wareBox = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_quantity = nullptr;
    QComboBox *m_taxBox = nullptr;
    TOkCancelBtnsFrame *m_buttons = nullptr;
    QVariant m_wareType;
    QVariant m_tax;
};
