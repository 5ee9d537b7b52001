// Poker in the gallery: waiting, the blinds notice, the table in play, help, the all-in question,
// a showdown and the series won.
#include "tests/games/gallery/GalleryShots.h"
#include "tests/games/poker/PokerLinkScreenSupport.h"

namespace game_link_test {
namespace {

// Plays two scripted hands against the bot through the table screen, shooting each state, until
// the bot is out of chips. The first hand is checked down to a showdown, the second goes all-in
// and ends the series.
class PokerGallery : public PokerScreenLinkTest, public ::testing::WithParamInterface<int> {
protected:
    void shoot(const QString& state) { shots.shoot(state, GetParam()); }
    static peer::PokerRules::Hand hand(std::array<int, 2> mine, std::array<int, 2> bots, std::array<int, 5> board)
    {
        return pokertest::PokerSeriesDriver::hand(kOwn, mine, kOpponent, bots, board);
    }
    gallery::Shots shots{QStringLiteral("poker")};
};

TEST_P(PokerGallery, PlayedToTheSeriesEnd)
{
    gallery::Shots::useScale(GetParam());
    // The small stack lets one all-in finish the series.
    rules->setStartingChips(kOpponent, 30);
    // A code is rank times 4 plus suit. The first hand goes to the bot's queens (40, 41) over a
    // pair of twos (0 and 2), the second to three own aces (48, 49, 50).
    rules->scriptHands({hand({0, 5}, {40, 41}, {2, 13, 18, 27, 35}), hand({48, 49}, {1, 24}, {50, 10, 17, 28, 33})});
    start();
    drive.advanceEngine(0.5);
    shoot(QStringLiteral("1-waiting"));
    ASSERT_TRUE(myTurnWith(0));
    drive.advanceEngine(1.0);
    // The picture depends on the notice being open; the run goes on without it.
    if (drive.popUp())
        shoot(QStringLiteral("2-blinds-notice"));
    drive.closeNotice();
    drive.advanceEngine(1.0);
    shoot(QStringLiteral("3-table"));
    screen->buttonHelp();
    drive.advanceEngine(1.0);
    shoot(QStringLiteral("4-help"));
    screen->buttonHelp();
    drive.advanceEngine(1.0);
    drive.checkDown();
    drive.advanceEngine(1.5);
    shoot(QStringLiteral("5-showdown"));
    drive.nextHand();
    ASSERT_TRUE(myTurnWith(0));
    drive.closeNotice();
    tapButton(screen->buttonAllIn);
    drive.advanceEngine(1.0);
    shoot(QStringLiteral("6-all-in-question"));
    tapButton(screen->btn1);
    ASSERT_TRUE(qxtest::runUntil([&] { return module().gameState == 2; }));
    // The closing pop-up comes about five seconds after the last result.
    drive.advanceEngine(5.5);
    ASSERT_TRUE(drive.ended());
    drive.advanceEngine(2.0);
    shoot(QStringLiteral("7-series-won"));
}

INSTANTIATE_TEST_SUITE_P(Scales, PokerGallery, ::testing::Values(1, 2));

} // namespace
} // namespace game_link_test
