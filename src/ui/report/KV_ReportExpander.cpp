/*
 * Expands a Mustache template over the report's datasets and variables into the HTML of the body,
 * page header and page footer. Each expand call makes one Expansion, and its run checks nesting,
 * parses, rejects names written as values, then renders with itself as the context, so every name
 * goes through get. A dataset name becomes a lambda that renders its section once per row, moving
 * the current row so details follow. Top-level row sections are spooled and left in the body as
 * RowsMark, which readBody later replaces in order.
 */
#include "KV_ReportExpander.h"

#include "KV_LIB.h"
#include "KV_ReportDataSource.h"
#include "KV_ReportSpool.h"

#include <QDateTime>
#include <QRegularExpression>

#include <kainjow/mustache.hpp>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace km = kainjow::mustache;

// One-character marks. The page mark and page count mark are left in the header and footer for the
// laid-out document to fill in per page, and each RowsMark in the body takes the place of one
// spooled rows section.
const QString KvExpandedReport::PageMark = QString(QChar(0xE000));
const QString KvExpandedReport::PageCountMark = QString(QChar(0xE001));
const QString KvExpandedReport::RowsMark = QString(QChar(0xE002));

// Hands the body to read piece by piece: the text before each RowsMark, then that many bytes of
// the spool as the next entry of sections gives, read on from where the previous section ended in
// pieces of at most 64 KiB. With body "A", mark, "B" and sections {100000}, read gets "A", 65536
// spooled bytes, 34464 spooled bytes, then "B". A mark with no spool or no section left is
// dropped.
void KvExpandedReport::readBody(const std::function<void(const QByteArray &)> &read) const
{
    const QByteArray mark = RowsMark.toUtf8();
    const QByteArray text = body.toUtf8();
    qsizetype from = 0;
    qint64 position = 0;
    size_t section = 0;
    for (qsizetype at = text.indexOf(mark); at >= 0; at = text.indexOf(mark, from)) {
        read(text.mid(from, at - from));
        from = at + mark.size();
        if (!rows || section >= sections.size())
            continue;
        constexpr qsizetype piece = 64 * 1024;
        for (qint64 left = sections[section]; left > 0;) {
            const qsizetype take = qsizetype(std::min<qint64>(left, piece));
            read(rows->mid(position, take));
            position += take;
            left -= take;
        }
        ++section;
    }
    read(text.mid(from));
}

// Joins every piece into one string, so the whole report, spooled rows included, is held in memory
// at once.
QString KvExpandedReport::wholeBody() const
{
    QByteArray text;
    readBody([&text](const QByteArray &piece) { text += piece; });
    return QString::fromUtf8(text);
}

namespace {

const QLatin1String kPageHeader("pageheader");
const QLatin1String kPageFooter("pagefooter");

// The Mustache library works on std::string in UTF-8; the sizes are passed explicitly in both
// directions.
std::string utf8(const QString &s)
{
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString fromUtf8(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

int lineAt(const std::string &text, size_t position)
{
    position = std::min(position, text.size());
    int line = 1;
    for (size_t i = 0; i < position; ++i) {
        if (text[i] == '\n')
            ++line;
    }
    return line;
}

// The parser's fault ("Unclosed section \"x\" at 120") in the users' words, with its line.
KvReportError parseError(const std::string &message, const std::string &text)
{
    static const QRegularExpression re(QStringLiteral("^(.*) at (\\d+)$"));
    const QRegularExpressionMatch m = re.match(fromUtf8(message));
    KvReportError error;
    if (!m.hasMatch()) {
        error.text = fromUtf8(message);
        return error;
    }
    const QString what = m.captured(1);
    error.line = lineAt(text, size_t(m.captured(2).toULongLong()));
    static const QRegularExpression named(QStringLiteral("^(Unclosed|Unopened) section \"(.*)\"$"));
    const QRegularExpressionMatch n = named.match(what);
    if (n.hasMatch() && n.captured(1) == QLatin1String("Unclosed"))
        error.text = QStringLiteral("секция \"%1\" не закрыта").arg(n.captured(2));
    else if (n.hasMatch())
        error.text =
            QStringLiteral("секция \"%1\" закрывается, но не была открыта").arg(n.captured(2));
    else if (what.startsWith(QLatin1String("Unclosed tag")))
        error.text = QStringLiteral("тег не закрыт (нет \"}}\")");
    else if (what.startsWith(QLatin1String("Invalid set delimiter")))
        error.text = QStringLiteral("неверная смена разделителей");
    else
        error.text = what;
    return error;
}

// The first place where Mustache sections or HTML tables nest past their limit.
KvReportError nestingFault(const QString &text)
{
    // The line of a position is the number of newlines before it plus one.
    const auto at = [&text](qsizetype position, const QString &what) {
        return KvReportError{int(text.left(position).count(QLatin1Char('\n'))) + 1, what};
    };
    int depth = 0;
    // Walks every {{ tag; a triple {{{...}}} tag never opens or closes a section. A closing tag at
    // depth 0 is ignored here and left to the parser.
    for (qsizetype open = text.indexOf(QLatin1String("{{")); open >= 0;) {
        const bool triple = text.mid(open + 2, 1) == QLatin1String("{");
        const qsizetype close =
            text.indexOf(triple ? QLatin1String("}}}") : QLatin1String("}}"), open + 2);
        if (close < 0)
            break; // the parser reports the unclosed tag
        const QString tag = text.mid(open + 2, close - open - 2).trimmed();
        const QChar kind = tag.isEmpty() ? QChar() : tag.at(0);
        if (!triple && (kind == QLatin1Char('#') || kind == QLatin1Char('^'))) {
            if (++depth > KvReportExpander::MaxSectionDepth)
                return at(open, QStringLiteral("секции вложены глубже %1 уровней")
                                    .arg(KvReportExpander::MaxSectionDepth));
        } else if (!triple && kind == QLatin1Char('/') && depth > 0) {
            --depth;
        }
        open = text.indexOf(QLatin1String("{{"), close);
    }
    // HTML tables are counted on their own over the whole text, inside sections or not, and an
    // extra closing tag never takes the depth below 0. For "<table><td><table>" the depth reaches
    // 2 at the second tag.
    static const QRegularExpression table(QStringLiteral("<\\s*(/?)\\s*table\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    depth = 0;
    for (auto it = table.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.capturedView(1).isEmpty()) {
            depth = std::max(depth - 1, 0);
        } else if (++depth > KvReportExpander::MaxTableDepth) {
            return at(m.capturedStart(), QStringLiteral("таблицы вложены глубже %1 уровней")
                                             .arg(KvReportExpander::MaxTableDepth));
        }
    }
    return {};
}

// Plain text as HTML, escaped and with each newline as a line break; used for memo text the hook
// changed.
QString plainToHtml(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br/>"));
}

// A dataset while the report expands: its definition and its fields by lower-case name.
struct DataSetState
{
    const KvReportDataSet *def = nullptr;
    QHash<QString, int> fields;
    bool indexed = false;

    // Builds the name index on the first lookup. When two fields share a lower-case name, the
    // later one replaces the earlier and so wins.
    int field(const QString &lowerName)
    {
        if (!indexed) {
            for (int i = 0, n = def->source->fieldCount(); i < n; ++i)
                fields.insert(def->source->fieldName(i).toLower(), i);
            indexed = true;
        }
        return fields.value(lowerName, -1);
    }
    // The rows the report prints: [first, first + count).
    int first() const
    {
        // Read at each call, so for a detail dataset the rows follow its master's current row as
        // it moves. CurrentRow prints the one current row, or no rows when the current row is -1.
        return def->range == KvReportRange::CurrentRow ? def->source->currentRow() : 0;
    }
    int count() const
    {
        if (def->range == KvReportRange::CurrentRow)
            return def->source->currentRow() < 0 ? 0 : 1;
        return def->source->rowCount();
    }
};

// One expansion: the context the Mustache renderer looks names up in. Frames are the
// sections being printed, innermost last: a row of a dataset, or a section over a plain
// value. Values looked up while a row prints live until the next row.
class Expansion final : public km::basic_context<std::string>
{
public:
    Expansion(const QList<KvReportDataSet> &dataSets, const QHash<QString, QString> &variables,
              const KvBeforePrintHook &beforePrint);

    bool run(const std::string &text, KvExpandedReport *result, KvReportError *error);

    // Called by the renderer for a section over a plain value; such frames never keep looked-up
    // values.
    void push(const km::data *data) override
    {
        auto frame = std::make_unique<Frame>();
        frame->data = data;
        m_frames.push_back(std::move(frame));
    }
    void pop() override { m_frames.pop_back(); }
    const km::data *get(const std::string &name) const override;
    // No partial is ever found.
    const km::data *get_partial(const std::string &) const override { return nullptr; }

private:
    // A frame has data set for a section over a plain value, dataSet set for a printing row, and
    // neither for the root.
    struct Frame
    {
        const km::data *data = nullptr;  // a section over a plain value
        DataSetState *dataSet = nullptr; // a row of a dataset
        int row = -1;
        int line = 0;
        // A deque, so that pointers to kept values stay valid as more are appended while the row
        // prints.
        std::deque<km::data> values; // rows and the root keep their looked-up values
    };

    const km::data *keep(km::data value) const;
    const km::data *text(const QString &s) const;
    const km::data *fieldValue(DataSetState &ds, int row, int field, bool raw) const;
    const km::data *dotted(const QString &name) const;
    const km::data *lambda(const std::string &key, km::lambda2 function) const;
    const km::data *dataSetSection(DataSetState &ds) const;

    std::string renderRows(DataSetState &ds, const std::string &text);
    std::string renderMemo(const QString &name, const std::string &text);
    std::string renderNested(const std::string &text);
    void fail(const QString &text);
    bool spend(qint64 rows, qint64 bytes);
    KvReportError misusedName(const std::string &text) const;
    void restoreRows(const std::vector<int> &saved);

    std::vector<std::unique_ptr<Frame>> m_frames;
    std::vector<std::unique_ptr<DataSetState>> m_dataSets;
    QHash<QString, DataSetState *> m_dataSetByName;
    const QHash<QString, QString> &m_variables;
    const KvBeforePrintHook &m_beforePrint;
    // A std::map, so the data returned for a key keeps its address. The function made first for a
    // key is reused for the rest of the expansion.
    mutable std::map<std::string, km::data> m_lambdas;
    std::string m_headerText;
    std::string m_footerText;
    bool m_hasHeader = false;
    bool m_hasFooter = false;
    bool m_pageBand = false; // expanding the page header or footer
    QString m_error;
    // The work done so far: rows printed, and text made by sections (a nested section's
    // text counts again in each section around it).
    qint64 m_rows = 0;
    qint64 m_bytes = 0;
    int m_inside = 0;                     // sections of rows or memos being expanded
    KvExpandedReport *m_result = nullptr; // where rows are spooled while the body expands
};

Expansion::Expansion(const QList<KvReportDataSet> &dataSets,
                     const QHash<QString, QString> &variables, const KvBeforePrintHook &beforePrint)
    : m_variables(variables)
    , m_beforePrint(beforePrint)
{
    // Datasets without a source are left out. Names are keyed in lower case, so a later dataset of
    // the same name hides an earlier one from lookup, while both still get their rows saved and
    // restored. def points into the expander's list, which outlives this expansion.
    for (const KvReportDataSet &def : dataSets) {
        if (!def.source)
            continue;
        auto state = std::make_unique<DataSetState>();
        state->def = &def;
        m_dataSetByName.insert(def.name.toLower(), state.get());
        m_dataSets.push_back(std::move(state));
    }
    // The root has neither data nor dataset, so keep always finds a frame to hold values in.
    m_frames.push_back(std::make_unique<Frame>()); // the root
}

// Values kept in a row frame are freed when the next row begins, because renderRows clears them. A
// returned pointer therefore holds only while that row renders.
const km::data *Expansion::keep(km::data value) const
{
    // The innermost row (or the root) keeps the value while it prints.
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        if (!(*it)->data) {
            (*it)->values.push_back(std::move(value));
            return &(*it)->values.back();
        }
    }
    Q_UNREACHABLE();
}

// Empty texts are false, so that {{#FIELD}}...{{/FIELD}} prints only for a value.
const km::data *Expansion::text(const QString &s) const
{
    return s.isEmpty() ? keep(km::data(false)) : keep(km::data(utf8(s)));
}

const km::data *Expansion::fieldValue(DataSetState &ds, int row, int field, bool raw) const
{
    // A dataset with no current row (-1) gives false, so sections over its fields print nothing.
    if (row < 0)
        return keep(km::data(false));
    KvReportDataSource *source = ds.def->source;
    return text(raw ? KvReportRawText(source->value(row, field)) : source->displayText(row, field));
}

const km::data *Expansion::lambda(const std::string &key, km::lambda2 function) const
{
    auto it = m_lambdas.find(key);
    if (it == m_lambdas.end())
        it = m_lambdas.emplace(key, km::data(function)).first;
    return &it->second;
}

const km::data *Expansion::dataSetSection(DataSetState &ds) const
{
    if (ds.count() == 0)
        return keep(km::data(false)); // {{^name}} prints for no rows
    // get is const by the renderer's interface, while rendering rows changes state. The lambda for
    // a dataset name is made once and gets the section's unrendered text each time the section is
    // met.
    auto *self = const_cast<Expansion *>(this);
    return lambda("ds:" + utf8(ds.def->name.toLower()),
                  [self, &ds](const std::string &text, const km::renderer &) {
                      return self->renderRows(ds, text);
                  });
}

const km::data *Expansion::get(const std::string &name) const
{
    // {{.}} is the innermost frame's plain value; in a row frame that is null, so it prints
    // nothing there.
    if (name == ".") {
        const Frame &inner = *m_frames.back();
        return inner.data;
    }
    const QString lower = fromUtf8(name).toLower();

    // Frames are searched from the innermost out. An object section answers only to its exact
    // name; a row frame answers to its fields without regard to case, then to FIELD.raw, then to
    // line (the row's 1-based number in its section). A field named line hides the row number, and
    // fields of outer rows are seen from inner sections unless an inner row has a field of that
    // name.
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        Frame &frame = **it;
        if (frame.data) {
            if (frame.data->is_object()) {
                if (const km::data *v = frame.data->get(name))
                    return v;
            }
            continue;
        }
        if (!frame.dataSet)
            continue;
        int field = frame.dataSet->field(lower);
        if (field >= 0)
            return fieldValue(*frame.dataSet, frame.row, field, false);
        if (lower.endsWith(QLatin1String(".raw"))) {
            field = frame.dataSet->field(lower.chopped(4));
            if (field >= 0)
                return fieldValue(*frame.dataSet, frame.row, field, true);
        }
        if (lower == QLatin1String("line"))
            return text(QString::number(frame.line));
    }

    // A dotted name that no frame answered goes to dotted, so bands, variables and datasets are
    // never matched by a name with a dot.
    if (lower.contains(QLatin1Char('.')))
        return dotted(fromUtf8(name));

    auto *self = const_cast<Expansion *>(this);
    if (lower == kPageHeader || lower == kPageFooter) {
        const bool header = lower == kPageHeader;
        // The band's section renders nothing in the body. Only the first such section's unrendered
        // text is kept, to be rendered once in run after the body; while the bands themselves
        // render, the section is ignored.
        return lambda(utf8(lower), [self, header](const std::string &text, const km::renderer &) {
            bool &has = header ? self->m_hasHeader : self->m_hasFooter;
            if (!has && !self->m_pageBand) {
                (header ? self->m_headerText : self->m_footerText) = text;
                has = true;
            }
            return std::string();
        });
    }
    // Page numbers exist only inside the bands; in the body the name is not found.
    if (lower == QLatin1String("page"))
        return m_pageBand ? text(KvExpandedReport::PageMark) : nullptr;
    if (lower == QLatin1String("totalpages"))
        return m_pageBand ? text(KvExpandedReport::PageCountMark) : nullptr;

    // Variables come before date, time and datasets, so a variable named date, or named like a
    // dataset, takes its place.
    const auto variable = m_variables.constFind(lower);
    if (variable != m_variables.constEnd())
        return text(*variable);
    if (lower == QLatin1String("date"))
        return text(FormatShortDate(QDate::currentDate()));
    if (lower == QLatin1String("time"))
        return text(QTime::currentTime().toString(QStringLiteral("hh:mm")));

    if (DataSetState *ds = m_dataSetByName.value(lower))
        return dataSetSection(*ds);
    return nullptr;
}

// memo.NAME, sum.DATASET.FIELD[.raw], count.DATASET, DATASET.FIELD, DATASET.FIELD.raw
const km::data *Expansion::dotted(const QString &name) const
{
    // Parts are compared in lower case. For memo, the hook gets everything after the first dot as
    // the template writes it, but the lambda is keyed in lower case, so a later spelling of the
    // same memo reuses the first one's name.
    const QStringList parts = name.toLower().split(QLatin1Char('.'));
    auto *self = const_cast<Expansion *>(this);
    if (parts.size() == 2 && parts[0] == QLatin1String("memo")) {
        const QString memo = name.section(QLatin1Char('.'), 1); // as the template writes it
        return lambda("memo:" + utf8(parts[1]),
                      [self, memo](const std::string &text, const km::renderer &) {
                          return self->renderMemo(memo, text);
                      });
    }
    const bool rawSum = parts.size() == 4 && parts[3] == QLatin1String("raw");
    // Sums the raw values of the rows the dataset prints, skipping nulls, without moving the
    // current row; for example 1.5, null and 2.25 give a total of 3.75.
    if ((parts.size() == 3 || rawSum) && parts[0] == QLatin1String("sum")) {
        DataSetState *ds = m_dataSetByName.value(parts[1]);
        const int field = ds ? ds->field(parts[2]) : -1;
        if (field < 0)
            return nullptr;
        KvDecimal sum;
        for (int row = ds->first(), end = row + ds->count(); row < end; ++row) {
            const QVariant v = ds->def->source->value(row, field);
            if (!v.isNull())
                sum += DecimalFromVariant(v);
        }
        // .raw: the exact total with its decimals, as the rows' .raw print theirs
        if (rawSum)
            return text(sum.toString());
        return text(ds->def->source->formatValue(field, QVariant::fromValue(sum)));
    }
    if (parts.size() == 2 && parts[0] == QLatin1String("count")) {
        if (DataSetState *ds = m_dataSetByName.value(parts[1]))
            return keep(km::data(utf8(QString::number(ds->count()))));
        return nullptr;
    }
    // DATASET.FIELD reads the dataset's current row, which inside that dataset's own section is
    // the row printing. More parts, or a third part other than raw, are unknown.
    DataSetState *ds = m_dataSetByName.value(parts[0]);
    if (!ds || parts.size() > 3 || (parts.size() == 3 && parts[2] != QLatin1String("raw")))
        return nullptr;
    const int field = ds->field(parts[1]);
    if (field < 0)
        return nullptr;
    return fieldValue(*ds, ds->def->source->currentRow(), field, parts.size() == 3);
}

std::string Expansion::renderRows(DataSetState &ds, const std::string &text)
{
    // After a fault, nothing more renders.
    if (!m_error.isEmpty())
        return {};
    // The section's text is parsed again each time the lambda is called, for example once per row
    // of an enclosing section.
    km::mustache section(text);
    if (!section.is_valid()) {
        fail(fromUtf8(section.error_message()));
        return {};
    }
    KvReportDataSource *source = ds.def->source;
    const int first = ds.first();
    const int count = ds.count();
    std::string out;
    // Outside all other sections the rows go to the spool as they are made; rows that show
    // nothing stay in place.
    const bool spool = m_inside == 0 && m_result;
    bool spooled = false;
    qint64 spooledBytes = 0;
    ++m_inside;
    m_frames.push_back(std::make_unique<Frame>());
    Frame &frame = *m_frames.back();
    frame.dataSet = &ds;
    for (int i = 0; i < count && m_error.isEmpty(); ++i) {
        if (!spend(1, 0))
            break;
        frame.row = first + i;
        frame.line = i + 1;
        frame.values.clear();
        // Moving the current row makes detail datasets show this row's rows; the move is skipped
        // when the row is already current.
        if (source->currentRow() != frame.row)
            source->setCurrentRow(frame.row);
        // Renders with this expansion as the context, so nested names and sections come back
        // through get and may recurse here.
        const std::string row = section.render(*this);
        if (!section.is_valid())
            fail(fromUtf8(section.error_message()));
        // Output is counted per row after rendering, and a row that passes the limit is dropped.
        if (!spend(0, qint64(row.size())))
            break;
        out += row;
        // Leading blank rows stay in out. Once a row shows something, everything gathered so far
        // is spooled, and so is every later row, blank or not.
        if (spool && (spooled || out.find_first_not_of(" \t\r\n") != std::string::npos)) {
            spooled = true;
            m_result->rows->append(out.data(), qsizetype(out.size()));
            spooledBytes += qint64(out.size());
            out.clear();
        }
    }
    m_frames.pop_back();
    --m_inside;
    // When no row was spooled, the text goes inline where the section stood.
    if (!spooled)
        return out;
    // Byte counts are pushed in the order sections render, which is the order in which readBody
    // meets the marks.
    m_result->sections.push_back(spooledBytes);
    return utf8(KvExpandedReport::RowsMark);
}

std::string Expansion::renderNested(const std::string &text)
{
    // Each nested render counts as a row, so band and memo renders also run against MaxRows.
    if (!spend(1, 0))
        return {};
    km::mustache part(text);
    // Raising m_inside keeps row sections inside from spooling, so the whole text comes back here:
    // the hook sees all of it, and bands hold no RowsMark.
    ++m_inside;
    std::string out = part.is_valid() ? part.render(*this) : std::string();
    --m_inside;
    if (!part.is_valid())
        fail(fromUtf8(part.error_message()));
    return spend(0, qint64(out.size())) ? out : std::string();
}

std::string Expansion::renderMemo(const QString &name, const std::string &text)
{
    if (!m_error.isEmpty())
        return {};
    std::string rendered = renderNested(text);
    if (!m_beforePrint)
        return rendered;
    const QString before = fromUtf8(rendered);
    QString after = before;
    m_beforePrint(name, after);
    // Unchanged text keeps the rendered HTML. Changed text is taken as plain, so a hook result of
    // "a<b" becomes "a&lt;b".
    return after == before ? rendered : utf8(plainToHtml(after));
}

void Expansion::fail(const QString &text)
{
    // Only the first fault is kept, and an empty message gets a generic one.
    if (m_error.isEmpty())
        m_error = text.isEmpty() ? QStringLiteral("ошибка шаблона") : text;
}

// Counts work done; false, with the fault, once the expansion has done too much.
bool Expansion::spend(qint64 rows, qint64 bytes)
{
    m_rows += rows;
    m_bytes += bytes;
    // Rows are checked before bytes. Once m_error is set, every later call returns false, which
    // stops every loop. The size message gives the limit in MiB by shifting out 20 bits.
    if (m_rows > KvReportExpander::MaxRows)
        fail(QStringLiteral("отчёт выводит больше %1 строк данных; проверьте вложенные секции")
                 .arg(KvReportExpander::MaxRows));
    else if (m_bytes > KvReportExpander::MaxOutputBytes)
        fail(QStringLiteral("текст отчёта больше %1 МБ; проверьте вложенные секции")
                 .arg(KvReportExpander::MaxOutputBytes >> 20));
    return m_error.isEmpty();
}

// A dataset, memo or page band written as a value ({{name}}) where a section belongs.
KvReportError Expansion::misusedName(const std::string &text) const
{
    // Finds {{name}} or {{{name}}} tags whose first character marks no section, comment, partial,
    // delimiter change or unescaped value.
    static const QRegularExpression tag(
        QStringLiteral("\\{\\{\\{?\\s*([^#^/!>=&{}\\s][^}]*?)\\s*\\}"));
    const QString q = fromUtf8(text);
    auto it = tag.globalMatch(q);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1).toLower();
        const bool band = name == kPageHeader || name == kPageFooter;
        const bool memo = name.startsWith(QLatin1String("memo.")) && name.count('.') == 1;
        // Only a page band, a memo.NAME with one dot or a dataset name counts as misused. The
        // first such tag is reported with its 1-based line.
        if (!band && !memo && !m_dataSetByName.contains(name))
            continue;
        KvReportError error;
        error.line = int(q.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
        error.text =
            QStringLiteral("\"%1\" выводится секцией {{#%1}}...{{/%1}}").arg(m.captured(1));
        return error;
    }
    return {};
}

void Expansion::restoreRows(const std::vector<int> &saved)
{
    for (size_t i = 0; i < m_dataSets.size(); ++i) {
        KvReportDataSource *source = m_dataSets[i]->def->source;
        // saved has one entry per dataset, in the order of m_dataSets, filled in run. A dataset
        // that had no current row (-1) is left where it is.
        if (saved[i] >= 0 && source->currentRow() != saved[i])
            source->setCurrentRow(saved[i]);
    }
}

bool Expansion::run(const std::string &text, KvExpandedReport *result, KvReportError *error)
{
    // Before the parser: its work grows with the square of the nesting of sections.
    *error = nestingFault(fromUtf8(text));
    if (!error->isNull())
        return false;
    km::mustache body(text);
    if (!body.is_valid()) {
        *error = parseError(body.error_message(), text);
        return false;
    }
    *error = misusedName(text);
    if (!error->isNull())
        return false;

    // Current rows are saved and beginReport is called for every dataset before rendering, and
    // endReport is called later for each, on failure too.
    std::vector<int> saved;
    for (const auto &ds : m_dataSets) {
        saved.push_back(ds->def->source->currentRow());
        ds->def->source->beginReport();
    }
    // Each run gets a fresh spool and section list. Rows are appended to the spool only while
    // m_result is set, during the body render.
    result->rows = std::make_shared<KvReportSpool>();
    result->sections.clear();
    m_result = result;
    std::string html = body.render(*this);
    m_result = nullptr;
    result->rows->flush();
    if (!body.is_valid())
        fail(fromUtf8(body.error_message()));
    restoreRows(saved);

    // The bands print on every page with the rows current as the report began.
    m_pageBand = true;
    std::string header = m_hasHeader && m_error.isEmpty() ? renderNested(m_headerText) : "";
    std::string footer = m_hasFooter && m_error.isEmpty() ? renderNested(m_footerText) : "";
    m_pageBand = false;
    // Restored again, because rendering the bands can move current rows.
    restoreRows(saved);
    for (const auto &ds : m_dataSets)
        ds->def->source->endReport();

    // Render faults have no position, so the line is 0.
    if (!m_error.isEmpty()) {
        error->line = 0;
        error->text = m_error;
        return false;
    }
    result->body = fromUtf8(html);
    result->header = fromUtf8(header);
    result->footer = fromUtf8(footer);
    return true;
}

} // namespace

KvReportExpander::KvReportExpander(QList<KvReportDataSet> dataSets,
                                   QHash<QString, QString> variables, KvBeforePrintHook beforePrint)
    : m_dataSets(std::move(dataSets))
    , m_beforePrint(std::move(beforePrint))
{
    // Variable names are stored in lower case to match get. Two names that differ only in case
    // collapse into one, and whichever QHash iterates last wins.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        m_variables.insert(it.key().toLower(), it.value());
}

bool KvReportExpander::expand(const QString &templateText, KvExpandedReport *result,
                              KvReportError *error)
{
    // A new Expansion per call, so lambdas, counters, captured bands and the first fault start
    // afresh. It refers to this expander's datasets, variables and hook, which outlive it.
    Expansion expansion(m_dataSets, m_variables, m_beforePrint);
    return expansion.run(utf8(templateText), result, error);
}
