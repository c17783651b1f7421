#pragma once

#include "KV_ReportExpander.h"
#include "KV_ReportUnits.h"

#include <QList>
#include <QPageLayout>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;
class QTextTable;

// A place in a report where a searched text was found.
struct KvReportMatch
{
    int page = 0;     // 0-based
    int position = 0; // in the text of that page's stretch of the body
};

// A report laid out on pages. The body is kept as units (see KvReportUnits), compressed;
// layout measures a stretch of units at a time as one text document that its layout cuts
// into pages (tables break between rows and repeat their <thead> rows), and keeps only
// where each page's stretch begins. A page is painted from its stretch, laid out again when
// asked for; the few stretches last painted are kept. Each page has the page header above
// and the page footer below, their page marks filled in.
//
// A stretch begins at a table row that a page begins with, so that its layout is the same
// as the one of the whole body: the table is opened again with its header rows, which the
// layout repeats at the top of every page anyway.
//
// Layout works in units of 1/96 inch (a CSS pixel), whatever the device; painting scales to
// the device's resolution.
class KvReportDocument
{
public:
    static constexpr qreal LayoutDpi = 96;

    // Paged: stretch by stretch, as printing and the preview use it. Whole: the body as one
    // stretch, as long as it is; the layout the paged one gives the same pages as.
    enum Mode { Paged, Whole };

    KvReportDocument(const KvExpandedReport &report, const QPageLayout &layout, Mode mode = Paged);
    ~KvReportDocument();
    KvReportDocument(const KvReportDocument &) = delete;
    KvReportDocument &operator=(const KvReportDocument &) = delete;

    // Lays the body out again for other paper or margins.
    void setPageLayout(const QPageLayout &layout);
    QPageLayout pageLayout() const { return m_layout; }
    int pageCount() const { return std::max(1, int(m_pages.size())); }

    // Paints one page (0-based) with the painter's origin at the top-left corner of the
    // printable area, for a device of the given resolution; the highlighted text (any
    // case) is painted with a background.
    void paintPage(QPainter *painter, int page, qreal deviceDpi) const;
    // Paints pages first..last (0-based, inclusive; -1: the last page) on a PDF writer or a
    // printer, after giving it the report's page layout. False when it cannot be painted on.
    bool print(QPagedPaintDevice *device, int first = 0, int last = -1) const;

    // Text painted with a background wherever it is found (any case); empty: none.
    void setHighlight(const QString &text) { m_highlight = text; }
    // Every place of the text (any case) in the body, in page order.
    QList<KvReportMatch> find(const QString &text) const;
    // The plain text of a page's body (without the header and footer).
    QString pageText(int page) const;

private:
    // A page header or footer: laid out once, its page marks rewritten for each page.
    struct Mark
    {
        int position = 0;
        int length = 0;
        bool pageCount = false; // the number of pages, else the page number
    };
    struct Band
    {
        std::unique_ptr<QTextDocument> doc;
        mutable QList<Mark> marks; // in text order, with the length of what they show now
        qreal height = 0;          // with the gap to the body
    };
    // A stretch of units laid out together: the report's pages firstPage... Measured with
    // more units after it; painted up to the row the next stretch begins with, which goes
    // on past the last page as in the whole body (its table is not closed there).
    struct Stretch
    {
        int first = 0; // units [first, end)
        int end = 0;
        int firstPage = 0;
        int pages = 0;
    };
    struct Page
    {
        int stretch = 0;
        int index = 0; // the page in the stretch's layout
    };
    struct Laid
    {
        int stretch = -1;
        std::unique_ptr<QTextDocument> doc;
    };

    void layOut();
    void setUpBand(Band &band, const QString &html);
    void paintBand(QPainter *painter, const Band &band, int page) const;
    static void showMarks(const Band &band, int page, int pageCount);

    std::unique_ptr<QTextDocument> newBody(int first, int end) const;
    QTextDocument *stretchBody(int stretch) const;
    // Where the row unit begins, as the distance from the top of its page in doc, and its
    // table; -1 when it cannot be found there.
    qreal rowOffset(QTextDocument *doc, int first, int end, int unit, int *page,
                    QTextTable **table = nullptr) const;
    int pageOfPosition(QTextDocument *doc, int position) const;

    KvReportUnits m_units;
    QString m_headerHtml;
    QString m_footerHtml;
    QPageLayout m_layout;
    qreal m_width = 0;      // printable width
    qreal m_height = 0;     // printable height
    qreal m_bodyHeight = 0; // body slice of a page
    Band m_header;
    Band m_footer;
    std::vector<Stretch> m_stretches;
    std::vector<Page> m_pages;
    Mode m_mode = Paged;
    QString m_highlight;
    mutable std::vector<Laid> m_laid; // the stretches last painted, the newest last
};
