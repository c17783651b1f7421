/*
 * A modal dialog that confirms a receipt order built from a delivery application and lets the user
 * change the receipt date. ConfirmStoreOrderFromApplication creates the dialog on the stack, runs
 * it through the current Prompts object and writes the chosen date back only on acceptance.
 */
#include "frmuCreateStoreOrderDialog.h"

#include "KV_Prompts.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCreateStoreOrderDialog::TfrmCreateStoreOrderDialog(const QDate &date, QWidget *parent)
    : TfrmKvModal(parent)
{
    setObjectName(QStringLiteral("frmCreateStoreOrderDialog"));
    setWindowTitle(QStringLiteral("Подтверждение на создание приходного ордера"));
    // An invalid or null incoming date is replaced by today, so the editor always starts with a
    // real date.
    m_date = new QDateEdit(date.isValid() ? date : QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto *question = new QLabel(QStringLiteral("Создать документ прихода на основе заявки?"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The object names let other code find these buttons through findChild. The texts replace Qt's
    // default Ok/Cancel labels.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Создать"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // The buttons do nothing by themselves: only these connections close the dialog with Accepted
    // or Rejected.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Дата прихода:"), m_date);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(question);
    layout->addWidget(buttons);
}

// Reads the editor at the time of the call, so it gives the user's choice only after the dialog
// has run.
QDate TfrmCreateStoreOrderDialog::date() const
{
    return m_date->date();
}

bool ConfirmStoreOrderFromApplication(QDate &date, QWidget *parent)
{
    TfrmCreateStoreOrderDialog dialog(date, parent);
    // Running through Prompts::current() rather than exec() leaves the decision to whatever prompt
    // handler is installed. On any result but Accepted, date keeps its incoming value.
    if (Prompts::current().execDialog(&dialog) != QDialog::Accepted)
        return false;
    date = dialog.date();
    return true;
}
