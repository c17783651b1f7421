#pragma once

#include "KV_ReportError.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class KvReportSpool;

class KvReportDataSource;

// Which rows of a dataset a report prints.
enum class KvReportRange {
    AllRows,   // every row the dataset shows
    CurrentRow // the current row alone (the document being printed)
};

// A dataset under the name the template gives it ("frDBDataSetStoreOrder").
struct KvReportDataSet
{
    QString name;
    KvReportDataSource *source = nullptr;
    KvReportRange range = KvReportRange::AllRows;
};

// Called before a named memo prints: text arrives as the memo's content as the template
// rendered it (HTML); a changed text is printed instead, as plain text.
using KvBeforePrintHook = std::function<void(const QString &memoName, QString &text)>;

// A template expanded over its data: the body and the page header and footer, all HTML.
// The header and footer still hold the page marks that each page fills in. The rows of the
// sections outside all others (the long part of a long report) are not in the body: they are
// written to the spool as they are expanded, and a rows mark stands for each section.
struct KvExpandedReport
{
    QString body;
    QString header;
    QString footer;
    std::shared_ptr<KvReportSpool> rows;
    std::vector<qint64> sections; // the spool's text of each rows mark, in order

    // The body with the rows in place of their marks, as UTF-8 in pieces.
    void readBody(const std::function<void(const QByteArray &)> &read) const;
    // The whole body as one string (small reports, tests).
    QString wholeBody() const;

    // Marks in header and footer for the page number and the number of pages.
    static const QString PageMark;
    static const QString PageCountMark;
    // The mark in the body where a section's spooled rows go.
    static const QString RowsMark;
};

// Expands a template's Mustache sections over report datasets, variables and named memos
// (the names a template may use are described in doc/reports.md).
class KvReportExpander
{
public:
    // Limits that keep any template from hanging or exhausting the machine: sections and
    // HTML tables nested deeper are refused with the line (the layout of nested tables
    // doubles in time with each level); an expansion printing more rows or text stops.
    static constexpr int MaxSectionDepth = 64;
    static constexpr int MaxTableDepth = 8;
    static constexpr qint64 MaxRows = 200'000; // about 6,000 pages
    static constexpr qint64 MaxOutputBytes = qint64(64) << 20;

    KvReportExpander(QList<KvReportDataSet> dataSets, QHash<QString, QString> variables,
                     KvBeforePrintHook beforePrint);

    // False, with the fault and its line, when the template cannot be expanded. Every
    // dataset's current row is the same afterwards as before.
    bool expand(const QString &templateText, KvExpandedReport *result, KvReportError *error);

private:
    QList<KvReportDataSet> m_dataSets;
    QHash<QString, QString> m_variables; // lower-case names
    KvBeforePrintHook m_beforePrint;
};
