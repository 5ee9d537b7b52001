/*
 * Runs the real scene and layer of the game against a loopback server, so that tests can tap, move
 * the clock and then check what was sent, drawn or asked of the host. SetUp prepares the images,
 * the window, the engine and the server's rules; start() launches the game through the shared
 * manager and fills `scene` and `layer`. Helpers that use these two need a start() that returned
 * true. The manager, the director and the scene registration outlive a test, which is why TearDown
 * undoes them.
 */
#pragma once

#include "tests/games/GameLinkTestSupport.h"

#include "games/core/QXGamesGraphicsController.h"
#include "games/tictactoe/TTTGameLayer.h"
#include "games/tictactoe/TTTGameNetwork.h"
#include "games/tictactoe/TTTGamePlayer.h"
#include "games/tictactoe/TTTGameScene.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/Sprite.h"
#include "platform/game/TestDriver.h"
#include "platform/game/Texture2D.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/peer/games/GameRoom.h"
#include "tests/peer/games/TTTGameRules.h"

#include <QFile>
#include <QFileInfo>

namespace ttt_test {

using namespace game_link_test;

// Writes down what the game asks of its host.
class RecordingGameHost final : public GameManagerDelegate {
public:
    QStringList calls;
    // Holds the last value the game told, and false until it tells one.
    bool myTurn = false;
    void setTurnInfoToIM(bool mine) override { myTurn = mine; }
    int busyOff = 0;
    void indicatiorBusyOFF() override { ++busyOff; }
    void indicatiorBusyON() override {}
    void goBackFromGameModuleWithGameList() override { calls << QStringLiteral("list"); }
    void goBackFromGameModule() override { calls << QStringLiteral("back"); }
};

// A game of five in a row against the loopback server's bot (54321): the drawn images unpacked
// where the game reads them, an engine view of 320 × 480 in a key window, the manual clock.
class TTTGameTest : public GameLinkTest {
protected:
    // The base comes first, because the server used below belongs to it. An ASSERT that fails here
    // skips the test's body, but GoogleTest still runs TearDown, which must therefore cope with a
    // half-built fixture.
    void SetUp() override
    {
        GameLinkTest::SetUp();
        // A static switch shared by all views, so TearDown has to turn it on again for the tests
        // that follow.
        ui::View::setAnimationsEnabled(false);
        QFile archive(QStringLiteral(QX_GAME_ARCHIVES_DIR "/GameCenter.zip"));
        ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
        ASSERT_TRUE(QXGamesGraphicsController::extractZipDataToPath(
            archive.readAll(), QXGamesGraphicsController::pathForStorageDirectoryInGames() + QStringLiteral("/GameCenter")));
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        view = new game::EngineView(QRectF(0, 0, 320, 480));
        window->addSubview(view);
        game::Director::sharedDirector().setView(view);
        server.addBot(kOpponent);
        // The same number that start() passes as "15"; the two must agree for the server to play
        // by these rules.
        server.setRules(15, rules);
        rules->setXPlayer(kOwn);
        TTTGameScene::registerScene();
        GameManager::sharedGameManager()->setDelegate(gameHost);
    }
    void TearDown() override
    {
        // The game quits while the director and the window still exist, then the director ends,
        // and the window goes after both.
        GameManager::sharedGameManager()->quitGame();
        game::Director::sharedDirector().end();
        GameScene::registerSceneClass(TTTGameScene::kClassName, nullptr);
        window.reset();
        ui::View::setAnimationsEnabled(true);
        GameLinkTest::TearDown();
    }

    // Starts the game as the host does and waits for the board.
    bool start()
    {
        GameManager::sharedGameManager()->runSceneWithGameIdWithOpponentIdWithOpponentNameWithContext(
            QStringLiteral("15"), QString::number(kOpponent), QStringLiteral("Ala"), context);
        // The cast gives null when the manager has no scene or one of another type; start() then
        // returns false and leaves `layer` as it was.
        scene = std::dynamic_pointer_cast<TTTGameScene>(GameManager::sharedGameManager()->sceneToRun());
        if (!scene)
            return false;
        layer = scene->layer();
        return qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::InPlay; });
    }
    // Lets the engine's actions and schedules run for `seconds`.
    void play(double seconds)
    {
        // Small steps let actions and schedules follow one another as they would on screen. The
        // time is rounded up to whole steps: play(0.25) advances three times, 0.3 s.
        for (double done = 0; done < seconds; done += 0.1)
            advance(0.1);
    }
    // Dereferenced without a check, so the player must already be in a room.
    peer::GameRoom& room() { return *server.roomOf(kOwn); }
    QList<QByteArray> sentMarks() const
    {
        QList<QByteArray> marks;
        for (const QByteArray& text : server.receivedFrom(kOwn))
            if (text.contains("\"m\":\"MARK\""))
                marks << text.mid(text.indexOf("\"data\":\"") + 8).split('"').front();
        return marks;
    }
    bool markSent(const QByteArray& move)
    {
        // Searches everything sent since the server began to record, so a mark sent earlier
        // satisfies it at once.
        return qxtest::runUntil([&] { return sentMarks().contains(move); });
    }
    // Puts a field of the board at the window's point.
    void bringFieldTo(int x, int y, const QPointF& point)
    {
        // A running action would go on moving the layer after it has been placed.
        layer->gameLayer()->stopAllActions();
        // Shifts the layer by the distance still missing: a field seen at (100, 100) and wanted at
        // (160, 240) moves it by (60, 140).
        layer->gameLayer()->setPosition(layer->gameLayer()->position() + point - layer->screenPointOfField(x, y));
    }
    QPointF centre() const { return QPointF(160, 240); }
    // The lower left corner of a field's cell in the window.
    QPointF cellCorner(int x, int y) const
    {
        const game::Sprite* cell = layer->cellAt(x, y);
        // The cell's position is given in its parent's coordinates, so the parent has to convert
        // it.
        return cell->parent()->convertToWorldSpace(cell->position());
    }
    QString popUpText() const
    {
        const auto* label = dynamic_cast<game::Label*>(
            game::TestDriver::nodeForTagPath(layer.get(), {TTTGameLayer::kPopUpTag, TTTGameLayer::kPopUpTextTag}));
        // Empty both when no pop-up is shown and when the node found is not a label.
        return label ? label->string() : QString();
    }
    // Taps the item of a menu child of `parent` (by the menu's tag and the item's place).
    void tapMenuItem(game::Node* parent, int menuTag, std::size_t index = 0)
    {
        // The tagged child may be the menu or a node that holds it. A missing child gives null,
        // which the ASSERT below reports with its tag; that ASSERT ends this helper, not the
        // calling test.
        game::Menu* menu = findMenu(parent->getChildByTag(menuTag));
        ASSERT_TRUE(menu) << menuTag;
        ASSERT_LT(index, menu->children().size());
        const game::Node* item = menu->children()[index].get();
        game::TestDriver::tap(menu->convertToWorldSpace(item->position()));
    }
    // Looks at the node itself first, then depth first through its children, and returns the first
    // menu met, or null.
    static game::Menu* findMenu(game::Node* node)
    {
        if (!node)
            return nullptr;
        if (auto* menu = dynamic_cast<game::Menu*>(node))
            return menu;
        for (const auto& child : node->children())
            if (game::Menu* menu = findMenu(child.get()))
                return menu;
        return nullptr;
    }
    QString spriteImage(const game::Node* node) const
    {
        const auto* sprite = dynamic_cast<const game::Sprite*>(node);
        return sprite && sprite->texture() ? QFileInfo(sprite->texture()->key()).fileName() : QString();
    }

    // Shared with the server, so a test can change the rules while the game is running.
    std::shared_ptr<peer::TTTGameRules> rules = std::make_shared<peer::TTTGameRules>();
    std::shared_ptr<RecordingGameHost> gameHost = std::make_shared<RecordingGameHost>();
    std::unique_ptr<ui::Window> window;
    game::EngineView* view = nullptr;
    std::shared_ptr<TTTGameScene> scene;
    std::shared_ptr<TTTGameLayer> layer;
};

} // namespace ttt_test
