/*
 * Scales a picture in a single pass so that its longer side matches the asked length, drawing it
 * into a fresh transparent bitmap at the main screen's pixel density.
 */
#include "modules/contacts/list/QXStatusViewImageResizing.h"

#include "platform/ui/Screen.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ui::Image resizeImageToFillSquare(const ui::Image& image, qreal side, bool allowScaleUp)
{
    if (image.isNull() || side <= 0)
        return image;
    const QSizeF size = image.size();
    if (size == QSizeF(side, side))
        return image;
    const qreal longer = std::max(size.width(), size.height());
    if (longer <= 0 || (!allowScaleUp && longer <= side))
        return image;
    // The longer side becomes exactly `side` and the other follows: 300 x 200 at side 100 gives
    // 100 x 67 points, which at scale 2 is 200 x 134 pixels.
    const QSizeF target(std::round(size.width() * side / longer), std::round(size.height() * side / longer));
    const qreal scale = ui::Screen::mainScreen().scale();
    QImage pixels(QSize(int(std::round(target.width() * scale)), int(std::round(target.height() * scale))),
                  QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels.size())), image.qImage());
    painter.end();
    return ui::Image(pixels, scale);
}
