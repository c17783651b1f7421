/*
 * Builds one password dialog used by two flows, plus a separate prompt for the schema owner's
 * password. TfrmChangePassword lays out three fields, and its accept runs a check that the caller
 * supplies; a non-empty reason keeps the dialog open. ChangePasswordDialog and NewDbUserDialog
 * each build the dialog in their mode and install a check that reads the dialog's own fields. They
 * run it through Prompts::current().execDialog and copy the fields into the out parameters only
 * when it is accepted. OwnerPasswordDialog builds a plain QDialog in place, and each entry point
 * switches the keyboard layout to EN first.
 */
#include "frmuChangePassword.h"

#include "AppUsers.h"
#include "DbUpgrade.h"
#include "DialogButtons.h"
#include "KV_LIB.h"
#include "KV_Prompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmChangePassword::TfrmChangePassword(Mode mode, QWidget *parent)
    : QDialog(parent)
    , edUserNameOldPassword(new QLineEdit(this))
    , edNewPassword(new QLineEdit(this))
    , edConfirmPassword(new QLineEdit(this))
    , btnOk(new QPushButton(QStringLiteral("Готово"), this))
    , btnCancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_firstLabel(new QLabel(this))
{
    // The mode only picks the title and the first label; both modes get the same three fields and
    // the same check mechanism.
    const bool change = mode == Mode::ChangePassword;
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(change ? QStringLiteral("Смена пароля доступа..")
                          : QStringLiteral("Новый пользователь.."));
    setModal(true);
    setProperty("helpContext", 4300);

    edUserNameOldPassword->setObjectName(QStringLiteral("edUserNameOldPassword"));
    edNewPassword->setObjectName(QStringLiteral("edNewPassword"));
    // Only the password and its confirmation are masked; the first field stays in clear, whether
    // it holds the old password or the login.
    edNewPassword->setEchoMode(QLineEdit::Password);
    edConfirmPassword->setObjectName(QStringLiteral("edConfirmPassword"));
    edConfirmPassword->setEchoMode(QLineEdit::Password);
    m_firstLabel->setText(change ? QStringLiteral("Прежний пароль:") : QStringLiteral("Логин:"));
    m_firstLabel->setBuddy(edUserNameOldPassword);

    auto *form = new QFormLayout;
    form->addRow(m_firstLabel, edUserNameOldPassword);
    form->addRow(QStringLiteral("Пароль"), edNewPassword);
    form->addRow(QStringLiteral("Подтверждение"), edConfirmPassword);

    LayOutOkCancelDialog(this, form, btnOk, btnCancel);
    edUserNameOldPassword->setFocus();
}

void TfrmChangePassword::accept()
{
    // With no check installed the refusal is empty, so the dialog accepts without any test.
    const QString refusal = m_check ? m_check() : QString();
    if (refusal.isEmpty()) {
        QDialog::accept();
        return;
    }
    // QDialog::accept is not reached here, so the dialog stays open; the first field gets focus
    // with its text selected, ready to be retyped.
    Prompts::current().message(Prompts::Kind::Warning, refusal);
    edUserNameOldPassword->setFocus();
    edUserNameOldPassword->selectAll();
}

bool ChangePasswordDialog(const QString &currentPassword, QString &newPassword)
{
    SwitchKeyboardLayout(QStringLiteral("EN"));
    TfrmChangePassword dialog(TfrmChangePassword::Mode::ChangePassword,
                              QApplication::activeWindow());
    // The lambda captures dialog and currentPassword by reference; it only runs inside execDialog,
    // while both are still alive.
    dialog.setCheck([&] {
        return PasswordChangeRefusal(dialog.edUserNameOldPassword->text(), currentPassword,
                                     dialog.edNewPassword->text(),
                                     dialog.edConfirmPassword->text());
    });
    if (Prompts::current().execDialog(&dialog) != QDialog::Accepted)
        return false;
    // The dialog is a local object, so its fields still hold the typed text after exec returns.
    newPassword = dialog.edNewPassword->text();
    return true;
}

bool NewDbUserDialog(QString &login, QString &password)
{
    SwitchKeyboardLayout(QStringLiteral("EN"));
    TfrmChangePassword dialog(TfrmChangePassword::Mode::NewDbUser, QApplication::activeWindow());
    dialog.setCheck([&] {
        return NewDbUserRefusal(dialog.edUserNameOldPassword->text(), dialog.edNewPassword->text(),
                                dialog.edConfirmPassword->text());
    });
    if (Prompts::current().execDialog(&dialog) != QDialog::Accepted)
        return false;
    // The login is trimmed and upper-cased, while the password is returned exactly as typed; for
    // example " ivanov " becomes "IVANOV".
    login = dialog.edUserNameOldPassword->text().trimmed().toUpper();
    password = dialog.edNewPassword->text();
    return true;
}

bool OwnerPasswordDialog(QString &password)
{
    SwitchKeyboardLayout(QStringLiteral("EN"));
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("frmOwnerPassword"));
    dialog.setWindowTitle(QStringLiteral("Обновление структуры данных"));
    auto *edPassword = new QLineEdit(&dialog);
    edPassword->setObjectName(QStringLiteral("edOwnerPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Пароль владельца схемы %1:").arg(SchemaOwner), edPassword);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("Готово"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    // These two connections are what close the dialog: AcceptRole ends it with Accepted,
    // RejectRole with Rejected.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // An accepted dialog with an empty password counts as cancelled, and password is left
    // untouched.
    if (Prompts::current().execDialog(&dialog) != QDialog::Accepted || edPassword->text().isEmpty())
        return false;
    password = edPassword->text();
    return true;
}
