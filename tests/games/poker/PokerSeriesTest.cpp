// Poker series played by taps on the table screen against the loopback server's bot.
#include "tests/games/poker/PokerLinkScreenSupport.h"

#include "games/core/GameManager.h"

#include "games/poker/CCSliderControl.h"
#include "platform/game/ColorLayer.h"
#include "platform/game/Label.h"
#include "platform/game/Menu.h"
#include "platform/game/MenuItemImage.h"

namespace game_link_test {
namespace {

using Decision = peer::PokerRules::Decision;

class PokerSeriesTest : public PokerScreenLinkTest {
protected:
    static peer::PokerRules::Hand hand(std::array<int, 2> mine, std::array<int, 2> bots, std::array<int, 5> board)
    {
        return pokertest::PokerSeriesDriver::hand(kOwn, mine, kOpponent, bots, board);
    }
    game::ColorLayer* popUp() const { return drive.popUp(); }
    QStringList popUpTexts() const { return drive.popUpTexts(); }
    void tapItem(const std::shared_ptr<game::MenuItemImage>& item) { tapButton(item); }
    void closeNotice() { drive.closeNotice(); }
    void advanceEngine(double seconds) { drive.advanceEngine(seconds); }
    bool ended() { return drive.ended(); }
};

TEST_F(PokerSeriesTest, AnAllInThroughTheQuestionWinsTheSeries)
{
    rules->setStartingChips(kOpponent, 30);
    rules->scriptHands({hand({48, 49}, {1, 24}, {50, 10, 17, 28, 33})});
    start();
    ASSERT_TRUE(myTurnWith(0));
    closeNotice();
    EXPECT_EQ(me().chips, QStringLiteral("1480"));
    tapItem(screen->buttonAllIn);
    ASSERT_EQ(module().gameState, 3);
    EXPECT_TRUE(popUpTexts().contains(QStringLiteral("ALL IN")));
    tapItem(screen->btn1); // "TAK"
    ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 2; }));
    EXPECT_TRUE(screen->sessionEnded);
    EXPECT_TRUE(me().winner);
    EXPECT_EQ(me().chips, QStringLiteral("1530"));
    EXPECT_FALSE(screen->nextMenu && screen->nextMenu->parent());
    advanceEngine(5.5);
    ASSERT_TRUE(ended());
    EXPECT_TRUE(popUpTexts().contains(QStringLiteral("Sukces!")));
    EXPECT_TRUE(module().pokerNetwork->mineDisconnect());

    // The rendered end: the pop-up's picture over the veil, in its group at the top.
    const QImage shot = game::TestDriver::renderRunningScene(1);
    const auto& background = popUp()->children().front();
    EXPECT_EQ(pokertest::imageOf(background.get()), QStringLiteral("poker_pop_up.png"));
    // By the top right corner: the buttons, words and title stand in the middle.
    const QSizeF size = background->contentSize();
    const QPointF at = background->position() + QPointF(size.width() * 0.45, size.height() * 0.45);
    const QColor drawn = gametest::pixelAt(shot, at.x(), at.y());
    const QImage picture(QXGamesGraphicsController::getPathForResourceFileName(10, QStringLiteral("poker_pop_up.png")));
    EXPECT_TRUE(gametest::colorNear(drawn, picture.pixelColor(int(picture.width() * 0.95), int(picture.height() * 0.05)), 10))
        << drawn.name().toStdString();
}

TEST_F(PokerSeriesTest, AFoldThenTheCardsQuestionThenAShowdownLost)
{
    rules->scriptBot({{Decision::Fold}});
    rules->scriptHands({hand({0, 5}, {40, 41}, {2, 13, 18, 27, 35}), hand({0, 5}, {48, 49}, {50, 10, 17, 28, 33})});
    start();
    // The bot folds the first hand at once: the winner is asked about the cards.
    ASSERT_TRUE(qxtest::runUntil([&] { return me().isMyTurn && me().askPlayerIfShowCards && module().gameState == 0; }));
    closeNotice();
    EXPECT_TRUE(screen->buttonShowCards->isVisible());
    EXPECT_FALSE(screen->buttonFold->isVisible());
    tapItem(screen->buttonShowCards);
    ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 2; }));
    EXPECT_EQ(table().typeOfWin, QStringLiteral("FOLD"));
    EXPECT_FALSE(screen->sWinBanner);
    // The next hand: the button, then whatever turn came meanwhile.
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->canSendLg && screen->turnDataTemp.has_value(); }));
    tapItem(std::static_pointer_cast<game::MenuItemImage>(screen->nextMenu->children().front()));
    ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 0 && me().isMyTurn && !me().askPlayerIfShowCards; }));
    EXPECT_TRUE(opp().dealer);
    // The own small blind to call, then checks down to a lost showdown.
    for (int street = 0; street < 4; ++street) {
        SCOPED_TRACE(street);
        ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 0 && me().isMyTurn; }));
        closeNotice();
        const int before = dealt();
        tapItem(me().checkValue ? screen->buttonCheck : screen->buttonWait);
        ASSERT_TRUE(qxtest::runUntil([&] { return dealt() > before || module().gameState == 2; }));
        if (module().gameState == 2)
            break;
    }
    ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 2; }));
    EXPECT_FALSE(me().winner);
    EXPECT_EQ(table().typeOfWin, QStringLiteral("TRÓJKA"));
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(PokerSeriesTest, ASplitPotGoesOnAndADrawOfferAcceptedEndsTheSeries)
{
    rules->setBotDrawAnswer(QStringLiteral("YES"));
    rules->scriptHands({hand({0, 5}, {1, 6}, {32, 36, 40, 44, 48})});
    start();
    for (int street = 0; street < 4; ++street) {
        ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 0 && me().isMyTurn && dealt() == (street ? street + 2 : 0); }));
        closeNotice();
        tapItem(screen->buttonWait);
    }
    ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 2; }));
    EXPECT_EQ(table().typeOfWin, QStringLiteral("POKER"));
    EXPECT_FALSE(screen->sessionEnded);
    ASSERT_TRUE(screen->nextMenu && screen->nextMenu->parent());
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->canSendLg && screen->turnDataTemp.has_value(); }));
    tapItem(std::static_pointer_cast<game::MenuItemImage>(screen->nextMenu->children().front()));
    ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 0 && me().chips == QStringLiteral("1490"); }));

    scene->makeDrawInGame();
    ASSERT_TRUE(ended());
    EXPECT_TRUE(popUpTexts().contains(QStringLiteral("Remis!")));
    EXPECT_FALSE(screen->layer2 && screen->layer2->parent()); // the answer took the dialog away
    EXPECT_TRUE(module().pokerNetwork->mineDisconnect());
}

TEST_F(PokerSeriesTest, ASurrenderEndsTheSeriesLost)
{
    start();
    ASSERT_TRUE(myTurnWith(0));
    scene->makeSurrendInGame();
    ASSERT_TRUE(ended());
    EXPECT_TRUE(popUpTexts().contains(QStringLiteral("Przegrałeś!")));
    EXPECT_TRUE(popUpTexts().contains(QStringLiteral("Poddałeś się!")));
    // "Zamknij" leaves the game.
    const auto& items = screen->btn1->parent()->children();
    ASSERT_EQ(items.size(), 3u);
    tapItem(std::static_pointer_cast<game::MenuItemImage>(items[2]));
    EXPECT_TRUE(module().pokerNetwork->mineDisconnect());
}

} // namespace
} // namespace game_link_test


namespace game_link_test {
namespace {

// "Jeszcze raz" makes one invitation client, whatever the presses; the invitation's answer
// decides what runs next: a new poker screen with a new link, or the way out.
TEST_F(PokerSeriesTest, PlayAgainInvitesOnceAndTheAnswerStartsANewScreen)
{
    PokerGameScene::registerScene();
    GameManager& manager = *GameManager::sharedGameManager();
    manager.setContext(context);
    manager.setGameId(QStringLiteral("10"));
    manager.setOppId(QString::number(kOpponent));
    manager.setOppName(QStringLiteral("Ola"));
    const struct {
        const char* what;
        void (PokerGameLayer::*answer)();
        bool newScreen;
    } cases[] = {
        {"sent", &PokerGameLayer::inviteToGameFinishedSuccessfully, true},
        {"already sent", &PokerGameLayer::inviteToGameAlreadySend, true},
        {"failed", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        ASSERT_TRUE(myTurnWith(0));
        scene->makeSurrendInGame();
        ASSERT_TRUE(ended());
        const auto firstLink = module().pokerNetwork;
        const auto again = screen->btn1;
        EXPECT_EQ(pokertest::imageOf(again->normalImage()), QStringLiteral("button_jeszczeraz.png"));
        tapItem(again);
        const auto client = screen->_invitationsAPI;
        ASSERT_TRUE(client);
        EXPECT_TRUE(screen->clickedSendInv);
        tapItem(again);
        // The other buttons do nothing once the invitation went out.
        tapItem(std::static_pointer_cast<game::MenuItemImage>(again->parent()->children()[2]));
        EXPECT_EQ(screen->_invitationsAPI, client);
        EXPECT_EQ(module().pokerNetwork, firstLink);
        if (c.answer)
            ((*screen).*(c.answer))();
        else
            screen->inviteToGameFinishedWithError(QStringLiteral("Błąd"));
        EXPECT_EQ(module().pokerNetwork != firstLink, c.newScreen);
        if (c.newScreen) {
            EXPECT_NE(game::Director::sharedDirector().runningScene(), scene);
            // The new screen is dealt a new hand against the bot.
            ASSERT_TRUE(qxtest::runUntil([&] {
                return module().myPlayer && module().myPlayer->isMyTurn && module().gameState == 0 && !module().firstDeal;
            }));
            // The player gives the new game up, so that the next case sits at a table of its own
            // (a game left unfinished would be taken up again).
            module().pokerNetwork->makeSurrender();
            ASSERT_TRUE(qxtest::runUntil([&] { return rules->isOver(module().pokerNetwork->roomID()); }));
        }
        manager.runSceneWithID(1);
        game::Director::sharedDirector().end();
        game::Director::sharedDirector().mainLoop();
        // The invitation client's own alert (the test's profile is not signed in) goes too.
        for (auto* alert : ui::AlertView::visibleAlertViews()) {
            alert->setDelegate({});
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
        advance(1.0);
    }
    GameScene::registerSceneClass(PokerGameScene::kClassName, nullptr);
}

} // namespace
} // namespace game_link_test
