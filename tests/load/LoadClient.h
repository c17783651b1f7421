#pragma once

#include "LoadJournal.h"
#include "LoadSetup.h"

#include "KV_db.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>

#include <functional>

// One user at a desk: signs in as its own account and, until the time is up, does what the
// windows do through the engine operations they call, picking at random among receipts,
// issues, applications, acts, deletions and recomputations, on documents and cards the
// other users touch too. Every unit of work goes to the journal with its exact outcome. A
// lost connection is met by signing in again; a unit whose commit got no answer is looked
// up and, when it is not there, done again.
class KvLoadClient
{
public:
    KvLoadClient(const KvLoadSetup &setup, int index, int clients, const QString &user,
                 const QString &password);

    // Runs until the time is up; the journal gets a closing summary. Exit code.
    int run(const QString &journalFile, int seconds);

private:
    enum class Op { Receipt, SharedReceipt, EditShared, Issue, DeleteIssue, DeleteReceipt,
                    Application, MonthAct, DeleteAct, RecalcCard, RecalcAll };
    struct Unit
    {
        QString operation;
        QStringList claims;
        std::function<bool()> findOut; // after a lost answer: whether it committed
    };

    void runOperation(Op op);
    // Writes the unit's outcome from what the engine answered; false when the connection
    // went (then the caller signs in again and looks the unit up).
    bool record(const Unit &unit, bool ok, const QString &why = {});
    bool signIn();
    bool signInAgain();
    QVariant value(const QString &sql, const QVariantList &values = {});
    QList<QVariantList> rows(const QString &sql, const QVariantList &values, int columns);

    bool receipt(qint64 orderId, bool shared);
    bool newReceipt();
    bool editShared();
    bool issue();
    bool deleteIssue();
    bool deleteReceipt();
    bool application();
    bool monthAct();
    bool deleteAct();
    bool recalcCard();
    bool recalcAll();

    const KvLoadSetup &m_setup;
    int m_index;
    int m_clients;
    ConnectionParams m_params;
    KvSession m_session;
    KvLoadJournal m_journal;
    QRandomGenerator m_random;
    QDeadlineTimer m_deadline;
    QSet<qint64> m_myIssues;     // invoice items this client knows it wrote
    QList<qint64> m_myActs;
    QString m_pendingRedo;       // the operation to do again after a unit was lost
    int m_userId = -1;
    int m_operations = 0;
    int m_lostConnections = 0;
    int m_redone = 0;
    int m_refused = 0;
};
