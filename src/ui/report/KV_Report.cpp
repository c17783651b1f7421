/*
 * Holds a report template as text: it is loaded from a file or set directly, named data sources
 * and string variables are registered, then Prepare expands the template against them into a
 * KvReportDocument laid out by the template's own page setup, and ExportToPdf prints that document
 * to a PDF file. Each failure goes through fail, which records the last error and optionally shows
 * it; LastErrorMessage gives file errors as they are and template errors prefixed with the
 * template's file name.
 */
#include "KV_Report.h"

#include "KV_LIB.h"
#include "KV_ReportDataSource.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>

TKV_Report::TKV_Report() = default;
TKV_Report::~TKV_Report() = default;

bool TKV_Report::LoadFromFile(const QString &fileName)
{
    // Reset before opening, so a failed load leaves no old text and m_loaded false, while
    // m_fileName stays for error messages and the PDF title.
    m_fileName = fileName;
    m_loaded = false;
    m_text.clear();
    QFile file(fileName);
    // The isFile check turns away directories and missing paths before the open is tried.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        fail({0, QStringLiteral("Файл: ") + fileName + QStringLiteral(" не найден"),
              KvReportError::File},
             true);
        return false;
    }
    m_text = QString::fromUtf8(file.readAll());
    m_loaded = true;
    m_error = {};
    return true;
}

bool TKV_Report::SaveToFile(const QString &fileName)
{
    // An empty name writes back to the last loaded or saved file; with neither, the save fails.
    const QString target = fileName.isEmpty() ? m_fileName : fileName;
    QFile file(target);
    if (target.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail({0, QStringLiteral("Не удалось записать файл: ") + target, KvReportError::File}, true);
        return false;
    }
    file.write(m_text.toUtf8());
    if (!file.flush()) {
        fail({0, QStringLiteral("Не удалось записать файл: ") + target, KvReportError::File}, true);
        return false;
    }
    // The file name changes only after a successful write and flush.
    m_fileName = target;
    m_loaded = true;
    return true;
}

void TKV_Report::setTemplateText(const QString &text)
{
    m_text = text;
    // Marks the template loaded without changing m_fileName.
    m_loaded = true;
}

void TKV_Report::addDataSet(const QString &name, KvReportDataSource *source, KvReportRange range)
{
    // Appended in call order; a repeated name adds another entry.
    m_dataSets.append({name, source, range});
}

void TKV_Report::setVariable(const QString &name, const QString &value)
{
    // A repeated name replaces the earlier value.
    m_variables.insert(name, value);
}

KvReportPageSetup TKV_Report::PageSetup() const
{
    return KvReportPageSetup::fromTemplate(m_text);
}

std::unique_ptr<KvReportDocument> TKV_Report::Prepare(bool showErrors)
{
    // Without a template nothing is shown here; the error stays for LastErrorMessage.
    if (!m_loaded) {
        // The missing file was reported when loading.
        if (m_error.isNull())
            m_error = {0, QStringLiteral("Файл: ") + m_fileName + QStringLiteral(" не найден"),
                       KvReportError::File};
        return nullptr;
    }
    KvReportError error;
    const KvReportPageSetup setup = KvReportPageSetup::fromTemplate(m_text, &error);
    KvExpandedReport expanded;
    // Expansion runs only when the page setup parsed, so the first error found is the one
    // reported.
    if (error.isNull()) {
        KvReportExpander expander(m_dataSets, m_variables, OnBeforePrint);
        expander.expand(m_text, &expanded, &error);
    }
    if (!error.isNull()) {
        fail(error, showErrors);
        return nullptr;
    }
    // A successful prepare clears any earlier error.
    m_error = {};
    return std::make_unique<KvReportDocument>(expanded, setup.pageLayout());
}

bool TKV_Report::ExportToPdf(const QString &pdfFileName, bool showErrors)
{
    const std::unique_ptr<KvReportDocument> document = Prepare(showErrors);
    if (!document)
        return false;
    QPdfWriter writer(pdfFileName);
    writer.setCreator(QStringLiteral("Корвель"));
    // The PDF title is the template's file name without its extensions.
    writer.setTitle(QFileInfo(m_fileName).completeBaseName());
    if (!document->print(&writer)) {
        fail({0, QStringLiteral("Не удалось записать файл: ") + pdfFileName, KvReportError::File},
             showErrors);
        return false;
    }
    return true;
}

QString TKV_Report::LastErrorMessage() const
{
    if (m_error.isNull())
        return {};
    if (m_error.kind == KvReportError::File)
        return m_error.text;
    // Template errors: the prefix, the template's file name, a newline, then the error's own
    // description.
    return QStringLiteral("Ошибка в шаблоне отчета ") + m_fileName + QStringLiteral("\n") +
           m_error.describe();
}

void TKV_Report::fail(const KvReportError &error, bool show)
{
    m_error = error;
    // Shown through LastErrorMessage, so the message shown and the one queried later read the
    // same.
    if (show)
        ShowError(LastErrorMessage());
}
