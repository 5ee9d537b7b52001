/*
 * Draws many sprites of one texture in a single loop instead of visiting each as a node. addChild
 * keeps out nodes that are not sprites of this texture, and visit relies on that when it casts the
 * children. Because the sprites' own visit is not called, visibility, opacity and placement are
 * worked out here: plain sprites by arithmetic under one shared transform, the others through
 * Sprite::drawFrame.
 */
#include "platform/game/SpriteBatchNode.h"

#include "platform/foundation/Log.h"
#include "platform/game/Sprite.h"
#include "platform/game/Texture2D.h"
#include "platform/game/TextureCache.h"

namespace game {

std::shared_ptr<SpriteBatchNode> SpriteBatchNode::batchNodeWithFile(const QString& path)
{
    // An unreadable file still gives a batch, one without a texture: it takes no children and
    // draws nothing.
    return batchNodeWithTexture(TextureCache::sharedTextureCache().addImage(path));
}

std::shared_ptr<SpriteBatchNode> SpriteBatchNode::batchNodeWithTexture(std::shared_ptr<Texture2D> texture)
{
    auto batch = std::make_shared<SpriteBatchNode>();
    batch->texture_ = std::move(texture);
    return batch;
}

void SpriteBatchNode::addChild(const std::shared_ptr<Node>& child, int z, int tag)
{
    // A null child also ends up here as a null sprite and is refused.
    auto* sprite = dynamic_cast<Sprite*>(child.get());
    if (!sprite || !texture_ || sprite->texture() != texture_) {
        qCWarning(lcQXUI) << "game: a sprite batch takes only sprites of its own texture";
        return;
    }
    Node::addChild(child, z, tag);
}

void SpriteBatchNode::visit(RenderContext& context, const QTransform& parentToDevice, qreal parentOpacity)
{
    if (!isVisible() || !texture_)
        return;
    const QTransform toDevice = nodeToParentTransform() * parentToDevice;
    // Opacities multiply down the tree: under a parent of 1, a batch at 128 gives about 0.5, and a
    // sprite at 128 in it about 0.25.
    const qreal composed = parentOpacity * opacity() / 255.0;
    sortChildrenIfNeeded();
    QPainter& painter = *context.painter;
    bool inverted = false;
    // The window is brought into the batch's space, so plain sprites can be tested without a
    // transform. A batch scaled to nothing has no inverse; `inverted` is then false and the
    // culling is skipped.
    const QRectF window = toDevice.inverted(&inverted).mapRect(context.deviceWindow);
    const QTransform content = contentTransform(toDevice);
    painter.setTransform(content);
    // No real opacity is negative, so the first plain sprite sets the painter's.
    qreal current = -1;
    const QPixmap& pixmap = texture_->pixmap();
    const QRectF wholePixmap(pixmap.rect());
    const bool onePixelAPoint = texture_->scale() == 1;
    for (const auto& child : children()) {
        auto* sprite = static_cast<Sprite*>(child.get());
        if (!sprite->isVisible())
            continue;
        const qreal alpha = composed * sprite->opacity() / 255.0;
        if (alpha <= 0)
            continue;
        if (sprite->isPlain()) {
            const QSizeF size = sprite->contentSize();
            const qreal w = size.width() * sprite->scaleX();
            const qreal h = size.height() * sprite->scaleY();
            const QPointF anchor = sprite->anchorPoint();
            // Lower left corner in the batch's space: a 40 by 40 sprite centred at (100, 60)
            // starts at (80, 40). The painter's y runs downwards, so it is drawn from -40 - 40 =
            // -80.
            const qreal x = sprite->position().x() - anchor.x() * w;
            const qreal y = sprite->position().y() - anchor.y() * h;
            if (inverted && (x > window.right() || x + w < window.left() || y > window.bottom() || y + h < window.top()))
                continue;
            if (alpha != current) {
                painter.setOpacity(alpha);
                current = alpha;
            }
            // The whole image at its own size (a board's cells) takes the painter's quickest path.
            if (onePixelAPoint && sprite->scaleX() == 1 && sprite->scaleY() == 1 && sprite->sourcePixels() == wholePixmap)
                painter.drawPixmap(QPointF(x, -y - h), pixmap);
            else
                painter.drawPixmap(QRectF(x, -y - h, w, h), pixmap, sprite->sourcePixels());
        } else {
            if (inverted && !sprite->boundingBox().intersects(window))
                continue;
            sprite->drawFrame(painter, sprite->nodeToParentTransform() * toDevice, alpha);
            // drawFrame replaces the painter's transform, and the plain sprites that follow need
            // the shared one back.
            painter.setTransform(content);
            current = alpha;
        }
    }
    painter.setOpacity(composed);
}

} // namespace game
