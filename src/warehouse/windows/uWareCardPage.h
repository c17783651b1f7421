#pragma once

#include "uDocPage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

class QAbstractButton;
class QAction;
class QToolButton;
class TdmWareCard;

// The card page of the card window, bound to the current card: "Карточка №:", "От:",
// "Номенклат. №" (read-only), "Наименование" (the ware, chosen from the nomenclature; the
// picker's button shows only while the card is edited), "Цена", "% НДС", the store "Склад"
// (the working configuration's, as on the list page), "Стеллаж:", "Ячейка", "Текущее
// количество" (read-only); a navigator (post, cancel, edit) and the window's buttons; the
// movements of the card (operation with the count of rows, date, document, receipts and issues
// with their sums).
//
// The page is declarations over the document page: makeAction makes the window's action of
// the picker's button.
class TWareCardPage : public TDocPage
{
    Q_OBJECT
public:
    TWareCardPage(TdmWareCard &data,
                  const std::function<QAction *(const KvActionSpec &)> &makeAction,
                  QWidget *parent = nullptr);

    QLineEdit *cardNoBox() const { return field<QLineEdit>("edtCardNo"); }
    QDateEdit *cardDateBox() const { return field<QDateEdit>("edtCardDate"); }
    QLineEdit *wareTypeNoBox() const { return field<QLineEdit>("edtWareTypeNo"); }
    QComboBox *wareTypeBox() const { return field<QComboBox>("cbxWareType"); }
    QToolButton *wareTypeButton() const
    {
        return field<TLookupPickerField>("lpfWareType")->button();
    }
    QLineEdit *priceBox() const { return field<QLineEdit>("edtPrice"); }
    QComboBox *taxBox() const { return field<QComboBox>("cbxTaxPercent"); }
    QComboBox *storeBox() const { return field<QComboBox>("cbxStore"); }
    QLineEdit *rackBox() const { return field<QLineEdit>("edtRackCode"); }
    QLineEdit *cellBox() const { return field<QLineEdit>("edtCellCode"); }
    QLineEdit *quantityBox() const { return field<QLineEdit>("edtCurrentQuantity"); }
    TKV_DBNavigator *navigator() const { return headerNavigator(); }
    TKV_DBGridEh *movementGrid() const { return itemsGrid(); }
    // The tool bar's buttons of the window's actions.
    QAbstractButton *recalcButton() const;
    QAbstractButton *closeButton() const;
    // Puts the window's recompute and back-to-the-list actions on the tool bar.
    void setActions(QAction *recalc, QAction *browseMode);

private:
    template <class W>
    W *field(const char *name) const
    {
        return headerPanel()->findChild<W *>(QString::fromLatin1(name));
    }

    QAction *m_recalc = nullptr;
    QAction *m_browse = nullptr;
};

// The store selector of both pages: the storage places by name, bound to the working
// configuration's STORAGE_PLACE_ID (choosing one changes the user's working store and the
// cards shown). Without a configuration it moves the storage-place list itself.
QComboBox *MakeStoreSelector(TdmWareCard &data, QWidget *parent);
