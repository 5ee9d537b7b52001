/*
 * Paints a rounded track, its outline and, over them, a gradient bar as wide as the progress. The
 * style picks the track's colours and the view's height, and changing the progress or style asks
 * for a redraw.
 */
#include "platform/ui/ProgressView.h"

#include "platform/ui/GraphicsContext.h"

#include <QPainterPath>

namespace ui {

ProgressView::ProgressView(ProgressViewStyle style) : View(QRectF(0, 0, 150, 9)), style_(style)
{
    setOpaque(false);
    setProgressViewStyle(style);
}

void ProgressView::setProgressViewStyle(ProgressViewStyle style)
{
    style_ = style;
    const QRectF f = frame();
    // Only the height changes, to 11 for Bar and 9 otherwise; style_ must be set first because
    // sizeThatFits reads it.
    setFrame(QRectF(f.topLeft(), QSizeF(f.width(), sizeThatFits(QSizeF()).height())));
    setNeedsDisplay();
}

void ProgressView::setProgressAnimated(float progress, bool)
{
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    setNeedsDisplay();
}

QSizeF ProgressView::sizeThatFits(const QSizeF&) const
{
    return QSizeF(bounds().width(), style_ == ProgressViewStyle::Bar ? 11 : 9);
}

void ProgressView::drawRect(const QRectF&)
{
    QPainter* p = graphicsGetCurrentContext();
    if (!p)
        return;
    // The half-point inset keeps the 1-point outline inside the bounds.
    const QRectF b = bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = b.height() / 2;
    QPainterPath track;
    track.addRoundedRect(b, r, r);
    p->save();
    p->fillPath(track, style_ == ProgressViewStyle::Bar ? QColor(70, 70, 70) : QColor(Qt::white));
    p->setPen(QPen(style_ == ProgressViewStyle::Bar ? QColor(30, 30, 30) : QColor(140, 140, 140), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(track);
    if (progress_ > 0) {
        QRectF fill = b;
        // The bar is at least as wide as it is high, so both round ends fit: a track 149 by 8 at
        // 0.01 gives 8, not 1.49.
        fill.setWidth(std::max(b.height(), b.width() * progress_));
        QPainterPath bar;
        bar.addRoundedRect(fill, r, r);
        QLinearGradient g(fill.topLeft(), fill.bottomLeft());
        g.setColorAt(0, QColor(121, 171, 250));
        g.setColorAt(1, QColor(39, 104, 219));
        p->fillPath(bar, g);
    }
    p->restore();
}

} // namespace ui
