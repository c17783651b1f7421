/*
 * Builds the program's icon as a set of square pixmaps, one per common icon size, each a rounded
 * square with a centred bold letter.
 */
#include "KV_ProgramIcon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

QIcon ProgramIcon()
{
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x4e, 0x8c));
        // The corner radius and the letter size grow with the side. At 32 pixels the radius is
        // about 5.8 and the font 23 pixels.
        p.drawRoundedRect(QRectF(0, 0, side, side), side * 0.18, side * 0.18);
        QFont font;
        font.setBold(true);
        font.setPixelSize(int(side * 0.72));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("К"));
        // The painter is ended before the pixmap is added to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
