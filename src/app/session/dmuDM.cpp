/*
 * Client data module that ties together the injected sign-in dialog, the server module and the
 * shared datasets. The constructor builds the working configuration, its lists and the APP_USER
 * dataset, and registers each with a close action; closeDatasets runs these actions at sign-out,
 * before a structure upgrade and on destruction. Login takes the database names from the
 * connection folders, runs the dialog, connects through the server module and records the user id,
 * which the APP_USER dataset's BeforeOpen passes as its parameter. Every sign-in and sign-out
 * emits connectionStateChanged, and the global DM points to the most recently constructed module.
 */
#include "dmuDM.h"

#include "AppUsers.h"
#include "AppVars.h"
#include "KV_ADODataSet.h"
#include "KV_ApplyAndReconcile.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
#include "KV_Provider.h"
#include "UdlFile.h"
#include "dmuMainCfg.h"
#include "dmuRDM.h"

#include <exception>

TDM *DM = nullptr;

TDM::TDM(TDMR *dmr, int kind, QObject *parent)
    : QObject(parent)
    , m_dmr(dmr)
    , m_kind(kind)
{
    SwitchKeyboardLayout(QStringLiteral("EN"));
    m_mainCfg = new TMainCfg(dmr, this);
    // The configuration row first: its close saves the working date; the lists follow.
    registerDataset(m_mainCfg->cdsMainCFG(), [cfg = m_mainCfg] { cfg->cdsMainCFG()->Close(); });
    // Each list gets its own entry after the configuration row, so closeDatasets closes the lists
    // after the row.
    for (TKV_ClientDataSet *list : m_mainCfg->lists())
        registerDataset(list, [list] { list->Close(); });
    createAppUser();
    registerDataset(m_appUser, [ds = m_appUser] { ds->Close(); });
    // A connection lost under the program changes the caption and the actions at once.
    if (dmr)
        connect(&dmr->session(), &KvSession::connectionLostDetected, this,
                [this] { Q_EMIT connectionStateChanged(); });
    // DM is set only once the module is fully built, so nothing reaches a half-constructed module
    // through it.
    DM = this;
}

TKV_ClientDataSet *TDM::cdsMainCFG() const
{
    return m_mainCfg->cdsMainCFG();
}

TDM::~TDM()
{
    closeDatasets();
    // DM is cleared only if it still points here, so destroying an older module leaves a newer one
    // reachable.
    if (DM == this)
        DM = nullptr;
}

bool TDM::InitDM()
{
    // The only setup is resetting the user id: no user counts as signed in until Login succeeds.
    m_currentUserId = -1;
    return true;
}

bool TDM::Login()
{
    bool result = false;
    bool busy = false;
    m_loginFailure.clear();
    try {
        // ConnectionsPath may hold several folders; names from all of them are merged and sorted.
        const QStringList dataBases = Udl::databaseNames(ConnectionsPath);
        // Where the connections were looked for: the first thing to check when one is missing.
        if (m_dmr && !m_dmr->session().errorLogFile().isEmpty())
            AppendLogLine(QStringLiteral("Окно входа: базы данных [%1] из папок %2")
                              .arg(dataBases.join(QStringLiteral(", ")), ConnectionsPath),
                          m_dmr->session().errorLogFile());
        // The stored values prefill the dialog and are replaced only when the dialog is confirmed.
        Credentials credentials{LogonUserName, LogonPassword, LogonDataBase};
        // With no dialog set, or on cancel, the result stays false, no busy window starts and the
        // failure text stays empty.
        if (m_credentialsDialog && m_credentialsDialog(credentials, dataBases)) {
            LogonUserName = credentials.userName;
            LogonPassword = credentials.password;
            LogonDataBase = credentials.dataBase;
            if (m_busy.begin)
                m_busy.begin(QStringLiteral("Устанавливается соединение с БД .."));
            // The flag lets end() be called after the try block even when the connection step
            // throws.
            busy = true;
            if (m_dmr) {
                m_dmr->DbLogON(LogonUserName, LogonPassword, LogonDataBase);
                result = m_dmr->Get_DatabaseConnectStatus();
                if (!result)
                    m_loginFailure = m_dmr->LastConnectFailure();
            }
            // The result can only be true inside the m_dmr branch, so the server module is present
            // whenever its user id is read.
            m_currentUserId = result ? m_dmr->CurrentUserId() : -1;
        }
    } catch (const std::exception &e) {
        if (m_dmr)
            m_dmr->LogError(QString::fromLocal8Bit(e.what()));
        result = false;
    }
    // This runs after the try block, so the busy window also closes after an exception.
    if (busy && m_busy.end)
        m_busy.end();
    Q_EMIT connectionStateChanged();
    return result;
}

void TDM::LogOut()
{
    try {
        closeDatasets();
        // With kind 0 the server connection is not closed; the shared datasets are closed for
        // every kind.
        if (m_kind == 1 && m_dmr)
            m_dmr->DbLogOut();
    } catch (const std::exception &e) {
        if (m_dmr)
            m_dmr->LogError(QString::fromLocal8Bit(e.what()));
    }
    // The user id is reset even when closing threw, so no user counts as signed in afterwards.
    m_currentUserId = -1;
    Q_EMIT connectionStateChanged();
}

bool TDM::IsDatabaseConnected() const
{
    if (m_kind == 0 || !m_dmr)
        return false;
    return m_dmr->Get_DatabaseConnectStatus();
}

bool TDM::ExecSql(const QString &text)
{
    return m_dmr && m_dmr->ExecSql(text);
}

bool TDM::CommitWork()
{
    return m_dmr && m_dmr->CommitWork();
}

QString TDM::GetLoginName() const
{
    return m_dmr ? m_dmr->GetLoginName() : QString();
}

void TDM::registerDataset(QObject *dataset, std::function<void()> close)
{
    // Entries are appended without a duplicate check, so registering a dataset twice makes it
    // close twice.
    m_datasets.append({dataset, std::move(close)});
}

void TDM::closeDatasets()
{
    // A copy: closing may register or drop datasets.
    const QList<Dataset> datasets = m_datasets;
    for (const Dataset &dataset : datasets) {
        if (dataset.object && dataset.close)
            dataset.close();
    }
    // QPointer becomes null once its object is destroyed, so this drops the entries of datasets
    // that no longer exist.
    m_datasets.removeIf([](const Dataset &d) { return d.object.isNull(); });
}

namespace {

bool isEditing(const TKV_ClientDataSet &ds)
{
    return ds.State() == KvDataSetState::Edit || ds.State() == KvDataSetState::Insert;
}

void applyPending(TKV_ClientDataSet &ds)
{
    if (ds.ChangeCount() > 0)
        ApplyAndCommit(ds);
}

} // namespace

void TDM::createAppUser()
{
    // The query dataset is owned by the server module when there is one, otherwise by this module.
    QObject *serverModule = m_dmr ? static_cast<QObject *>(m_dmr.data()) : this;
    auto *ods = new TKV_ADODataSet(m_dmr ? &m_dmr->session() : nullptr, serverModule);
    ods->setObjectName(QStringLiteral("odsAppUser"));
    ods->setCommandText(QStringLiteral("select * from ZOLT.APP_USER where USER_ID = :USER_ID"));
    ods->setUniqueFields(QStringLiteral("USER_ID"));
    auto *dsp = new TKV_DataSetProvider(ods, this);
    dsp->setObjectName(QStringLiteral("dspAppUser"));
    dsp->setTableName(QStringLiteral("ZOLT.APP_USER"));
    m_appUser = new TKV_ClientDataSet(this);
    m_appUser->setObjectName(QStringLiteral("cdsAppUser"));
    m_appUser->setDataProvider(dsp);
    UseReconcileReport(*m_appUser);
    // The parameter comes from m_currentUserId, so opening before a successful sign-in queries
    // USER_ID -1.
    m_appUser->BeforeOpen = [this](TKV_ClientDataSet &ds) {
        ds.Params().setValue(QStringLiteral("USER_ID"), m_currentUserId);
    };
    m_appUser->AfterOpen = [this](TKV_ClientDataSet &) { CommitWork(); };
    // Each post is applied and committed at once, not kept in the change log.
    m_appUser->AfterPost = [](TKV_ClientDataSet &ds) { applyPending(ds); };
    // An edit still open is posted first, so closing the dataset does not drop it.
    m_appUser->BeforeClose = [](TKV_ClientDataSet &ds) {
        if (isEditing(ds))
            ds.Post();
        applyPending(ds);
    };
}

bool TDM::OpenAppUser()
{
    if (!IsDatabaseConnected())
        return false;
    // Closing first makes Open run the query again with the current user id.
    m_appUser->Close();
    return m_appUser->Open();
}

bool TDM::GetSysUsersList(QStringList &list, QString *error)
{
    // The list is emptied even when not connected, so a failed call never leaves old names.
    list.clear();
    return IsDatabaseConnected() && ::GetSysUsersList(m_dmr->session(), list, error);
}

bool TDM::AddAppUser(const QString &login, QString *error)
{
    return IsDatabaseConnected() && ::AddAppUser(m_dmr->session(), login, error);
}

bool TDM::DeleteAppUser(qint64 userId, QString *error)
{
    return IsDatabaseConnected() && ::DeleteAppUser(m_dmr->session(), userId, error);
}

bool TDM::CreateDbUser(const QString &login, const QString &password, QString *error)
{
    return IsDatabaseConnected() && ::CreateDbUser(m_dmr->session(), login, password, error);
}

bool TDM::ChangeUserPassword(const QString &newPassword, QString *error)
{
    return IsDatabaseConnected() &&
           ApplyPasswordChange(m_dmr->session(), newPassword, LogonPassword, error);
}

bool TDM::CheckOwnerPassword(const QString &ownerPassword, QString *error)
{
    return m_dmr && m_dmr->CheckOwnerPassword(ownerPassword, error);
}

DbUpgradeResult TDM::UpdateDbStructure(const QString &ownerPassword,
                                       const DbUpgradeProgress &progress)
{
    if (!m_dmr)
        return {};
    DbUpgradeResult refused;
    // The password is checked before anything is closed, so a refusal leaves the shared datasets
    // and the session as they were.
    if (!m_dmr->CheckOwnerPassword(ownerPassword, &refused.error))
        return refused; // a wrong password signs nobody out
    // The shared datasets are closed before the structure changes; the signal afterwards lets
    // windows redraw the connection state.
    closeDatasets();
    const DbUpgradeResult result = m_dmr->UpdateDbStructure(ownerPassword, progress);
    Q_EMIT connectionStateChanged();
    return result;
}
