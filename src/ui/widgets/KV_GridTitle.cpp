/*
 * Draws and drives a grid's column title row. Each section splits its caption at "|" into a shared
 * upper part, painted as one band across adjacent visible columns with the same upper text, and a
 * lower part. Sort markers sit in a hash plus a list of marking order; clicks are detected in
 * press/release and turned into marker changes. A mirror title keeps none of its own data: it
 * reads captions, hints, markers and the two-level flag from its source and passes clicks back to
 * it. Marker changes emit markersChanged(), which repaints any mirror.
 */
#include "KV_GridTitle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>
#include <QToolTip>

TKV_GridTitle::TKV_GridTitle(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    // Sections stay clickable for the title's own click handling, but the built-in sort indicator
    // is off because paintSection draws the markers itself.
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignCenter);
    setTextElideMode(Qt::ElideRight);
}

QPair<QString, QString> TKV_GridTitle::splitCaption(const QString &caption)
{
    // Only the first "|" splits: "A|B|C" gives upper "A" and lower "B|C".
    const int bar = caption.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {QString(), caption};
    return {caption.left(bar), caption.mid(bar + 1)};
}

void TKV_GridTitle::setCaption(int logicalIndex, const QString &caption)
{
    // A mirror keeps whatever is stored here, but its caption() reads the source, so captions
    // should be set on the source title.
    m_captions.insert(logicalIndex, caption);
    // Called after every caption change because a single "|" anywhere switches the whole row to
    // two lines.
    updateTwoLevel();
    viewport()->update();
}

void TKV_GridTitle::setMirrorOf(TKV_GridTitle *source)
{
    m_source = source;
    // Only non-quiet marker changes reach the mirror; a quiet change on the source leaves the
    // mirror showing old markers until it repaints for another reason.
    connect(source, &TKV_GridTitle::markersChanged, viewport(), qOverload<>(&QWidget::update));
}

QString TKV_GridTitle::caption(int logicalIndex) const
{
    if (m_source)
        return m_source->caption(logicalIndex);
    // The lookup order is the source title, then an explicit caption, then the model's header
    // data; with no model the result is empty.
    const auto it = m_captions.constFind(logicalIndex);
    if (it != m_captions.constEnd())
        return *it;
    return model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
}

void TKV_GridTitle::setHint(int logicalIndex, const QString &hint)
{
    m_hints.insert(logicalIndex, hint);
}

QString TKV_GridTitle::hint(int logicalIndex) const
{
    if (m_source)
        return m_source->hint(logicalIndex);
    return m_hints.value(logicalIndex);
}

TSortMarkerEh TKV_GridTitle::marker(int logicalIndex) const
{
    if (m_source)
        return m_source->marker(logicalIndex);
    // An unmarked column reads as smNoneEh, so callers never need to check whether the column is
    // present.
    return m_markers.value(logicalIndex, smNoneEh);
}

void TKV_GridTitle::setMarker(int logicalIndex, TSortMarkerEh marker, bool quiet)
{
    if (marker == smNoneEh) {
        m_markers.remove(logicalIndex);
        m_markOrder.removeAll(logicalIndex);
    } else {
        // Appending only for a newly marked column keeps its place in the order when it flips
        // between up and down.
        if (!m_markers.contains(logicalIndex))
            m_markOrder.append(logicalIndex);
        m_markers.insert(logicalIndex, marker);
    }
    viewport()->update();
    if (!quiet)
        Q_EMIT markersChanged();
}

void TKV_GridTitle::clearMarkers(bool quiet)
{
    m_markers.clear();
    m_markOrder.clear();
    viewport()->update();
    if (!quiet)
        Q_EMIT markersChanged();
}

void TKV_GridTitle::updateTwoLevel()
{
    bool two = false;
    // Scans every stored caption; the flag turns off again only when no caption still holds "|".
    for (const QString &c : std::as_const(m_captions))
        two = two || c.contains(QLatin1Char('|'));
    if (two != m_twoLevel) {
        m_twoLevel = two;
        updateGeometry();
        // The parent view is told by a queued call, made by name, to run updateGeometries. The
        // view then re-lays out around the new title height after this call returns.
        if (auto *view = parentWidget())
            QMetaObject::invokeMethod(view, "updateGeometries", Qt::QueuedConnection);
    }
}

QSize TKV_GridTitle::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // Each caption line is the font height plus 8 pixels of padding. A 16-pixel font gives 24, or
    // 48 for a two-level row.
    const int line = fontMetrics().height() + 8;
    size.setHeight(twoLevel() ? 2 * line : line);
    return size;
}

QRect TKV_GridTitle::upperBand(int section, const QRect &sectionRect, const QString &upper) const
{
    // Widen the band over the visible neighbours that share the same upper caption.
    int left = sectionRect.left();
    int right = sectionRect.right();
    // Works in visual order, so moved columns join the band of their new neighbours. Hidden
    // sections are skipped without breaking the run. The walk stops at the first visible neighbour
    // with a different upper caption.
    const int visual = visualIndex(section);
    for (int v = visual - 1; v >= 0; --v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l))
            continue;
        if (splitCaption(caption(l)).first != upper)
            break;
        left -= sectionSize(l);
    }
    for (int v = visual + 1; v < count(); ++v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l))
            continue;
        if (splitCaption(caption(l)).first != upper)
            break;
        right += sectionSize(l);
    }
    // The band covers the top half of the section. For a rect 40 high starting at 0, it runs from
    // 0 to 19, and the lower part starts at 20.
    return QRect(QPoint(left, sectionRect.top()),
                 QPoint(right, sectionRect.top() + sectionRect.height() / 2 - 1));
}

void TKV_GridTitle::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const auto [upper, lower] = splitCaption(caption(logicalIndex));
    painter->save();
    // The upper band is wider than this section, but clipping keeps each section painting only its
    // own slice. The slices of neighbouring sections together show one continuous band with a
    // single centred text.
    painter->setClipRect(rect);

    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    // The style's own sort arrow is suppressed so only the custom triangle below appears.
    opt.sortIndicator = QStyleOptionHeader::None;

    QRect lowerRect = rect;
    if (!upper.isEmpty()) {
        const QRect band = upperBand(logicalIndex, rect, upper);
        QStyleOptionHeader top = opt;
        top.rect = band;
        top.text = upper;
        style()->drawControl(QStyle::CE_Header, &top, painter, this);
        lowerRect.setTop(band.bottom() + 1);
    }
    const TSortMarkerEh mark = marker(logicalIndex);
    // 14 pixels on the right are kept free for the triangle when the column is marked, so the
    // caption never runs under it.
    const int markerSpace = mark == smNoneEh ? 0 : 14;
    QStyleOptionHeader bottom = opt;
    bottom.rect = lowerRect;
    bottom.text = QString();
    style()->drawControl(QStyle::CE_HeaderSection, &bottom, painter, this);
    const QRect textRect = lowerRect.adjusted(3, 0, -3 - markerSpace, 0);
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap,
                      fontMetrics().elidedText(lower, Qt::ElideRight, textRect.width()));

    if (mark != smNoneEh) {
        // A small triangle: pointing up for ascending, down for descending.
        const QPointF c(lowerRect.right() - 9, lowerRect.center().y());
        QPainterPath path;
        if (mark == smUpEh) {
            path.moveTo(c.x() - 4, c.y() + 2.5);
            path.lineTo(c.x() + 4, c.y() + 2.5);
            path.lineTo(c.x(), c.y() - 3);
        } else {
            path.moveTo(c.x() - 4, c.y() - 2.5);
            path.lineTo(c.x() + 4, c.y() - 2.5);
            path.lineTo(c.x(), c.y() + 3);
        }
        path.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::Dark));
        painter->drawPath(path);
        // A mirror takes the marker count and order from its source, because its own marker list
        // stays empty.
        const TKV_GridTitle *owner = m_source ? m_source : this;
        if (owner->m_markOrder.size() > 1) {
            QFont small = font();
            small.setPointSizeF(small.pointSizeF() * 0.7);
            painter->setFont(small);
            painter->setPen(palette().color(QPalette::ButtonText));
            // The rank is drawn in a 12×10 box above the triangle, at 70% of the font size.
            painter->drawText(QRectF(c.x() - 6, lowerRect.top() + 1, 12, 10), Qt::AlignCenter,
                              QString::number(owner->markRank(logicalIndex)));
        }
    }
    painter->restore();
}

void TKV_GridTitle::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    m_pressSection = logicalIndexAt(m_pressPos);
    QHeaderView::mousePressEvent(event);
}

void TKV_GridTitle::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int section = logicalIndexAt(pos);
    // A press and release count as a click only when they happen on the same section, with the
    // left button, and closer together than the drag distance. The cursor must also not be the
    // resize cursor, so drags to move or resize columns never change markers.
    const bool click = event->button() == Qt::LeftButton && section >= 0 &&
                       section == m_pressSection &&
                       (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance() &&
                       cursor().shape() != Qt::SplitHCursor;
    // The base handler runs first, so a column move or resize finishes before any marker is
    // changed.
    QHeaderView::mouseReleaseEvent(event);
    m_pressSection = -1;
    // Whether clicks mark at all is decided by the source's setting when this is a mirror.
    if (click && (m_source ? m_source->m_sortMarking : m_sortMarking))
        titleClicked(section, event->modifiers());
}

int TKV_GridTitle::markRank(int logicalIndex) const
{
    // The place in the sort: marked columns count in column order.
    int rank = 1;
    // The rank comes from column position, not from marking order. With marks on columns at visual
    // positions 1 and 3, the one at 3 shows 2. If a column is moved, the numbers change.
    const int visual = visualIndex(logicalIndex);
    for (int marked : m_markOrder)
        if (marked != logicalIndex && visualIndex(marked) < visual)
            ++rank;
    return rank;
}

void TKV_GridTitle::titleClicked(int logicalIndex, Qt::KeyboardModifiers modifiers)
{
    if (m_source) {
        // A mirror forwards clicks, so the source's markers and its multi-sort setting decide the
        // result.
        m_source->titleClicked(logicalIndex, modifiers);
        return;
    }
    const TSortMarkerEh current = marker(logicalIndex);
    if (m_multiSort && (modifiers & Qt::ControlModifier)) {
        // A Ctrl+click cycles the column through none, up, down and none, and leaves the other
        // markers alone.
        const TSortMarkerEh next = current == smNoneEh ? smUpEh
                                   : current == smUpEh ? smDownEh
                                                       : smNoneEh;
        setMarker(logicalIndex, next);
        return;
    }
    // A plain click drops every other marker without a signal, and setMarker below then emits
    // once. The clicked column shows down if it was up, and up otherwise, including when it was
    // down.
    m_markers.clear();
    m_markOrder.clear();
    setMarker(logicalIndex, current == smUpEh ? smDownEh : smUpEh);
}

bool TKV_GridTitle::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int section = logicalIndexAt(help->pos());
        const QString text = section >= 0 ? hint(section) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // The tooltip event is always handled here. A section without a hint hides any tooltip
        // rather than falling back to the base tooltip.
        return true;
    }
    return QHeaderView::viewportEvent(event);
}
