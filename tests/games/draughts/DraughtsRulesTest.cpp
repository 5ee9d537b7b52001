// The loopback server's draughts: the legal moves of both variants and a game's course.
#include "tests/peer/games/DraughtsRules.h"
#include "tests/peer/games/GameRoom.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

namespace {

using peer::DraughtsRules;
using Variant = DraughtsRules::Variant;

// Builds a board from pairs of field and piece. The two characters of a field index the board
// directly as row and column, so they must be digits that lie on it; "32" sets board[3][2].
DraughtsRules::Board position(std::initializer_list<std::pair<const char*, DraughtsRules::Piece>> pieces)
{
    DraughtsRules::Board board{};
    for (const auto& [field, piece] : pieces)
        board[std::size_t(field[0] - '0')][std::size_t(field[1] - '0')] = piece;
    return board;
}

// Takes a copy, so the caller's list keeps its order. It lets a test compare which moves are
// offered without depending on the order in which the rules find them.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

TEST(DraughtsRulesTest, EachVariantOffersItsOwnMoves)
{
    using P = DraughtsRules::Piece;
    struct Case {
        const char* what;
        DraughtsRules::Board board;
        bool whiteToMove;
        // Both expected lists have to be written in sorted order, because the comparison below
        // sorts the actual moves and not these.
        QStringList english;
        QStringList brazilian;
    };
    // In the third case 20x42 takes 31 and can go on over 53 to 64, two pieces in all, while 24x46
    // takes one. The Brazilian list therefore drops 24x46. In the king case the piece on 32 may be
    // taken from 10 with a landing on any free field behind it: 43, 54, 65 or 76. The English king
    // moves one step and is too far away to capture.
    const Case cases[] = {
        {"black's first moves", DraughtsRules::initialBoard(), false,
         {"51-40", "51-42", "53-42", "53-44", "55-44", "55-46", "57-46"},
         {"51-40", "51-42", "53-42", "53-44", "55-44", "55-46", "57-46"}},
        {"men capture backwards only in the Brazilian game",
         position({{"32", P::WhiteMan}, {"43", P::BlackMan}, {"21", P::BlackMan}}), true,
         {"32x54"}, {"32x10", "32x54"}},
        {"the capture taking the most is due only in the Brazilian game",
         position({{"20", P::WhiteMan}, {"31", P::BlackMan}, {"53", P::BlackMan}, {"24", P::WhiteMan}, {"35", P::BlackMan}}),
         true, {"20x42", "24x46"}, {"20x42"}},
        {"kings fly only in the Brazilian game", position({{"10", P::WhiteKing}, {"32", P::BlackMan}}), true,
         {"10K-01K", "10K-21K"}, {"10Kx43K", "10Kx54K", "10Kx65K", "10Kx76K"}},
        {"a man reaching the last row is crowned",
         position({{"65", P::WhiteMan}, {"01", P::BlackKing}}), true, {"65-74K", "65-76K"}, {"65-74K", "65-76K"}},
        {"black men go down the board", position({{"12", P::BlackMan}, {"70", P::WhiteMan}}), false,
         {"12-01K", "12-03K"}, {"12-01K", "12-03K"}},
    };
    for (const Case& c : cases) {
        for (const Variant variant : {Variant::English, Variant::Brazilian}) {
            DraughtsRules rules(variant);
            DraughtsRules::Game game;
            game.board = c.board;
            game.whiteToMove = c.whiteToMove;
            EXPECT_EQ(sorted(rules.legalMoves(game)), variant == Variant::English ? c.english : c.brazilian)
                << c.what << (variant == Variant::English ? " (English)" : " (Brazilian)");
        }
    }
}

// A room of a player (seat 0, not connected: what it is sent goes nowhere) against the bot.
class DraughtsRulesGameTest : public ::testing::Test {
protected:
    DraughtsRulesGameTest() : room(7, QStringLiteral("room"), 13, QStringLiteral("ZendalBrazilianDraughts"))
    {
        // The room is filled by hand, without anyone joining. The bot mark on seat 1 is what makes
        // the rules answer for that side by themselves.
        room.seat(0).player = 1;
        room.seat(1).player = 2;
        room.seat(1).bot = true;
    }
    // Hands the rules a move as the command a client in seat 0 would send, so it passes through
    // the same legality check as a real one.
    void move(DraughtsRules& rules, const QString& text)
    {
        rules.commandReceived(room, 0, QStringLiteral("mv"),
                              {{"p", QJsonObject{{"m", "MOVE"}, {"data", text}}}});
    }
    peer::GameRoom room;
};

TEST_F(DraughtsRulesGameTest, AMultiCaptureKeepsTheTurnUntilItEnds)
{
    using P = DraughtsRules::Piece;
    for (const Variant variant : {Variant::English, Variant::Brazilian}) {
        DraughtsRules rules(variant);
        // The position has to be set before playerAnnounced, which starts the game from it. White
        // on 20 can take 31, landing on 42, and then 53, landing on 64.
        rules.setStartPosition(position({{"20", P::WhiteMan}, {"31", P::BlackMan}, {"53", P::BlackMan}, {"77", P::BlackMan}}),
                               true);
        rules.playerAnnounced(room, 0);
        // The pointer is kept through the moves below, so the later checks read the game's current
        // state through it.
        const DraughtsRules::Game* game = rules.game(room.id());
        ASSERT_TRUE(game);
        EXPECT_EQ(rules.legalMoves(*game), QStringList{"20x42"});
        move(rules, "20-31"); // not legal: nothing changes
        EXPECT_EQ(rules.legalMoves(*game), QStringList{"20x42"});
        move(rules, "20x42");
        // The first jump leaves a second one due from 42, so the turn stays with white and the bot
        // does not move yet.
        EXPECT_TRUE(game->whiteToMove);
        EXPECT_EQ(rules.legalMoves(*game), QStringList{"42x64"});
        move(rules, "42x64");
        // The bot answered at once with its only move; then white again.
        EXPECT_TRUE(game->whiteToMove);
        // A black man goes down the rows, and from 77 the edge leaves it one field, 66.
        EXPECT_EQ(game->lastMove, "77-66");
        EXPECT_EQ(game->board[3][1], P::Empty);
        EXPECT_EQ(game->board[5][3], P::Empty);
        EXPECT_FALSE(game->over);
        rules.commandReceived(room, 0, QStringLiteral("sur"), {});
        EXPECT_TRUE(game->over);
    }
}

TEST_F(DraughtsRulesGameTest, TheGameEndsWhenTheOpponentHasNoPieceOrNoMove)
{
    using P = DraughtsRules::Piece;
    struct Case {
        const char* what;
        DraughtsRules::Board board;
        const char* move;
    };
    // In the second case the man on 30 could go down only to 21, which is occupied, and cannot
    // jump it because 12 behind is occupied too. White's move 67-76K, far from there, just passes
    // the turn to a side that cannot move.
    const Case cases[] = {
        {"the last piece taken", position({{"21", P::WhiteMan}, {"32", P::BlackMan}}), "21x43"},
        {"the last piece blocked", position({{"21", P::WhiteMan}, {"12", P::WhiteMan}, {"67", P::WhiteMan}, {"30", P::BlackMan}}),
         "67-76K"},
    };
    for (const Case& c : cases) {
        DraughtsRules rules(Variant::Brazilian);
        rules.setStartPosition(c.board, true);
        rules.playerAnnounced(room, 0);
        const DraughtsRules::Game* game = rules.game(room.id());
        EXPECT_FALSE(game->over) << c.what;
        move(rules, QString::fromLatin1(c.move));
        EXPECT_TRUE(game->over) << c.what;
        EXPECT_TRUE(rules.legalMoves(*game).isEmpty()) << c.what;
    }
}

TEST_F(DraughtsRulesGameTest, TheBotPlaysItsFirstLegalMoveOrWhatATestScripts)
{
    for (const bool scripted : {false, true}) {
        DraughtsRules rules(Variant::English);
        // The script has to be in place before playerAnnounced: black opens from the initial
        // board, so the bot's first move is made inside that call.
        if (scripted)
            rules.scriptBotMoves({"57-46"});
        rules.playerAnnounced(room, 0);
        const DraughtsRules::Game* game = rules.game(room.id());
        EXPECT_TRUE(game->whiteToMove);
        // 51-42 is first in the order the rules generate moves, although 51-40 would come first in
        // a sorted list. A change of that order changes what the bot plays.
        EXPECT_EQ(game->lastMove, scripted ? "57-46" : "51-42");
    }
}

} // namespace
