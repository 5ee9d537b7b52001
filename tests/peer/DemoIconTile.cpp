/*
 * Draws square icons with QPainter on a grid of 100 points scaled to the pixel size asked for:
 * picture lays down the tile, then hands its painter to the caller's mark, for which drawGamePad
 * can serve as the shape.
 */
#include "tests/peer/DemoIconTile.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace peer {

QImage DemoIconTile::picture(QColor colour, int size, qreal inset, const std::function<void(QPainter&)>& mark)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the area outside the rounded tile has to be
    // cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 100.0, size / 100.0);
    QLinearGradient fill(0, 0, 0, 100);
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour);
    QPainterPath body;
    body.addRoundedRect(QRectF(inset, inset, 100 - 2 * inset, 100 - 2 * inset), 20, 20);
    painter.fillPath(body, fill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    mark(painter);
    return image;
}

void DemoIconTile::drawGamePad(QPainter& painter, QColor colour)
{
    painter.drawRoundedRect(QRectF(16, 34, 68, 34), 16, 16);
    painter.setBrush(colour);
    painter.drawRect(QRectF(28, 48, 16, 6));
    painter.drawRect(QRectF(33, 43, 6, 16));
    painter.drawEllipse(QPointF(63, 47), 4.5, 4.5);
    painter.drawEllipse(QPointF(71, 56), 4.5, 4.5);
}

} // namespace peer
