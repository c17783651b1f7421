#pragma once

// Printing a document window headless: the preview's PDF read back as text, and the
// schema folder's scripts (the demonstration data) as fixtures.

#include "PdfText.h"
#include "frmuDocWindow.h"
#include "frmuReportPreview.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>

// A script of the schema folder (KORVEL_SCHEMA_DIR) without its psql commands (lines starting
// with "\\"); empty when it cannot be read.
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

// Prints the window's current document ("Печать" on its document page) to a PDF and answers
// its text in the order it was drawn (a table cell's lines stay together), blanks simplified;
// empty when no preview came.
inline QString printedText(TfrmDocWindow *w, QMdiArea *area, const QString &pdf)
{
    if (w->onListPage())
        w->action(daProperties)->trigger();
    w->action(daPrint)->trigger();
    QMdiSubWindow *sub = area->activeSubWindow();
    auto *preview = sub ? qobject_cast<TfrmReportPreview *>(sub->widget()) : nullptr;
    if (!preview || !preview->view()->exportPdf(pdf))
        return {};
    preview->close();
    return pdfText(pdf, QStringLiteral("-raw")).simplified();
}
