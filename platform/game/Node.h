#pragma once

#include "platform/game/RenderContext.h"
#include "platform/game/Types.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui {
class Touch;
}

namespace game {

class Action;

// An element of the scene graph. Coordinates are points with the origin at the bottom left and
// y upwards. A node is placed by its anchor point (a fraction of its content size) at its
// position in the parent, scaled about that anchor and turned clockwise in degrees; nodes that
// ignore the anchor for their position (layers, scenes) are placed by their lower-left corner
// and still scale and turn about the anchor. Children are drawn by z-order, equal z in the
// order they were added; children below zero are drawn under the node's own content.
//
// Opacity (0 to 255) composes down the tree: a child shows its own opacity times the
// composed opacity of its parent. Nodes are held by shared pointers; a parent owns its
// children. The actions and schedules of a node run while it is in the running scene.
class Node : public std::enable_shared_from_this<Node> {
public:
    static std::shared_ptr<Node> node();

    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Geometry.
    QPointF position() const { return position_; }
    virtual void setPosition(const QPointF& position);
    QPointF anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(const QPointF& anchor);
    QPointF anchorPointInPoints() const;
    QSizeF contentSize() const { return contentSize_; }
    virtual void setContentSize(const QSizeF& size);
    bool ignoreAnchorPointForPosition() const { return ignoreAnchor_; }
    void setIgnoreAnchorPointForPosition(bool ignore) { changeTo(ignoreAnchor_, ignore); }
    qreal scaleX() const { return scaleX_; }
    qreal scaleY() const { return scaleY_; }
    qreal scale() const { return scaleX_; } // meaningful when both are equal
    void setScale(qreal scale)
    {
        changeTo(scaleX_, scale);
        changeTo(scaleY_, scale);
    }
    void setScaleX(qreal scale) { changeTo(scaleX_, scale); }
    void setScaleY(qreal scale) { changeTo(scaleY_, scale); }
    qreal rotation() const { return rotation_; } // degrees, clockwise
    void setRotation(qreal degrees) { changeTo(rotation_, degrees); }

    // Appearance.
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { changeTo(visible_, visible); }
    virtual std::uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(std::uint8_t opacity) { changeTo(opacity_, opacity); }
    virtual Color3B color() const { return color_; }
    virtual void setColor(const Color3B& color) { changeTo(color_, color); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    int zOrder() const { return zOrder_; }

    // Custom drawing after the node's own content, in the node's space (y upwards), with the
    // painter's opacity set to the node's composed opacity.
    using DrawHook = std::function<void(QPainter& painter, Node& node)>;
    void setDrawHook(DrawHook hook)
    {
        drawHook_ = std::move(hook);
        drawingChanged();
    }

    // The tree.
    Node* parent() const { return parent_; }
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    void addChild(const std::shared_ptr<Node>& child);
    void addChild(const std::shared_ptr<Node>& child, int z);
    virtual void addChild(const std::shared_ptr<Node>& child, int z, int tag);
    // Removing with clean-up also stops the actions and schedules of the child and its subtree.
    void removeFromParentAndCleanup(bool cleanup = true);
    virtual void removeChildAndCleanup(Node* child, bool cleanup = true);
    void removeChildByTagCleanup(int tag, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup = true);
    void reorderChild(Node* child, int z);
    // The first child with the tag, or null.
    Node* getChildByTag(int tag) const;
    std::shared_ptr<Node> childByTag(int tag) const;

    // The node's rectangle in its parent's space.
    QRectF boundingBox() const;

    // Transforms between spaces; "world" is the running scene's space (the window's points).
    QTransform nodeToParentTransform() const;
    QTransform nodeToWorldTransform() const;
    QTransform worldToNodeTransform() const;
    QPointF convertToNodeSpace(const QPointF& worldPoint) const;
    QPointF convertToWorldSpace(const QPointF& nodePoint) const;
    // Relative to the anchor point instead of the lower-left corner.
    QPointF convertToNodeSpaceAR(const QPointF& worldPoint) const;
    // A touch of the engine view, in this node's space.
    QPointF convertTouchToNodeSpace(const ui::Touch* touch) const;

    // Actions.
    Action* runAction(const std::shared_ptr<Action>& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t numberOfRunningActions() const;

    // Schedules. A handler is known by its key (its selector name): scheduling the same key
    // again changes its interval, unscheduling it stops it, also from inside the handler.
    using Handler = std::function<void(double dt)>;
    void schedule(const QString& key, Handler handler, double interval = 0);
    void scheduleOnce(const QString& key, Handler handler, double delay);
    void unschedule(const QString& key);
    void unscheduleAllSelectors();
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(double dt);

    // Life in the running scene.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops every action and schedule of this node and its subtree.
    virtual void cleanup();

    // Drawing: visit draws the node and its subtree; draw the node's own content with the
    // painter set to the node's space (y upwards) and its opacity.
    virtual void visit(RenderContext& context, const QTransform& parentToDevice, qreal parentOpacity);
    virtual void draw(QPainter& painter, qreal opacity);
    // The opacity (0 to 1) that this node passes on to its children: its own composed one.
    virtual qreal opacityForChildren(qreal parentOpacity, qreal composedOpacity) const
    {
        (void)parentOpacity;
        return composedOpacity;
    }

    // Counts every change to what any node draws (geometry, looks, the tree, a text, an image):
    // the director draws a frame only when the count moved since the frame before, so a scene
    // that stands still costs no drawing. Setting a value a node already has changes nothing.
    static std::uint64_t drawingRevision();
    // For what a node draws from state of its own (a draw hook reading its game's model).
    static void drawingChanged();

protected:
    // Called when a child joins or leaves (batches check and cache their children).
    virtual void willAddChild(Node* child);
    virtual void willRemoveChild(Node* child);
    void sortChildrenIfNeeded();

    template <typename T>
    static void changeTo(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        drawingChanged();
    }

private:
    void detachChild(std::size_t index, bool cleanup);
    void insertChild(const std::shared_ptr<Node>& child, int z);

    QPointF position_;
    QPointF anchorPoint_;
    QSizeF contentSize_;
    bool ignoreAnchor_ = false;
    qreal scaleX_ = 1;
    qreal scaleY_ = 1;
    qreal rotation_ = 0;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    int tag_ = -1;
    int zOrder_ = 0;
    std::uint64_t arrival_ = 0;
    bool running_ = false;
    Node* parent_ = nullptr;
    std::vector<std::shared_ptr<Node>> children_;
    DrawHook drawHook_;
};

// The tag nodes have when none was given.
inline constexpr int kNodeTagInvalid = -1;

} // namespace game
