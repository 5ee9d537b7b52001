#pragma once

#include "platform/game/Scene.h"

#include <QString>

#include <functional>
#include <memory>

class QXContextMutable;

// What every game's scene offers the game manager: a scene of the sprite engine, which the
// manager hands to the director. A scene is made with its game layer, which at once opens the
// game's link to the game server.
class GameScene : public game::Scene {
public:
    ~GameScene() override = default;

    // The layer disconnects from the game server.
    virtual void quitGame() = 0;
    virtual void makeDrawInGame() = 0;
    virtual void makeSurrendInGame() = 0;

    // Makes a scene: context, app id text, opponent name, opponent id text.
    using Maker = std::function<std::shared_ptr<GameScene>(const std::shared_ptr<QXContextMutable>& context,
                                                           const QString& appID, const QString& opponentName,
                                                           const QString& oppID)>;
    // Each game registers its scene class by name ("DraughtsGameScene"); the game manager finds
    // the class for a game id in its table. Registering null forgets the class.
    static void registerSceneClass(const QString& className, Maker maker);
    static std::shared_ptr<GameScene> makeScene(const QString& className,
                                                const std::shared_ptr<QXContextMutable>& context,
                                                const QString& appID, const QString& opponentName,
                                                const QString& oppID);
};
