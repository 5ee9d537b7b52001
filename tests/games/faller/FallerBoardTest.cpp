// The balloon game's alphabet and players apart from the screen.
#include "games/faller/FallerGameBoard.h"
#include "games/faller/FallerGamePlayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Q sits at index 20, so Ó and the letters after it stand one place further on, up to Ż at 34.
// Keys and marks go by these indices, so a letter added or moved shifts them as well.
TEST(FallerBoardTest, TheAlphabetHoldsQBetweenOAndÓWithItsSmallLetters)
{
    FallerGameBoard board;
    ASSERT_EQ(board.getLetterCount(), 35);
    struct Case {
        int index;
        const char* capital;
        const char* small;
    };
    for (const Case c : {Case{0, "A", "a"}, Case{1, "Ą", "ą"}, Case{19, "O", "o"}, Case{20, "Q", "q"},
                         Case{21, "Ó", "ó"}, Case{22, "P", "p"}, Case{23, "R", "r"}, Case{34, "Ż", "ż"}}) {
        EXPECT_EQ(board.getLetterAtPosition(c.index), QString::fromUtf8(c.capital)) << c.index;
        EXPECT_EQ(board.getLetterSmallAtPosition(c.index), QString::fromUtf8(c.small)) << c.index;
        EXPECT_EQ(board.getValueAtPosition(c.index), QStringLiteral("0")) << c.index;
    }
    // Outside the alphabet there is nothing to pick or mark.
    EXPECT_TRUE(board.getLetterAtPosition(35).isEmpty());
    // Both indices lie just past an end of the alphabet. The calls have to return without touching
    // anything.
    board.setUsed(-1);
    board.setUsed(35);
    EXPECT_FALSE(board.getLabelObjAtIndex(0)); // no labels before they are made
}

TEST(FallerBoardTest, OnlyCapitalsOfThePlayersHitsAndMissesMarkLetters)
{
    struct Case {
        const char* hits;
        const char* misses;
        std::vector<int> used;
    };
    // The expected indices are those of the alphabet: Ą is 1 and B is 2. In "1 x" the digit, the
    // space and the small letter mark nothing, which leaves the 32 of Z.
    const Case cases[] = {
        {"ĄB", "", {1, 2}},
        {"ą", "", {}},
        {"", "QÓ", {20, 21}},
        {"Z", "1 x", {32}},
    };
    for (const Case& c : cases) {
        // A new board for each case, so that marks from the case before cannot count.
        FallerGameBoard board;
        FallerGamePlayer player;
        FallerGamePlayer other;
        player.setHitLet(QString::fromUtf8(c.hits));
        player.setMisLet(QString::fromUtf8(c.misses));
        // An A read from the other player would mark index 0, which no case expects.
        other.setHitLet(QStringLiteral("A")); // never read
        board.parseHitsAndMissesAndOpp(player, other);
        std::vector<int> used;
        // Walks the alphabet upwards, so the indices come out ascending whatever the order of the
        // letters in the hits and misses.
        for (int i = 0; i < board.getLetterCount(); ++i)
            if (board.getValueAtPosition(i) == QStringLiteral("1"))
                used.push_back(i);
        EXPECT_EQ(used, c.used) << c.hits << "/" << c.misses;
    }
}

TEST(FallerBoardTest, BalloonsBurstInOrderAndTheWinnerIsTheNumberNamed)
{
    FallerGamePlayer player;
    ASSERT_EQ(player.getBalloonsListCount(), 10);
    QStringList codes;
    for (int i = 0; i < 10; ++i)
        codes << player.getBalloonValueAtIndex(i);
    EXPECT_EQ(codes, (QStringList{"1", "1", "1", "1", "2", "2", "3", "3", "4", "4"}));
    // shotBallon gives the first index whose balloon is still whole. It bursts nothing itself: the
    // index moves on to 3 once removeBallon has taken 0, 1 and 2.
    EXPECT_EQ(player.shotBallon(), 0);
    for (int i : {0, 1, 2})
        player.removeBallon(i);
    EXPECT_EQ(player.shotBallon(), 3);
    for (int i = 3; i < 10; ++i)
        player.removeBallon(i);
    // Every balloon gone: the index of one already burst.
    EXPECT_EQ(player.shotBallon(), 0);
    // A burst balloon's value is "0". As shotBallon also answers 0 when none is left, the value at
    // that index tells the two situations apart.
    EXPECT_EQ(player.getBalloonValueAtIndex(0), QStringLiteral("0"));

    player.setQx_id(QStringLiteral("12345"));
    struct Case {
        const char* winner;
        bool wins;
    };
    for (const Case c : {Case{"12345", true}, Case{"draw", false}, Case{"54321", false}, Case{"", false}}) {
        // The flag starts out opposite to the expected result, so checkMyWin has to write it both
        // for a win and for a loss.
        player.setIsWinner(!c.wins);
        player.checkMyWin(QString::fromLatin1(c.winner));
        EXPECT_EQ(player.isWinner(), c.wins) << c.winner;
    }
    // The turn check answers without touching the flag.
    EXPECT_TRUE(player.checkMyTurn(QStringLiteral("12345")));
    EXPECT_FALSE(player.isMyTurn());
    // A player whose number is not known yet is nobody.
    FallerGamePlayer unknown;
    EXPECT_FALSE(unknown.checkMyTurn(QString()));
}

} // namespace
