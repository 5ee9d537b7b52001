/*
 * Sizes a scene to the director's window at construction and makes it scale and turn about its
 * centre.
 */
#include "platform/game/Scene.h"

#include "platform/game/Director.h"

namespace game {

std::shared_ptr<Scene> Scene::node()
{
    return std::make_shared<Scene>();
}

Scene::Scene()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(QPointF(0.5, 0.5));
    setContentSize(Director::sharedDirector().winSize());
}

} // namespace game
