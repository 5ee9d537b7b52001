/*
 * Holds the scene tree: parents own children through shared pointers, and children point back with
 * a raw one. Adding and removing keep the list sorted by z and pass entering and leaving the
 * running scene down the tree, which resumes or pauses a node's actions and scheduled handlers in
 * the director's action manager and scheduler. Transforms compose from node to parent to world,
 * and visit() walks the same tree to draw it, combining transforms and opacities on the way down.
 */
#include "platform/game/Node.h"

#include "platform/game/Action.h"
#include "platform/game/ActionManager.h"
#include "platform/game/Director.h"
#include "platform/game/Scheduler.h"

#include <algorithm>

namespace game {

namespace {

std::uint64_t nextArrival()
{
    static std::uint64_t counter = 0;
    return ++counter;
}

// One counter for all nodes: comparing two readings tells that something changed, not which node.
std::uint64_t gDrawingRevision = 0;

} // namespace

std::shared_ptr<Node> Node::node()
{
    return std::make_shared<Node>();
}

Node::Node() = default;

std::uint64_t Node::drawingRevision()
{
    return gDrawingRevision;
}

void Node::drawingChanged()
{
    ++gDrawingRevision;
}

Node::~Node()
{
    // Children outlive their parent only when somebody else holds them.
    for (const auto& child : children_)
        child->parent_ = nullptr;
    // Both are keyed by this raw pointer, so their entries must go before the memory does. The
    // director may itself be gone by now, hence the check.
    if (Director::exists()) {
        Director::sharedDirector().actionManager().removeAllActionsFromTarget(this);
        Director::sharedDirector().scheduler().unscheduleAllForTarget(this);
    }
}

void Node::setPosition(const QPointF& position)
{
    changeTo(position_, position);
}

void Node::setAnchorPoint(const QPointF& anchor)
{
    changeTo(anchorPoint_, anchor);
}

QPointF Node::anchorPointInPoints() const
{
    return QPointF(anchorPoint_.x() * contentSize_.width(), anchorPoint_.y() * contentSize_.height());
}

void Node::setContentSize(const QSizeF& size)
{
    changeTo(contentSize_, size);
}

void Node::addChild(const std::shared_ptr<Node>& child)
{
    addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kNodeTagInvalid);
}

void Node::addChild(const std::shared_ptr<Node>& child, int z)
{
    addChild(child, z, child ? child->tag_ : kNodeTagInvalid);
}

void Node::addChild(const std::shared_ptr<Node>& child, int z, int tag)
{
    // A node belongs to one parent; adding one that has a parent (or is an ancestor) is refused.
    if (!child || child->parent_ || child.get() == this)
        return;
    for (Node* p = parent_; p; p = p->parent_)
        if (p == child.get())
            return;
    willAddChild(child.get());
    child->tag_ = tag;
    insertChild(child, z);
    child->parent_ = this;
    drawingChanged();
    // Comes last, so that the child already has its parent and its place in the list when its
    // onEnter() runs.
    if (running_)
        child->onEnter();
}

void Node::insertChild(const std::shared_ptr<Node>& child, int z)
{
    child->zOrder_ = z;
    child->arrival_ = nextArrival();
    // Finds the first child with a greater z, so equals stay in order of arrival: adding z 0 to
    // children at 0, 0 and 1 puts the new one at index 2.
    auto at = std::upper_bound(children_.begin(), children_.end(), z,
                               [](int value, const std::shared_ptr<Node>& n) { return value < n->zOrder_; });
    children_.insert(at, child);
}

void Node::sortChildrenIfNeeded()
{
    // Children are kept in drawing order as they are added and reordered.
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (parent_)
        parent_->removeChildAndCleanup(this, cleanup);
}

void Node::removeChildAndCleanup(Node* child, bool cleanup)
{
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::removeChildByTagCleanup(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag))
        removeChildAndCleanup(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // The size is read afresh each round, because an exit or clean-up may itself add or remove
    // children.
    while (!children_.empty())
        detachChild(children_.size() - 1, cleanup);
}

void Node::detachChild(std::size_t index, bool cleanup)
{
    // Hold the child until it is fully out: its exit and clean-up may drop other references.
    std::shared_ptr<Node> child = children_[index];
    willRemoveChild(child.get());
    if (child->running_)
        child->onExit();
    if (cleanup)
        child->cleanup();
    // The callbacks above may have changed the list, so the index is no longer relied on. The
    // parent pointer stays set until they are done, so they can still reach the parent.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end())
        children_.erase(it);
    child->parent_ = nullptr;
    drawingChanged();
}

void Node::reorderChild(Node* child, int z)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end())
        return;
    // The list may be the only owner, and erasing would then destroy the child. Inserting it again
    // puts it last among children of equal z, even when z is unchanged.
    std::shared_ptr<Node> keep = *it;
    children_.erase(it);
    insertChild(keep, z);
    drawingChanged();
}

Node* Node::getChildByTag(int tag) const
{
    // Looks at direct children only and returns the first match in drawing order. The pointer is
    // borrowed; childByTag() shares ownership instead.
    for (const auto& child : children_)
        if (child->tag_ == tag)
            return child.get();
    return nullptr;
}

std::shared_ptr<Node> Node::childByTag(int tag) const
{
    for (const auto& child : children_)
        if (child->tag_ == tag)
            return child;
    return nullptr;
}

void Node::willAddChild(Node*) {}
void Node::willRemoveChild(Node*) {}

QTransform Node::nodeToParentTransform() const
{
    const QPointF anchor = anchorPointInPoints();
    // QTransform applies the left factor first: the anchor moves to the origin, scale and rotation
    // work about it, and the result is then placed. A node of 100 by 50 with a centred anchor at
    // (200, 100) has its corner at (150, 75); with the anchor ignored for position, the corner
    // itself is at (200, 100).
    QTransform t = QTransform::fromTranslate(-anchor.x(), -anchor.y());
    if (scaleX_ != 1 || scaleY_ != 1)
        t *= QTransform::fromScale(scaleX_, scaleY_);
    if (rotation_ != 0)
        t *= QTransform().rotate(-rotation_); // clockwise with y upwards
    const QPointF at = ignoreAnchor_ ? position_ + anchor : position_;
    t *= QTransform::fromTranslate(at.x(), at.y());
    return t;
}

QTransform Node::nodeToWorldTransform() const
{
    QTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_)
        t *= p->nodeToParentTransform();
    return t;
}

QTransform Node::worldToNodeTransform() const
{
    // With a scale of zero there is no inverse, and Qt then returns the identity.
    return nodeToWorldTransform().inverted();
}

QPointF Node::convertToNodeSpace(const QPointF& worldPoint) const
{
    return worldToNodeTransform().map(worldPoint);
}

QPointF Node::convertToWorldSpace(const QPointF& nodePoint) const
{
    return nodeToWorldTransform().map(nodePoint);
}

QPointF Node::convertToNodeSpaceAR(const QPointF& worldPoint) const
{
    return convertToNodeSpace(worldPoint) - anchorPointInPoints();
}

QPointF Node::convertTouchToNodeSpace(const ui::Touch* touch) const
{
    return convertToNodeSpace(Director::sharedDirector().convertTouchToGL(touch));
}

QRectF Node::boundingBox() const
{
    // For a turned node this is the upright rectangle around it: a square of 100 turned by 45
    // degrees gives about 141 each way.
    return nodeToParentTransform().mapRect(QRectF(QPointF(), contentSize_));
}

Action* Node::runAction(const std::shared_ptr<Action>& action)
{
    if (!action)
        return nullptr;
    // A node outside the running scene gets its action paused, and onEnter() resumes it; the
    // scheduling calls below pass the same flag.
    Director::sharedDirector().actionManager().addActionTarget(action, this, !running_);
    return action.get();
}

void Node::stopAllActions()
{
    Director::sharedDirector().actionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    // An action that runs on another node is left alone.
    if (action && action->target() == this)
        Director::sharedDirector().actionManager().removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    Director::sharedDirector().actionManager().removeActionByTagTarget(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return Director::sharedDirector().actionManager().getActionByTagTarget(tag, const_cast<Node*>(this));
}

std::size_t Node::numberOfRunningActions() const
{
    return Director::sharedDirector().actionManager().numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

void Node::schedule(const QString& key, Handler handler, double interval)
{
    Director::sharedDirector().scheduler().scheduleForTarget(this, key, std::move(handler), interval, false, !running_);
}

void Node::scheduleOnce(const QString& key, Handler handler, double delay)
{
    Director::sharedDirector().scheduler().scheduleForTarget(this, key, std::move(handler), delay, true, !running_);
}

void Node::unschedule(const QString& key)
{
    Director::sharedDirector().scheduler().unscheduleForTarget(this, key);
}

void Node::unscheduleAllSelectors()
{
    Director::sharedDirector().scheduler().unscheduleAllForTarget(this);
}

void Node::scheduleUpdate()
{
    Director::sharedDirector().scheduler().scheduleUpdateForTarget(this, !running_);
}

void Node::unscheduleUpdate()
{
    Director::sharedDirector().scheduler().unscheduleUpdateForTarget(this);
}

void Node::update(double) {}

void Node::onEnter()
{
    // Set before the children enter, so a child added during entry is entered by addChild(); the
    // running_ test in the loop then keeps it from entering twice.
    running_ = true;
    Director::sharedDirector().scheduler().resumeTarget(this);
    Director::sharedDirector().actionManager().resumeTarget(this);
    // A copy, because an onEnter() may add or remove siblings while the loop runs; the parent test
    // skips those already taken out.
    const auto children = children_;
    for (const auto& child : children)
        if (child->parent_ == this && !child->running_)
            child->onEnter();
}

void Node::onExit()
{
    // Paused, not removed: a node taken out without clean-up carries on where it was when added
    // again. cleanup() is what drops the actions and handlers for good.
    Director::sharedDirector().scheduler().pauseTarget(this);
    Director::sharedDirector().actionManager().pauseTarget(this);
    running_ = false;
    const auto children = children_;
    for (const auto& child : children)
        if (child->parent_ == this && child->running_)
            child->onExit();
}

void Node::cleanup()
{
    stopAllActions();
    unscheduleAllSelectors();
    const auto children = children_;
    for (const auto& child : children)
        child->cleanup();
}

void Node::visit(RenderContext& context, const QTransform& parentToDevice, qreal parentOpacity)
{
    if (!visible_)
        return;
    const QTransform toDevice = nodeToParentTransform() * parentToDevice;
    // Opacity runs from 0 to 255 and the product from 0 to 1: a parent at 0.5 and a node at 51
    // give 0.1.
    const qreal composed = parentOpacity * opacity() / 255.0;
    const qreal forChildren = opacityForChildren(parentOpacity, composed);
    QPainter& painter = *context.painter;
    // The list is sorted by z, so one index splits it: children below zero are drawn behind the
    // node's own content, the rest in front.
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i)
        children_[i]->visit(context, toDevice, forChildren);
    // Set only now, since the children just visited leave their own transform and opacity on the
    // shared painter.
    painter.setTransform(toDevice);
    painter.setOpacity(composed);
    draw(painter, composed);
    if (drawHook_) {
        // Set again because draw() may have changed the transform, as Label does.
        painter.setTransform(toDevice);
        painter.setOpacity(composed);
        drawHook_(painter, *this);
    }
    for (; i < children_.size(); ++i)
        children_[i]->visit(context, toDevice, forChildren);
}

void Node::draw(QPainter&, qreal) {}

} // namespace game
