/*
 * Builds the shared OK/cancel frame for small dialogs: the caller's fields go above a button box
 * whose two buttons end the dialog.
 */
#include "DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

void LayOutOkCancelDialog(QDialog *dialog, QLayout *content, QPushButton *ok, QPushButton *cancel)
{
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QDialogButtonBox(dialog);
    // The roles make the box emit accepted or rejected, which the connects below turn into the
    // dialog's result.
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(content);
    layout->addWidget(buttons);
}
