// The game screen against one contact: what it takes from the opponent, its answers to the
// game manager and the ways back to the chat.
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/games/QXGamesMainViewController.h"

#include "platform/ui/Button.h"
#include "shell/QXGamesActionBarView.h"

#include "games/core/GameManager.h"
#include "platform/ui/View.h"

namespace {

// Writes down how the screen finished.
class RecordingPresenter : public QXGamesMainViewControllerDelegate {
public:
    void gamesMainViewControllerDidFinishShowGamesList(QXGamesMainViewController*, bool showGamesList) override
    {
        finished << (showGamesList ? QStringLiteral("list") : QStringLiteral("chat"));
    }
    QStringList finished;
};

class GameScreenTest : public contacts_test::ContactsTest {
protected:
    void TearDown() override
    {
        GameManager::sharedGameManager()->setDelegate(nullptr);
        contacts_test::ContactsTest::TearDown();
    }
    std::shared_ptr<QXGamesMainViewController> open(const std::shared_ptr<QXContactProtocol>& opponent)
    {
        auto game = QXGamesMainViewController::initWithContextAndOpponent(context, opponent);
        game->setDelegate(presenter);
        return game;
    }
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

TEST_F(GameScreenTest, TakesTheOpponentAndAnswersTheGameManager)
{
    const auto ala = addLocalContact(54321, QStringLiteral("Ala"));
    ASSERT_TRUE(ala);
    ala->updateGameId(13);
    const auto game = open(ala);
    EXPECT_EQ(game->gameId(), QStringLiteral("13"));
    EXPECT_EQ(game->opponentId(), QStringLiteral("54321"));
    EXPECT_EQ(game->opponentName(), QStringLiteral("Ala"));
    EXPECT_EQ(game->firefoxList(), (QStringList{"Poddaj się", "Zremisuj", "Zamknij grę"}));
    EXPECT_EQ(game->firefoxListInactive(), QStringList{"Zamknij grę"});
    EXPECT_EQ(GameManager::sharedGameManager()->delegate().get(), static_cast<GameManagerDelegate*>(game.get()));

    // Building the view starts the game with the opponent.
    ASSERT_TRUE(game->view());
    EXPECT_TRUE(game->view()->viewWithTag(10));
    EXPECT_EQ(GameManager::sharedGameManager()->gameId(), QStringLiteral("13"));
    EXPECT_EQ(GameManager::sharedGameManager()->oppId(), QStringLiteral("54321"));
    EXPECT_EQ(GameManager::sharedGameManager()->oppName(), QStringLiteral("Ala"));

    // Its bar: the game's name, the busy indicator the game manager drives.
    ASSERT_TRUE(game->actionBar());
    EXPECT_EQ(game->actionBar()->titleString(), GameManager::getGamesList().value("13").left(16)
                                                    + (GameManager::getGamesList().value("13").size() > 16 ? "..." : ""));
    GameManager::sharedGameManager()->indicatiorBusyON();
    EXPECT_TRUE(game->actionBar()->isIndicatorAnimating());
    GameManager::sharedGameManager()->indicatiorBusyOFF();
    EXPECT_FALSE(game->actionBar()->isIndicatorAnimating());

    struct Case {
        bool myTurn;
        qint32 state;
    };
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
        GameManager::sharedGameManager()->setTurnInfoToIM(c.myTurn);
        EXPECT_EQ(ala->gameState(), c.state);
    }
}

TEST_F(GameScreenTest, EveryWayOutQuitsAndTellsThePresenterWhetherToOfferTheList)
{
    const auto ala = addLocalContact(54321, QStringLiteral("Ala"));
    const auto game = open(ala);
    struct Case {
        int scene;
        const char* finished;
    };
    for (const Case c : {Case{1, "chat"}, Case{2, "list"}, Case{3, "chat"}}) {
        presenter->finished.clear();
        GameManager::sharedGameManager()->runSceneWithID(c.scene);
        EXPECT_EQ(presenter->finished, QStringList{QString::fromLatin1(c.finished)}) << c.scene;
    }
    // The bar's back and back-to-chat buttons.
    ASSERT_TRUE(game->view());
    for (int tag : {QXGamesActionBarView::BackTag, QXGamesActionBarView::BackToChatTag}) {
        presenter->finished.clear();
        auto* button = static_cast<ui::Button*>(game->actionBar()->viewWithTag(tag));
        ASSERT_TRUE(button) << tag;
        button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(presenter->finished, QStringList{"chat"}) << tag;
    }
}

TEST_F(GameScreenTest, LongGameNamesAreCutToSixteenCharacters)
{
    QXGamesActionBarView bar({}, QRectF(0, 0, 320, 40));
    struct Case {
        const char* title;
        const char* shown;
    };
    for (const Case c : {Case{"Warcaby angielskie", "Warcaby angielsk..."}, Case{"Szesnaście liter", "Szesnaście liter"},
                         Case{"Go", "Go"}}) {
        bar.setTitleString(QString::fromUtf8(c.title));
        EXPECT_EQ(bar.titleString(), QString::fromUtf8(c.shown));
    }
}

} // namespace
