// Battleships with a demo contact under `scripts/qx run`: the demo's game server plays the
// contact's seat with the battleships rules.
#include "tests/app/DemoTestSupport.h"

#include "games/core/GameManager.h"
#include "games/ships/ShipsGameLayer.h"
#include "games/ships/ShipsGameNetwork.h"
#include "games/ships/ShipsGameNetworkDelegate.h"
#include "games/ships/ShipsGameScene.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/games/QXGamesMainViewController.h"
#include "platform/game/Director.h"
#include "platform/game/Label.h"
#include "platform/game/Sprite.h"
#include "platform/game/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/peer/DemoGames.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/games/GameServer.h"
#include "tests/peer/games/GameSessionsService.h"

#include <QFileInfo>

namespace app_test {
namespace {

// Writes down the battleships calls the demo's replies make.
class RecordingShipsScreen : public ShipsGameNetworkDelegate {
public:
    // One line per reply, in the order the replies came: the first word names the callback, the
    // rest its arguments. The tests match these lines by exact text, so a change of wording or
    // spacing here also changes what they wait for.
    QStringList calls;
    void loginSucceded(const QString& userName) override { calls << QStringLiteral("login ") + userName; }
    void setupBoardState() override { calls << QStringLiteral("setup"); }
    void startGameAfterSetup(const QString& first) override { calls << QStringLiteral("start ") + first; }
    void setupFullBoardStateResultPlayer2AndPlayerStateDataMoveLastMPlayer(const QJsonObject&, const QJsonObject&,
                                                                        const QString&, const QString& state,
                                                                        const QString&, const QString&,
                                                                        const QString&) override
    {
        // Only the state is kept of the full board, which is enough to tell a "full SETUP" from a
        // later phase.
        calls << QStringLiteral("full ") + state;
    }
    void updateBoardAndPlayerAndTurnDataMoveLastMPlayer(const QString& result, const QString& owner, const QString& turn,
                                                        const QString&, const QString&, const QString&) override
    {
        // The owner stands between two spaces, so a search for " number " finds it, while the
        // turn, last on the line, is not found that way.
        calls << QStringLiteral("update %1 %2 %3").arg(result, owner, turn);
    }
    void resultAndPlayerAndWinnerAndTurnCause(const QString&, const QString&, const QString& winner, const QString&,
                                              const QString& cause) override
    {
        // The cause comes last so that a test can check it with `endsWith`.
        calls << QStringLiteral("result %1 %2").arg(winner, cause);
    }
    void receiveMoveAndPlayer(const QJsonValue&, const QString&) override {}
    void remakeBoard() override { calls << QStringLiteral("remake"); }
    void parseError(const QString& error) override { calls << QStringLiteral("error ") + error; }
};

// Drives the network link directly, with no scene or layer: the recorder takes the delegate's
// place, and each phase waits for the recorded call that ends the one before.
TEST_F(DemoSignedInTest, BattleshipsWithADemoContactAgainstItsBot)
{
    const std::int32_t contact = demo->people()[1].number;
    const QString own = demo->settings().number;
    auto screen = std::make_shared<RecordingShipsScreen>();
    auto link = std::make_shared<ShipsGameNetwork>();
    link->initWithContextAndDelegateAppIDOppID(context(), screen, QStringLiteral("11"), QString::number(contact));
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->calls.contains(QStringLiteral("setup")); }));

    std::vector<ShipsGameObjects> fleet;
    // Each row is the ship's size, its begin x and y, and 1 for vertical. The sizes make four
    // ones, three twos, two threes and a four, 20 cells in all, with free cells between the ships.
    const int placed[10][4] = {{1, 0, 0, 0}, {1, 2, 0, 0}, {1, 4, 0, 0}, {1, 6, 0, 0}, {2, 0, 2, 0},
                               {2, 3, 2, 0}, {2, 6, 2, 0}, {3, 0, 4, 1}, {3, 2, 4, 1}, {4, 9, 4, 1}};
    for (const auto& p : placed) {
        ShipsGameObjects ship(p[0]);
        ship.setBeginX(p[1]);
        ship.setBeginY(p[2]);
        ship.setIsVertical(p[3] == 1);
        fleet.push_back(ship);
    }
    link->sendBattleFieldToServer(fleet);
    // The line must carry the own number, so this also requires that the own side has the first
    // turn.
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->calls.contains(QStringLiteral("start ") + own); }));
    // Checked without a wait: the full state has to arrive no later than the start.
    EXPECT_TRUE(screen->calls.contains(QStringLiteral("full SETUP")));

    // Every cell of the bot's sea in turn: the battle ends with a result either way.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            link->makeMoveWithData(ShipsGameNetwork::kShoot, QStringLiteral("%1%2").arg(x).arg(y));
    // The loops send 100 shots, "00" to "99" with x first, without waiting for a turn or a reply,
    // so the whole battle is waited for here.
    ASSERT_TRUE(qxtest::runUntil([&] { return !screen->calls.filter(QStringLiteral("result ")).isEmpty(); }));
    EXPECT_TRUE(screen->calls.filter(QStringLiteral("result ")).front().endsWith(QStringLiteral(" NORMAL")));
    // Matches an update whose owner is the contact, or a result the contact won.
    EXPECT_FALSE(screen->calls.filter(QStringLiteral(" ") + QString::number(contact) + u' ').isEmpty());
    EXPECT_TRUE(demo->games().server().violations().isEmpty())
        << demo->games().server().violations().join(u'\n').toStdString();
    link->disconnectFromGame();
}

// "Statki" with a demo contact in the game host, played by touches to its end and started
// again with "Jeszcze raz".
TEST_F(DemoSignedInTest, BattleshipsPlayedByTouchesInTheHost)
{
    ASSERT_TRUE(qxtest::runUntil([] { return QFileInfo::exists(ShipsGameLayer::imagePath(QStringLiteral("field_sink.png"))); }));
    const std::int32_t ania = demo->people()[1].number;
    std::shared_ptr<QXContactProtocol> contact;
    // The lookup is repeated until the contact list has the entry; `contact` goes back to null on
    // each miss, so the wait ends only with a usable one.
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto contacts = context()->contactsManager()->contactWithUin(ania);
        contact = contacts.empty() ? nullptr : contacts.front();
        return contact != nullptr;
    }));
    auto* entry = dynamic_cast<QXContactDataModel*>(contact.get());
    ASSERT_TRUE(entry);
    // Set before the game controller is built from this contact; the session started at the end is
    // expected to carry the same 11.
    entry->updateGameId(11);
    const auto game = QXGamesMainViewController::initWithContextAndOpponent(context(), contact);
    ASSERT_TRUE(game->view());
    // On screen in the key window, so that the fingers reach the engine view.
    ui::Window gameWindow;
    gameWindow.makeKeyAndVisible();
    gameWindow.addSubview(game->view());
    // Looks the running scene up anew on each call, because playing again replaces it; null while
    // the scene is not a battleships one.
    const auto screen = [] {
        auto* scene = dynamic_cast<ShipsGameScene*>(GameManager::sharedGameManager()->sceneToRun().get());
        return scene ? scene->myShipsLayer() : nullptr;
    };
    ASSERT_TRUE(screen());
    const auto layer = screen();
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == ShipsGameLayer::Setup; }));

    // The fleet by drags from the piles, sent from the start panel.
    const QPointF piles[5] = {{}, {205, 22}, {75, 60}, {160, 60}, {70, 25}};
    // Indexed by ship size like `piles`, hence the empty entry 0.
    const QPointF places[5] = {{}, {200, 17}, {65, 50}, {150, 50}, {62, 17}};
    const int fleet[10][3] = {{1, 0, 9}, {1, 2, 9}, {1, 4, 9}, {1, 6, 9}, {2, 0, 7},
                              {2, 3, 7}, {2, 6, 7}, {3, 0, 3}, {3, 4, 3}, {4, 0, 0}};
    for (const auto& ship : fleet) {
        // Cells are 31 apart. For {2, 3, 7} the target is (100, 323); less the place (65, 50) that
        // is a move of (35, 273), so the finger goes from the pile at (75, 60) to (110, 333).
        const QPointF target(5 + 31 * ship[1] + 2, 104 + 31 * ship[2] + 2);
        game::TestDriver::drag(piles[ship[0]], piles[ship[0]] + (target - places[ship[0]]));
        qxtest::drainEvents();
    }
    ASSERT_EQ(layer->gameState(), ShipsGameLayer::ReadyToStart);
    game::TestDriver::tap(layer->startGamePanel()->boundingBox().center());
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == ShipsGameLayer::Battle; }));

    // Every cell in turn until the game ends: the aim dragged onto the cell, then a quick tap.
    const auto centre = [](int c, int r) { return QPointF(5 + 31 * c + 15, 105 + 31 * r + 15); };
    // The pop-up marks the end of the game. Both loops test for it, so leaving the inner one also
    // stops the outer one.
    const auto ended = [&] { return layer->getChildByTag(ShipsGameLayer::kPopUpTag) != nullptr; };
    for (int x = 0; x < 10 && !ended(); ++x)
        for (int y = 0; y < 10 && !ended(); ++y) {
            // The game can also end during the contact's turn, and then the own turn never comes
            // back; waiting for the turn alone would time out.
            ASSERT_TRUE(qxtest::runUntil([&] { return ended() || ShipsGameLayer::ownPlayer()->isMyTurn(); }));
            if (ended())
                break;
            const auto own = ShipsGameLayer::ownPlayer();
            // An aim of -1 means none is set yet, and the drag then starts from cell (4, 4). The
            // rows are walked from 9 down: x = 0, y = 0 is pressed at (20, 399).
            const int c = own->aimX() == -1 ? 4 : own->aimX();
            const int r = own->aimY() == -1 ? 4 : own->aimY();
            if (c != x || r != 9 - y || !layer->move())
                game::TestDriver::drag(centre(c, r), centre(x, 9 - y));
            game::TestDriver::press(centre(x, 9 - y), *clock, 0.1);
            // The next shot waits until the blink of this one has gone from the layer.
            ASSERT_TRUE(qxtest::runUntil([&] { return ended() || !layer->getChildByTag(ShipsGameLayer::kBlinkTag); }));
        }
    // The loops may also run out of cells before the pop-up is up, so it is waited for once more.
    ASSERT_TRUE(qxtest::runUntil(ended));
    QStringList texts;
    for (const auto& child : layer->getChildByTag(ShipsGameLayer::kPopUpTag)->children())
        if (auto* label = dynamic_cast<game::Label*>(child.get()))
            texts << label->string();
    // Either verdict will do, as the contact's seat plays too. `value(0)` gives an empty text when
    // there are no labels, which fails the check instead of reading out of range.
    EXPECT_TRUE(texts.value(0) == QStringLiteral("Wygrałeś!") || texts.value(0) == QStringLiteral("Przegrana!"))
        << texts.join(u'|').toStdString();

    // "Jeszcze raz": the invitation goes out and the game starts again with a new session.
    auto& sessions = demo->games().sessions();
    // Counted before the tap, so that exactly one new session is expected from it.
    const auto before = sessions.sessions().size();
    game::TestDriver::tap(QPointF(160, 225)); // the pop-up's first button
    ASSERT_TRUE(qxtest::runUntil([&] { return sessions.sessions().size() == before + 1; }));
    EXPECT_TRUE(layer->onceAgainWasPressed());
    EXPECT_EQ(sessions.sessions().back().gameId, 11);
    // The old layer is ruled out by comparison, since only a different one in `Setup` shows that a
    // new game began.
    ASSERT_TRUE(qxtest::runUntil([&] { return screen() && screen() != layer && screen()->gameState() == ShipsGameLayer::Setup; }));
    EXPECT_TRUE(demo->games().server().violations().isEmpty())
        << demo->games().server().violations().join(u'\n').toStdString();
    GameManager::sharedGameManager()->quitGame();
    // `gameWindow` is destroyed before `game`, so the view is taken out of it first.
    game->view()->removeFromSuperview();
}

} // namespace
} // namespace app_test
