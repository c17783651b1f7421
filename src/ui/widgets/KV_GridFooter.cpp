/*
 * Draws a totals row under the grid, giving each grid column whose footer kind is count or sum
 * either the dataset's row count or the formatted sum of the column's field. The texts are worked
 * out lazily by recalc. This happens when text or paintEvent finds them marked dirty by
 * invalidate, and the texts are then kept, keyed by grid column index, until the next invalidate.
 * paintEvent places the cells from the grid's title header, so they sit under their columns
 * whether those scroll or are frozen.
 */
#include "KV_GridFooter.h"

#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_DisplayFormat.h"
#include "KV_GridTitle.h"

#include <QPainter>
#include <QStyleOptionHeader>

TKV_GridFooter::TKV_GridFooter(TKV_DBGridEh *grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("footer"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void TKV_GridFooter::invalidate()
{
    // Only a flag and a repaint happen here, so the dataset's aggregates are queried at most once
    // per invalidate, on the next text or paint.
    m_dirty = true;
    update();
}

QString TKV_GridFooter::text(int column) const
{
    if (m_dirty)
        recalc();
    return m_texts.value(column);
}

QSize TKV_GridFooter::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

void TKV_GridFooter::recalc() const
{
    // Cleared first, so with no dataset or an inactive one every column's text stays empty until
    // the next invalidate.
    m_dirty = false;
    m_texts.clear();
    TKV_ClientDataSet *ds = m_grid->DataSet();
    if (!ds || !ds->Active())
        return;
    const QList<TColumnEh> &columns = m_grid->Columns();
    for (int c = 0; c < columns.size(); ++c) {
        const TColumnEh &col = columns.at(c);
        switch (col.Footer) {
        case fvtNon:
            break;
        case fvtCount:
            m_texts.insert(c, QString::number(ds->RecordCount()));
            break;
        case fvtSum: {
            const QVariant sum = ds->Aggregate(QStringLiteral("SUM"), col.FieldName);
            QString format = col.FooterFormat;
            // The column's own footer format wins; otherwise the field's display format is used,
            // and an empty format when the field is not found either.
            if (format.isEmpty())
                if (KvField *f = ds->FindField(col.FieldName))
                    format = f->DisplayFormat;
            // A null aggregate result is formatted from a default KvDecimal instead of being
            // converted.
            m_texts.insert(c, FormatFloat(format, sum.isNull() ? KvDecimal() : DecimalFromVariant(sum)));
            break;
        }
        }
    }
}

void TKV_GridFooter::paintCell(QPainter &p, int column, const QRect &rect) const
{
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = rect;
    opt.state |= QStyle::State_Sunken;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
    const QString t = text(column);
    if (t.isEmpty())
        return;
    p.setPen(palette().color(QPalette::ButtonText));
    // Sums align right and counts center. Eliding from the left keeps the last digits of a long
    // sum visible, and the 3 and 4 pixel insets add up to the 7 taken from the width.
    const Qt::Alignment align = m_grid->Columns().at(column).Footer == fvtSum
                                    ? Qt::AlignRight | Qt::AlignVCenter
                                    : Qt::AlignCenter;
    p.drawText(rect.adjusted(3, 0, -4, 0), align,
               fontMetrics().elidedText(t, Qt::ElideLeft, rect.width() - 7));
}

void TKV_GridFooter::paintEvent(QPaintEvent *)
{
    if (m_dirty)
        recalc();
    QPainter p(this);
    const TKV_GridTitle *title = m_grid->Title();
    const int frozenWidth = m_grid->frozenWidth();
    // Scrolling columns first, then the frozen ones over them at their fixed places.
    for (int pass = 0; pass < 2; ++pass) {
        for (int v = 0; v < title->count(); ++v) {
            const int c = title->logicalIndex(v);
            if (title->isSectionHidden(c))
                continue;
            // Frozen is decided by visual position: with FrozenCols 2, the first two columns in
            // the title's current order are frozen, whatever their logical indices.
            const bool frozen = v < m_grid->FrozenCols();
            if (frozen != (pass == 1))
                continue;
            // Frozen cells use the section's unscrolled position; scrolling cells use the position
            // shifted by the title's scroll offset.
            const int x = frozen ? title->sectionPosition(c) : title->sectionViewportPosition(c);
            const QRect rect(x, 0, title->sectionSize(c), height());
            // A scrolling cell that ends left of frozenWidth lies fully under the frozen cells,
            // and one that starts past width() is off screen, so both are skipped.
            if (!frozen && (rect.right() < frozenWidth || rect.left() > width()))
                continue;
            paintCell(p, c, rect);
        }
    }
}
