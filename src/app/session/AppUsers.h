#pragma once

#include <QString>
#include <QStringList>

class KvSession;

// Application users (ZOLT.APP_USER) and the database accounts behind them. Every operation
// is one unit of work; names and passwords never become part of a statement's text except
// as a quoted identifier and a quoted password hash made by the client library.

// Accounts that are never deleted from the users' list.
bool IsProtectedLogin(const QString &login);
// "Пользователя "SYSTEM" удалить нельзя" for a protected login, empty for others.
QString ProtectedLoginRefusal(const QString &login);

// Logins are upper case: Latin letters, digits and "_" (a letter first), at most 40
// characters, so that the account is addressed as the user typed it. Empty when the login
// may be used, otherwise the message for the user.
QString LoginNameRefusal(const QString &login);

// The new-account dialog's checks, in order: empty login, a password of fewer than 4
// characters, password and confirmation that differ, a password equal to the login when
// both are put in upper case: "Пароль не подтвержден"; then the login's own rule
// (LoginNameRefusal). Empty when the account may be created.
QString NewDbUserRefusal(const QString &login, const QString &password, const QString &confirm);

// The password-change dialog's check: the old password typed must equal the session's
// password letter by letter, and the new one its confirmation.
bool PasswordChangeConfirmed(const QString &oldTyped, const QString &sessionPassword,
                             const QString &newPassword, const QString &confirm);
// The same check saying what is wrong: "Прежний пароль введен неверно" for a wrong old
// password, "Пароль не подтвержден" for a confirmation that differs; empty when both hold.
QString PasswordChangeRefusal(const QString &oldTyped, const QString &sessionPassword,
                              const QString &newPassword, const QString &confirm);

// Login roles that may be added as application users: every login role whose name is upper
// case and that is no current application user (VALID_TO = InfiniteDate), by name. False
// when not connected or the query failed.
// The schema owner and SYSTEM are never offered: they cannot be application users.
bool GetSysUsersList(KvSession &session, QStringList &list, QString *error = nullptr);

// Whether the signed-in account may create database accounts (CREATEROLE or superuser);
// false when not connected or the server would not say.
bool MayCreateDbUsers(KvSession &session);

// A new APP_USER row for the login: the next USER_ID (MAX+1 under the table's lock, so two
// administrators adding at once both get a row), status 1, created today, valid to
// InfiniteDate. A login that is a current user already gets no second row. False with the
// reason when not connected, the login is not allowed (a protected login included) or the
// server refused.
bool AddAppUser(KvSession &session, const QString &login, QString *error = nullptr);

// Deletes the user's rows of TMP_CONSTROBJLST, EVENTLOG, USROPER_LST and USRGR_LST and then
// the APP_USER row, all or nothing. The user's working configuration (MAIN_CFG) stays.
bool DeleteAppUser(KvSession &session, qint64 userId, QString *error = nullptr);

// Creates the login role with the password and makes it a member of ddl, all or nothing.
// The session's own password is not changed. Needs an account that may create roles.
bool CreateDbUser(KvSession &session, const QString &login, const QString &password,
                  QString *error = nullptr);

// Changes the password of the session's own account. False with the reason when the
// password is empty or the server refused.
bool ChangeUserPassword(KvSession &session, const QString &newPassword, QString *error = nullptr);

// The password change of the signed-in user after the dialog: ChangeUserPassword, and on
// success the remembered password (logonPassword) becomes the new one; on failure it stays.
bool ApplyPasswordChange(KvSession &session, const QString &newPassword, QString &logonPassword,
                         QString *error = nullptr);
