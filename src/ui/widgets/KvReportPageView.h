#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>

class KvReportDocument;

// The pages of a report one under another, at a zoom. Only the pages in sight are painted,
// each into a picture kept among the few last shown, so that a report of thousands of pages
// opens and scrolls as fast as a short one.
class KvReportPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit KvReportPageView(QWidget *parent = nullptr);

    // The document is not owned; null shows nothing.
    void setDocument(const KvReportDocument *document);
    int pageCount() const;
    int currentPage() const; // 1-based: the page at the middle of the view
    void setCurrentPage(int page);
    qreal zoomFactor() const { return m_zoom; }
    void zoomIn(qreal factor);
    void zoomOut(qreal factor);
    void fitToWidth();
    void fitInView();
    // Paints the pages again (the document's layout or highlight changed).
    void updatePreview();

Q_SIGNALS:
    void previewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Fit { None, Width, Page };
    QSizeF paperSize() const; // at zoom 1, in pixels of the screen
    QSize pageSize() const;   // at the zoom
    int pitch() const;        // a page and the gap below it
    void applyFit();
    void updateScrollBars();
    const QImage &pageImage(int page);

    const KvReportDocument *m_document = nullptr;
    qreal m_zoom = 1;
    int m_current = 1;     // 1-based
    bool m_moving = false; // scrolling to a page asked for
    Fit m_fit = Fit::Width;
    struct Cached
    {
        int page = -1;
        QImage image;
    };
    QList<Cached> m_cache; // the newest last
};
