#pragma once

#include "KvChildWindow.h"

class KvSession;
class QAction;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class TKV_ClientDataSet;
class TKV_DBGridEh;

// The users window "Список пользователей": the current application users on a list page and
// the remark of the chosen one on a properties page; new database accounts, new application
// users chosen from the accounts not yet users, deleting users (never "SYSTEM" or "ZOLT").
//
// Opened with parameter 0 the list is read-only and adding and deleting are off; any other
// parameter (the main menu gives 1) allows them. The operations are those of AppUsers.h.
class TfrmAppUsers : public KvChildWindow
{
    Q_OBJECT
public:
    explicit TfrmAppUsers(KvSession &session, QWidget *parent = nullptr);
    ~TfrmAppUsers() override;

    TKV_ClientDataSet *cdsAppUsers() const { return m_users; }

    QAction *actNewSystemUser = nullptr;
    QAction *actNewUser = nullptr;
    QAction *actDelUser = nullptr;
    QAction *actUserProperties = nullptr;
    QAction *actCloseForm = nullptr;
    QTabWidget *pages = nullptr;
    TKV_DBGridEh *dbgAppUsers = nullptr;
    QLineEdit *edLoginName = nullptr;
    QLineEdit *edNotice = nullptr;
    QPushButton *btnPropCancel = nullptr;
    QPushButton *btnPropOk = nullptr;

protected:
    void childActivate(int parameter) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    QWidget *createListPage();
    QWidget *createPropertiesPage();
    void NewSystemUser();
    void NewUser();
    void DelUser();
    void UserProperties();
    void PropertiesOk();
    void PropertiesCancel();
    // Closes and opens the list again, on the user of the key when it is still there.
    void ReopenList(const QVariant &userId = {});
    void updatePropertiesButtons();
    void updateRights();

    KvSession &m_session;
    bool m_mayCreateAccounts = false;
    TKV_ClientDataSet *m_users = nullptr;
    QToolBar *ToolBar1 = nullptr;
    bool m_editable = false;
};
