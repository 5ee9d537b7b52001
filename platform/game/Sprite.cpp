/*
 * Draws a rectangle of a shared texture as a scene node. The factories lead to
 * spriteWithTextureRect, and a change of texture or rectangle ends in updateSource, which keeps
 * the pixel rectangle in step and drops the tinted copy. Painting goes through drawFrame, called
 * by draw or by a batch with a transform it has worked out; a coloured sprite gets its image there
 * from tinted, which makes it when first needed.
 */
#include "platform/game/Sprite.h"

#include "platform/game/Texture2D.h"
#include "platform/game/TextureCache.h"

#include <QImage>

namespace game {

Sprite::Sprite()
{
    setAnchorPoint(QPointF(0.5, 0.5));
}

std::shared_ptr<Sprite> Sprite::spriteWithFile(const QString& path)
{
    auto texture = TextureCache::sharedTextureCache().addImage(path);
    return texture ? spriteWithTexture(std::move(texture)) : nullptr;
}

std::shared_ptr<Sprite> Sprite::spriteWithTexture(std::shared_ptr<Texture2D> texture)
{
    if (!texture)
        return nullptr;
    // Measured before the move below, which leaves `texture` empty.
    const QRectF whole(QPointF(), texture->contentSize());
    return spriteWithTextureRect(std::move(texture), whole);
}

std::shared_ptr<Sprite> Sprite::spriteWithTextureRect(std::shared_ptr<Texture2D> texture, const QRectF& rect)
{
    if (!texture)
        return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->texture_ = std::move(texture);
    sprite->setTextureRect(rect);
    return sprite;
}

std::shared_ptr<Sprite> Sprite::spriteWithSpriteFrame(const SpriteFrame& frame)
{
    return spriteWithTextureRect(frame.texture(), frame.rect());
}

void Sprite::setTexture(std::shared_ptr<Texture2D> texture)
{
    if (texture == texture_)
        return;
    // Has to be asked before texture_ is replaced, as it compares with the old size. A sprite
    // without a texture counts as showing the whole, so its next texture is shown in full.
    const bool whole = !texture_ || rect_ == QRectF(QPointF(), texture_->contentSize());
    texture_ = std::move(texture);
    tinted_ = QPixmap();
    drawingChanged();
    if (whole && texture_)
        setTextureRect(QRectF(QPointF(), texture_->contentSize()));
    else
        updateSource();
}

void Sprite::setTextureRect(const QRectF& rect)
{
    changeTo(rect_, rect);
    setContentSize(rect.size());
    updateSource();
}

void Sprite::setDisplayFrame(const SpriteFrame& frame)
{
    // Sets the texture directly, since the frame brings its own rectangle and setTexture could
    // first resize the sprite to the whole image.
    if (frame.texture() != texture_) {
        texture_ = frame.texture();
        tinted_ = QPixmap();
        drawingChanged();
    }
    setTextureRect(frame.rect());
}

void Sprite::updateSource()
{
    tinted_ = QPixmap();
    if (!texture_) {
        sourcePixels_ = QRectF();
        return;
    }
    // Points to pixels: at scale 2 the rectangle (10, 0, 20, 30) becomes (20, 0, 40, 60).
    const qreal s = texture_->scale();
    sourcePixels_ = QRectF(rect_.x() * s, rect_.y() * s, rect_.width() * s, rect_.height() * s);
}

bool Sprite::isPlain() const
{
    return rotation() == 0 && !flipX_ && !flipY_ && scaleX() > 0 && scaleY() > 0 && color().isWhite()
           && !ignoreAnchorPointForPosition();
}

const QPixmap& Sprite::tinted() const
{
    if (tinted_.isNull() || tintedFor_ != color()) {
        const QImage source = texture_->pixmap().copy(sourcePixels_.toAlignedRect()).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        QImage image = source;
        QPainter painter(&image);
        // Multiplying by an opaque colour also fills the transparent pixels, so DestinationIn then
        // cuts the result back to the alpha of the untouched `source`.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(image.rect(), color().qColor());
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, source);
        painter.end();
        tinted_ = QPixmap::fromImage(std::move(image));
        tintedFor_ = color();
    }
    return tinted_;
}

void Sprite::draw(QPainter& painter, qreal opacity)
{
    drawFrame(painter, painter.worldTransform(), opacity);
}

void Sprite::drawFrame(QPainter& painter, const QTransform& nodeToDevice, qreal opacity) const
{
    if (!texture_ || rect_.isEmpty() || opacity <= 0)
        return;
    const qreal w = rect_.width();
    const qreal h = rect_.height();
    // Applied before the node's transform: x becomes w - x and y becomes -h - y, so the target
    // rectangle, which spans -h to 0 vertically, lands on itself.
    const QTransform mirror(flipX_ ? -1 : 1, 0, 0, flipY_ ? -1 : 1, flipX_ ? w : 0, flipY_ ? -h : 0);
    painter.setTransform(mirror * contentTransform(nodeToDevice));
    painter.setOpacity(opacity);
    const QRectF target(0, -h, w, h);
    if (color().isWhite()) {
        painter.drawPixmap(target, texture_->pixmap(), sourcePixels_);
    } else {
        const QPixmap& pixmap = tinted();
        painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    }
}

} // namespace game
