/*
 * Draws an ellipsis push button at the right edge of the focused cell and turns a left-button
 * release over it, or Ctrl with Return or Enter, into editButtonClicked() for that cell. paint()
 * and editorEvent() both place the button with buttonRect(), so the spot that reacts to a click is
 * the spot that was drawn. Double clicks on the button are consumed, so they do not start the
 * view's own editing.
 */
#include "KV_EditButtonDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

QRect TEditButtonDelegate::buttonRect(const QRect &cell)
{
    // The button is square and at most 18 pixels wide; in a shorter row it takes the row's full
    // height.
    const int side = qMin(cell.height(), 18);
    // Example: a cell from x 0 to 99 at top 10 with height 24 gives side 18, left 99 - 18 + 1 = 82
    // and top 10 + (24 - 18) / 2 = 13. The button ends exactly on the cell's right edge and is
    // centred vertically.
    return QRect(cell.right() - side + 1, cell.top() + (cell.height() - side) / 2, side, side);
}

void TEditButtonDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // Only the focused cell gets the button; every other cell is painted over its full rect.
    const bool current = option.state & QStyle::State_HasFocus;
    QStyleOptionViewItem opt = option;
    if (current)
        opt.rect.setRight(buttonRect(option.rect).left() - 1);
    QStyledItemDelegate::paint(painter, opt, index);
    if (!current)
        return;
    // The background behind the button, then the button itself.
    painter->fillRect(buttonRect(option.rect), option.palette.brush(QPalette::Base));
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("…");
    // The button is always drawn enabled and raised, because no pressed state is tracked.
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.palette = option.palette;
    const QWidget *widget = option.widget;
    // When the view passes no widget, the application style draws the button.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool TEditButtonDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The hit test does not check focus: a left release inside the button area of any cell emits
    // the signal.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            buttonRect(option.rect).contains(mouse->position().toPoint())) {
            Q_EMIT editButtonClicked(index);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Returning true consumes the double click, so the base delegate and the view's edit
        // triggers never see it.
        if (buttonRect(option.rect).contains(mouse->position().toPoint()))
            return true;
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Both the main Return key and the keypad Enter key count, but only with Ctrl held; a
        // plain Enter goes to the base delegate.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            Q_EMIT editButtonClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
