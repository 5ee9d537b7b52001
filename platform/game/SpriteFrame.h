#pragma once

#include "platform/game/Texture2D.h"

#include <QRectF>

#include <memory>

namespace game {

// A rectangle of a texture (in points) that a sprite shows: one frame of a frame animation.
class SpriteFrame {
public:
    SpriteFrame() = default;
    SpriteFrame(std::shared_ptr<Texture2D> texture, const QRectF& rect) : texture_(std::move(texture)), rect_(rect) {}

    // The whole texture.
    static SpriteFrame frameWithTexture(std::shared_ptr<Texture2D> texture)
    {
        const QRectF rect = texture ? QRectF(QPointF(), texture->contentSize()) : QRectF();
        return SpriteFrame(std::move(texture), rect);
    }

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    QRectF rect() const { return rect_; }
    bool isNull() const { return !texture_; }

    bool operator==(const SpriteFrame& other) const { return texture_ == other.texture_ && rect_ == other.rect_; }

private:
    std::shared_ptr<Texture2D> texture_;
    QRectF rect_;
};

} // namespace game
