/*
 * A dialog with the application font on the button-face colour, whose Esc first tries the
 * cancel-edit callback.
 */
#include "frmuKvModal.h"

#include <QApplication>
#include <QKeyEvent>

TfrmKvModal::TfrmKvModal(QWidget *parent)
    : QDialog(parent)
{
    setFont(QApplication::font());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
}

void TfrmKvModal::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Esc counts, and when the callback answers false, QDialog's own Esc handling
    // rejects the dialog.
    if (m_cancelEdit && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        m_cancelEdit()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
