#pragma once

#include "tests/games/GameLinkTestSupport.h"
#include "tests/games/poker/PokerScreenTestSupport.h"
#include "tests/games/poker/PokerSeriesDriver.h"

#include "games/poker/PokerGameLayer.h"
#include "games/poker/PokerGameScene.h"
#include "platform/game/EngineView.h"
#include "platform/game/MenuItemImage.h"
#include "platform/game/Scene.h"
#include "platform/game/TestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/peer/games/PokerRules.h"

namespace game_link_test {

// A poker table screen on its link to the loopback server, where the poker rules deal and the
// opponent is the bot; the engine runs on the manual clock with the drawn graphics unpacked.
class PokerScreenLinkTest : public GameLinkTest {
protected:
    void SetUp() override
    {
        GameLinkTest::SetUp();
        QFile archive(QStringLiteral(QX_GAME_ARCHIVES_DIR "/GameCenter.zip"));
        ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
        ASSERT_TRUE(QXGamesGraphicsController::extractZipDataToPath(
            archive.readAll(), QXGamesGraphicsController::imagePathForNameInGames(QStringLiteral("GameCenter"))));
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        view = new game::EngineView(QRectF(0, 0, 320, 480));
        window->addSubview(view);
        if (withBot)
            server.addBot(kOpponent);
        server.setRules(10, rules);
    }
    void TearDown() override
    {
        scene.reset();
        screen.reset();
        game::Director::sharedDirector().end();
        PokerGameModule& module = PokerGameModule::shared();
        if (module.pokerNetwork)
            module.pokerNetwork->disconnectFromGame();
        module = PokerGameModule{};
        window.reset();
        ui::View::setAnimationsEnabled(true);
        GameLinkTest::TearDown();
    }
    void start()
    {
        scene = PokerGameScene::initWithContextAppIDWithOpponentNameOppID(context, QStringLiteral("10"),
                                                                         QStringLiteral("Ola"),
                                                                         QString::number(kOpponent));
        screen = scene->myPokerLayer();
        game::Director::sharedDirector().runWithScene(scene);
    }
    PokerGameModule& module() { return PokerGameModule::shared(); }
    PokerPlayer& me() { return *module().myPlayer; }
    PokerPlayer& opp() { return *module().oppPlayer; }
    PokerTable& table() { return *module().pokerTable; }
    int dealt() const { return drive.dealt(); }
    // The own turn with `cards` community cards dealt and nothing to call.
    bool myTurnWith(int cards) { return drive.myTurnWith(cards); }
    // Taps the centre of a bottom button.
    void tapButton(const std::shared_ptr<game::MenuItemImage>& item) { pokertest::PokerSeriesDriver::tapItem(item); }

    std::shared_ptr<peer::PokerRules> rules = std::make_shared<peer::PokerRules>(7);
    // Without the bot no hand is dealt: the test sends the replies itself.
    bool withBot = true;
    std::unique_ptr<ui::Window> window;
    game::EngineView* view = nullptr;
    std::shared_ptr<PokerGameScene> scene;
    std::shared_ptr<PokerGameLayer> screen;
    pokertest::PokerSeriesDriver drive{[this] { return screen.get(); }, [this](double seconds) { advance(seconds); }};
};

} // namespace game_link_test
