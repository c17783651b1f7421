/*
 * A modal dialog that edits the price, quantity, tax percent and note of a line. The constructor
 * copies the given values into m_values and fills the fields. When the user leaves a field, a read
 * method parses its text into m_values and writes the stored value back into the field; the note
 * is copied on every keystroke. values() reads the three numeric fields again, so an edit still in
 * progress when "Готово" is pressed is counted. GetAddWareAttrib copies the result back to the
 * caller only when the dialog is accepted.
 */
#include "frmuGetAddWareAttrib.h"

#include "KV_FormPlacement.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"
#include "uEnterToTab.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A number as the fields show it: two decimals.
QString numberText(const KvDecimal &value)
{
    // The text shows two decimals, while readNumber stores the parsed value unrounded. For
    // example, "1.234" is stored as 1.234 and shown as 1.23. The next read of the field, such as
    // the one values() makes, stores 1.23.
    return RoundHalfAway(2, value).toString();
}

// The field's text read tolerantly into value; a text that is no number shows value again.
void readNumber(QLineEdit *edit, KvDecimal &value)
{
    bool ok = false;
    // When parsing fails, value is left unchanged and the field shows it again. Typing "abc" over
    // 5 puts 5 back.
    const KvDecimal read = TextToFloat(edit->text(), &ok);
    if (ok)
        value = read;
    edit->setText(numberText(value));
}

} // namespace

TfrmGetAddWareAttrib::TfrmGetAddWareAttrib(const QString &wareName, const TWareAttributes &values,
                                           int mode, const QStringList &notes, QWidget *parent)
    : TfrmKvModal(parent)
    , m_values(values)
{
    setObjectName(QStringLiteral("frmGetAddWareAttrib"));
    setWindowTitle(QStringLiteral("Параметры товара"));
    m_ware = new QLabel(wareName, this);
    m_ware->setObjectName(QStringLiteral("lblWareName"));
    m_price = new QLineEdit(numberText(values.price), this);
    m_price->setObjectName(QStringLiteral("edtPrice"));
    m_quantity = new QLineEdit(numberText(values.quantity), this);
    m_quantity->setObjectName(QStringLiteral("edtQuantity"));
    m_tax = new QComboBox(this);
    m_tax->setObjectName(QStringLiteral("cbxTax"));
    m_tax->setEditable(true);
    // The box is editable, so any whole number can be typed besides these four choices.
    // setEditText runs after addItems so the box shows the line's percent rather than the first
    // item.
    m_tax->addItems(
        {QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("18"), QStringLiteral("20")});
    m_tax->setEditText(QString::number(values.taxPercent));
    m_note = new QComboBox(this);
    m_note->setObjectName(QStringLiteral("cbxNotice"));
    m_note->setEditable(true);
    m_note->addItems(notes);
    // The note is cut to 20 characters as it is typed.
    m_note->lineEdit()->setMaxLength(20);
    m_note->setEditText(values.note);
    connect(m_price, &QLineEdit::editingFinished, this, &TfrmGetAddWareAttrib::readPrice);
    connect(m_quantity, &QLineEdit::editingFinished, this, &TfrmGetAddWareAttrib::readQuantity);
    connect(m_tax->lineEdit(), &QLineEdit::editingFinished, this, &TfrmGetAddWareAttrib::readTax);
    // The note is not parsed, so each change goes straight into m_values.
    connect(m_note, &QComboBox::editTextChanged, this,
            [this](const QString &text) { m_values.note = text; });
    // Mode 1: only the quantity.
    for (QWidget *w : {static_cast<QWidget *>(m_price), static_cast<QWidget *>(m_tax),
                       static_cast<QWidget *>(m_note)})
        w->setEnabled(mode != 1);

    // There is only an OK button. Closing the window any other way rejects the dialog, and
    // GetAddWareAttrib then leaves the caller's values untouched.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setText(QStringLiteral("Готово"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Цена"), m_price);
    form->addRow(QStringLiteral("Количество"), m_quantity);
    form->addRow(QStringLiteral("% НДС"), m_tax);
    form->addRow(QStringLiteral("Примечание"), m_note);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_ware);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Tab goes quantity → tax → note → Готово → price, so price comes last. Mode 1 disables price
    // anyway.
    setTabOrder(m_quantity, m_tax);
    setTabOrder(m_tax, m_note);
    setTabOrder(m_note, ok);
    setTabOrder(ok, m_price);
    // Enter moves the focus through quantity, tax and note in turn.
    new TEnterToTab({m_quantity, m_tax, m_note}, this);
    m_quantity->setFocus();
    // The quantity is selected so that the first keystroke replaces it.
    m_quantity->selectAll();
    // Only the position is kept, under a key taken from the object name; done saves it under the
    // same key.
    TFormPlacement(TFormPlacement::SettingsKey(objectName())).RestorePosition(this);
}

void TfrmGetAddWareAttrib::readPrice()
{
    readNumber(m_price, m_values.price);
}

void TfrmGetAddWareAttrib::readQuantity()
{
    readNumber(m_quantity, m_values.quantity);
}

void TfrmGetAddWareAttrib::readTax()
{
    bool ok = false;
    // The text is trimmed before toInt, so "18 " gives 18. "18.5" fails to parse and the previous
    // percent is shown again.
    const int tax = m_tax->currentText().trimmed().toInt(&ok);
    if (ok)
        m_values.taxPercent = tax;
    m_tax->setEditText(QString::number(m_values.taxPercent));
}

TWareAttributes TfrmGetAddWareAttrib::values()
{
    // All three fields are read here because editingFinished may not have fired for the field that
    // still has focus when the dialog is accepted.
    readPrice();
    readQuantity();
    readTax();
    return m_values;
}

void TfrmGetAddWareAttrib::done(int result)
{
    TFormPlacement(TFormPlacement::SettingsKey(objectName())).SavePosition(this);
    TfrmKvModal::done(result);
}

bool GetAddWareAttrib(const QString &wareName, TWareAttributes &values, int mode,
                      const QStringList &notes, QWidget *parent)
{
    // The dialog works on its own copy, so values changes only in the accepted branch below.
    TfrmGetAddWareAttrib dialog(wareName, values, mode, notes, parent);
    if (Prompts::current().execDialog(&dialog) != QDialog::Accepted)
        return false;
    values = dialog.values();
    return true;
}
