#pragma once

#include "platform/game/Node.h"

namespace game {

// The root of what the director shows: the size of the window, placed at its origin.
class Scene : public Node {
public:
    static std::shared_ptr<Scene> node();
    Scene();
};

} // namespace game
