// Poker series in the game host against a demo contact's bot, by taps on the engine view and the
// host's menu, with the hands scripted on the demo's poker server: an all-in through the question
// won to the end, a fold with the show-cards question, a lost showdown, a split pot, a draw
// accepted, a series lost to the end, a surrender, and "Jeszcze raz" with a new session each time.
#include "tests/app/DemoTestSupport.h"

#include "tests/games/poker/PokerSeriesDriver.h"

#include "games/core/GameManager.h"
#include "games/core/QXGamesGraphicsController.h"
#include "games/poker/PokerGameNetwork.h"
#include "games/poker/PokerGameScene.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/games/QXGamesMainViewController.h"
#include "platform/game/Director.h"
#include "platform/game/EngineView.h"
#include "tests/peer/DemoGames.h"
#include "tests/peer/DemoInvitations.h"
#include "tests/peer/InvitationsService.h"
#include "tests/peer/games/GameServer.h"
#include "tests/peer/games/GameSessionsService.h"

#include <QFileInfo>

namespace app_test {
namespace {

using Decision = peer::PokerRules::Decision;

class PokerPresenter : public QXGamesMainViewControllerDelegate {
public:
    void gamesMainViewControllerDidFinishShowGamesList(QXGamesMainViewController*, bool list) override
    {
        finished << (list ? QStringLiteral("list") : QStringLiteral("chat"));
    }
    QStringList finished;
};

class DemoPokerSeriesTest : public DemoSignedInTest {
protected:
    void SetUp() override
    {
        DemoSignedInTest::SetUp();
        own = demo->settings().number.toInt();
        ania = demo->people()[1].number;
    }
    void TearDown() override
    {
        GameManager::sharedGameManager()->quitGame();
        game::Director::sharedDirector().end();
        if (host && host->presentingViewController())
            host->presentingViewController()->dismissModalViewControllerAnimated(false);
        host.reset();
        PokerGameModule::shared() = PokerGameModule{};
        DemoSignedInTest::TearDown();
    }
    peer::PokerRules& rules() { return dynamic_cast<peer::PokerRules&>(demo->games().server().rulesFor(10)); }
    PokerGameLayer* screen() const
    {
        const auto scene = std::dynamic_pointer_cast<PokerGameScene>(GameManager::sharedGameManager()->sceneToRun());
        return scene ? scene->myPokerLayer().get() : nullptr;
    }
    peer::PokerRules::Hand hand(std::array<int, 2> mine, std::array<int, 2> bots, std::array<int, 5> board) const
    {
        return pokertest::PokerSeriesDriver::hand(own, mine, ania, bots, board);
    }
    void advance(double seconds)
    {
        clock->advance(fnd::seconds(seconds));
        qxtest::drainEvents();
    }
    // Poker against Ania in the host, presented over the application as the chat presents it.
    void openGame()
    {
        ASSERT_TRUE(qxtest::runUntil([] {
            return QFileInfo::exists(QXGamesGraphicsController::getPathForResourceFileName(10, QStringLiteral("poker_pop_up.png")));
        }));
        std::shared_ptr<QXContactProtocol> contact;
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto contacts = context()->contactsManager()->contactWithUin(ania);
            contact = contacts.empty() ? nullptr : contacts.front();
            return contact != nullptr;
        }));
        dynamic_cast<QXContactDataModel&>(*contact).updateGameId(10);
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());
        host = QXGamesMainViewController::initWithContextAndOpponent(context(), contact);
        host->setDelegate(presenter);
        delegate->rootViewController()->presentModalViewControllerAnimated(host, false);
        ui::TestDriver::layout();
        ASSERT_TRUE(host->view() && host->view()->window());
        EXPECT_EQ(game::Director::sharedDirector().view(), host->engineView());
        ASSERT_TRUE(qxtest::runUntil([&] { return screen() != nullptr; }));
    }
    bool menuCommand(const QString& title)
    {
        host->notifyFirefoxButtonPressed();
        return ui::TestDriver::pressActionSheetButtonWithTitle(title);
    }
    // The end pop-up after "se" 1 comes with the engine's scheduled wait.
    QStringList seriesEnd()
    {
        drive.advanceEngine(5.5);
        if (!drive.ended())
            return {QStringLiteral("no end")};
        return drive.popUpTexts();
    }
    // "Jeszcze raz", pressed twice: one invitation to Ania, then a new poker screen on a new session.
    void playAgain()
    {
        const auto sessions = demo->games().sessions().sessions().size();
        const auto invitations = demo->invitations().service().sent().size();
        const auto before = GameManager::sharedGameManager()->sceneToRun();
        const auto again = drive.endButton(0);
        pokertest::PokerSeriesDriver::tapItem(again);
        pokertest::PokerSeriesDriver::tapItem(again);
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto now = GameManager::sharedGameManager()->sceneToRun();
            return now && now != before && screen();
        }));
        ASSERT_TRUE(qxtest::runUntil([&] { return demo->games().sessions().sessions().size() == sessions + 1; }));
        ASSERT_EQ(demo->invitations().service().sent().size(), invitations + 1);
        EXPECT_EQ(demo->invitations().service().sent().back().recipient, QString::number(ania));
        EXPECT_EQ(demo->invitations().service().sent().back().contextId, QStringLiteral("10"));
        EXPECT_EQ(GameManager::sharedGameManager()->currentSceneId(), 10);
        EXPECT_EQ(game::Director::sharedDirector().view(), host->engineView());
        EXPECT_TRUE(presenter->finished.isEmpty());
        // Ania accepts a second later, as she does in the demo; the next "Jeszcze raz" is a new invitation.
        advance(1.0);
        ASSERT_TRUE(qxtest::runUntil([&] { return !demo->invitations().service().sent().back().open; }));
    }

    std::int32_t own = 0;
    std::int32_t ania = 0;
    std::shared_ptr<PokerPresenter> presenter = std::make_shared<PokerPresenter>();
    std::shared_ptr<QXGamesMainViewController> host;
    pokertest::PokerSeriesDriver drive{[this] { return screen(); }, [this](double seconds) { advance(seconds); }};
};

TEST_F(DemoPokerSeriesTest, WholeSeriesArePlayedByTapsInTheHost)
{
    // Won to the end: Ania has one blind's worth left and the own all-in, through its question,
    // takes it with aces.
    rules().setStartingChips(ania, 30);
    rules().scriptHands({hand({48, 49}, {1, 24}, {50, 10, 17, 28, 33})});
    ASSERT_NO_FATAL_FAILURE(openGame());
    ASSERT_TRUE(drive.myTurnWith(0));
    drive.closeNotice();
    drive.tapItem(drive.screen().buttonAllIn);
    ASSERT_EQ(drive.module().gameState, 3);
    EXPECT_TRUE(drive.popUpTexts().contains(QStringLiteral("ALL IN")));
    drive.tapItem(drive.screen().btn1); // "TAK"
    ASSERT_TRUE(drive.result());
    EXPECT_TRUE(drive.screen().sessionEnded);
    EXPECT_TRUE(drive.me().winner);
    EXPECT_FALSE(drive.screen().nextMenu && drive.screen().nextMenu->parent());
    EXPECT_TRUE(seriesEnd().contains(QStringLiteral("Zgarniasz wszystkie żetony :)")));

    // Next, Ania folds the first hand: the own cards' question, answered by showing them. The
    // second hand is checked down to a lost showdown, the third splits the pot, then a draw
    // offered from the host's menu is accepted.
    rules().setStartingChips(ania, peer::PokerRules::kStartingChips);
    rules().scriptBot({{Decision::Fold}});
    rules().scriptHands({hand({0, 5}, {40, 41}, {2, 13, 18, 27, 35}), hand({0, 5}, {48, 49}, {50, 10, 17, 28, 33}),
                         hand({0, 5}, {1, 6}, {32, 36, 40, 44, 48})});
    rules().setBotDrawAnswer(QStringLiteral("YES"));
    ASSERT_NO_FATAL_FAILURE(playAgain());
    ASSERT_TRUE(qxtest::runUntil([&] {
        return drive.module().gameState == 0 && drive.me().isMyTurn && drive.me().askPlayerIfShowCards;
    }));
    drive.closeNotice();
    EXPECT_TRUE(drive.screen().buttonShowCards->isVisible());
    EXPECT_FALSE(drive.screen().buttonFold->isVisible());
    drive.tapItem(drive.screen().buttonShowCards);
    ASSERT_TRUE(drive.result());
    EXPECT_EQ(drive.table().typeOfWin, QStringLiteral("FOLD"));
    ASSERT_NO_FATAL_FAILURE(drive.nextHand());
    ASSERT_NO_FATAL_FAILURE(drive.checkDown());
    EXPECT_FALSE(drive.me().winner);
    EXPECT_EQ(drive.table().typeOfWin, QStringLiteral("TRÓJKA"));
    const QString chipsAfterLoss = drive.me().chips;
    ASSERT_NO_FATAL_FAILURE(drive.nextHand());
    ASSERT_NO_FATAL_FAILURE(drive.checkDown());
    EXPECT_EQ(drive.table().typeOfWin, QStringLiteral("POKER"));
    EXPECT_EQ(drive.me().chips, chipsAfterLoss) << "the split pot gave the blinds back";
    EXPECT_FALSE(drive.screen().sessionEnded);
    ASSERT_NO_FATAL_FAILURE(drive.nextHand());
    ASSERT_TRUE(menuCommand(QStringLiteral("Zremisuj")));
    ASSERT_TRUE(drive.ended());
    EXPECT_TRUE(drive.popUpTexts().contains(QStringLiteral("Remis!")));

    // Lost to the end: the own thirty chips all in against Ania's aces.
    rules().setBotDrawAnswer(QStringLiteral("NO"));
    rules().setStartingChips(own, 30);
    rules().scriptHands({hand({0, 5}, {48, 49}, {50, 10, 17, 28, 33})});
    ASSERT_NO_FATAL_FAILURE(playAgain());
    ASSERT_TRUE(drive.myTurnWith(0));
    drive.closeNotice();
    drive.tapItem(drive.screen().buttonAllIn);
    drive.tapItem(drive.screen().btn1); // "TAK"
    ASSERT_TRUE(drive.result());
    EXPECT_TRUE(drive.screen().sessionEnded);
    EXPECT_FALSE(drive.me().winner);
    const QStringList lost = seriesEnd();
    EXPECT_TRUE(lost.contains(QStringLiteral("Niestety przegrana :("))) << lost.join(u'|').toStdString();
    EXPECT_TRUE(lost.contains(QStringLiteral("Tracisz wszystkie żetony...")));

    // A surrender from the host's menu; "Zamknij" goes back to the chat.
    rules().setStartingChips(own, peer::PokerRules::kStartingChips);
    ASSERT_NO_FATAL_FAILURE(playAgain());
    ASSERT_TRUE(drive.myTurn());
    ASSERT_TRUE(menuCommand(QStringLiteral("Poddaj się")));
    ASSERT_TRUE(drive.ended());
    EXPECT_TRUE(drive.popUpTexts().contains(QStringLiteral("Poddałeś się!")));
    drive.tapItem(drive.endButton(2));
    EXPECT_EQ(presenter->finished, QStringList{QStringLiteral("chat")});
    EXPECT_TRUE(demo->games().server().violations().isEmpty())
        << demo->games().server().violations().join(u'\n').toStdString();
}

} // namespace
} // namespace app_test
