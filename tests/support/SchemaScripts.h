#pragma once

// The schema folder's scripts (KORVEL_SCHEMA_DIR) as fixtures: the demonstration data above
// all.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// A script of the schema folder without its psql commands (lines starting with "\\"); empty
// when it cannot be read.
inline QString schemaScript(const QString &name)
{
    QFile file(QDir(qEnvironmentVariable("KORVEL_SCHEMA_DIR")).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1Char('\\')); });
    return lines.join(QLatin1Char('\n'));
}

// The demonstration data with the sequences brought past its keys.
inline QString demonstrationData()
{
    const QString demo = schemaScript(QStringLiteral("demo_data.sql"));
    return demo.isEmpty() ? demo
                          : demo + QStringLiteral(";\n") +
                                schemaScript(QStringLiteral("06_sync_sequences.sql"));
}
