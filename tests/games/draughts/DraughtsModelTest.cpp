// The notation readers, the board's colour mask and the players' piece lists.
#include "games/draughts/DraughtsBoard.h"
#include "games/draughts/DraughtsNotation.h"
#include "games/draughts/DraughtsPlayer.h"

#include <gtest/gtest.h>

namespace {

namespace N = DraughtsNotation;

// A field is two digits from 0 to 7, row first, so 21 is row 2, column 1. A text that doesn't fit
// must give no value at all, not a partly filled move.
TEST(DraughtsNotationTest, ReadsOnlyWhatFitsTheNotation)
{
    struct Case {
        const char* text;
        bool fits;
        int fromRow = 0, fromColumn = 0, toRow = 0, toColumn = 0;
        bool king = false, capture = false;
    };
    // Of a chain such as 23x45x67 the first step is read, 23 to 45. The king flag comes from a K
    // after the starting field: 56-67K fits, but its K stands at the end, so king stays false.
    // 28-39 fails on its digits 8 and 9.
    const Case cases[] = {
        {"21-32", true, 2, 1, 3, 2, false, false},
        {"23x45", true, 2, 3, 4, 5, false, true},
        {"32K-54K", true, 3, 2, 5, 4, true, false},
        {"56-67K", true, 5, 6, 6, 7, false, false},
        {"23x45x67", true, 2, 3, 4, 5, false, true},
        {"21-32-43", true, 2, 1, 3, 2, false, false},
        {"28-39", false},
        {"21+32", false},
        {"21-3", false},
        {"21K", false},
        {"2a-32", false},
        {"21-32Q", false},
        {"21-32KK", false},
        {"21-32 ", false},
        {"", false},
        {"２1-32", false},
    };
    for (const Case& c : cases) {
        // The last case begins with a full-width digit, which arrives as one character when the
        // text is decoded as UTF-8.
        const auto move = N::readMove(QString::fromUtf8(c.text));
        ASSERT_EQ(move.has_value(), c.fits) << c.text;
        if (!move)
            continue;
        EXPECT_EQ(move->from, (N::Field{c.fromRow, c.fromColumn})) << c.text;
        EXPECT_EQ(move->to, (N::Field{c.toRow, c.toColumn})) << c.text;
        EXPECT_EQ(move->king, c.king) << c.text;
        EXPECT_EQ(move->capture, c.capture) << c.text;
    }
    struct PieceCase {
        const char* text;
        bool fits;
        bool king;
    };
    for (const PieceCase c : {PieceCase{"34", true, false}, PieceCase{"34K", true, true}, PieceCase{"34Q", false, false},
                              PieceCase{"38", false, false}, PieceCase{"3", false, false}, PieceCase{"34KK", false, false}}) {
        const auto piece = N::readPiece(QString::fromLatin1(c.text));
        ASSERT_EQ(piece.has_value(), c.fits) << c.text;
        if (piece) {
            EXPECT_EQ(piece->king, c.king) << c.text;
        }
    }
    // Turning replaces a digit d by 7 - d, so 21 becomes 56 and 32 becomes 45. The K marks and the
    // separator stay in place.
    EXPECT_EQ(N::turned("21-32"), "56-45");
    EXPECT_EQ(N::turned("32Kx54K"), "45Kx23K");
    EXPECT_EQ(N::turned(N::turned("07")), "07");
}

TEST(DraughtsBoardTest, TheMaskAlternatesFromALightCornerAndTheMovesListIsTheBoards)
{
    DraughtsBoard board;
    struct Case {
        int i, j;
        const char* value;
    };
    // An odd sum of the indices gives 1 and an even one 0: 9 + 0 is odd, 9 + 7 even. The first
    // index runs to 9, the second to 7, and past either end the answer is empty.
    for (const Case c : {Case{0, 0, "0"}, Case{0, 1, "1"}, Case{1, 0, "1"}, Case{7, 7, "0"}, Case{9, 0, "1"},
                         Case{9, 7, "0"}, Case{10, 0, ""}, Case{0, 8, ""}, Case{-1, 0, ""}})
        EXPECT_EQ(board.valueForPointAndY(c.i, c.j), QString::fromLatin1(c.value)) << c.i << "," << c.j;
    EXPECT_TRUE(board.legalMoves().isEmpty());
    // getLegalMove hands out the board's own list, so a move appended here shows in legalMoves.
    board.getLegalMove() << "21-32";
    EXPECT_EQ(board.legalMoves(), QStringList{"21-32"});
}

TEST(DraughtsPlayerTest, ANewPlayerHasNothingAndKeepsItsOwnCopyOfThePieces)
{
    DraughtsPlayer player;
    EXPECT_EQ(player.draughtsLeft(), 0);
    EXPECT_FALSE(player.isMyTurn());
    EXPECT_FALSE(player.amIWhite());
    EXPECT_TRUE(player.pieces().isEmpty());
    QStringList given{"10", "12"};
    player.initBoard(given);
    given << "14";
    given[0] = "21";
    EXPECT_EQ(player.pieces(), (QStringList{"10", "12"}));
    // getMapObject reaches the list the player holds, unlike the list given to initBoard, which
    // was copied.
    player.getMapObject().removeAll("10");
    EXPECT_EQ(player.pieces(), QStringList{"12"});
}

} // namespace
