#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hostrake {

static QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    // Rounded tile.
    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(0x2f, 0x80, 0xed));
    tile.setColorAt(1, QColor(0x1b, 0x4f, 0xa8));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // Scattered dots (the URLs) above, one clean bar (the domains) below.
    p.setBrush(QColor(255, 255, 255, 170));
    const QPointF dots[] = {{14, 14}, {26, 10}, {38, 16}, {50, 12}, {20, 24}, {44, 26}};
    for (const QPointF& d : dots)
        p.drawEllipse(d, 3, 3);

    // The rake: a handle and a head with tines.
    QPen pen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(32, 34), QPointF(32, 56));
    p.drawLine(QPointF(14, 34), QPointF(50, 34));
    pen.setWidth(3);
    p.setPen(pen);
    for (int x = 14; x <= 50; x += 9)
        p.drawLine(QPointF(x, 34), QPointF(x, 28));
    return pixmap;
}

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace hostrake
