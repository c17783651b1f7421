#include "KV_ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Space between the header or footer and the body.
constexpr qreal kBandGap = 8;

// The text laid out at a time: some pages of a long table. The first stretch is this long;
// the next ones hold about kStretchPages pages of the text the stretch before held a page
// of, up to kMostStretchBytes: the last page of each is laid out again with the next one.
// A stretch that holds no row a page begins with is laid out again twice as long.
constexpr qint64 kStretchBytes = 48 * 1024;
constexpr qint64 kMostStretchBytes = 1024 * 1024;
constexpr int kStretchPages = 8;

// The stretches kept laid out for painting: the pages around the one shown.
constexpr size_t kLaidStretches = 3;

// The device text is measured on: 96 dots per inch, so that layout does not depend on the
// screen of the machine that prints.
QPaintDevice *layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(KvReportDocument::LayoutDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

// Sans-serif 10 pt unless the template says otherwise. Text that needs no complex shaping
// (Latin, Cyrillic) is laid out without it and without kerning: a fifth of the layout time
// of a long table.
QFont defaultFont()
{
    QFont font(QStringLiteral("Sans Serif"), 10);
    font.setStyleHint(QFont::SansSerif);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}

std::unique_ptr<QTextDocument> newDocument(qreal width)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(layoutDevice());
    doc->setDefaultFont(defaultFont());
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
    doc->setTextWidth(width);
    return doc;
}

} // namespace

KvReportDocument::KvReportDocument(const KvExpandedReport &report, const QPageLayout &layout,
                                   Mode mode)
    : m_headerHtml(report.header)
    , m_footerHtml(report.footer)
    , m_layout(layout)
    , m_mode(mode)
{
    report.readBody([this](const QByteArray &piece) { m_units.feed(piece); });
    m_units.finish();
    layOut();
}

KvReportDocument::~KvReportDocument() = default;

void KvReportDocument::setPageLayout(const QPageLayout &layout)
{
    if (layout.isEquivalentTo(m_layout) && !m_stretches.empty())
        return;
    m_layout = layout;
    layOut();
}

void KvReportDocument::setUpBand(Band &band, const QString &html)
{
    band = Band();
    if (html.trimmed().isEmpty())
        return;
    // Page marks show the widest number while the band is measured.
    band.doc = newDocument(m_width);
    band.doc->setHtml(html);
    for (const QString &mark : {KvExpandedReport::PageMark, KvExpandedReport::PageCountMark}) {
        for (QTextCursor c = band.doc->find(mark); !c.isNull(); c = band.doc->find(mark, c))
            band.marks.append({c.selectionStart(), 1, mark == KvExpandedReport::PageCountMark});
    }
    std::sort(band.marks.begin(), band.marks.end(),
              [](const Mark &a, const Mark &b) { return a.position < b.position; });
    showMarks(band, 9998, 9999);
    band.height = std::ceil(band.doc->size().height()) + kBandGap;
}

void KvReportDocument::showMarks(const Band &band, int page, int pageCount)
{
    int shift = 0;
    for (Mark &mark : band.marks) {
        const QString number = QString::number(mark.pageCount ? pageCount : page + 1);
        mark.position += shift;
        QTextCursor c(band.doc.get());
        c.setPosition(mark.position);
        c.setPosition(mark.position + mark.length, QTextCursor::KeepAnchor);
        if (c.selectedText() == number)
            continue;
        c.insertText(number);
        shift += int(number.size()) - mark.length;
        mark.length = int(number.size());
    }
}

void KvReportDocument::paintBand(QPainter *painter, const Band &band, int page) const
{
    if (!band.doc)
        return;
    showMarks(band, page, pageCount());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = QRectF(0, 0, m_width, band.height);
    band.doc->documentLayout()->draw(painter, context);
}

std::unique_ptr<QTextDocument> KvReportDocument::newBody(int first, int end) const
{
    QByteArray html = m_units.prolog();
    if (first < end && m_units.at(first).kind == KvReportUnits::Row)
        html += m_units.text(m_units.at(first).table);
    for (int unit = first; unit < end; ++unit)
        html += m_units.text(unit);
    // The page size is set before the text goes in, so that the body is laid out once.
    std::unique_ptr<QTextDocument> doc = newDocument(m_width);
    doc->setPageSize(QSizeF(m_width, m_bodyHeight));
    doc->setHtml(QString::fromUtf8(html));
    return doc;
}

namespace {

QList<QTextTable *> topTables(QTextDocument *doc)
{
    QList<QTextTable *> tables;
    for (QTextFrame *frame : doc->rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables.append(table);
    }
    return tables;
}

// Whether the widths of the table's columns are given, so that they do not depend on the
// rows it holds: only such a table is cut into stretches.
bool hasFixedColumns(const QTextTable *table)
{
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    if (widths.size() != table->columns())
        return false;
    return std::none_of(widths.begin(), widths.end(), [](const QTextLength &width) {
        return width.type() == QTextLength::VariableLength;
    });
}

} // namespace

qreal KvReportDocument::rowOffset(QTextDocument *doc, int first, int end, int unit, int *page,
                                  QTextTable **found) const
{
    int table = -1;
    int row = 0;
    if (m_units.at(first).kind == KvReportUnits::Row) {
        table = 0;
        row = m_units.at(m_units.at(first).table).headerRows;
    }
    for (int u = first; u < end; ++u) {
        const KvReportUnits::Unit &at = m_units.at(u);
        if (at.kind == KvReportUnits::TableStart) {
            ++table;
            row = at.headerRows;
        } else if (at.kind == KvReportUnits::Row) {
            if (u == unit)
                break;
            ++row;
        }
    }
    const QList<QTextTable *> tables = topTables(doc);
    if (table < 0 || table >= tables.size() || row >= tables.at(table)->rows())
        return -1;
    if (found)
        *found = tables.at(table);
    const QTextBlock block = tables.at(table)->cellAt(row, 0).firstCursorPosition().block();
    const qreal y = doc->documentLayout()->blockBoundingRect(block).top();
    *page = int(y / m_bodyHeight);
    return y - *page * m_bodyHeight;
}

void KvReportDocument::layOut()
{
    const QRectF area = m_layout.paintRect(QPageLayout::Point);
    m_width = area.width() * LayoutDpi / 72;
    m_height = area.height() * LayoutDpi / 72;

    setUpBand(m_header, m_headerHtml);
    setUpBand(m_footer, m_footerHtml);
    m_bodyHeight = std::max<qreal>(m_height - m_header.height - m_footer.height, 48);

    m_stretches.clear();
    m_pages.clear();
    m_laid.clear();
    const int count = m_units.count();
    qint64 stretchBytes = m_mode == Whole ? std::numeric_limits<qint64>::max() : kStretchBytes;
    qint64 budget = stretchBytes;
    for (int first = 0; first < count;) {
        int end = first;
        for (qint64 bytes = 0; end < count && bytes < budget;)
            bytes += m_units.at(end++).length;
        std::unique_ptr<QTextDocument> doc = newBody(first, end);

        // The last row of the stretch that begins a page, where the next stretch begins:
        // the pages before it are laid out as in the whole body.
        int restart = end;
        int restartPage = doc->pageCount();
        if (end < count) {
            restart = -1;
            for (int unit = end - 1; unit > first && restart < 0; --unit) {
                const KvReportUnits::Unit &at = m_units.at(unit);
                const KvReportUnits::Unit &before = m_units.at(unit - 1);
                if (at.kind != KvReportUnits::Row || before.kind != KvReportUnits::Row ||
                    before.table != at.table)
                    continue;
                int page = 0;
                int pageBefore = 0;
                QTextTable *table = nullptr;
                const qreal offset = rowOffset(doc.get(), first, end, unit, &page, &table);
                if (offset < 0 || rowOffset(doc.get(), first, end, unit - 1, &pageBefore) < 0 ||
                    page == pageBefore || page == 0 || !hasFixedColumns(table))
                    continue;
                // The row opens the next stretch at the same place of its page.
                int probePage = 0;
                const std::unique_ptr<QTextDocument> probe = newBody(unit, unit + 1);
                if (std::abs(rowOffset(probe.get(), unit, unit + 1, unit, &probePage) - offset) >
                        0.01 ||
                    probePage != 0)
                    continue;
                restart = unit;
                restartPage = page;
            }
            if (restart < 0) {
                constexpr qint64 most = std::numeric_limits<qint64>::max();
                budget = budget > most / 2 ? most : budget * 2;
                continue;
            }
            qint64 pagesBytes = 0;
            for (int unit = first; unit < restart; ++unit)
                pagesBytes += m_units.at(unit).length;
            stretchBytes = std::clamp(pagesBytes * (kStretchPages + 1) / restartPage,
                                      kStretchBytes, kMostStretchBytes);
        }
        const int stretch = int(m_stretches.size());
        m_stretches.push_back(
            {first, std::min(restart + 1, end), int(m_pages.size()), restartPage});
        for (int page = 0; page < restartPage; ++page)
            m_pages.push_back({stretch, page});
        // The measured layout paints the same pages: a short report is laid out once, and
        // printing a long one begins with its first stretches ready.
        if (m_laid.size() + 1 < kLaidStretches || restart == end)
            m_laid.push_back({stretch, std::move(doc)});
        first = restart;
        budget = stretchBytes;
    }
}

QTextDocument *KvReportDocument::stretchBody(int stretch) const
{
    for (auto it = m_laid.begin(); it != m_laid.end(); ++it) {
        if (it->stretch == stretch) {
            std::rotate(it, it + 1, m_laid.end());
            return m_laid.back().doc.get();
        }
    }
    const Stretch &s = m_stretches[size_t(stretch)];
    m_laid.push_back({stretch, newBody(s.first, s.end)});
    if (m_laid.size() > kLaidStretches)
        m_laid.erase(m_laid.begin());
    return m_laid.back().doc.get();
}

int KvReportDocument::pageOfPosition(QTextDocument *doc, int position) const
{
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid())
        return 0;
    qreal y = doc->documentLayout()->blockBoundingRect(block).top();
    if (const QTextLayout *layout = block.layout()) {
        const QTextLine line = layout->lineForTextPosition(position - block.position());
        if (line.isValid())
            y += line.y();
    }
    return int(y / m_bodyHeight);
}

QList<KvReportMatch> KvReportDocument::find(const QString &text) const
{
    QList<KvReportMatch> matches;
    if (text.isEmpty())
        return matches;
    for (int stretch = 0; stretch < int(m_stretches.size()); ++stretch) {
        const Stretch &s = m_stretches[size_t(stretch)];
        QTextDocument *doc = stretchBody(stretch);
        // A stretch that begins inside a table repeats its header rows: found on the
        // stretch where the table begins.
        int from = 0;
        if (m_units.at(s.first).kind == KvReportUnits::Row) {
            const QList<QTextTable *> tables = topTables(doc);
            const int headerRows = m_units.at(m_units.at(s.first).table).headerRows;
            if (!tables.isEmpty() && headerRows < tables.first()->rows())
                from = tables.first()->cellAt(headerRows, 0).firstPosition();
        }
        for (QTextCursor c = doc->find(text, from); !c.isNull(); c = doc->find(text, c)) {
            const int page = pageOfPosition(doc, c.selectionStart());
            if (page >= s.pages)
                break; // the next stretch's
            matches.append({s.firstPage + page, c.selectionStart()});
        }
    }
    return matches;
}

QString KvReportDocument::pageText(int page) const
{
    if (page < 0 || page >= int(m_pages.size()))
        return {};
    const Page &p = m_pages[size_t(page)];
    QTextDocument *doc = stretchBody(p.stretch);
    QString text;
    // Line by line: a block at the foot of a page may go on on the next.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const qreal top = doc->documentLayout()->blockBoundingRect(block).top();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (int((top + line.y()) / m_bodyHeight) == p.index)
                text += block.text().mid(line.textStart(), line.textLength()) + QLatin1Char('\n');
        }
    }
    return text;
}

void KvReportDocument::paintPage(QPainter *painter, int page, qreal deviceDpi) const
{
    painter->save();
    const qreal scale = deviceDpi / LayoutDpi;
    painter->scale(scale, scale);

    paintBand(painter, m_header, page);

    if (page >= 0 && page < int(m_pages.size())) {
        const Page &p = m_pages[size_t(page)];
        QTextDocument *doc = stretchBody(p.stretch);
        painter->save();
        painter->translate(0, m_header.height - p.index * m_bodyHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        context.clip = QRectF(0, p.index * m_bodyHeight, m_width, m_bodyHeight);
        if (!m_highlight.isEmpty()) {
            QTextCharFormat found;
            found.setBackground(QColor(255, 200, 60));
            for (QTextCursor c = doc->find(m_highlight); !c.isNull(); c = doc->find(m_highlight, c))
                context.selections.append({c, found});
        }
        painter->setClipRect(context.clip, Qt::IntersectClip);
        doc->documentLayout()->draw(painter, context);
        painter->restore();
    }

    if (m_footer.doc) {
        painter->translate(0, m_height - m_footer.height + kBandGap);
        paintBand(painter, m_footer, page);
    }
    painter->restore();
}

bool KvReportDocument::print(QPagedPaintDevice *device, int first, int last) const
{
    device->setPageLayout(m_layout);
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const int count = pageCount();
    first = std::clamp(first, 0, count - 1);
    last = last < 0 ? count - 1 : std::clamp(last, first, count - 1);
    for (int page = first; page <= last; ++page) {
        if (page > first)
            device->newPage();
        paintPage(&painter, page, device->logicalDpiY());
    }
    return painter.end();
}
