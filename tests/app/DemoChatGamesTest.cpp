// Every game proposed from the chat with a demo contact, as under `scripts/qx run`: the game
// chosen from the chat's list, the contact's acceptance arriving in the chat, and a tap on it
// opening the game host with the game's scene.
#include "tests/app/DemoGameHostSupport.h"

#include "games/core/GameManager.h"
#include "games/core/GameScene.h"
#include "games/draughts/DraughtsGameScene.h"
#include "games/faller/FallerGameScene.h"
#include "games/poker/PokerGameScene.h"
#include "games/ships/ShipsGameScene.h"
#include "games/tictactoe/TTTGameScene.h"
#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/games/QXGamesMainViewController.h"
#include "modules/invitations/QXInvitationsList.h"
#include "platform/game/Director.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "tests/peer/DemoInvitations.h"
#include "tests/peer/InvitationsService.h"
#include "tests/peer/DemoGames.h"
#include "tests/peer/games/GameSessionsService.h"


namespace app_test {
namespace {

// One row for each game, all taken along the same path: the game is proposed in the chat, the
// contact's acceptance arrives, its link is tapped, and the game host has to open with the right
// scene. A row gives the name chosen in the chat, the id expected in the invitation and in the
// host, and a check of the scene's class. The acceptance has to be there before it can be tapped,
// and the scene is looked at only once the host is presented.
struct ChatGame {
    const char* name;
    int gameId;
    bool (*isScene)(GameScene*);
};

// Makes a plain function for each scene class, so that the table can hold the check as a pointer.
// A null scene gives false.
template <class Scene>
bool isA(GameScene* scene)
{
    return dynamic_cast<Scene*>(scene) != nullptr;
}

// Both kinds of draughts share a scene class, so the class check cannot tell 13 from 12; the
// comparison with currentSceneId() in the test does.
const ChatGame kChatGames[] = {
    {"Spadalec", 14, isA<FallerGameScene>},
    {"Kółko i krzyżyk", 15, isA<TTTGameScene>},
    {"Warcaby", 13, isA<DraughtsGameScene>},
    {"Warcaby angielskie", 12, isA<DraughtsGameScene>},
    {"Poker", 10, isA<PokerGameScene>},
    {"Statki", 11, isA<ShipsGameScene>},
};

// The fixture comes from the game host tests, and WithParamInterface adds only GetParam(), without
// bringing in a second test base class.
class DemoChatGamesTest : public DemoGameHostTest, public ::testing::WithParamInterface<ChatGame> {};

TEST_P(DemoChatGamesTest, TheContactsAcceptanceTappedInTheChatOpensTheGame)
{
    const ChatGame& chosen = GetParam();
    const std::int32_t ania = demo->people()[1].number;
    ASSERT_NO_FATAL_FAILURE(waitForGamesWith(ania));
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());

    const auto chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    ASSERT_NO_FATAL_FAILURE(proposeGame(*chat, QString::fromUtf8(chosen.name)));
    // back() on the next line needs at least one sent invitation.
    ASSERT_FALSE(demo->invitations().service().sent().isEmpty());
    EXPECT_EQ(demo->invitations().service().sent().back().contextId, QString::number(chosen.gameId));

    // Ania accepts a moment later; her answer is no invitation of hers to be answered.
    clock->advance(fnd::seconds(1.0));
    ASSERT_TRUE(qxtest::runUntil([&] { return gameAcceptanceFrom(ania) != nullptr; }));
    EXPECT_FALSE(context()->invitationsList()->invitationWithUserIdAndType(QString::number(ania), QXInvitationsList::kGameType));
    // The acceptance was found by the wait above, so it is used here without another check; only
    // its id is kept for the tap.
    const QString notificationId = gameAcceptanceFrom(ania)->idText();
    ASSERT_NO_FATAL_FAILURE(tapLinkOfNotification(chat->view(), notificationId));

    std::shared_ptr<QXGamesMainViewController> host;
    // The text after the wait is put together only if it fails, so it shows the alert visible at
    // that moment, which may tell why no host came.
    ASSERT_TRUE(qxtest::runUntil([&] {
        host = presentedOverRoot<QXGamesMainViewController>();
        return host != nullptr;
    })) << "no game host; alert: "
        << (ui::TestDriver::visibleAlertView() ? ui::TestDriver::visibleAlertView()->message().toStdString() : "none");
    EXPECT_FALSE(ui::TestDriver::visibleAlertView());
    EXPECT_EQ(host->gameId(), QString::number(chosen.gameId));
    EXPECT_EQ(host->opponentId(), QString::number(ania));
    // The scene can be absent at first and of another class later, so both are asked on each try,
    // the pointer first.
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto scene = GameManager::sharedGameManager()->sceneToRun();
        return scene && chosen.isScene(scene.get());
    }));
    EXPECT_EQ(GameManager::sharedGameManager()->currentSceneId(), chosen.gameId);
    // The engine has to draw into this host's view, not into one of some other screen.
    EXPECT_EQ(game::Director::sharedDirector().view(), host->engineView());
    ASSERT_TRUE(qxtest::runUntil([&] { return !demo->games().sessions().sessions().empty(); }));
    // Once the first session exists, a little more time is given for a second one to show up, so
    // the exact count below means something.
    settle();
    EXPECT_EQ(demo->games().sessions().sessions().size(), 1u) << "one game, one session";
}

// Tests are named by game id because the names hold spaces and Polish letters, which GoogleTest
// does not accept there. The ids therefore have to stay unique in the table.
INSTANTIATE_TEST_SUITE_P(EveryGame, DemoChatGamesTest, ::testing::ValuesIn(kChatGames),
                         [](const ::testing::TestParamInfo<ChatGame>& info) { return std::to_string(info.param.gameId); });

} // namespace
} // namespace app_test
