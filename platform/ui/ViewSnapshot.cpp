/*
 * Renders a view's layer into an image sized by a scale factor, then pairs that image with the
 * main screen's scale.
 */
#include "platform/ui/ViewSnapshot.h"

#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

QImage renderViewIntoBitmap(View* view, qreal scale)
{
    view->layoutIfNeeded();
    const QRectF b = view->bounds();
    // Rounded up so a partial edge pixel is kept: 10.3 points at scale 2 give 21 pixels. An empty
    // view still gets 1 by 1, as a null image cannot be painted on.
    QImage image(std::max(1, int(std::ceil(b.width() * scale))), std::max(1, int(std::ceil(b.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    // Set after the scale, so the shift is in points: bounds starting at (0, 50) land on pixel row
    // 0.
    painter.translate(-b.topLeft());
    view->layer()->renderInContext(painter);
    painter.end();
    return image;
}

Image snapshotOfView(View* view)
{
    const qreal scale = Screen::mainScreen().scale();
    return Image(renderViewIntoBitmap(view, scale), scale);
}

} // namespace ui
