#pragma once

// A written spreadsheet read back by another program (openpyxl for XLSX, Python's csv reader
// for CSV), as the user's spreadsheet program would read it: sheet_dump.py beside this file.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

// Debian's interpreter, which has python3-openpyxl, before any other on the path.
inline QString systemPython()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// kind "xlsx" or "csv"; an empty object (and the reason in *error) when it cannot be read.
inline QJsonObject ReadSheetBack(const QString &kind, const QString &path, QString *error)
{
    QProcess p;
    p.start(systemPython(), {QStringLiteral(KORVEL_SHEET_DUMP), kind, path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The rows of a workbook read back, one line each: the outline level, then each cell as
// "n:number", "d:date" or "s:text" ("" when empty), separated by "|", empty cells at the end
// left out. A date at midnight is written as the date alone.
inline QStringList SheetLines(const QJsonObject &sheet, int firstRow = 0)
{
    QStringList lines;
    const QJsonArray rows = sheet.value(QStringLiteral("rows")).toArray();
    for (int r = firstRow; r < rows.size(); ++r) {
        const QJsonObject row = rows.at(r).toObject();
        QStringList cells;
        for (const QJsonValue &v : row.value(QStringLiteral("cells")).toArray()) {
            const QJsonArray cell = v.toArray();
            const QString kind = cell.at(0).toString();
            QString text = cell.at(1).toString();
            if (kind == QLatin1String("d") && text.endsWith(QLatin1String("T00:00:00")))
                text.chop(9);
            cells << (kind.isEmpty() ? QString() : kind + QLatin1Char(':') + text);
        }
        while (!cells.isEmpty() && cells.constLast().isEmpty())
            cells.removeLast();
        lines << QString::number(row.value(QStringLiteral("outline")).toInt()) +
                     QLatin1Char('|') + cells.join(QLatin1Char('|'));
    }
    return lines;
}

// The number formats of a row's cells read back.
inline QStringList SheetFormats(const QJsonObject &sheet, int row)
{
    QStringList formats;
    const QJsonArray cells = sheet.value(QStringLiteral("rows"))
                                 .toArray()
                                 .at(row)
                                 .toObject()
                                 .value(QStringLiteral("cells"))
                                 .toArray();
    for (const QJsonValue &v : cells)
        formats << v.toArray().at(2).toString();
    return formats;
}

// The lines of a CSV read back, fields separated by "|".
inline QStringList CsvLines(const QJsonObject &text)
{
    QStringList lines;
    for (const QJsonValue &v : text.value(QStringLiteral("rows")).toArray()) {
        QStringList fields;
        for (const QJsonValue &f : v.toArray())
            fields << f.toString();
        lines << fields.join(QLatin1Char('|'));
    }
    return lines;
}
