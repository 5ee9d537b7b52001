// A game left for the chat goes on where it was: proposed from the chat with a demo contact,
// accepted, one move each, the game bar's way back to the chat, then the chat header's game
// button: the same board and the same turn come back, in the same room of the demo's server;
// also with the player's move made just before leaving, its answer not come yet.
#include "tests/app/DemoGameHostSupport.h"

#include "games/core/GameManager.h"
#include "games/draughts/DraughtsGameLayer.h"
#include "games/draughts/DraughtsGameScene.h"
#include "games/draughts/DraughtsNotation.h"
#include "games/tictactoe/TTTGameLayer.h"
#include "games/tictactoe/TTTGamePlayer.h"
#include "games/tictactoe/TTTGameScene.h"
#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/games/QXGamesMainViewController.h"
#include "platform/game/Director.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Sprite.h"
#include "platform/game/TestDriver.h"
#include "platform/ui/Button.h"
#include "shell/QXGamesActionBarView.h"
#include "tests/peer/DemoGames.h"
#include "tests/peer/games/GameServer.h"

#include <functional>

namespace app_test {
namespace {

// What a game shows the player, and the player's move on it.
struct ShownGame {
    bool loaded = false;
    bool myTurn = false;
    QString board; // the whole position as text
};

struct ContinuedGame {
    const char* name;
    int person; // index among the demo's people
    int gameId;
    ShownGame (*shown)();
    // Plays the first move the game offers; false when it cannot.
    bool (*move)();
};

// The marks drawn on a five-in-a-row board: its sprites, in the marks' layer and its groups.
int drawnMarks(const game::Node* board)
{
    const game::Node* marks = board ? board->getChildByTag(TTTGameLayer::kMarksLayerTag) : nullptr;
    int count = 0;
    const std::function<void(const game::Node&)> walk = [&](const game::Node& node) {
        for (const auto& child : node.children()) {
            if (dynamic_cast<const game::Sprite*>(child.get()) && child->isVisible())
                ++count;
            walk(*child);
        }
    };
    if (marks)
        walk(*marks);
    return count;
}

ShownGame shownFiveInARow()
{
    const auto scene = std::dynamic_pointer_cast<TTTGameScene>(GameManager::sharedGameManager()->sceneToRun());
    if (!scene || !scene->layer() || scene->layer()->gameState() != TTTGameLayer::InPlay)
        return {};
    QString board;
    for (const QStringList& row : scene->layer()->board().board())
        board += row.join(QString()) + u'\n';
    // And the marks drawn, which the player counts.
    board += QStringLiteral("drawn %1").arg(drawnMarks(scene->layer()->gameLayer()));
    return {true, scene->myPlayer()->isMyTurn(), board};
}

bool markInFiveInARow()
{
    const auto scene = std::dynamic_pointer_cast<TTTGameScene>(GameManager::sharedGameManager()->sceneToRun());
    game::TestDriver::tap(scene->layer()->screenPointOfField(3, 4));
    return true;
}

DraughtsGameLayer* draughtsLayer()
{
    const auto scene = std::dynamic_pointer_cast<DraughtsGameScene>(GameManager::sharedGameManager()->sceneToRun());
    DraughtsGameLayer* layer = scene ? scene->myDraughtsLayer().get() : nullptr;
    return layer && layer->didLoad() ? layer : nullptr;
}

ShownGame shownDraughts()
{
    DraughtsGameLayer* layer = draughtsLayer();
    if (!layer || !layer->myDPlayer().isMyTurn())
        return {layer != nullptr, false, {}};
    // The moves a position offers tell the position apart from the start.
    return {true, true, layer->board().legalMoves().join(u' ')};
}

bool moveInDraughts()
{
    DraughtsGameLayer* layer = draughtsLayer();
    const auto move = layer ? DraughtsNotation::readMove(layer->board().legalMoves().value(0)) : std::nullopt;
    if (!move)
        return false;
    for (const DraughtsNotation::Field& field : {move->from, move->to}) {
        const QPointF corner = layer->fieldCorner(field.row, field.column);
        game::TestDriver::tap(layer->convertToWorldSpace(
            corner + QPointF(layer->fieldSize().width() / 2, layer->fieldSize().height() / 2)));
    }
    return true;
}

const ContinuedGame kContinuedGames[] = {
    {"Kółko i krzyżyk", 0, 15, shownFiveInARow, markInFiveInARow},
    {"Warcaby", 1, 13, shownDraughts, moveInDraughts},
};

class DemoContinuedGameTest : public DemoGameHostTest, public ::testing::WithParamInterface<ContinuedGame> {
protected:
    // The game shown once it has come and it is the player's turn.
    ShownGame myTurn()
    {
        ShownGame shown;
        qxtest::runUntil([&] {
            shown = GetParam().shown();
            return shown.loaded && shown.myTurn;
        });
        return shown;
    }
    // The game proposed from the chat and accepted: the chat, and the game as it starts, the
    // player's turn.
    void startFromTheChat(std::shared_ptr<QXChatsViewControllerChat>& chat, ShownGame& start)
    {
        const ContinuedGame& played = GetParam();
        const std::int32_t person = demo->people()[std::size_t(played.person)].number;
        ASSERT_NO_FATAL_FAILURE(waitForGamesWith(person));
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());

        chat = openChatWith(person);
        ASSERT_TRUE(chat);
        ASSERT_NO_FATAL_FAILURE(proposeGame(*chat, QString::fromUtf8(played.name)));
        clock->advance(fnd::seconds(1.0));
        ASSERT_TRUE(qxtest::runUntil([&] { return gameAcceptanceFrom(person) != nullptr; }));
        ASSERT_NO_FATAL_FAILURE(tapLinkOfNotification(chat->view(), gameAcceptanceFrom(person)->idText()));
        ASSERT_TRUE(qxtest::runUntil([&] { return presentedOverRoot<QXGamesMainViewController>() != nullptr; }));
        ui::TestDriver::layout();
        start = myTurn();
        ASSERT_TRUE(start.myTurn) << "no turn of the player at the start";
    }
    // To the chat by the game bar's button; the game's link closes.
    void leaveForTheChat()
    {
        auto host = presentedOverRoot<QXGamesMainViewController>();
        ASSERT_TRUE(host && host->actionBar());
        ASSERT_TRUE(host->actionBar()->backToChatButton());
        ui::TestDriver::tap(host->actionBar()->backToChatButton());
        host.reset();
        settle();
        ASSERT_FALSE(presentedOverRoot<QXGamesMainViewController>());
        ASSERT_TRUE(qxtest::runUntil([&] { return demo->games().server().openConnections() == 0; }));
    }
    // The game proposed from the chat, accepted, one move each, then left for the chat by the
    // game bar's button: the chat, the game as it was left and the server's room.
    void playAndLeaveForTheChat(std::shared_ptr<QXChatsViewControllerChat>& chat, ShownGame& left, int& roomId)
    {
        const ContinuedGame& played = GetParam();
        const std::int32_t own = demo->settings().number.toInt();
        ShownGame start;
        ASSERT_NO_FATAL_FAILURE(startFromTheChat(chat, start));

        // One move each.
        ASSERT_TRUE(played.move());
        ASSERT_TRUE(qxtest::runUntil([&] {
            const ShownGame now = played.shown();
            return now.myTurn && now.board != start.board;
        })) << "the move was not answered";
        settle();
        left = myTurn();
        const peer::GameRoom* room = demo->games().server().roomOf(own);
        ASSERT_TRUE(room);
        roomId = room->id();

        ASSERT_NO_FATAL_FAILURE(leaveForTheChat());
    }
    // The chat header's game button tapped: the game shown when it is the player's turn.
    void tapTheHeadersGameButton(QXChatsViewControllerChat& chat, ShownGame& back)
    {
        ASSERT_TRUE(qxtest::runUntil([&] {
            ui::TestDriver::layout();
            return chat.currentChatAction() == QXChatsViewControllerChat::YourMove
                   || chat.currentChatAction() == QXChatsViewControllerChat::GameInProgress;
        })) << "the chat's header offers " << chat.currentChatAction();
        ASSERT_TRUE(chat.buttonForAction(chat.currentChatAction()));
        ui::TestDriver::tap(chat.buttonForAction(chat.currentChatAction()));
        ASSERT_TRUE(qxtest::runUntil([&] { return presentedOverRoot<QXGamesMainViewController>() != nullptr; }));
        ui::TestDriver::layout();
        back = myTurn();
    }
    // Back by the chat header's game button: the same board and turn, in the same room.
    void backByTheHeadersGameButton(QXChatsViewControllerChat& chat, const ShownGame& left, int roomId)
    {
        ShownGame back;
        ASSERT_NO_FATAL_FAILURE(tapTheHeadersGameButton(chat, back));
        EXPECT_TRUE(back.myTurn);
        EXPECT_EQ(back.board, left.board) << "the game started over";
        const peer::GameRoom* again = demo->games().server().roomOf(demo->settings().number.toInt());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->id(), roomId) << "a new game room";
        EXPECT_TRUE(demo->games().server().violations().isEmpty())
            << demo->games().server().violations().join(u'\n').toStdString();
    }
};

TEST_P(DemoContinuedGameTest, TheGameLeftForTheChatComesBackAsItWas)
{
    std::shared_ptr<QXChatsViewControllerChat> chat;
    ShownGame left;
    int roomId = 0;
    ASSERT_NO_FATAL_FAILURE(playAndLeaveForTheChat(chat, left, roomId));
    ASSERT_NO_FATAL_FAILURE(backByTheHeadersGameButton(*chat, left, roomId));
}

// The game left for the chat, the user signs out and in again: the chat's header offers the game
// in progress (not the withdrawal of an invitation, nor a list of new games), and it comes back
// as it was.
TEST_P(DemoContinuedGameTest, TheGameLeftBeforeASignOutComesBackAfterTheSignIn)
{
    std::shared_ptr<QXChatsViewControllerChat> chat;
    ShownGame left;
    int roomId = 0;
    ASSERT_NO_FATAL_FAILURE(playAndLeaveForTheChat(chat, left, roomId));
    chat.reset();
    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const std::int32_t person = demo->people()[std::size_t(GetParam().person)].number;
    ASSERT_NO_FATAL_FAILURE(waitForGamesWith(person));
    chat = openChatWith(person);
    ASSERT_TRUE(chat);
    ASSERT_NO_FATAL_FAILURE(backByTheHeadersGameButton(*chat, left, roomId));
}

// The player moves and at once, the answer not come yet, goes to the chat: the move was the
// player's last word to the game's server, which has it; the game comes back with it.
TEST_P(DemoContinuedGameTest, AMoveMadeRightBeforeLeavingForTheChatIsKept)
{
    std::shared_ptr<QXChatsViewControllerChat> chat;
    ShownGame start;
    ASSERT_NO_FATAL_FAILURE(startFromTheChat(chat, start));
    ASSERT_TRUE(GetParam().move());
    ASSERT_NO_FATAL_FAILURE(leaveForTheChat());
    ShownGame back;
    ASSERT_NO_FATAL_FAILURE(tapTheHeadersGameButton(*chat, back));
    EXPECT_TRUE(back.myTurn);
    EXPECT_NE(back.board, start.board) << "the move made before leaving is lost";
    EXPECT_TRUE(demo->games().server().violations().isEmpty())
        << demo->games().server().violations().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(AgainstTheDemoBots, DemoContinuedGameTest, ::testing::ValuesIn(kContinuedGames),
                         [](const ::testing::TestParamInfo<ContinuedGame>& info) { return std::to_string(info.param.gameId); });

} // namespace
} // namespace app_test
