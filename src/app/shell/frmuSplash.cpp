/*
 * Paints the start-up picture in code and wraps it in a splash screen that shows a wait cursor.
 */
#include "frmuSplash.h"

#include <QCoreApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

QPixmap splashPicture()
{
    QPixmap picture(440, 240);
    QPainter painter(&picture);
    // The gradient runs from top to bottom, from the lighter blue to the darker one.
    QLinearGradient gradient(0, 0, 0, picture.height());
    gradient.setColorAt(0, QColor(0x2f, 0x4f, 0x7f));
    gradient.setColorAt(1, QColor(0x10, 0x20, 0x3a));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(32);
    title.setBold(true);
    painter.setFont(title);
    // The title is centred in the picture minus its bottom 40 pixels, which lifts it above the
    // subtitle; the subtitle is bottom-aligned 20 pixels above the lower edge.
    painter.drawText(picture.rect().adjusted(0, 0, 0, -40), Qt::AlignCenter,
                     QStringLiteral("Корвель"));
    QFont note = painter.font();
    note.setPointSize(10);
    note.setBold(false);
    painter.setFont(note);
    painter.drawText(picture.rect().adjusted(0, 0, 0, -20), Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("Склад, объекты строительства, работы"));
    return picture;
}

} // namespace

TfrmSplash::TfrmSplash()
    : QSplashScreen(splashPicture())
{
    setObjectName(QStringLiteral("frmSplash"));
    setCursor(Qt::WaitCursor);
}
