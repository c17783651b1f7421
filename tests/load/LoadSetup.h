#pragma once

#include "KV_db.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// What the controller prepared before the clients start, handed to them in a small file of
// "key=value" lines: where the server is, the documents everybody works on at once, the
// working configuration's values, and the highest keys before the run.
struct KvLoadSetup
{
    QString host; // the cluster's folder (its socket)
    int port = 5432;
    QString database = QStringLiteral("korvel");
    QVariant storagePlaceId, supplierId, companyId, kindOfWorkId, wayOfWorkId, customerId,
        contractorId;
    int taxPercent = 20;
    QDate workDate;
    QVariant sharedOrderId;   // the store order two users edit at once
    QList<qint64> sites;      // the sites everybody issues to
    QList<qint64> invoices;   // one shared invoice per site
    QList<qint64> summaries;  // one shared summary act per site
    QMap<QString, qint64> baseline; // the highest key of a table before the run

    ConnectionParams params(const QString &user, const QString &password) const;
    bool write(const QString &fileName) const;
    bool read(const QString &fileName);
};

// The notice of a client's own store orders, by which the others find them to delete.
QString LoadOrderNotice(int client);
