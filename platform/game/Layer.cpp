/*
 * Keeps a layer's touch registration in step with two conditions, touches being enabled and the
 * layer running. It registers on entering or when switched on while running, and unregisters on
 * leaving or when switched off.
 */
#include "platform/game/Layer.h"

#include "platform/game/Director.h"

namespace game {

std::shared_ptr<Layer> Layer::node()
{
    return std::make_shared<Layer>();
}

Layer::Layer()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(QPointF(0.5, 0.5));
    setContentSize(Director::sharedDirector().winSize());
}

void Layer::setIsTouchEnabled(bool enabled)
{
    if (touchEnabled_ == enabled)
        return;
    touchEnabled_ = enabled;
    // Outside the running scene only the flag changes; onEnter() acts on it later.
    if (!isRunning())
        return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        unregister();
}

void Layer::registerWithTouchDispatcher()
{
    Director::sharedDirector().touchDispatcher().addStandardDelegate(standardDelegate(), 0);
}

void Layer::unregister()
{
    TouchDispatcher& dispatcher = Director::sharedDirector().touchDispatcher();
    // An override of registerWithTouchDispatcher() may have used either role, so both are removed.
    dispatcher.removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    dispatcher.removeDelegate(static_cast<StandardTouchDelegate*>(this));
}

void Layer::onEnter()
{
    if (touchEnabled_)
        registerWithTouchDispatcher();
    Node::onEnter();
}

void Layer::onExit()
{
    if (touchEnabled_)
        unregister();
    Node::onExit();
}

bool Layer::touchBeganWithEvent(ui::Touch*, ui::Event*)
{
    return false;
}

std::shared_ptr<TargetedTouchDelegate> Layer::targetedDelegate()
{
    auto self = weak_from_this().lock();
    // Shares the layer's reference count while pointing at its delegate base, so holding the
    // delegate keeps the whole layer alive.
    return self ? std::shared_ptr<TargetedTouchDelegate>(self, static_cast<TargetedTouchDelegate*>(this)) : nullptr;
}

std::shared_ptr<StandardTouchDelegate> Layer::standardDelegate()
{
    auto self = weak_from_this().lock();
    return self ? std::shared_ptr<StandardTouchDelegate>(self, static_cast<StandardTouchDelegate*>(this)) : nullptr;
}

} // namespace game
