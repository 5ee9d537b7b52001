// The balloon word game in the gallery: the word entry, the wait for the opponent's word, the
// guessing with balloons burst, a draw offer, an error and the won game's end.
#include "tests/games/faller/FallerScreenTestSupport.h"
#include "tests/games/gallery/GalleryShots.h"

namespace {

using namespace faller_test;

class BalloonsGallery : public FallerScreenTest, public ::testing::WithParamInterface<int> {
protected:
    void shoot(const QString& state) { shots.shoot(state, GetParam()); }
    gallery::Shots shots{QStringLiteral("balloons")};
};

TEST_P(BalloonsGallery, PlayedToAWin)
{
    gallery::Shots::useScale(GetParam());
    rules->setBotWord(QStringLiteral("KOT"));
    rules->setBotGuesses({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("P"), QStringLiteral("Z")});
    startGame(true);
    advance(0.5);
    shoot(QStringLiteral("1-word-entry"));
    ASSERT_TRUE(type(QStringLiteral("pies\n")));
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::Waiting; }));
    shoot(QStringLiteral("2-waiting"));
    advance(1.0);
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::Guessing; }));
    advance(0.5);
    shoot(QStringLiteral("3-guessing"));
    guess(0);  // A, a miss
    guess(13); // K
    guess(3);  // D, a miss
    advance(1.0);
    shoot(QStringLiteral("4-balloons-burst"));
    layer->showDialogPopUp({QStringLiteral("YES"), QStringLiteral("NO")});
    advance(2.5);
    shoot(QStringLiteral("5-draw-offered"));
    layer->reactOnPopUp(QStringLiteral("NO"));
    layer->showErrorWithText(QStringLiteral("Ta litera już była."));
    advance(2.5);
    shoot(QStringLiteral("6-error"));
    layer->buttonOKPressed();
    guess(19); // O
    guess(26); // T
    ASSERT_EQ(layer->gameState(), FallerGameLayer::Finished);
    advance(2.0);
    shoot(QStringLiteral("7-falling"));
    advance(4.5);
    shoot(QStringLiteral("8-won"));
}

INSTANTIATE_TEST_SUITE_P(Scales, BalloonsGallery, ::testing::Values(1, 2));

} // namespace
