#pragma once

#include "platform/game/Layer.h"

namespace game {

// A layer filled with a colour. Its opacity is the fill's (fades act on it) and is not passed
// on: a fully transparent colour layer serves as a group whose children show as they are.
class ColorLayer : public Layer {
public:
    static std::shared_ptr<ColorLayer> layerWithColor(const Color4B& color);
    static std::shared_ptr<ColorLayer> layerWithColorWidthHeight(const Color4B& color, qreal width, qreal height);

    std::uint8_t opacity() const override { return alpha_; }
    void setOpacity(std::uint8_t opacity) override { changeTo(alpha_, opacity); }
    void changeWidthAndHeight(qreal width, qreal height) { setContentSize(QSizeF(width, height)); }

    void draw(QPainter& painter, qreal opacity) override;
    qreal opacityForChildren(qreal parentOpacity, qreal) const override { return parentOpacity; }

private:
    std::uint8_t alpha_ = 0;
};

} // namespace game
