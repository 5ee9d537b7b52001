/*
 * Makes layers that fill their content rectangle with one colour. The alpha is stored apart from
 * the colour, and draw uses the opacity it is given only to skip an invisible fill.
 */
#include "platform/game/ColorLayer.h"

namespace game {

std::shared_ptr<ColorLayer> ColorLayer::layerWithColor(const Color4B& color)
{
    auto layer = std::make_shared<ColorLayer>();
    layer->setColor(Color3B{color.r, color.g, color.b});
    layer->alpha_ = color.a;
    return layer;
}

std::shared_ptr<ColorLayer> ColorLayer::layerWithColorWidthHeight(const Color4B& color, qreal width, qreal height)
{
    auto layer = layerWithColor(color);
    layer->setContentSize(QSizeF(width, height));
    return layer;
}

void ColorLayer::draw(QPainter& painter, qreal opacity)
{
    if (opacity <= 0)
        return;
    const bool antialias = painter.testRenderHint(QPainter::Antialiasing);
    // Keeps edges that fall between pixels hard instead of blended; the old hint is put back for
    // whatever is painted next.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(QPointF(), contentSize()), color().qColor());
    painter.setRenderHint(QPainter::Antialiasing, antialias);
}

} // namespace game
