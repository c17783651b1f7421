#pragma once

#include "uDocPage.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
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
    TWareCardPage(TdmWareCard &data, const std::function<QAction *(const KvActionSpec &)> &makeAction,
                  QWidget *parent = nullptr);

    QLineEdit *cardNoBox() const;
    QDateEdit *cardDateBox() const;
    QLineEdit *wareTypeNoBox() const;
    QComboBox *wareTypeBox() const;
    QToolButton *wareTypeButton() const;
    QLineEdit *priceBox() const;
    QComboBox *taxBox() const;
    QComboBox *storeBox() const;
    QLineEdit *rackBox() const;
    QLineEdit *cellBox() const;
    QLineEdit *quantityBox() const;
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
