#pragma once

// Printing a document window headless: the preview's PDF read back as text; the schema
// folder's scripts (the demonstration data) as fixtures.

#include "PdfText.h"
#include "SchemaScripts.h"
#include "frmuDocWindow.h"
#include "frmuReportPreview.h"

#include <QMdiArea>
#include <QMdiSubWindow>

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
