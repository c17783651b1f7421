/*
 * TDM is the program's data module. It owns the main-configuration object, keeps a list of
 * datasets each paired with its close action, and passes login, logout and SQL calls on to TDMR.
 * The constructor publishes the object in the global DM; the destructor clears DM only when it
 * still points here. Login asks for credentials through an injected dialog callback and shows a
 * busy message through injected begin/end callbacks. Every login and logout emits
 * connectionStateChanged. Datasets close in the order they were registered.
 */
#include "dmuDM.h"

#include "AppVars.h"
#include "KV_ClientDataSet.h"
#include "KV_LIB.h"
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
    for (TKV_ClientDataSet *list : m_mainCfg->lists())
        registerDataset(list, [list] { list->Close(); });
    // A connection lost under the program changes the caption and the actions at once.
    if (dmr)
        connect(&dmr->session(), &KvSession::connectionLostDetected, this,
                [this] { Q_EMIT connectionStateChanged(); });
    // Published last, once the configuration and the dataset list are set up.
    DM = this;
}

TKV_ClientDataSet *TDM::cdsMainCFG() const
{
    return m_mainCfg->cdsMainCFG();
}

TDM::~TDM()
{
    closeDatasets();
    if (DM == this)
        DM = nullptr;
}

// Only resets the user id, and always succeeds.
bool TDM::InitDM()
{
    m_currentUserId = -1;
    return true;
}

// Credentials start from the Logon globals. With no dialog set, or when the dialog is cancelled,
// nothing changes and the call returns false. Accepted values are stored before connecting, so
// they are kept even when the connection fails. The busy flag makes sure the end callback runs
// only after the begin callback, including after an exception. The signal is emitted in every
// case.
bool TDM::Login()
{
    bool result = false;
    bool busy = false;
    m_loginFailure.clear();
    try {
        const QStringList dataBases = Udl::databaseNames(ConnectionsPath);
        Credentials credentials{LogonUserName, LogonPassword, LogonDataBase};
        if (m_credentialsDialog && m_credentialsDialog(credentials, dataBases)) {
            LogonUserName = credentials.userName;
            LogonPassword = credentials.password;
            LogonDataBase = credentials.dataBase;
            if (m_busy.begin)
                m_busy.begin(QStringLiteral("Устанавливается соединение с БД .."));
            busy = true;
            if (m_dmr) {
                m_dmr->DbLogON(LogonUserName, LogonPassword, LogonDataBase);
                result = m_dmr->Get_DatabaseConnectStatus();
                if (!result)
                    m_loginFailure = m_dmr->LastConnectFailure();
            }
            // The user id is read only on success, which also means m_dmr is set.
            m_currentUserId = result ? m_dmr->CurrentUserId() : -1;
        }
    } catch (const std::exception &e) {
        if (m_dmr)
            m_dmr->LogError(QString::fromLocal8Bit(e.what()));
        result = false;
    }
    if (busy && m_busy.end)
        m_busy.end();
    Q_EMIT connectionStateChanged();
    return result;
}

// Closes datasets for every kind, but only kind 1 disconnects. Exceptions are logged and
// swallowed; the user id is reset and the signal emitted regardless.
void TDM::LogOut()
{
    try {
        closeDatasets();
        if (m_kind == 1 && m_dmr)
            m_dmr->DbLogOut();
    } catch (const std::exception &e) {
        if (m_dmr)
            m_dmr->LogError(QString::fromLocal8Bit(e.what()));
    }
    m_currentUserId = -1;
    Q_EMIT connectionStateChanged();
}

// Kind 0 always reports that it is not connected.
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

// The object is checked for null at close time, so the close action of a destroyed dataset is
// skipped.
void TDM::registerDataset(QObject *dataset, std::function<void()> close)
{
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
    // Drops entries whose objects no longer exist.
    m_datasets.removeIf([](const Dataset &d) { return d.object.isNull(); });
}
