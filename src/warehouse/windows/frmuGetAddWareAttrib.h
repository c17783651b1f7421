#pragma once

#include "KV_Decimal.h"
#include "frmuKvModal.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;

// What "Параметры товара" works on: the unit price, the quantity, the tax percent and the
// note of an application's line.
struct TWareAttributes
{
    KvDecimal price;
    KvDecimal quantity;
    int taxPercent = 0;
    QString note;
};

// "Параметры товара" (modal): the ware's name, "Цена", "Количество" (focused first), "% НДС"
// ("0", "10", "18", "20") and "Примечание" (typed, or one of the notes already given), and
// "Готово". Leaving a number reads it tolerantly (TextToFloat: "1,5", ",5", "12."); a text
// that is no number puts the previous value back, as does a tax percent that is no whole
// number. Mode 1 leaves only the quantity editable. The position is kept per user.
class TfrmGetAddWareAttrib : public TfrmKvModal
{
    Q_OBJECT
public:
    TfrmGetAddWareAttrib(const QString &wareName, const TWareAttributes &values, int mode,
                         const QStringList &notes, QWidget *parent = nullptr);

    // The values as the fields read now (each field read as on leaving it).
    TWareAttributes values();

    QLabel *wareLabel() const { return m_ware; }
    QLineEdit *priceEdit() const { return m_price; }
    QLineEdit *quantityEdit() const { return m_quantity; }
    QComboBox *taxBox() const { return m_tax; }
    QComboBox *noteBox() const { return m_note; }

    void done(int result) override;

private:
    void readPrice();
    void readQuantity();
    void readTax();

    TWareAttributes m_values;
    QLabel *m_ware = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_quantity = nullptr;
    QComboBox *m_tax = nullptr;
    QComboBox *m_note = nullptr;
};

// Runs the dialog; true with values changed when the user confirmed with "Готово".
bool GetAddWareAttrib(const QString &wareName, TWareAttributes &values, int mode,
                      const QStringList &notes, QWidget *parent = nullptr);
