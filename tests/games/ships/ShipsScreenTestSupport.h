#pragma once

#include "tests/games/GameLinkTestSupport.h"
#include "tests/platform/game/GameTestSupport.h"

#include "games/core/QXGamesGraphicsController.h"
#include "games/ships/ShipsGameLayer.h"
#include "games/ships/ShipsGameNetwork.h"
#include "games/ships/ShipsGameScene.h"
#include "platform/game/Sprite.h"
#include "platform/game/SpriteBatchNode.h"
#include "platform/game/TestDriver.h"
#include "platform/game/TextureCache.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/peer/games/ShipsRules.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace ships_test {

// The piles of the setup stock by ship size: where a finger takes a ship, and the picture's
// lower-left corner.
inline constexpr QPointF kPiles[5] = {{}, {205, 22}, {75, 60}, {160, 60}, {70, 25}};
inline constexpr QPointF kPilePlaces[5] = {{}, {200, 17}, {65, 50}, {150, 50}, {62, 17}};

// A fleet placed horizontally: each ship's size and its lower-left cell (column, row from the bottom).
struct Placed {
    int size, c, r;
};
inline constexpr Placed kFleet[] = {{1, 0, 9}, {1, 2, 9}, {1, 4, 9}, {1, 6, 9}, {2, 0, 7},
                                    {2, 3, 7}, {2, 6, 7}, {3, 0, 3}, {3, 4, 3}, {4, 0, 0}};

// The battleships screen in a 320 x 480 engine view, signed in to the loopback game server,
// with the images of the archive the build draws unpacked where the games find them.
class ShipsScreenTest : public game_link_test::GameLinkTest {
protected:
    void SetUp() override
    {
        GameLinkTest::SetUp();
        // The drawing tests keep the screen to themselves: the trivial game answers no turn.
        if (withShipsRules) {
            server.setRules(11, rules);
            server.addBot(game_link_test::kOpponent);
        }
        QFile archive(QStringLiteral(QX_GAME_ARCHIVES_DIR "/GameCenter.zip"));
        ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
        ASSERT_TRUE(QXGamesGraphicsController::extractZipDataToPath(
            archive.readAll(), QXGamesGraphicsController::pathForStorageDirectoryInGames() + QStringLiteral("/GameCenter")));
        profile->setName(QStringLiteral("Ala"));
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        view = new game::EngineView(QRectF(0, 0, 320, 480));
        window->addSubview(view);
        game::Director::sharedDirector().setContentScaleFactor(1);
        scene = ShipsGameScene::initWithContextAppIDWithOpponentNameOppID(context, QStringLiteral("11"),
                                                                          QStringLiteral("Ola"), QStringLiteral("54321"));
        ASSERT_TRUE(scene && scene->myShipsLayer());
        layer = scene->myShipsLayer();
        game::Director::sharedDirector().runWithScene(scene);
        ASSERT_TRUE(joined(layer->shipsGameNetwork()));
    }
    void TearDown() override
    {
        game::Director::sharedDirector().end();
        game::Director::sharedDirector().setContentScaleFactor(0);
        layer.reset();
        scene.reset();
        window.reset();
        game::TextureCache::sharedTextureCache().removeAllTextures();
        ui::View::setAnimationsEnabled(true);
        GameLinkTest::TearDown();
    }

    // Drags a ship of its size from its pile onto the sea.
    void place(const Placed& ship)
    {
        const QPointF target(5 + 31 * ship.c + 2, 104 + 31 * ship.r + 2);
        game::TestDriver::drag(kPiles[ship.size], kPiles[ship.size] + (target - kPilePlaces[ship.size]));
        advance(0.1);
    }
    void placeFleet()
    {
        ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == ShipsGameLayer::Setup; }));
        for (const Placed& ship : kFleet)
            place(ship);
        ASSERT_EQ(layer->gameState(), ShipsGameLayer::ReadyToStart);
    }
    static QPointF cellCentre(int c, int r) { return QPointF(5 + 31 * c + 15, 105 + 31 * r + 15); }
    // Drags the aim onto the cell (column, row from the top) and taps it quickly.
    void aimAndTap(int x, int y)
    {
        const auto own = ShipsGameLayer::ownPlayer();
        const int c = own->aimX() == -1 ? 4 : own->aimX();
        const int r = own->aimY() == -1 ? 4 : own->aimY();
        const QPointF target = cellCentre(x, 9 - y);
        if (c != x || r != 9 - y || !layer->move())
            game::TestDriver::drag(cellCentre(c, r), target);
        game::TestDriver::press(target, *clock, 0.1);
    }

    // Whether a ship of the fleet covers the cell (column, row from the top).
    static bool fleetCovers(const std::vector<peer::ShipsRules::Ship>& fleet, int x, int y)
    {
        return std::any_of(fleet.cbegin(), fleet.cend(), [x, y](const auto& ship) { return ship.covers(x, y); });
    }

    // The screen cleared and built for the battle, the own player named 12345.
    void buildBattle()
    {
        layer->removeAllChildrenWithCleanup(true);
        layer->setGameState(ShipsGameLayer::Battle);
        ShipsGameLayer::ownPlayer()->setQx_id(QStringLiteral("12345"));
        layer->initMainElements();
    }
    static QString path(const QString& name) { return ShipsGameLayer::imagePath(name); }
    // Whether a sprite shows the image.
    static bool shows(const game::Node* node, const QString& name)
    {
        const auto* sprite = dynamic_cast<const game::Sprite*>(node);
        return sprite && sprite->texture() && sprite->texture() == game::TextureCache::sharedTextureCache().addImage(path(name));
    }
    game::Node* board() const { return layer->getChildByTag(ShipsGameLayer::kBoardTag); }
    // The sprites of a batch (or group) of the board that show the image, by their positions.
    static std::vector<const game::Node*> spritesShowing(const game::Node* parent, const QString& name)
    {
        std::vector<const game::Node*> out;
        if (!parent)
            return out;
        for (const auto& child : parent->children()) {
            if (shows(child.get(), name))
                out.push_back(child.get());
            for (const game::Node* inner : spritesShowing(child.get(), name))
                out.push_back(inner);
        }
        return out;
    }
    static std::vector<QPointF> positions(const std::vector<const game::Node*>& nodes)
    {
        std::vector<QPointF> out;
        for (const auto* node : nodes)
            out.push_back(node->position());
        return out;
    }
    // The colour of an image of the archive, inside its outline.
    static QColor colourOf(const QString& name)
    {
        const QImage image(path(name));
        return image.pixelColor(3, 3);
    }

    bool withShipsRules = false;
    std::shared_ptr<peer::ShipsRules> rules = std::make_shared<peer::ShipsRules>();
    std::unique_ptr<ui::Window> window;
    game::EngineView* view = nullptr;
    std::shared_ptr<ShipsGameScene> scene;
    std::shared_ptr<ShipsGameLayer> layer;
};

} // namespace ships_test
