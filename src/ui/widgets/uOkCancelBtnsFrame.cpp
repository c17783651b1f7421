/*
 * Lays out two push buttons at the frame's right edge. Their clicks become signals, and then the
 * enclosing window closes with an accepted or rejected result. The constructor creates and wires
 * the buttons and places them once, and each resize places them again, so placeButtons holds all
 * the button geometry. sizeHint reports the width both buttons need.
 */
#include "uOkCancelBtnsFrame.h"

#include "uModalResult.h"

#include <QPushButton>

TOkCancelBtnsFrame::TOkCancelBtnsFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("OkCancelBtnsFrame"));
    m_ok = new QPushButton(QStringLiteral("Готово"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // The signal goes out before CloseWithResult, so its receivers run while the window is still
    // open.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        Q_EMIT okClicked();
        CloseWithResult(this, QDialog::Accepted);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        Q_EMIT cancelClicked();
        CloseWithResult(this, QDialog::Rejected);
    });
    // Eight pixels above the OK button's height leave room around the buttons, which placeButtons
    // centres vertically.
    setMinimumHeight(m_ok->sizeHint().height() + 8);
    placeButtons();
}

QSize TOkCancelBtnsFrame::sizeHint() const
{
    // The width is the two hinted button widths plus 15 pixels for the gaps.
    const int w = m_ok->sizeHint().width() + m_cancel->sizeHint().width() + 15;
    return {w, m_ok->sizeHint().height() + 8};
}

void TOkCancelBtnsFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeButtons();
}

void TOkCancelBtnsFrame::placeButtons()
{
    // Each button is at least 75 pixels wide: a hint of 60 gives 75, and a hint of 90 stays 90.
    const QSize okSize(qMax(75, m_ok->sizeHint().width()), m_ok->sizeHint().height());
    const QSize cancelSize(qMax(75, m_cancel->sizeHint().width()), m_cancel->sizeHint().height());
    // Both buttons share one top edge, computed from the cancel button's height.
    const int top = (height() - cancelSize.height()) / 2;
    // Right edges: cancel at width - 5, OK at width - (10 + cancel width).
    const int cancelRight = width() - 5;
    // For a frame 300 wide with a 75-wide cancel button, cancel spans 220 to 295 and OK ends at
    // 215, so there is a 5-pixel gap between them.
    const int okRight = width() - (10 + cancelSize.width());
    m_cancel->setGeometry(cancelRight - cancelSize.width(), top, cancelSize.width(),
                          cancelSize.height());
    m_ok->setGeometry(okRight - okSize.width(), top, okSize.width(), okSize.height());
}
