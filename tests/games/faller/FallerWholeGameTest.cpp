// Whole balloon games against the loopback bot, by typing the word and tapping the keys: the
// word entry, the wait for the bot's word, the guessing to a win and to a loss by ten misses,
// and the end with its pop-up.
#include "tests/games/faller/FallerScreenTestSupport.h"

namespace {

using namespace faller_test;

class FallerWholeGameTest : public FallerScreenTest {
protected:
    // The local player's word in, the bot's after its moment: the guessing starts.
    void enterWords(const QString& typed)
    {
        ASSERT_TRUE(type(typed + u'\n'));
        ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::Waiting; }));
        EXPECT_TRUE(node(FallerGameLayer::kWaitingTag));
        advance(1.0);
        ASSERT_TRUE(qxtest::runUntil([&] { return layer->gameState() == FallerGameLayer::Guessing; }));
        EXPECT_TRUE(layer->myPlayer().isMyTurn());
    }
    QString pictureShown() const
    {
        auto* picture = dynamic_cast<game::Sprite*>(node(FallerGameLayer::kPopUpPictureTag));
        return picture && picture->texture() ? QFileInfo(picture->texture()->key()).fileName() : QString();
    }
    QString figure(bool local) const
    {
        auto* sprite = dynamic_cast<game::Sprite*>(layer->playerLayer(local)->getChildByTag(FallerGameLayer::kBackgroundTag));
        return sprite && sprite->texture() ? QFileInfo(sprite->texture()->key()).fileName() : QString();
    }
};

TEST_F(FallerWholeGameTest, UncoveringTheBotsWordWins)
{
    rules->setBotWord(QStringLiteral("KOT"));
    rules->setBotGuesses({QStringLiteral("X"), QStringLiteral("Y")});
    startGame(true);
    enterWords(QStringLiteral("pies"));
    EXPECT_EQ(layer->oppPlayer().playerWord(), QStringLiteral("___"));
    EXPECT_EQ(layer->myPlayer().playerWord(), QStringLiteral("PIES"));
    EXPECT_EQ(balloonsShown(true), 10);
    EXPECT_EQ(balloonsShown(false), 10);

    guess(13); // K
    EXPECT_EQ(layer->oppPlayer().playerWord(), QStringLiteral("K__"));
    // For review: the guessing screen as drawn.
    EXPECT_TRUE(game::TestDriver::renderRunningScene(2).save(QStringLiteral(QX_TEST_BINARY_DIR "/faller_guessing.png")));
    EXPECT_EQ(balloonsShown(false), 9); // the bot missed X
    guess(19); // O
    guess(26); // T
    ASSERT_EQ(layer->gameState(), FallerGameLayer::Finished);
    EXPECT_TRUE(layer->myPlayer().isWinner());
    EXPECT_EQ(layer->oppPlayer().playerWord(), QStringLiteral("KOT"));
    EXPECT_EQ(balloonsShown(true), 10);
    EXPECT_EQ(balloonsShown(false), 8);
    EXPECT_EQ(figure(true), QStringLiteral("baloons_man_win.png"));
    EXPECT_EQ(figure(false), QStringLiteral("baloons_man_2_lose.png"));
    EXPECT_EQ(sentMoves(), (QStringList{"SETUP PIES", "GUESS K", "GUESS O", "GUESS T"}));

    advance(4.1);
    EXPECT_EQ(pictureShown(), QStringLiteral("baloons_win.png"));
    advance(2.0);
    EXPECT_TRUE(game::TestDriver::renderRunningScene(2).save(QStringLiteral(QX_TEST_BINARY_DIR "/faller_end.png")));
    // "Jeszcze raz", the first of the three buttons stacked round the menu's place.
    game::TestDriver::tap(QPointF(160, 75 + 36 + 5));
    qxtest::drainEvents();
    EXPECT_TRUE(layer->onceAgainWasPressed());
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(u'\n').toStdString();
}

TEST_F(FallerWholeGameTest, TenMissesLose)
{
    rules->setBotWord(QStringLiteral("KOT"));
    rules->setBotGuesses(QString::fromLatin1("XYZWVURNML").split(QString(), Qt::SkipEmptyParts));
    startGame(true);
    enterWords(QStringLiteral("pies"));
    int misses = 0;
    for (int index : {0, 2, 3, 5, 6, 8, 9, 10, 11, 12}) { // A B C D E F G H I J
        guess(index);
        // The tenth miss ends the game with the result, which bursts nothing more.
        if (++misses < 10) {
            EXPECT_EQ(balloonsShown(true), 10 - misses) << index;
        }
    }
    EXPECT_EQ(balloonsShown(true), 1);
    ASSERT_EQ(layer->gameState(), FallerGameLayer::Finished);
    EXPECT_FALSE(layer->myPlayer().isWinner());
    EXPECT_EQ(layer->myPlayer().misLet(), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(figure(true), QStringLiteral("baloons_man_lose.png"));
    EXPECT_EQ(figure(false), QStringLiteral("baloons_man_2_win.png"));
    // The bot's nine guesses missed too: nine of its balloons are gone.
    EXPECT_EQ(balloonsShown(false), 1);
    advance(4.1);
    EXPECT_EQ(pictureShown(), QStringLiteral("baloons_lose.png"));
    // Off the link, only the pop-up's buttons lead on: the close button goes back to the chat.
    advance(2.0);
    game::TestDriver::tap(QPointF(160, 75 - 36 - 5));
    qxtest::drainEvents();
    EXPECT_EQ(gameHost->calls, QStringList{"chat"});
}

} // namespace
