#include "tests/app/DemoTestSupport.h"

#include "games/core/GameManager.h"
#include "games/core/GameNetworkManager.h"
#include "games/core/GameScene.h"
#include "games/core/QXGamesGraphicsController.h"
#include "games/tictactoe/TTTGameScene.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/list/QXContactsViewControllerIndex.h"
#include "modules/games/QXGamesMainViewController.h"
#include "modules/status/QXImageController.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/QXGamesActionBarView.h"
#include "tests/peer/DemoEdisc.h"
#include "tests/peer/DemoGames.h"
#include "tests/peer/MessagesRelay.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/games/GameServer.h"
#include "tests/peer/games/GameSessionsService.h"
#include "platform/ui/Application.h"

#include <QFileInfo>
#include <QJsonObject>

#include <utility>

namespace app_test {
namespace {

// A game layer that writes down the shared calls and the game's own replies.
class RecordingGameLayer : public GameNetworkDelegate {
public:
    QStringList calls;
    void goBackToIM() override { calls << QStringLiteral("back"); }
    void loginSucceded(const QString& userName) override { calls << QStringLiteral("login ") + userName; }
    void showDialogPopUp(const QSet<QString>& buttons) override
    {
        QStringList sorted(buttons.begin(), buttons.end());
        sorted.sort();
        calls << QStringLiteral("popup ") + sorted.join(u',');
    }
    void reactOnPopUp(const QString& response) override { calls << QStringLiteral("react ") + response; }
};

class RecordingGameNetwork : public GameNetworkManager {
public:
    std::shared_ptr<RecordingGameLayer> layer;
    void handleExtensionResponse(const QJsonObject& data) override
    {
        if (!applySharedReplyRules(data) && layer)
            layer->calls << QStringLiteral("own ") + data.value(QStringLiteral("o")).toObject().value(QStringLiteral("_cmd")).toString();
    }
};

// Who plays is who the README names: the contacts whose presence says they have the account among
// their own (so that their chats offer "Zagraj") have a bot seat, and nobody else has one.
TEST(DemoGamesPlayersTest, TheContactsWhoseChatsOfferAGameAreTheOnesWhoPlay)
{
    fnd::ScopedManualClock clock;
    peer::DemoServer demo(peer::TestCertificateAuthority::shared(), {});
    QStringList players;
    for (const peer::DemoServer::Person& person : demo.people()) {
        SCOPED_TRACE(person.name.toStdString());
        const bool offersAGame = demo.relay().presenceOf(person.number).capabilities & peer::DemoEdisc::kMutualAcquaintance;
        EXPECT_EQ(demo.games().server().hasBot(person.number), offersAGame);
        if (offersAGame)
            players << person.name;
    }
    EXPECT_EQ(players, QStringList({QStringLiteral("Echo"), QStringLiteral("Ania"), QStringLiteral("Bartek"), QStringLiteral("Celina")}));
}

// A game with a demo contact under `scripts/qx run`: the session from the demo's sessions
// service, the demo's game server over verified TLS, and the contact's bot seat.
TEST_F(DemoSignedInTest, AGameWithADemoContactReachesTheGameServerAndItsBotSeat)
{
    const bool indicatorWasOff = !ui::Application::sharedApplication().isNetworkActivityIndicatorVisible();
    const std::int32_t ania = demo->people()[1].number;
    auto layer = std::make_shared<RecordingGameLayer>();
    auto link = std::make_shared<RecordingGameNetwork>();
    link->layer = layer;
    link->initWithContextAndDelegateAppIDOppID(context(), layer, QStringLiteral("15"), QString::number(ania));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() >= 2; }));
    // The demo plays five in a row: its board comes as a turn once both seats are in.
    EXPECT_EQ(layer->calls, (QStringList{QStringLiteral("login ") + demo->settings().number, QStringLiteral("own t")}));
    const int room = link->roomID();
    EXPECT_GT(room, 0);

    // A mark is accepted and goes to both seats, then the bot answers it.
    link->makeClearMove(QStringLiteral("{\"b\":{\"p\":{\"m\":\"MARK\",\"data\":\"7,7,X\"},\"c\":\"mv\",\"x\":\"ZendalTicTacToe\",\"r\":\"%1\"},\"t\":\"xt\"}").arg(room));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() >= 5; }));
    EXPECT_EQ(layer->calls.mid(2), (QStringList{"own mvOK", "own t", "own t"}));
    link->makeMoveWithActionWithData(QStringLiteral("DRAW"), QStringLiteral("INIT"), QString());
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->calls.size() >= 7; }));
    EXPECT_EQ(layer->calls.mid(5), (QStringList{"popup CANCEL", "react NO"}));

    // The half minute on the clock also starts the downloads of the pictures the contact list
    // asked for; each one that comes keeps the indicator on for a second of the clock.
    int picturesCame = 0;
    auto& center = fnd::NotificationCenter::defaultCenter();
    fnd::ObserverRegistration pictures(center, center.addObserver(kQXAvatarFetchedNotification, nullptr,
                                                                  [&](const fnd::Notification&) { ++picturesCame; }));
    clock->advance(fnd::seconds(28.0));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->games().server().room(room)->keepAlives() == 1; }));
    EXPECT_TRUE(demo->games().server().violations().isEmpty()) << demo->games().server().violations().join(u'\n').toStdString();
    link->disconnectFromGame();
    // The client's own timed requests end before the next test counts the network indicator
    // (when it was not left on before this one). The pictures come in real time, after the
    // clock stood still: the list's second after each one is given on the clock.
    if (indicatorWasOff) {
        EXPECT_TRUE(qxtest::runUntil([&] {
            if (std::exchange(picturesCame, 0) > 0)
                clock->advance(fnd::seconds(QXContactsViewControllerIndex::kAvatarFetchActivityDelay));
            return !ui::Application::sharedApplication().isNetworkActivityIndicatorVisible();
        }));
    }
}

// A scene of the five in a row as far as the host and the link go: it opens its link to the game
// server when made and closes it when the game is quit.
class LinkedScene final : public GameScene {
public:
    LinkedScene(const std::shared_ptr<QXContextMutable>& context, const QString& appId, const QString& oppId)
    {
        link_->layer = layer_;
        link_->initWithContextAndDelegateAppIDOppID(context, layer_, appId, oppId);
    }
    ~LinkedScene() override { link_->disconnectFromGame(); }
    void quitGame() override { link_->disconnectFromGame(); }
    void makeDrawInGame() override {}
    void makeSurrendInGame() override {}

private:
    std::shared_ptr<RecordingGameLayer> layer_ = std::make_shared<RecordingGameLayer>();
    std::shared_ptr<RecordingGameNetwork> link_ = std::make_shared<RecordingGameNetwork>();
};

class RecordingPresenter : public QXGamesMainViewControllerDelegate {
public:
    void gamesMainViewControllerDidFinishShowGamesList(QXGamesMainViewController*, bool) override { ++finished; }
    int finished = 0;
};

// After the demo account signs in, the graphics the build drew arrive from the demo server and
// are unpacked where the games read them.
TEST_F(DemoSignedInTest, TheDrawnGraphicsArriveAfterSignIn)
{
    const QString icon = QXGamesGraphicsController::getPathForResourceFileName(1, QStringLiteral("15_off.png"));
    ASSERT_TRUE(qxtest::runUntil([&] { return QFileInfo::exists(icon); }));
    EXPECT_TRUE(QXGamesGraphicsController::isGameGraphicsLoaded());
    EXPECT_TRUE(QFileInfo::exists(QXGamesGraphicsController::imagePathForNameInGames(QStringLiteral("GameCenter/monof55.ttf"))));
    EXPECT_FALSE(QFileInfo::exists(QXGamesGraphicsController::imagePathForNameInGames(QStringLiteral("GameCenterTmp"))));
}

// A demo contact's game in the host: the scene starts with a session of the demo's game server;
// going to the background quits it and coming back starts the same game with a new session, in
// the screen that stayed up.
TEST_F(DemoSignedInTest, AContactsGameOpensInTheHostAndComesBackAfterTheBackground)
{
    GameScene::registerSceneClass(QStringLiteral("TTTGameScene"),
                                  [](const auto& context, const QString& appId, const QString&, const QString& oppId) {
                                      return std::make_shared<LinkedScene>(context, appId, oppId);
                                  });
    const std::int32_t ania = demo->people()[1].number;
    std::shared_ptr<QXContactProtocol> contact;
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto contacts = context()->contactsManager()->contactWithUin(ania);
        contact = contacts.empty() ? nullptr : contacts.front();
        return contact != nullptr;
    }));
    auto* entry = dynamic_cast<QXContactDataModel*>(contact.get());
    ASSERT_TRUE(entry);
    entry->updateGameId(15);

    const auto presenter = std::make_shared<RecordingPresenter>();
    const auto game = QXGamesMainViewController::initWithContextAndOpponent(context(), contact);
    game->setDelegate(presenter);
    ASSERT_TRUE(game->view());
    EXPECT_EQ(game->actionBar()->titleString(), GameManager::gameNameForGameId(15));
    EXPECT_EQ(game::Director::sharedDirector().view(), game->engineView());
    auto& sessions = demo->games().sessions();
    ASSERT_TRUE(qxtest::runUntil([&] { return sessions.sessions().size() == 1; }));
    EXPECT_EQ(sessions.sessions().back().gameId, 15);
    EXPECT_EQ(sessions.sessions().back().opponent, ania);
    const auto firstScene = GameManager::sharedGameManager()->sceneToRun();

    auto& application = ui::Application::sharedApplication();
    application.resignActive();
    application.enterBackground();
    EXPECT_FALSE(game::Director::sharedDirector().isAnimating());
    EXPECT_FALSE(GameManager::sharedGameManager()->sceneToRun());
    EXPECT_EQ(delegate->currentGameInPlay(), 15);
    application.enterForeground();
    application.becomeActive();

    ASSERT_TRUE(qxtest::runUntil([&] { return sessions.sessions().size() == 2; }));
    EXPECT_EQ(sessions.sessions().back().gameId, 15);
    EXPECT_NE(sessions.sessions().back().token, sessions.sessions().front().token);
    EXPECT_TRUE(GameManager::sharedGameManager()->sceneToRun());
    EXPECT_NE(GameManager::sharedGameManager()->sceneToRun(), firstScene);
    EXPECT_TRUE(game::Director::sharedDirector().isAnimating());
    EXPECT_EQ(presenter->finished, 0);

    // The background's worker ends once the application is back, as it does in use.
    clock->advance(fnd::seconds(1));
    qxtest::drainEvents();
    EXPECT_FALSE(delegate->isBackgroundTaskPending());
    GameManager::sharedGameManager()->quitGame();
    // The game of the application again, for the tests after this one.
    TTTGameScene::registerScene();
}

} // namespace
} // namespace app_test
