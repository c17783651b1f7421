#pragma once

#include "LoadSetup.h"

#include <QString>
#include <QTextStream>

// The run as a whole: a cluster of its own in a temporary folder (never the shared test
// cluster), one account per client, the shared documents, the client processes, the faults
// on the way (the server stopped in immediate mode and started again; one client's server
// process ended), and the check at the end.
struct KvLoadOptions
{
    int clients = 4;
    int seconds = 60;
    double restartAt = 0.35; // part of the run after which the server restarts (<0: never)
    double killAt = 0.65;    // part of the run after which a client's connection is ended
    QString korvelDb;        // tools/korvel-db
    QString storedValues;    // tests/harness/stored-values.txt
    QString keep;            // keep the cluster and journals in this folder
};

class KvLoadController
{
public:
    KvLoadController(const KvLoadOptions &options, QTextStream &out)
        : m_options(options), m_out(out)
    {}
    // Exit code: 0 when every invariant holds.
    int run(const QString &program);

private:
    bool tool(const QStringList &arguments);
    bool prepare();
    void restartServer();
    void endOneConnection();
    int check();

    KvLoadOptions m_options;
    QTextStream &m_out;
    QString m_folder;  // everything of the run
    QString m_cluster; // the cluster's folder
    QString m_password;
    KvLoadSetup m_setup;
};

QString LoadUser(int client);
