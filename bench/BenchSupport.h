#pragma once

// What the benchmarks share: the connection string's parts, the password kept out of the
// command line, and the median of the runs.

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <vector>

// The value of key in a libpq connection string "host=... dbname=...".
inline QString benchParam(const QString &conninfo, const QString &key)
{
    for (const QString &part : conninfo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part.startsWith(key + QLatin1Char('=')))
            return part.mid(key.size() + 1);
    }
    return {};
}

// PGPASSWORD, else the first line of HOST/owner.password (a korvel-db cluster's owner file).
inline QString benchPassword(const QString &host)
{
    if (qEnvironmentVariableIsSet("PGPASSWORD"))
        return qEnvironmentVariable("PGPASSWORD");
    QFile file(QDir(host).filePath(QStringLiteral("owner.password")));
    if (host.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

inline double benchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
