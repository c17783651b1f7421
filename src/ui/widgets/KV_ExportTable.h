#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// What a list looks like when it leaves the program as a spreadsheet: its columns with
// their titles (upper part shared by neighbours, lower part), the kind of value each holds
// and how it is shown, its rows read one at a time (so a long list is not copied first),
// and a total row. The writers (XLSX, CSV) work from this alone.
enum class KvExportKind { Text, Integer, Decimal, Date, DateTime };

struct KvExportColumn
{
    QString upper; // the shared upper title; empty for a one-level title
    QString lower;
    KvExportKind kind = KvExportKind::Text;
    // Numbers: the decimals always shown and the most shown (-1: as many as the value has);
    // thousands grouped.
    int decimals = -1;
    int maxDecimals = -1;
    bool grouped = false;
    QString dateFormat; // Qt date format of dates and date-times ("dd/MM/yyyy")
    int widthChars = 12;
};

// One row: a group row (level >= 0, caption) before the rows of its group, or a data row
// whose values are those of the columns: KvDecimal, qint64, QDate, QDateTime, QString or
// null. outline: how deep the row sits among the groups (0 outside of any).
struct KvExportRow
{
    int level = -1;
    QString caption;
    QVariantList values;
    int outline = 0;
};

struct KvExportTable
{
    QString title; // the sheet's name
    QList<KvExportColumn> columns;
    int rowCount = 0;
    std::function<void(int row, KvExportRow &out)> row;
    // The total row under the rows: a value per column (null where there is none); empty
    // when the list shows no totals.
    QVariantList totals;
    QString totalsCaption = QStringLiteral("Итого");

    bool twoLevelTitles() const
    {
        for (const KvExportColumn &c : columns)
            if (!c.upper.isEmpty())
                return true;
        return false;
    }
};

// Called every so many rows with the rows written; false stops the writing.
using KvExportProgress = std::function<bool(int done)>;
