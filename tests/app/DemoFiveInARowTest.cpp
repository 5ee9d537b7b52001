// Five in a row in the game host against a demo contact's bot, by taps on the engine view and
// the host's menu: a win, a loss, a draw offered from the menu and accepted, the bot's offer
// refused, surrender, "Jeszcze raz" with a new session and board, and "Zamknij" back to the chat.
#include "tests/app/DemoTestSupport.h"

#include "games/core/GameManager.h"
#include "games/tictactoe/TTTGameLayer.h"
#include "games/tictactoe/TTTGamePlayer.h"
#include "games/tictactoe/TTTGameScene.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/games/QXGamesMainViewController.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/TestDriver.h"
#include "tests/peer/DemoGames.h"
#include "tests/peer/DemoInvitations.h"
#include "tests/peer/InvitationsService.h"
#include "tests/peer/games/GameServer.h"
#include "tests/peer/games/GameSessionsService.h"
#include "tests/peer/games/TTTGameRules.h"

#include <QFileInfo>

namespace app_test {
namespace {

class FiveInARowPresenter : public QXGamesMainViewControllerDelegate {
public:
    void gamesMainViewControllerDidFinishShowGamesList(QXGamesMainViewController*, bool list) override
    {
        finished << (list ? QStringLiteral("list") : QStringLiteral("chat"));
    }
    QStringList finished;
};

class DemoFiveInARowTest : public DemoSignedInTest {
protected:
    void SetUp() override
    {
        DemoSignedInTest::SetUp();
        TTTGameScene::registerScene();
    }
    void TearDown() override
    {
        GameManager::sharedGameManager()->quitGame();
        if (game && game->presentingViewController())
            game->presentingViewController()->dismissModalViewControllerAnimated(false);
        game.reset();
        DemoSignedInTest::TearDown();
    }
    void play(double seconds)
    {
        for (double done = 0; done < seconds; done += 0.1) {
            clock->advance(fnd::seconds(0.1));
            qxtest::drainEvents();
        }
    }
    // The game in play, once its board has come.
    bool inPlay()
    {
        return qxtest::runUntil([&] {
            scene = std::dynamic_pointer_cast<TTTGameScene>(GameManager::sharedGameManager()->sceneToRun());
            return scene && scene->layer()->gameState() == TTTGameLayer::InPlay;
        });
    }
    TTTGameLayer& layer() { return *scene->layer(); }
    void tapField(int x, int y) { game::TestDriver::tap(layer().screenPointOfField(x, y)); }
    QString popUpText()
    {
        const auto* label = dynamic_cast<game::Label*>(
            game::TestDriver::nodeForTagPath(&layer(), {TTTGameLayer::kPopUpTag, TTTGameLayer::kPopUpTextTag}));
        return label ? label->string() : QString();
    }
    void tapPopUpButton(std::size_t index)
    {
        auto* menu = dynamic_cast<game::Menu*>(layer().getChildByTag(TTTGameLayer::kPopUpButtonsTag));
        ASSERT_TRUE(menu);
        ASSERT_LT(index, menu->children().size());
        game::TestDriver::tap(menu->convertToWorldSpace(menu->children()[index]->position()));
    }
    // The result's pop-up, shown once it has slid in.
    QString resultPopUp()
    {
        if (!qxtest::runUntil([&] { return layer().gameState() == TTTGameLayer::Result; }))
            return QStringLiteral("no result");
        play(3.6);
        return popUpText();
    }
    bool menuCommand(const QString& title)
    {
        game->notifyFirefoxButtonPressed();
        return ui::TestDriver::pressActionSheetButtonWithTitle(title);
    }
    // "Jeszcze raz": the invitation, then a new session and an empty board.
    void playAgain()
    {
        const auto sessions = demo->games().sessions().sessions().size();
        const auto invitations = demo->invitations().service().sent().size();
        const auto before = scene;
        tapPopUpButton(0);
        tapPopUpButton(0);
        ASSERT_TRUE(qxtest::runUntil([&] { return demo->games().sessions().sessions().size() == sessions + 1; }));
        ASSERT_TRUE(inPlay());
        EXPECT_NE(scene, before);
        EXPECT_EQ(demo->invitations().service().sent().size(), invitations + 1);
        EXPECT_EQ(layer().board().objectAtRowAndColumn(3, 4), "0");
        play(1.0);
    }

    std::shared_ptr<QXGamesMainViewController> game;
    std::shared_ptr<TTTGameScene> scene;
    std::shared_ptr<FiveInARowPresenter> presenter = std::make_shared<FiveInARowPresenter>();
};

TEST_F(DemoFiveInARowTest, WholeGamesArePlayedByTapsInTheHost)
{
    ASSERT_TRUE(qxtest::runUntil([] { return QFileInfo::exists(TTTGameScene::imagePath("tictactoe_panel.png")); }));
    const std::int32_t ania = demo->people()[1].number;
    std::shared_ptr<QXContactProtocol> contact;
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto contacts = context()->contactsManager()->contactWithUin(ania);
        contact = contacts.empty() ? nullptr : contacts.front();
        return contact != nullptr;
    }));
    dynamic_cast<QXContactDataModel&>(*contact).updateGameId(15);
    auto& rules = dynamic_cast<peer::TTTGameRules&>(demo->games().server().rulesFor(15));

    game = QXGamesMainViewController::initWithContextAndOpponent(context(), contact);
    game->setDelegate(presenter);
    // The game is presented over the application as the chat presents it.
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_TRUE(delegate->rootViewController());
    delegate->rootViewController()->presentModalViewControllerAnimated(game, false);
    ui::TestDriver::layout();
    ASSERT_TRUE(game->view() && game->view()->window());
    ASSERT_TRUE(inPlay());
    play(1.0);

    // A win: five marks in a row while the bot plays far away.
    rules.scriptBotMarks({{30, 40}, {31, 40}, {32, 40}, {33, 40}});
    for (int x = 2; x <= 6; ++x) {
        ASSERT_TRUE(qxtest::runUntil([&] { return scene->myPlayer()->isMyTurn(); })) << x;
        tapField(x, 4);
        ASSERT_TRUE(qxtest::runUntil([&] { return layer().board().objectAtRowAndColumn(x, 4) == "X"; })) << x;
    }
    EXPECT_EQ(resultPopUp(), QStringLiteral("Sukces! 5 kropek to nie jedna :)"));
    EXPECT_TRUE(game::TestDriver::nodeForTagPath(layer().gameLayer(), {TTTGameLayer::kMarksLayerTag, TTTGameLayer::kLineTag}));
    ASSERT_NO_FATAL_FAILURE(playAgain());

    // A loss: the bot completes its four.
    rules.scriptBotMarks({{20, 20}, {21, 20}, {22, 20}, {23, 20}});
    for (int y = 2; y <= 10; y += 2) {
        ASSERT_TRUE(qxtest::runUntil([&] { return scene->myPlayer()->isMyTurn(); })) << y;
        tapField(3, y);
        ASSERT_TRUE(qxtest::runUntil([&] { return layer().board().objectAtRowAndColumn(3, y) == "X"; })) << y;
    }
    EXPECT_EQ(resultPopUp(), QStringLiteral("Przegrana. Tym razem przeciwnik był sprytniejszy."));
    ASSERT_NO_FATAL_FAILURE(playAgain());

    // A draw offered from the host's menu and accepted.
    rules.scriptDrawAnswers({QStringLiteral("YES")});
    ASSERT_TRUE(menuCommand(QStringLiteral("Zremisuj")));
    EXPECT_EQ(resultPopUp(), QStringLiteral("Remis. Może dogrywka?"));
    ASSERT_NO_FATAL_FAILURE(playAgain());

    // The bot's offer refused: the game goes on; then surrender from the menu.
    rules.offerDraw(*demo->games().server().roomOf(demo->settings().number.toInt()));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer().gameState() == TTTGameLayer::DrawDialog; }));
    play(2.5);
    EXPECT_EQ(popUpText(), QStringLiteral("Zaproponowano remis. Zgodzisz się?"));
    tapPopUpButton(1);
    ASSERT_TRUE(qxtest::runUntil([&] { return !layer().getChildByTag(TTTGameLayer::kPopUpTag); }));
    EXPECT_EQ(layer().gameState(), TTTGameLayer::InPlay);
    ASSERT_TRUE(menuCommand(QStringLiteral("Poddaj się")));
    EXPECT_EQ(resultPopUp(), QStringLiteral("Poddałeś się!"));

    // "Zamknij" goes back to the chat.
    tapPopUpButton(2);
    EXPECT_EQ(presenter->finished, QStringList{"chat"});
    EXPECT_TRUE(demo->games().server().violations().isEmpty())
        << demo->games().server().violations().join(u'\n').toStdString();
}

} // namespace
} // namespace app_test
