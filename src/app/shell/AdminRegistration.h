#pragma once

// Registers the users window (TfrmAppUsers) and the main window's commands "Сменить пароль"
// (actChangePassword) and "Обновить структуру данных" (actCorrectData).
void RegisterAdminWindows();

// The password change of the signed-in user: the dialog, the change, "Пароль заменен" or
// "Ошибка изменения пароля пользователя" (the remembered password then stays).
void ChangePasswordExecute();

// The structure update: asks the owner's password, closes the child windows (their edits are
// saved under the user's own account), runs the upgrade as the owner under the busy notices
// and tells how it went. The main window signs out afterwards.
void CorrectDataExecute();
