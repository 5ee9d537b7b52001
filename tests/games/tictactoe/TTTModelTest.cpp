// The model of five in a row: the board, the players, the server's field codes and move texts,
// and the turn field's image.
#include "games/tictactoe/TTTFieldCode.h"
#include "games/tictactoe/TTTGameBoard.h"
#include "games/tictactoe/TTTGamePlayer.h"
#include "games/tictactoe/TTTGameScene.h"

#include <gtest/gtest.h>

namespace {

TEST(TTTModelTest, ANewBoardIsEmptyAndItsFieldsAreReadColumnFirst)
{
    TTTGameBoard board;
    EXPECT_EQ(board.boardWidth(), 37);
    EXPECT_EQ(board.boardHeight(), 47);
    for (int x = 0; x < 37; ++x)
        for (int y = 0; y < 47; ++y)
            ASSERT_EQ(board.objectAtRowAndColumn(x, y), QStringLiteral("0")) << x << "," << y;
    // The far corner: with 37 columns and 47 rows the highest indices are 36 and 46.
    board.replaceObjectAtXAndYVal(36, 46, QStringLiteral("X"));
    board.replaceObjectAtXAndYVal(3, 5, QStringLiteral("O"));
    EXPECT_EQ(board.objectAtRowAndColumn(36, 46), QStringLiteral("X"));
    // The stored board is indexed row first, [y][x], the reverse of the accessor's argument order.
    EXPECT_EQ(board.board()[46][36], QStringLiteral("X"));
    EXPECT_EQ(board.objectAtRowAndColumn(3, 5), QStringLiteral("O"));
    // Reading the mirrored field shows that x and y are not swapped between writing and reading.
    EXPECT_EQ(board.objectAtRowAndColumn(5, 3), QStringLiteral("0"));
    // Outside the board nothing is written and the field reads empty.
    board.replaceObjectAtXAndYVal(37, 0, QStringLiteral("X"));
    board.replaceObjectAtXAndYVal(0, -1, QStringLiteral("X"));
    EXPECT_EQ(board.objectAtRowAndColumn(37, 0), QStringLiteral("0"));
    EXPECT_EQ(board.boardWidth(), 37);
}

TEST(TTTModelTest, ThePlayersSignFollowsWhetherItPlaysX)
{
    TTTGamePlayer player;
    EXPECT_FALSE(player.amIX());
    EXPECT_FALSE(player.isMyTurn());
    EXPECT_FALSE(player.isWinner());
    player.setAmIX(true);
    EXPECT_EQ(player.sign(), QStringLiteral("X"));
    player.setAmIX(false);
    EXPECT_FALSE(player.amIX());
    EXPECT_EQ(player.sign(), QStringLiteral("O"));
}

TEST(TTTModelTest, FieldCodesAreReadOnlyWhereTheyNameAField)
{
    using C = TTTFieldCode;
    // A code is three hexadecimal digits holding y * 37 + x, with 0x800 added for O. So 826 is O
    // at 0x026 = 38 = 1 * 37 + 1, field (1, 1), and 6CA is 1738 = 46 * 37 + 36, the last field.
    // The digits are read in groups of three from the start: in "zz1025" the group "zz1" is
    // dropped and "025", 37, gives (0, 1). "+1A" is dropped as well, although a number parser
    // would accept its sign.
    const struct {
        const char* text;
        std::vector<TTTFieldCode> codes;
    } cases[] = {
        {"", {}},
        {"000", {C{0, 0, "X"}}},
        {"800", {C{0, 0, "O"}}},
        {"826", {C{1, 1, "O"}}},
        {"6CA", {C{36, 46, "X"}}},
        {"6ca", {C{36, 46, "X"}}},
        {"ECA", {C{36, 46, "O"}}},
        // Past the last field of either sign, and what is not hexadecimal, is skipped.
        {"6CB7FFECBFFF", {}},
        {"zz1025", {C{0, 1, "X"}}},
        {"+1A026", {C{1, 1, "X"}}},
        // A trailing part shorter than a code is not read.
        {"00025", {C{0, 0, "X"}}},
        {"000800025", {C{0, 0, "X"}, C{0, 0, "O"}, C{0, 1, "X"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTTFieldCode::readCodes(QString::fromLatin1(c.text)), c.codes) << c.text;
}

TEST(TTTModelTest, MoveTextsOutsideTheBoardAreIgnored)
{
    // A move needs exactly three parts: x from 0 to 36, y from 0 to 46, and X or O. A line end
    // after the sign is tolerated, and a number too large for an int is refused rather than
    // wrapped into the board.
    const struct {
        const char* text;
        std::optional<TTTFieldCode> move;
    } cases[] = {
        {"3,5,X", TTTFieldCode{3, 5, "X"}},
        {"36,46,O", TTTFieldCode{36, 46, "O"}},
        {"0,0,O\n", TTTFieldCode{0, 0, "O"}},
        {"37,0,X", std::nullopt},
        {"0,47,X", std::nullopt},
        {"-1,0,X", std::nullopt},
        {"3,5,Z", std::nullopt},
        {"3,5", std::nullopt},
        {"3,5,X,1", std::nullopt},
        {"a,5,X", std::nullopt},
        {"", std::nullopt},
        {"99999999999,5,X", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTTFieldCode::readMove(QString::fromLatin1(c.text)), c.move) << c.text;
    // Writes the form that readMove accepts, so a move can go out and be read back unchanged.
    EXPECT_EQ(TTTFieldCode::moveText(10, 20, "X"), QStringLiteral("10,20,X"));
}

TEST(TTTModelTest, TheTurnFieldShowsWhoseTurnItIsAndTheirSign)
{
    const struct {
        bool myTurn;
        bool iPlayX;
        const char* image;
    } cases[] = {
        {true, true, "tictactoe_move_youx.png"},
        {true, false, "tictactoe_move_youo.png"},
        {false, false, "tictactoe_move_opx.png"},
        {false, true, "tictactoe_move_opo.png"},
    };
    for (const auto& c : cases) {
        TTTGamePlayer me;
        TTTGamePlayer opponent;
        me.setAmIX(c.iPlayX);
        // The two players are kept opposite in sign and in turn, as in a real game.
        opponent.setAmIX(!c.iPlayX);
        me.setIsMyTurn(c.myTurn);
        opponent.setIsMyTurn(!c.myTurn);
        EXPECT_EQ(TTTGameScene::turnFieldImage(me, opponent), QString::fromLatin1(c.image));
    }
}

} // namespace
