#pragma once

// The text of a printed PDF as pdftotext reads it. mode "-layout" keeps the page's columns
// apart; "-raw" keeps the order it was drawn in (a table cell's lines stay together).

#include <QProcess>
#include <QString>

inline QString pdfText(const QString &pdf, const QString &mode = QStringLiteral("-layout"))
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {mode, pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
