/*
 * Rows are stored once in m_rows. With a master set, follow() builds a lazy index of stored rows
 * keyed by the raw text of their link value, and points m_shown at the list for the master's
 * current key. Row numbers seen by callers are positions in that list, and storedRow maps them
 * back. appendRow and setMaster drop the index. A change of master key re-picks the list and sends
 * the current row back to 0. Display text comes from a field's formatter, or from the raw text
 * when the field has none.
 */
#include "KV_ReportTable.h"

#include "KV_LIB.h"

#include <cmath>

namespace {

QString groupThousands(const QString &digits)
{
    QString result;
    result.reserve(digits.size() + digits.size() / 3);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A blank goes before each digit whose distance from the end is a multiple of three:
        // "1234567" becomes "1 234 567".
        if (i > 0 && (n - i) % 3 == 0)
            result += QLatin1Char(' ');
        result += digits.at(i);
    }
    return result;
}

const std::vector<int> kNoRows;

} // namespace

KvReportTable::Formatter KvReportTable::number(int decimals)
{
    return [decimals](const QVariant &value) -> QString {
        if (value.isNull())
            return {};
        const KvDecimal v = DecimalFromVariant(value);
        // The absolute value is rounded and grouped so that grouping sees only digits; the sign is
        // added back below.
        const QString text = v.abs().rounded(decimals).toString();
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        const QString whole = point < 0 ? text : text.left(point);
        const QString fraction = point < 0 ? QString() : text.mid(point);
        bool negative = false; // no "-0.00"
        // The minus stays only if the rounded text has a non-zero digit: -0.004 with 2 decimals
        // gives "0.00", not "-0.00".
        for (const QChar c : text)
            negative = negative || (v.sign() < 0 && c >= QLatin1Char('1') && c <= QLatin1Char('9'));
        return (negative ? QStringLiteral("-") : QString()) + groupThousands(whole) + fraction;
    };
}

KvReportTable::Formatter KvReportTable::shortDate()
{
    return [](const QVariant &value) { return FormatShortDate(value.toDate()); };
}

int KvReportTable::addField(const QString &name, Formatter format)
{
    m_fields.append({name, std::move(format)});
    // Lookup is case-insensitive; a repeated name maps to the field added last.
    m_fieldByName.insert(name.toLower(), int(m_fields.size()) - 1);
    return int(m_fields.size()) - 1;
}

void KvReportTable::appendRow(const QVariantList &values)
{
    m_rows.push_back(values);
    // A new row can belong to any master key, so the index and the shown list must be rebuilt on
    // the next read.
    m_indexed = false;
    m_followed = false;
}

void KvReportTable::setMaster(KvReportDataSource *master, const QString &masterField,
                              const QString &linkField)
{
    m_master = master;
    m_masterField = master ? master->fieldIndex(masterField) : -1;
    m_linkField = fieldIndex(linkField);
    m_indexed = false;
    m_followed = false;
}

int KvReportTable::fieldIndex(const QString &name) const
{
    return m_fieldByName.value(name.toLower(), -1);
}

void KvReportTable::follow() const
{
    if (!m_master)
        return;
    if (!m_indexed) {
        m_byLink.clear();
        for (int i = 0, n = int(m_rows.size()); i < n; ++i)
            m_byLink[KvReportRawText(m_rows[size_t(i)].value(m_linkField))].push_back(i);
        m_indexed = true;
        m_followed = false;
    }
    const int masterRow = m_master->currentRow();
    // Without a master row the lookup below finds nothing. An unknown master field gives the empty
    // key, which matches rows whose link text is empty.
    const QString key = masterRow < 0 || m_masterField < 0
                            ? QString()
                            : KvReportRawText(m_master->value(masterRow, m_masterField));
    // Same key as last time: the shown list and the current row are kept.
    if (m_followed && key == m_shownKey)
        return;
    const auto it = masterRow < 0 ? m_byLink.constEnd() : m_byLink.constFind(key);
    // m_shown points into m_byLink or at the shared empty list, so it is never null after follow.
    // A rebuild clears m_followed so that the pointer is re-picked.
    m_shown = it == m_byLink.constEnd() ? &kNoRows : &*it;
    m_shownKey = key;
    m_followed = true;
    m_current = 0;
}

int KvReportTable::storedRow(int row) const
{
    follow();
    // row is not range-checked here; callers must stay below rowCount().
    return m_master ? (*m_shown)[size_t(row)] : row;
}

int KvReportTable::rowCount() const
{
    follow();
    return m_master ? int(m_shown->size()) : int(m_rows.size());
}

int KvReportTable::currentRow() const
{
    // -1 is returned when the table, or the detail's selection, is empty.
    return rowCount() == 0 ? -1 : m_current;
}

void KvReportTable::setCurrentRow(int row)
{
    if (row >= 0 && row < rowCount())
        m_current = row;
}

QVariant KvReportTable::value(int row, int field) const
{
    return m_rows[size_t(storedRow(row))].value(field);
}

QString KvReportTable::displayText(int row, int field) const
{
    return formatValue(field, value(row, field));
}

QString KvReportTable::formatValue(int field, const QVariant &value) const
{
    const Formatter &format = m_fields.at(field).format;
    return format ? format(value) : KvReportRawText(value);
}
