/*
 * Exports a table to an xlsx workbook through libxlsxwriter. WriteXlsx creates the workbook and
 * one sheet, then uses a SheetWriter for the title rows, each data row and the totals row, in that
 * order. SheetWriter creates shared formats up front and caches number formats by their format
 * string. A progress callback can stop the export, in which case the workbook is freed without
 * being written.
 */
#include "KV_XlsxWriter.h"

#include "KV_Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <xlsxwriter.h>

#include <memory>

namespace {

// The progress callback is called once per 1000 rows, with the count of rows done so far.
constexpr int ProgressEvery = 1000;
// Outline levels above this are clamped, so a row at depth 9 is written at depth 7.
constexpr int MaxOutlineLevel = 7; // the format's deepest outline

struct WorkbookCloser
{
    // As the unique_ptr deleter, this closes the workbook, which writes the file, on any early
    // return that still holds it.
    void operator()(lxw_workbook *wb) const
    {
        if (wb)
            workbook_close(wb);
    }
};

// A sheet name the format accepts: at most 31 characters, none of []:*?/\.
QString sheetName(const QString &title)
{
    // Each forbidden character becomes a space, then the name is cut to 31 characters and trimmed.
    // For example, "Sales: Q1/Q2" becomes "Sales  Q1 Q2". A blank result falls back to the default
    // sheet name.
    QString name = title.trimmed();
    for (QChar &ch : name)
        if (QStringLiteral("[]:*?/\\").contains(ch))
            ch = QLatin1Char(' ');
    name = name.left(31).trimmed();
    return name.isEmpty() ? QStringLiteral("Лист1") : name;
}

class SheetWriter
{
public:
    SheetWriter(lxw_workbook *wb, lxw_worksheet *ws, const KvExportTable &table)
        : m_wb(wb)
        , m_ws(ws)
        , m_table(table)
    {
        // Formats belong to the workbook, so the title, group and total-caption formats are made
        // once per export.
        m_title = workbook_add_format(wb);
        format_set_bold(m_title);
        format_set_align(m_title, LXW_ALIGN_CENTER);
        format_set_align(m_title, LXW_ALIGN_VERTICAL_CENTER);
        format_set_text_wrap(m_title);
        format_set_border(m_title, LXW_BORDER_THIN);
        format_set_bg_color(m_title, 0xE8E8E8);
        m_group = workbook_add_format(wb);
        format_set_bold(m_group);
        // m_cells and m_totals are indexed by column, in step with table.columns.
        for (const KvExportColumn &c : table.columns) {
            m_cells << cellFormat(c, false);
            m_totals << cellFormat(c, true);
        }
        m_totalText = workbook_add_format(wb);
        format_set_bold(m_totalText);
        format_set_top(m_totalText, LXW_BORDER_THIN);
    }

    int writeTitles()
    {
        // Returns the number of title rows, which is also the first data row.
        const QList<KvExportColumn> &cols = m_table.columns;
        const bool two = m_table.twoLevelTitles();
        for (int c = 0; c < cols.size(); ++c)
            worksheet_set_column(m_ws, lxw_col_t(c), lxw_col_t(c), cols.at(c).widthChars, nullptr);
        if (!two) {
            for (int c = 0; c < cols.size(); ++c)
                text(0, c, cols.at(c).lower, m_title);
            return 1;
        }
        // The upper row first, then the merges, then the lower row: the cells of each row
        // are written before the next row's.
        struct Merge
        {
            int firstCol, lastCol, lastRow;
            QString text;
        };
        QList<Merge> merges;
        for (int c = 0; c < cols.size();) {
            const QString upper = cols.at(c).upper;
            if (upper.isEmpty()) {
                text(0, c, cols.at(c).lower, m_title);
                // A column with no upper caption shows its lower caption merged down across both
                // title rows.
                merges.append({c, c, 1, cols.at(c).lower});
                ++c;
                continue;
            }
            int last = c;
            // Only adjacent columns with the same upper text join. If columns B and C share "Sum",
            // row 0 gets one merged "Sum" over B to C, and row 1 shows their own captions.
            while (last + 1 < cols.size() && cols.at(last + 1).upper == upper)
                ++last;
            for (int k = c; k <= last; ++k)
                text(0, k, k == c ? upper : QString(), m_title);
            // A run of one column needs no merge; its single cell already holds the upper text.
            if (last > c)
                merges.append({c, last, 0, upper});
            c = last + 1;
        }
        for (const Merge &m : std::as_const(merges))
            worksheet_merge_range(m_ws, 0, lxw_col_t(m.firstCol), lxw_row_t(m.lastRow),
                                  lxw_col_t(m.lastCol), m.text.toUtf8().constData(), m_title);
        for (int c = 0; c < cols.size(); ++c)
            if (!cols.at(c).upper.isEmpty())
                text(1, c, cols.at(c).lower, m_title);
        return 2;
    }

    void writeRow(int sheetRow, const KvExportRow &row)
    {
        if (row.outline > 0) {
            lxw_row_col_options options{};
            // Outline levels group the rows so the spreadsheet can fold them; level 0 rows are
            // left ungrouped.
            options.level = uint8_t(qMin(row.outline, MaxOutlineLevel));
            worksheet_set_row_opt(m_ws, lxw_row_t(sheetRow), LXW_DEF_ROW_HEIGHT, nullptr,
                                  &options);
        }
        // A group row writes only its caption, in bold, in the first column, and no values.
        if (row.level >= 0) {
            text(sheetRow, 0, row.caption, m_group);
            return;
        }
        // Values beyond the column count are dropped, and missing values are left unwritten.
        for (int c = 0; c < row.values.size() && c < m_cells.size(); ++c)
            value(sheetRow, c, row.values.at(c), m_cells.at(c));
    }

    void writeTotals(int sheetRow)
    {
        const QVariantList &totals = m_table.totals;
        for (int c = 0; c < m_table.columns.size(); ++c) {
            // Each column shows its total if there is one. With no total, column 0 takes the
            // totals caption and other columns get a blank cell with the top border.
            const QVariant v = c < totals.size() ? totals.at(c) : QVariant();
            if (!v.isNull())
                value(sheetRow, c, v, m_totals.at(c));
            else if (c == 0)
                text(sheetRow, 0, m_table.totalsCaption, m_totalText);
            else
                worksheet_write_blank(m_ws, lxw_row_t(sheetRow), lxw_col_t(c), m_totalText);
        }
    }

private:
    lxw_format *cellFormat(const KvExportColumn &c, bool total)
    {
        QString numFormat;
        switch (c.kind) {
        case KvExportKind::Integer:
        case KvExportKind::Decimal:
            numFormat = XlsxNumberFormat(c);
            break;
        case KvExportKind::Date:
        case KvExportKind::DateTime:
            numFormat = XlsxDateFormat(c.dateFormat);
            break;
        case KvExportKind::Text:
            break;
        }
        // The cache key is the number format plus "|t" for totals, so "#,##0.00" and "#,##0.00|t"
        // give two formats. All columns with the same key share one.
        const QString key = numFormat + (total ? QStringLiteral("|t") : QString());
        if (lxw_format *known = m_formats.value(key))
            return known;
        lxw_format *f = workbook_add_format(m_wb);
        if (!numFormat.isEmpty())
            format_set_num_format(f, numFormat.toUtf8().constData());
        if (total) {
            format_set_bold(f);
            format_set_top(f, LXW_BORDER_THIN);
        }
        m_formats.insert(key, f);
        return f;
    }

    void text(int row, int col, const QString &s, lxw_format *f)
    {
        if (s.isEmpty())
            worksheet_write_blank(m_ws, lxw_row_t(row), lxw_col_t(col), f);
        else
            worksheet_write_string(m_ws, lxw_row_t(row), lxw_col_t(col), s.toUtf8().constData(),
                                   f);
    }

    void value(int row, int col, const QVariant &v, lxw_format *f)
    {
        const auto r = lxw_row_t(row);
        const auto c = lxw_col_t(col);
        if (v.isNull()) {
            worksheet_write_blank(m_ws, r, c, f);
        } else if (v.metaType() == QMetaType::fromType<KvDecimal>()) {
            // The file keeps numbers as doubles: the one nearest the exact text, which the
            // writer prints back to the same text for every sum the program keeps.
            worksheet_write_number(m_ws, r, c, v.value<KvDecimal>().toString().toDouble(), f);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            // Integers are written as doubles, which are exact up to 2^53.
            worksheet_write_number(m_ws, r, c, double(v.toLongLong()), f);
        } else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
            // A date without a time is written at midnight. Milliseconds fold into the seconds, so
            // 12:30:05.250 is written with 5.25 seconds.
            const QDateTime dt = v.typeId() == QMetaType::QDate
                                     ? v.toDate().startOfDay()
                                     : v.toDateTime();
            lxw_datetime d{dt.date().year(), dt.date().month(), dt.date().day(),
                           dt.time().hour(), dt.time().minute(),
                           dt.time().second() + dt.time().msec() / 1000.0};
            worksheet_write_datetime(m_ws, r, c, &d, f);
        } else {
            // Any other type, including strings and booleans, goes in as its text, and an empty
            // text becomes a blank cell.
            text(row, col, v.toString(), f);
        }
    }

    lxw_workbook *m_wb;
    lxw_worksheet *m_ws;
    const KvExportTable &m_table;
    lxw_format *m_title = nullptr;
    lxw_format *m_group = nullptr;
    lxw_format *m_totalText = nullptr;
    QList<lxw_format *> m_cells;
    QList<lxw_format *> m_totals;
    QHash<QString, lxw_format *> m_formats;
};

} // namespace

QString XlsxDateFormat(const QString &qtFormat)
{
    // An empty Qt format falls back to day/month/year.
    const QString format = qtFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy") : qtFormat;
    QString out;
    for (int i = 0; i < format.size();) {
        const QChar ch = format.at(i);
        int run = 1;
        // Characters are handled in runs of the same letter, so "yyyy" is one token.
        while (i + run < format.size() && format.at(i + run) == ch)
            ++run;
        const QString token(run, ch);
        if (ch == QLatin1Char('d') || ch == QLatin1Char('y') || ch == QLatin1Char('h') ||
            ch == QLatin1Char('H') || ch == QLatin1Char('s')) {
            out += token.toLower();
        } else if (ch == QLatin1Char('M') || ch == QLatin1Char('m')) {
            // Months and minutes are both "m" in the spreadsheet; it tells them apart by
            // their neighbours (minutes follow hours or precede seconds).
            out += token.toLower();
        } else if (ch == QLatin1Char('\'')) {
            // A quoted literal is copied inside double quotes. An unclosed quote takes the rest of
            // the format as literal.
            const int end = format.indexOf(QLatin1Char('\''), i + 1);
            const QString literal = format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            out += QLatin1Char('"') + literal + QLatin1Char('"');
            i = end < 0 ? format.size() : end + 1;
            continue;
        } else if (ch == QLatin1Char(' ')) {
            out += token;
        } else {
            // Each other character is escaped with a backslash, so "dd.MM.yyyy" becomes
            // "dd\.mm\.yyyy".
            for (int k = 0; k < run; ++k)
                out += QLatin1Char('\\') + ch;
        }
        i += run;
    }
    return out;
}

QString XlsxNumberFormat(const KvExportColumn &column)
{
    // A negative decimals value means no fixed scale: plain numbers show as General, grouped ones
    // with up to ten optional decimals.
    if (column.decimals < 0)
        return column.grouped ? QStringLiteral("#,##0.##########") : QStringLiteral("General");
    QString format = column.grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    // Required decimals become "0" and the extra ones up to maxDecimals become "#". For example,
    // decimals 2, maxDecimals 4 and grouped give "#,##0.00##". A smaller maxDecimals is ignored.
    const int most = qMax(column.decimals, column.maxDecimals);
    if (most > 0)
        format += QLatin1Char('.') + QString(column.decimals, QLatin1Char('0')) +
                  QString(most - column.decimals, QLatin1Char('#'));
    return format;
}

bool WriteXlsx(const QString &fileName, const KvExportTable &table, const KvExportProgress &progress,
               QString *error)
{
    // Options are zero-initialised, so the library defaults apply. error must point to a string,
    // because every failure path writes to it.
    lxw_workbook_options options{};
    const QByteArray path = fileName.toUtf8();
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new_opt(path.constData(), &options));
    if (!wb) {
        *error = QStringLiteral("Не удалось создать файл %1").arg(fileName);
        return false;
    }
    lxw_worksheet *ws =
        workbook_add_worksheet(wb.get(), sheetName(table.title).toUtf8().constData());
    if (!ws) {
        *error = QStringLiteral("Не удалось создать лист книги");
        return false;
    }
    SheetWriter writer(wb.get(), ws, table);
    int sheetRow = writer.writeTitles();
    // The panes freeze below the title rows, so titles stay in view while scrolling.
    worksheet_freeze_panes(ws, lxw_row_t(sheetRow), 0);
    // Group rows stand over their rows.
    worksheet_outline_settings(ws, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);
    KvExportRow row;
    for (int r = 0; r < table.rowCount; ++r, ++sheetRow) {
        // The row is reset before each fill, so fields from the previous row cannot carry over.
        row = KvExportRow();
        table.row(r, row);
        writer.writeRow(sheetRow, row);
        if (progress && (r + 1) % ProgressEvery == 0 && !progress(r + 1)) {
            // Stopped: nothing is written (closing would write the file).
            lxw_workbook_free(wb.release());
            // A stop leaves the error empty, which separates a stop from a failure with a message.
            error->clear();
            return false;
        }
    }
    // The totals row goes directly after the last data row, only when there are totals.
    if (!table.totals.isEmpty())
        writer.writeTotals(sheetRow);
    // The pointer is released first, so the deleter cannot close the workbook a second time.
    // Closing is where the file is actually written, so write errors show up here.
    const lxw_error result = workbook_close(wb.release());
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("Не удалось записать файл %1").arg(fileName);
        qWarning("xlsx export of %s: %s", qPrintable(fileName), lxw_strerror(result));
        return false;
    }
    return true;
}
