#pragma once

#include "platform/game/Node.h"

namespace game {

class Sprite;
class Texture2D;

// A group of sprites sharing one texture, drawn in one pass with the painter set once: the
// plain ones (neither turned, flipped nor tinted) without a transform each, and those outside
// the window not at all. Only sprites of the batch's texture join it.
class SpriteBatchNode : public Node {
public:
    static std::shared_ptr<SpriteBatchNode> batchNodeWithFile(const QString& path);
    static std::shared_ptr<SpriteBatchNode> batchNodeWithTexture(std::shared_ptr<Texture2D> texture);

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }

    void addChild(const std::shared_ptr<Node>& child, int z, int tag) override;
    using Node::addChild;
    void visit(RenderContext& context, const QTransform& parentToDevice, qreal parentOpacity) override;

private:
    std::shared_ptr<Texture2D> texture_;
};

} // namespace game
