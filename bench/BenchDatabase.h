#pragma once

// A benchmark's own database: named by the benchmark, made afresh from korvel_template and
// filled as the schema owner, signed in to as the demonstration user, dropped at the end.

#include "BenchOwner.h"
#include "BenchSupport.h"
#include "KV_db.h"

#include <QString>
#include <QVariant>

#include <cstdio>

// The server to run against: the first argument, else the socket folder KORVEL_TEST_PGHOST
// put into pattern. Empty, with the reason printed, when there is neither.
inline QString benchConninfo(int argc, char *argv[],
                             const QString &pattern = QStringLiteral("host=%1"))
{
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!given.isEmpty())
        return given;
    const QString host = qEnvironmentVariable("KORVEL_TEST_PGHOST");
    if (host.isEmpty()) {
        std::fprintf(stderr, "give a libpq connection string or set KORVEL_TEST_PGHOST\n");
        return {};
    }
    return pattern.arg(host);
}

class BenchDatabase
{
public:
    BenchDatabase(const QString &conninfo, const char *name)
        : host(benchParam(conninfo, QStringLiteral("host")))
        , port(benchParam(conninfo, QStringLiteral("port")))
        , name(QString::fromLatin1(name))
    {}
    BenchDatabase(const QString &host, const QString &port, const char *name)
        : host(host)
        , port(port)
        , name(QString::fromLatin1(name))
    {}

    const QString host;
    const QString port;
    const QString name;

    // The database of an earlier run dropped, made again from the template, fill run in it.
    bool create(const char *fill) const
    {
        return ownerExec(host, port, QStringLiteral("postgres"),
                         QStringLiteral("drop database if exists %1 with (force);"
                                        "create database %1 template korvel_template")
                             .arg(name)) &&
               exec(QString::fromUtf8(fill));
    }

    // The database of an earlier run dropped, made again as a copy of another (a template).
    bool createFrom(const char *templateName) const
    {
        return ownerExec(host, port, QStringLiteral("postgres"),
                         QStringLiteral("drop database if exists %1 with (force);"
                                        "create database %1 template %2")
                             .arg(name, QString::fromLatin1(templateName)));
    }

    bool exists() const
    {
        QVariant found;
        return ownerExec(host, port, QStringLiteral("postgres"),
                         QStringLiteral("select count(*) from pg_database where datname = '%1'")
                             .arg(name),
                         &found) &&
               found.toInt() == 1;
    }

    // Statements as the schema owner; last as in ownerExec.
    bool exec(const QString &sql, QVariant *last = nullptr) const
    {
        return ownerExec(host, port, name, sql, last);
    }

    // Signs session in as the demonstration user, the way the program does.
    bool open(KvSession &session) const
    {
        ConnectionParams params;
        params.host = host;
        params.port = port.toInt();
        params.database = name;
        params.userName = QStringLiteral("DEMO");
        params.password = QStringLiteral("vyrt");
        QString error;
        if (session.open(params, &error))
            return true;
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }

    void drop() const
    {
        ownerExec(host, port, QStringLiteral("postgres"),
                  QStringLiteral("drop database if exists %1 with (force)").arg(name));
    }
};
