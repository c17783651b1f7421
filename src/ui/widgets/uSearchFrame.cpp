/*
 * Builds a search panel from a button and a line edit, and watches the edit through an event
 * filter installed on it. The filter recolours the edit's base through paintBox when the focus
 * changes. When a follow-on widget has been set, Enter, Return or Down moves the focus to it and
 * the key is consumed. Text changes are forwarded as searchTextChanged, and the button puts the
 * focus back in the edit before emitting searchClicked.
 */
#include "uSearchFrame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TSearchFrame::TSearchFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlSearch"));
    m_button = new QPushButton(QStringLiteral("Поиск"), this);
    m_button->setObjectName(QStringLiteral("btnSearch"));
    // With NoFocus, clicking the button does not take the focus from the edit.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtSearch"));
    m_edit->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_button);
    // Stretch factor 1 gives the edit all the width the button leaves.
    layout->addWidget(m_edit, 1);
    connect(m_edit, &QLineEdit::textChanged, this, &TSearchFrame::searchTextChanged);
    connect(m_button, &QPushButton::clicked, this, [this] {
        m_edit->setFocus();
        Q_EMIT searchClicked();
    });
    // The edit starts in the unfocused colour, since no FocusIn has arrived yet.
    paintBox(false);
}

void TSearchFrame::paintBox(bool focused)
{
    QPalette pal = m_edit->palette();
    // Both colours come from the application palette for the edit rather than its own palette, so
    // repeated calls never build on an already altered colour.
    const QPalette app = QApplication::palette(m_edit);
    pal.setColor(QPalette::Base, focused ? app.color(QPalette::Base) : app.color(QPalette::Button));
    m_edit->setPalette(pal);
}

bool TSearchFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::FocusIn:
            paintBox(true);
            break;
        case QEvent::FocusOut:
            paintBox(false);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Without a next widget the keys fall through to the edit as usual.
            if (m_next && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down)) {
                m_next->setFocus(Qt::TabFocusReason);
                // Returning true swallows the key, so the edit never sees the Enter or Down that
                // moved the focus.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
