#pragma once

#include "platform/game/Node.h"
#include "platform/game/SpriteFrame.h"

#include <QPixmap>

namespace game {

class Texture2D;

// An image, or a rectangle of one (a band of a strip of chips), drawn at its content size and
// anchored at its centre. Its colour tints the image (white shows it as it is); flips mirror the
// image inside the sprite's rectangle without changing its geometry. A sprite inside a sprite
// batch is drawn by the batch, its children are not drawn there.
class Sprite : public Node {
public:
    // Null when the file cannot be read.
    static std::shared_ptr<Sprite> spriteWithFile(const QString& path);
    static std::shared_ptr<Sprite> spriteWithTexture(std::shared_ptr<Texture2D> texture);
    // `rect` in points of the texture, from its top left corner.
    static std::shared_ptr<Sprite> spriteWithTextureRect(std::shared_ptr<Texture2D> texture, const QRectF& rect);
    static std::shared_ptr<Sprite> spriteWithSpriteFrame(const SpriteFrame& frame);

    Sprite();

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    // Keeps the rectangle unless the sprite showed the whole of its old texture.
    void setTexture(std::shared_ptr<Texture2D> texture);
    QRectF textureRect() const { return rect_; }
    void setTextureRect(const QRectF& rect);

    SpriteFrame displayFrame() const { return SpriteFrame(texture_, rect_); }
    void setDisplayFrame(const SpriteFrame& frame);
    bool isFrameDisplayed(const SpriteFrame& frame) const { return displayFrame() == frame; }

    bool flipX() const { return flipX_; }
    void setFlipX(bool flip) { changeTo(flipX_, flip); }
    bool flipY() const { return flipY_; }
    void setFlipY(bool flip) { changeTo(flipY_, flip); }

    void draw(QPainter& painter, qreal opacity) override;
    // Draws the image with the painter set for a node space that maps to the device through
    // `nodeToDevice`.
    void drawFrame(QPainter& painter, const QTransform& nodeToDevice, qreal opacity) const;
    // The source rectangle in the texture's pixels.
    QRectF sourcePixels() const { return sourcePixels_; }
    // Drawable by a batch without a transform of its own: not turned, flipped, tinted or mirrored.
    bool isPlain() const;

private:
    void updateSource();
    const QPixmap& tinted() const;

    std::shared_ptr<Texture2D> texture_;
    QRectF rect_;
    QRectF sourcePixels_;
    bool flipX_ = false;
    bool flipY_ = false;
    mutable QPixmap tinted_;
    mutable Color3B tintedFor_;
};

} // namespace game
