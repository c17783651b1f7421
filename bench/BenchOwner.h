#pragma once

// Runs a script as the schema owner on a benchmark's database (creating and filling it).

#include "BenchSupport.h"
#include "KV_db.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>

// last, when given, gets the first value of the last statement that answered rows.
inline bool ownerExec(const QString &host, const QString &port, const QString &database,
                      const QString &sql, QVariant *last = nullptr)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), database);
    db.setHostName(host);
    if (!port.isEmpty())
        db.setPort(port.toInt());
    db.setDatabaseName(database);
    db.setUserName(QStringLiteral("ZOLT"));
    db.setPassword(benchPassword(host));
    bool ok = db.open();
    for (const QString &statement : KvSession::splitStatements(sql)) {
        QSqlQuery q(db);
        if (ok && !q.exec(statement)) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()),
                         qPrintable(statement));
            ok = false;
        }
        if (ok && last && q.next())
            *last = q.value(0);
    }
    if (!db.isOpen())
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(database);
    return ok;
}
