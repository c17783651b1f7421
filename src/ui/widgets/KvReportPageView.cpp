/*
 * Shows a report's pages one under another in a scroll area, each placed at a fixed pitch of page
 * height plus a 12-pixel gap, so the scroll value alone fixes which pages are in view. Pages are
 * rendered on demand into images kept in a small most-recently-used cache, which updatePreview
 * empties whenever zoom or layout changes. In a fit mode the zoom is recomputed from the viewport
 * on each refresh and resize. The zoom and fit commands remember the current page first and scroll
 * back to it afterwards.
 */
#include "KvReportPageView.h"

#include "KV_ReportDocument.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kGap = 12;
constexpr int kCachedPages = 8;

} // namespace

KvReportPageView::KvReportPageView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // The dark role shows around and between the white pages.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
}

void KvReportPageView::setDocument(const KvReportDocument *document)
{
    m_document = document;
    updatePreview();
}

int KvReportPageView::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

QSizeF KvReportPageView::paperSize() const
{
    if (!m_document)
        return {1, 1};
    const QSizeF points = m_document->pageLayout().fullRect(QPageLayout::Point).size();
    const qreal dpi = logicalDpiY();
    // Points are 1/72 inch: an A4 page of 595 by 842 points at 96 DPI gives about 793 by 1123
    // pixels.
    return points * dpi / 72;
}

QSize KvReportPageView::pageSize() const
{
    return (paperSize() * m_zoom).toSize().expandedTo(QSize(1, 1));
}

int KvReportPageView::pitch() const
{
    return pageSize().height() + kGap;
}

int KvReportPageView::currentPage() const
{
    return pageCount() == 0 ? 0 : std::clamp(m_current, 1, pageCount());
}

void KvReportPageView::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    m_current = std::clamp(page, 1, pageCount());
    // The setValue below triggers scrollContentsBy, which would otherwise recompute m_current from
    // the upper third of the view.
    m_moving = true;
    verticalScrollBar()->setValue((m_current - 1) * pitch());
    m_moving = false;
    emit previewChanged();
}

void KvReportPageView::zoomIn(qreal factor)
{
    const int page = currentPage();
    m_fit = Fit::None;
    // Leaving fit mode stops resizes from overriding the chosen zoom.
    m_zoom = std::min(m_zoom * factor, 8.0);
    updatePreview();
    setCurrentPage(page);
}

void KvReportPageView::zoomOut(qreal factor)
{
    const int page = currentPage();
    m_fit = Fit::None;
    m_zoom = std::max(m_zoom / factor, 0.05);
    updatePreview();
    setCurrentPage(page);
}

void KvReportPageView::fitToWidth()
{
    const int page = currentPage();
    m_fit = Fit::Width;
    updatePreview();
    setCurrentPage(page);
}

void KvReportPageView::fitInView()
{
    const int page = currentPage();
    m_fit = Fit::Page;
    updatePreview();
    setCurrentPage(page);
}

void KvReportPageView::applyFit()
{
    const QSizeF paper = paperSize();
    const qreal width = qreal(viewport()->width() - 2 * kGap) / paper.width();
    const qreal height = qreal(viewport()->height() - 2 * kGap) / paper.height();
    // With 12 pixels of margin on each side, a viewport 817 wide over a paper 793 wide gives zoom
    // 1.0. Fit::None leaves the zoom as it is, and the 0.05 floor keeps a tiny viewport from
    // giving a zero or negative zoom.
    if (m_fit == Fit::Width)
        m_zoom = std::max(width, 0.05);
    else if (m_fit == Fit::Page)
        m_zoom = std::max(std::min(width, height), 0.05);
}

void KvReportPageView::updatePreview()
{
    // The cached images were painted at the old zoom or layout.
    m_cache.clear();
    applyFit();
    updateScrollBars();
    viewport()->update();
    emit previewChanged();
}

void KvReportPageView::updateScrollBars()
{
    const QSize page = pageSize();
    const int height = pageCount() * pitch() + kGap;
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * kGap - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

const QImage &KvReportPageView::pageImage(int page)
{
    for (qsizetype i = 0; i < m_cache.size(); ++i) {
        if (m_cache.at(i).page == page) {
            // A hit moves the entry to the end, so the front is always the least recently used
            // page and the first to be evicted.
            m_cache.move(i, m_cache.size() - 1);
            return m_cache.last().image;
        }
    }
    QImage image(pageSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const qreal dpi = logicalDpiY() * m_zoom;
        const QRectF area = m_document->pageLayout().paintRect(QPageLayout::Point);
        // Moves the origin to the printable area's corner, scaled from points to pixels: a
        // 36-point margin at zoom 1 and 96 DPI becomes 48 pixels.
        painter.translate(area.topLeft() * dpi / 72);
        m_document->paintPage(&painter, page, dpi);
    }
    m_cache.append({page, image});
    if (m_cache.size() > kCachedPages)
        m_cache.removeFirst();
    // The reference holds only until the cache next changes; paintEvent draws it before making the
    // next call.
    return m_cache.last().image;
}

void KvReportPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    if (!m_document)
        return;
    const QSize page = pageSize();
    const int top = verticalScrollBar()->value();
    const int left =
        std::max(kGap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    // With pitch 1135, scroll value 2000 and a viewport 600 high, pages 1 to 2 (0-based) are
    // drawn: (2000-12)/1135 = 1 and 2600/1135 = 2.
    const int first = std::max(0, (top - kGap) / pitch());
    const int last = std::min(pageCount() - 1, (top + viewport()->height()) / pitch());
    for (int i = first; i <= last; ++i) {
        const QPoint at(left, kGap + i * pitch() - top);
        // A black rectangle offset by 3 pixels and then covered by the page leaves a shadow along
        // the right and bottom edges.
        painter.fillRect(QRect(at + QPoint(3, 3), page), Qt::black);
        painter.drawImage(at, pageImage(i));
    }
}

void KvReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Under a fit the zoom depends on the viewport size, so the whole preview is redone and the
    // page kept.
    if (m_fit != Fit::None) {
        const int page = currentPage();
        updatePreview();
        setCurrentPage(page);
    } else {
        updateScrollBars();
    }
}

void KvReportPageView::scrollContentsBy(int, int)
{
    // Scrolled by the user: the page at the upper third of the view.
    if (!m_moving && pageCount() > 0)
        m_current =
            std::clamp((verticalScrollBar()->value() + viewport()->height() / 3) / pitch() + 1, 1,
                       pageCount());
    viewport()->update();
    emit previewChanged();
}
