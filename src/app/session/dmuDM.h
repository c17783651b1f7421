#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "DbUpgrade.h"

class TDMR;
class TKV_ClientDataSet;
class TMainCfg;

// The client data module: sign-in, sign-out and the connection status the main window
// calls, each a thin step over the server data module, and the shared cached datasets
// that several windows use (closed at sign-out).
//
// The module has no windows of its own: the sign-in dialog and the busy feedback are handed
// in by the program (and by tests).
class TDM : public QObject
{
    Q_OBJECT
public:
    // What the sign-in dialog edits.
    struct Credentials
    {
        QString userName;
        QString password;
        QString dataBase;
    };
    // Shows the sign-in dialog with the values and the database names offered; false when it
    // is cancelled, otherwise the values as typed.
    using CredentialsDialog = std::function<bool(Credentials &, const QStringList &dataBases)>;
    // Busy feedback around the connection: begin with the text for the busy window, end.
    struct BusyFeedback
    {
        std::function<void(const QString &text)> begin;
        std::function<void()> end;
    };

    // kind 1: the session runs over dmr (the default); 0 (start parameter remoteserver):
    // the session reports itself as never connected.
    explicit TDM(TDMR *dmr, int kind = 1, QObject *parent = nullptr);
    ~TDM() override;

    int GetKindDM() const { return m_kind; }
    void SetKindDM(int kind) { m_kind = kind; }

    bool InitDM();
    // Asks for the credentials, connects and identifies the user; true when connected.
    // Failures are in the event log.
    bool Login();
    // Why the last Login did not connect (LastConnectFailure of the server module); empty
    // when it connected or the dialog was cancelled.
    QString LastLoginFailure() const { return m_loginFailure; }
    // Closes the shared datasets, then the connection.
    void LogOut();
    bool IsDatabaseConnected() const;

    bool ExecSql(const QString &text);
    bool CommitWork();
    QString GetLoginName() const;
    int CurrentUserId() const { return m_currentUserId; }

    // Administration, over the server module's session (AppUsers.h): false while not
    // connected; *error tells why.
    bool GetSysUsersList(QStringList &list, QString *error = nullptr);
    bool AddAppUser(const QString &login, QString *error = nullptr);
    bool DeleteAppUser(qint64 userId, QString *error = nullptr);
    bool CreateDbUser(const QString &login, const QString &password, QString *error = nullptr);
    // Changes the signed-in account's password; on success LogonPassword becomes the new one.
    bool ChangeUserPassword(const QString &newPassword, QString *error = nullptr);
    DbUpgradeResult UpdateDbStructure(const QString &ownerPassword,
                                      const DbUpgradeProgress &progress = {});
    // TDMR::CheckOwnerPassword: nothing of the session changes.
    bool CheckOwnerPassword(const QString &ownerPassword, QString *error = nullptr);

    // The signed-in user's APP_USER row ("select * from ZOLT.APP_USER where USER_ID =
    // :USER_ID" with CurrentUserId); opened after sign-in, saved when posted or closed.
    TKV_ClientDataSet *cdsAppUser() const { return m_appUser; }
    bool OpenAppUser();

    // The working configuration of the signed-in user (its row, lookups and lists).
    TMainCfg &MainCfg() const { return *m_mainCfg; }
    TKV_ClientDataSet *cdsMainCFG() const;
    TKV_ClientDataSet *dsMainCFG() const { return cdsMainCFG(); }

    void setCredentialsDialog(CredentialsDialog dialog) { m_credentialsDialog = std::move(dialog); }
    void setBusyFeedback(BusyFeedback busy) { m_busy = std::move(busy); }

    // A shared dataset and how to close it (its own close saves pending edits first). The
    // entry goes when the dataset object is destroyed.
    void registerDataset(QObject *dataset, std::function<void()> close);
    // Closes every registered dataset, in the order of registration.
    void closeDatasets();

Q_SIGNALS:
    // After every sign-in and sign-out, successful or not.
    void connectionStateChanged();

private:
    void createAppUser();

    struct Dataset
    {
        QPointer<QObject> object;
        std::function<void()> close;
    };

    QPointer<TDMR> m_dmr;
    int m_kind = 1;
    int m_currentUserId = -1;
    QString m_loginFailure;
    CredentialsDialog m_credentialsDialog;
    BusyFeedback m_busy;
    QList<Dataset> m_datasets;
    TMainCfg *m_mainCfg = nullptr;
    TKV_ClientDataSet *m_appUser = nullptr;
};

// The program's client data module; null while none exists.
extern TDM *DM;
