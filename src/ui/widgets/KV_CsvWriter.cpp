/*
 * Each row's values are turned into text per column, quoted where needed, joined with ';', ended
 * with CRLF and encoded as UTF-8. Lines collect in a buffer. Every ProgressEvery rows the buffer
 * goes to a QSaveFile and the progress callback may stop the export. The target file is replaced
 * only by the final commit, so a stop or an error leaves it as it was.
 */
#include "KV_CsvWriter.h"

#include "KV_Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QSaveFile>

namespace {

constexpr int ProgressEvery = 1000;
const QChar Separator(QLatin1Char(';'));

QString quoted(const QString &text)
{
    // Quoting only when a separator, a quote or a line break occurs; inner quotes are doubled, so
    // a"b becomes "a""b".
    if (!text.contains(Separator) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString q = text;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QByteArray line(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &f : fields)
        out << quoted(f);
    return out.join(Separator).toUtf8() + "\r\n";
}

} // namespace

QString CsvValueText(const QVariant &value, const KvExportColumn &column)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.metaType() == QMetaType::fromType<KvDecimal>()) {
        KvDecimal d = value.value<KvDecimal>();
        // The scale is raised to the column's decimals but never lowered: 1.5 with 2 decimals
        // becomes "1,50", while 1.234 stays "1,234".
        if (column.decimals > d.scale())
            d = d.withScale(column.decimals);
        return d.toString().replace(QLatin1Char('.'), QLatin1Char(','));
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        // A date-time in a Date column is written without its time.
        return value.toDateTime().toString(column.kind == KvExportKind::Date
                                               ? QStringLiteral("dd.MM.yyyy")
                                               : QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    default:
        return value.toString();
    }
}

bool WriteCsv(const QString &fileName, const KvExportTable &table, const KvExportProgress &progress,
              QString *error)
{
    // Written whole or not at all: a stopped export keeps what the file held before.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Не удалось создать файл %1").arg(fileName);
        qWarning("csv export of %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
        return false;
    }
    const QList<KvExportColumn> &cols = table.columns;
    // The buffer starts with the UTF-8 byte order mark.
    QByteArray buffer("\xEF\xBB\xBF");
    QStringList upper, lower;
    const bool two = table.twoLevelTitles();
    for (int c = 0; c < cols.size(); ++c) {
        const QString u = cols.at(c).upper;
        // Example: a column with upper "Amount" and lower "Net", next to one with "Amount"/"Tax",
        // gives "Amount","" on the first line and "Net","Tax" on the second. A column without an
        // upper title puts its lower title on the first line.
        const bool first = c == 0 || cols.at(c - 1).upper != u;
        upper << (u.isEmpty() ? cols.at(c).lower : first ? u : QString());
        lower << (u.isEmpty() ? QString() : cols.at(c).lower);
    }
    buffer += line(upper);
    if (two)
        buffer += line(lower);

    KvExportRow row;
    QStringList fields;
    for (int r = 0; r < table.rowCount; ++r) {
        // The row is reset so that values from the previous row cannot carry over when row() fills
        // fewer members.
        row = KvExportRow();
        table.row(r, row);
        fields.clear();
        // A level of 0 or more marks a group row, written as its caption alone.
        if (row.level >= 0) {
            fields << row.caption;
        } else {
            for (int c = 0; c < cols.size(); ++c)
                fields << CsvValueText(c < row.values.size() ? row.values.at(c) : QVariant(),
                                       cols.at(c));
        }
        buffer += line(fields);
        // Every 1000 rows the buffer is written and progress gets the number of rows done; false
        // discards the partial file and leaves *error empty, which tells the caller the export was
        // stopped.
        if ((r + 1) % ProgressEvery == 0) {
            file.write(buffer);
            buffer.clear();
            if (progress && !progress(r + 1)) {
                file.cancelWriting();
                error->clear();
                return false;
            }
        }
    }
    if (!table.totals.isEmpty()) {
        fields.clear();
        for (int c = 0; c < cols.size(); ++c) {
            const QVariant v = c < table.totals.size() ? table.totals.at(c) : QVariant();
            // An empty first total is replaced by the totals caption.
            fields << (v.isNull() && c == 0 ? table.totalsCaption : CsvValueText(v, cols.at(c)));
        }
        buffer += line(fields);
    }
    file.write(buffer);
    // Only a successful commit replaces the target file.
    if (!file.commit()) {
        *error = QStringLiteral("Не удалось записать файл %1").arg(fileName);
        qWarning("csv export of %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
        return false;
    }
    return true;
}
