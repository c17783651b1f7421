#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The dialog of the password change and of a new database account: a first field (the
// old password, shown in clear, or the login), the password and its confirmation.
class TfrmChangePassword : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { ChangePassword, NewDbUser };

    explicit TfrmChangePassword(Mode mode, QWidget *parent = nullptr);

    // Run on "Готово": a reason shown as a warning keeps the dialog open for a correction.
    void setCheck(std::function<QString()> check) { m_check = std::move(check); }
    void accept() override;

    QLineEdit *edUserNameOldPassword;
    QLineEdit *edNewPassword;
    QLineEdit *edConfirmPassword;
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    QLabel *m_firstLabel;
    std::function<QString()> m_check;
};

// "Смена пароля доступа..": on "Готово" the old password typed must equal currentPassword
// letter by letter and the new one its confirmation; otherwise the dialog says which
// (PasswordChangeRefusal) and stays open. True with the new password.
bool ChangePasswordDialog(const QString &currentPassword, QString &newPassword);

// "Новый пользователь..": the login and its password; a refused check shows its warning
// ("Пароль не подтвержден", or why the login cannot be an account) and the dialog stays
// open. False when cancelled.
bool NewDbUserDialog(QString &login, QString &password);

// Asks the schema owner's password for the structure update; false when cancelled.
bool OwnerPasswordDialog(QString &password);
