/*
 * Paints a linear gradient over the view's whole bounds. The layer's setters store their value and
 * go through changed(), which asks the owning view to redraw; drawRect then reads the layer's
 * fields afresh and maps its unit-square points to the bounds.
 */
#include "Framework/QXFramework/QXNavigationBar/QXGradientView.h"

#include "platform/ui/GraphicsContext.h"

#include <QLinearGradient>

#include <algorithm>

void QXGradientLayer::setColors(std::vector<ui::Color> colors)
{
    colors_ = std::move(colors);
    changed();
}

void QXGradientLayer::setLocations(std::vector<qreal> locations)
{
    locations_ = std::move(locations);
    changed();
}

void QXGradientLayer::setStartPoint(const QPointF& point)
{
    startPoint_ = point;
    changed();
}

void QXGradientLayer::setEndPoint(const QPointF& point)
{
    endPoint_ = point;
    changed();
}

void QXGradientLayer::changed()
{
    view_->setNeedsDisplay();
}

QXGradientView::QXGradientView(const QRectF& frame) : ui::View(frame), gradient_(this)
{
    // The end points depend on the bounds, so a resized view has to be painted again rather than
    // have its old picture stretched.
    setContentMode(ui::ContentMode::Redraw);
}

void QXGradientView::drawRect(const QRectF&)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    const std::vector<ui::Color>& colors = gradient_.colors_;
    if (!painter || colors.empty())
        return;
    const QRectF b = bounds();
    auto unit = [&b](const QPointF& p) { return QPointF(b.x() + p.x() * b.width(), b.y() + p.y() * b.height()); };
    QLinearGradient fill(unit(gradient_.startPoint_), unit(gradient_.endPoint_));
    // Locations count only when there is one for each colour; otherwise the stops are spread
    // evenly, three colours at 0, 0.5 and 1.
    const bool located = gradient_.locations_.size() == colors.size();
    // Starting below 0 lets the first stop sit at exactly 0. Later, locations 0.5 and 0.5 become
    // 0.5 and 0.500001.
    qreal last = -1;
    for (size_t i = 0; i < colors.size(); ++i) {
        qreal at = located ? gradient_.locations_[i] : (colors.size() == 1 ? 0 : qreal(i) / qreal(colors.size() - 1));
        // Two stops at one place make a hard edge; Qt keeps only one stop per place.
        at = std::clamp(std::max(at, last + 1e-6), 0.0, 1.0);
        fill.setColorAt(at, colors[i].qColor());
        last = at;
    }
    painter->fillRect(b, fill);
}
