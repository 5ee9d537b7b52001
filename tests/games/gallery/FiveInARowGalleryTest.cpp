// Five in a row in the gallery: loading, the board in play, help, a draw offer and a won game.
#include "tests/games/gallery/GalleryShots.h"
#include "tests/games/tictactoe/TTTGameTestSupport.h"

namespace {

using namespace ttt_test;

// Plays a whole game against the scripted bot through the game manager, with real taps on the
// board, and shoots the screen on the way. The scale is set before the scene is run, and each
// later step waits for the game state or the bot's answer before it goes on. A draw offer is
// opened and answered in the middle, and the game must still be winnable afterwards.
class FiveInARowGallery : public TTTGameTest, public ::testing::WithParamInterface<int> {
protected:
    void shoot(const QString& state) { shots.shoot(state, GetParam()); }
    gallery::Shots shots{QStringLiteral("tictactoe")};
};

TEST_P(FiveInARowGallery, PlayedToAWin)
{
    gallery::Shots::useScale(GetParam());
    GameManager::sharedGameManager()->runSceneWithGameIdWithOpponentIdWithOpponentNameWithContext(
        QStringLiteral("15"), QString::number(kOpponent), QStringLiteral("Ala"), context);
    play(0.5);
    shoot(QStringLiteral("1-loading"));
    scene = std::dynamic_pointer_cast<TTTGameScene>(GameManager::sharedGameManager()->sceneToRun());
    ASSERT_TRUE(scene);
    layer = scene->layer();
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::InPlay; }));
    play(1.0);
    // Four marks in the row 8, one for each own move below; own marks fill row 10, so neither side
    // blocks the other.
    rules->scriptBotMarks({{5, 8}, {6, 8}, {7, 8}, {8, 8}});
    for (int x = 3; x <= 6; ++x) {
        bringFieldTo(x, 10, centre());
        game::TestDriver::tap(centre());
        ASSERT_TRUE(markSent(QStringLiteral("%1,10,X").arg(x).toUtf8()));
        // For x = 3 the bot's answer is due at 5, for x = 6 at 8. Tapping before the turn is back
        // would lose the mark.
        ASSERT_TRUE(qxtest::runUntil([&] {
            return layer->board().objectAtRowAndColumn(2 + x, 8) == "O" && scene->myPlayer()->isMyTurn();
        }));
        play(1.0);
    }
    bringFieldTo(5, 9, centre());
    shoot(QStringLiteral("2-board"));
    scene->helpPressed();
    play(1.0);
    shoot(QStringLiteral("3-help"));
    scene->helpPressed();
    play(1.0);
    rules->offerDraw(room());
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::DrawDialog; }));
    play(2.5);
    shoot(QStringLiteral("4-draw-offered"));
    tapMenuItem(layer.get(), TTTGameLayer::kPopUpButtonsTag, 1);
    ASSERT_TRUE(qxtest::runUntil([&] { return !layer->getChildByTag(TTTGameLayer::kPopUpTag); }));
    play(1.0);
    bringFieldTo(7, 10, centre());
    game::TestDriver::tap(centre());
    ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == TTTGameLayer::Result; }));
    bringFieldTo(5, 10, centre());
    play(1.0);
    shoot(QStringLiteral("5-winning-line"));
    play(3.0);
    shoot(QStringLiteral("6-won"));
}

INSTANTIATE_TEST_SUITE_P(Scales, FiveInARowGallery, ::testing::Values(1, 2));

} // namespace
