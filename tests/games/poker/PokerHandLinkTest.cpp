// Whole hands dealt by the loopback poker rules reach the screen's models through the link.
#include "tests/games/poker/PokerLinkScreenSupport.h"

#include "platform/game/Label.h"
#include "platform/game/MenuItemImage.h"

namespace game_link_test {
namespace {

using pokertest::imageOf;

TEST_F(PokerScreenLinkTest, AScriptedHandReachesTheModelsUpToItsShowdown)
{
    // Three aces against ace high; the bot checks or calls.
    peer::PokerRules::Hand hand;
    hand.hole[kOwn] = {48, 49};      // A♣ A♥
    hand.hole[kOpponent] = {1, 24};  // 2♥ 8♣
    hand.board = {50, 10, 15, 20, 33}; // A♠ 4♠ 5♦ 7♣ 10♥
    rules->scriptHands({hand});
    start();
    // The waiting picture with its spinner until the first turn.
    EXPECT_EQ(imageOf(screen->children().front().get()), QStringLiteral("intro_poker.png"));

    ASSERT_TRUE(myTurnWith(0));
    EXPECT_EQ(me().qx_id, QStringLiteral("12345"));
    EXPECT_TRUE(me().dealer); // the first hand's dealer posts the big blind
    EXPECT_FALSE(opp().dealer);
    EXPECT_EQ(me().smallBlind, QStringLiteral("10"));
    EXPECT_EQ(me().bigBlind, QStringLiteral("20"));
    EXPECT_EQ(me().chips, QStringLiteral("1480"));
    EXPECT_EQ(me().cards_1->rank(), QStringLiteral("F_ACE"));
    EXPECT_EQ(me().cards_2->suit(), QStringLiteral("HEART"));
    EXPECT_FALSE(opp().cards_1); // never sent before the showdown
    EXPECT_FALSE(opp().showCards);
    EXPECT_EQ(me().checkValue, 0);
    EXPECT_EQ(me().minimalValue, 20);
    EXPECT_EQ(table().tableChips, QStringLiteral("40"));
    EXPECT_EQ(opp().cloudText, QStringLiteral("Sprawdzam")); // the bot called the small blind

    for (const int cards : {3, 4, 5}) {
        SCOPED_TRACE(cards);
        tapButton(screen->buttonWait);
        ASSERT_TRUE(myTurnWith(cards));
        EXPECT_FALSE(me().shouldDrawCloudForMe); // the bot spoke last
        EXPECT_TRUE(opp().shouldDrawCloudForMe);
        EXPECT_EQ(opp().cloudText, QStringLiteral("Czekam"));
    }
    EXPECT_EQ(table().cards_1->rank(), QStringLiteral("F_ACE"));
    EXPECT_EQ(table().cards_5->rank(), QStringLiteral("F10"));
    tapButton(screen->buttonWait);

    ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 2; }));
    EXPECT_EQ(table().typeOfWin, QStringLiteral("TRÓJKA"));
    EXPECT_TRUE(me().winner);
    EXPECT_TRUE(opp().showCards);
    EXPECT_EQ(opp().cards_1->rank(), QStringLiteral("F2"));
    EXPECT_EQ(opp().cards_2->rank(), QStringLiteral("F8"));
    EXPECT_TRUE(me().cards_1->needToBeHighlighted() && me().cards_2->needToBeHighlighted());
    EXPECT_TRUE(table().cards_1->needToBeHighlighted());
    EXPECT_FALSE(table().cards_2->needToBeHighlighted());
    EXPECT_FALSE(opp().cards_1->needToBeHighlighted());
    EXPECT_EQ(me().chips, QStringLiteral("1520"));
    EXPECT_EQ(opp().chips, QStringLiteral("1480"));
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

} // namespace
} // namespace game_link_test
