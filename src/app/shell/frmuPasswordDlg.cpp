/*
 * Builds the modal sign-in dialog from the values the caller passes in, and hands back whatever is
 * left in its three editors through userName, password and dataBase; nothing is checked or stored
 * here. LayOutOkCancelDialog arranges the form together with the two buttons. showEvent re-centres
 * the window on the primary screen each time it is shown.
 */
#include "frmuPasswordDlg.h"

#include "DialogButtons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TfrmPasswordDlg::TfrmPasswordDlg(const QString &userName, const QString &password,
                                 const QString &dataBase, const QStringList &dataBases,
                                 QWidget *parent)
    : QDialog(parent)
    , edUserName(new QLineEdit(userName, this))
    , edUserPassword(new QLineEdit(password, this))
    , cbxDatabase(new QComboBox(this))
    , btnOk(new QPushButton(QStringLiteral("Готово"), this))
    , btnCancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("frmPasswordDlg"));
    setWindowTitle(QStringLiteral("Соединение с БД .."));
    setModal(true);
    setProperty("helpContext", 4100);

    edUserName->setObjectName(QStringLiteral("edUserName"));
    edUserName->setToolTip(QStringLiteral("Введите имя пользователя для доступа к базе данных.\n"
                                          "Для доступа к демоверсии введите имя: DEMO"));
    edUserPassword->setObjectName(QStringLiteral("edUserPassword"));
    // The characters are masked on screen, but password() still returns the plain text.
    edUserPassword->setEchoMode(QLineEdit::Password);
    edUserPassword->setToolTip(QStringLiteral("Введите пароль для доступа к базе данных.\n"
                                              "Для доступа к демоверсии введите пароль: vyrt"));
    cbxDatabase->setObjectName(QStringLiteral("cbxDatabase"));
    // Editable with NoInsert: a typed name is not added to the list, and it need not be in the
    // list, so dataBase() can return a name that is not among dataBases.
    cbxDatabase->setEditable(true);
    cbxDatabase->setInsertPolicy(QComboBox::NoInsert);
    cbxDatabase->addItems(dataBases);
    // This is set after addItems, because filling an empty combo selects its first item; the
    // caller's name wins, even when it is not in the list.
    cbxDatabase->setEditText(dataBase);
    cbxDatabase->setToolTip(QStringLiteral("Выберите конфигурацию соединения с базой данных.\n"
                                           "Для доступа к демоверсии выберите: DEMO"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Пользователь:"), edUserName);
    form->addRow(QStringLiteral("Пароль:"), edUserPassword);
    form->addRow(QStringLiteral("База данных:"), cbxDatabase);

    LayOutOkCancelDialog(this, form, btnOk, btnCancel);

    // The password has the focus, unless there is no user name yet.
    (userName.isEmpty() ? static_cast<QWidget *>(edUserName) : edUserPassword)->setFocus();
}

QString TfrmPasswordDlg::userName() const
{
    return edUserName->text();
}

QString TfrmPasswordDlg::password() const
{
    return edUserPassword->text();
}

QString TfrmPasswordDlg::dataBase() const
{
    // For an editable combo this is the edit text, whether it was typed or picked.
    return cbxDatabase->currentText();
}

void TfrmPasswordDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the desktop, not over the main window.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // frameGeometry includes the window frame, so the whole window is centred; moveCenter
        // keeps the size, and move places the frame's corner. With no primary screen the dialog
        // stays where Qt placed it.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
