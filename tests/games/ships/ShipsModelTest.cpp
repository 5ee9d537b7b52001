// The pool, the ships, the players and the checked texts of the server.
#include "games/ships/ShipsBoard.h"
#include "games/ships/ShipsGameObjects.h"
#include "games/ships/ShipsGamePlayer.h"
#include "games/ships/ShipsGameTexts.h"

#include <gtest/gtest.h>

namespace {

// Returns what the pool reports for each size as texts, smallest size first, so that one
// comparison covers all four classes. A full pool reads "4", "3", "2", "1".
QStringList counts(const ShipsBoard& board)
{
    QStringList out;
    for (const char* size : {"1", "2", "3", "4"})
        out << board.getShipsCountLeft(QString::fromLatin1(size));
    return out;
}

TEST(ShipsBoard, EmptiesAndRefillsItsSlots)
{
    ShipsBoard board = ShipsBoard::initWithShips();
    EXPECT_EQ(counts(board), QStringList({"4", "3", "2", "1"}));
    EXPECT_FALSE(board.areAllShipsReady());

    // Slot 5 holds a ship of size 2, so the second count falls from 3 to 2 and the others stay.
    // Putting the same slot back restores it.
    board.reduceShipCount(5);
    EXPECT_EQ(counts(board), QStringList({"4", "2", "2", "1"}));
    board.addShipToSetupBoard(5);
    EXPECT_EQ(counts(board), QStringList({"4", "3", "2", "1"}));
    // A ship already in the pool, and slots that do not exist, change nothing.
    board.addShipToSetupBoard(5);
    board.addShipToSetupBoard(12);
    board.addShipToSetupBoard(-1);
    board.reduceShipCount(10);
    EXPECT_EQ(counts(board), QStringList({"4", "3", "2", "1"}));

    // Readiness is checked before each removal, so the pool must still say no with nine slots
    // empty and one left. Only the tenth removal may turn it.
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_FALSE(board.areAllShipsReady());
        board.reduceShipCount(slot);
    }
    EXPECT_TRUE(board.areAllShipsReady());
    EXPECT_EQ(counts(board), QStringList({"0", "0", "0", "0"}));
    // The refill gets just the slot number, so the pool must know by itself that slot 9 is the
    // ship of size 4. One ship back in the pool is enough to end the readiness.
    board.addShipToSetupBoard(9);
    EXPECT_EQ(board.shipsToSet().at(9), QStringLiteral("4"));
    EXPECT_FALSE(board.areAllShipsReady());
}

TEST(ShipsGameObjects, IsSomewhereOnlyOnceItHasAColumn)
{
    // The ship starts with the type 30, which is not the size of a placed ship, so placedSize() is
    // 0. Once the type is 3 the same method gives 3.
    ShipsGameObjects ship = ShipsGameObjects::initWithType(30);
    EXPECT_EQ(ship.shipType(), 30);
    EXPECT_FALSE(ship.isShipsSomewhere());
    EXPECT_FALSE(ship.isVertical());
    EXPECT_FALSE(ship.isSink());
    EXPECT_EQ(ship.placedSize(), 0);
    // Column 0 is a real column, so "not placed" can't be stored as 0. The column alone decides
    // here, as no row has been set yet.
    ship.setBeginX(0);
    EXPECT_TRUE(ship.isShipsSomewhere());
    ship.setShipType(3);
    EXPECT_EQ(ship.placedSize(), 3);
}

TEST(ShipsGamePlayer, TurnSeaAndCount)
{
    ShipsGamePlayer player;
    // 20 is the number of cells in a full fleet: 4 x 1 + 3 x 2 + 2 x 3 + 1 x 4.
    EXPECT_EQ(player.shipsLeft(), 20);
    EXPECT_EQ(player.aimX(), -1);
    EXPECT_EQ(player.aimY(), -1);
    EXPECT_FALSE(player.isMyTurn());

    // Without an id nobody's turn is his, also the turn of nobody.
    EXPECT_FALSE(player.checkMyTurn(QString()));
    // With an id set, the turn text has to equal it: another id, a null text and "none" are all
    // refused.
    player.setQx_id(QStringLiteral("12345"));
    EXPECT_FALSE(player.checkMyTurn(QStringLiteral("54321")));
    EXPECT_FALSE(player.checkMyTurn(QString()));
    EXPECT_TRUE(player.checkMyTurn(QStringLiteral("12345")));
    EXPECT_FALSE(player.checkMyTurn(QStringLiteral("none")));
    EXPECT_FALSE(player.isMyTurn());

    // The first argument is the column and the second the row, the same order as the indexes in
    // getMyMap()[3][7].
    player.replaceMyMapAndYWithValue(3, 7, QStringLiteral("4"));
    player.replaceMyMapAndYWithValue(0, 0, QStringLiteral("2"));
    player.replaceMyMapAndYWithValue(9, 9, QStringLiteral("-50"));
    player.replaceMyMapAndYWithValue(10, 0, QStringLiteral("4")); // outside: nothing
    EXPECT_EQ(player.getMyMap()[3][7], QStringLiteral("4"));
    EXPECT_EQ(player.cell(9, 9), QStringLiteral("-50"));
    EXPECT_EQ(player.cell(10, 0), QString());
    // Cleaning writes "0" into the cells and does not leave them empty, so code that reads the sea
    // can tell a clean cell from one outside it.
    player.cleanArray();
    for (const auto& column : player.getMyMap())
        for (const QString& value : column)
            EXPECT_EQ(value, QStringLiteral("0"));

    // The argument is a change and not a new total: 20 - 1 - 1 = 18.
    player.changeShips(-1);
    player.changeShips(-1);
    EXPECT_EQ(player.shipsLeft(), 18);
}

TEST(ShipsGameTexts, OnlyTextsInsideTheSeaPass)
{
    using namespace ShipsGameTexts;
    // Each text goes through all three parsers, so a row also proves that the other kinds refuse
    // it. A ship text is direction, column, row and size: "1253" is vertical from column 2, row 5,
    // size 3, and fills rows 5 to 7. "0963" would need columns 9 to 11 and "1083" rows 8 to 10, so
    // both fail.
    const struct {
        const char* text;
        bool cell;
        bool ship;
        bool result;
        bool sunk;
    } cases[] = {
        {"37", true, false, false, false},
        {"3", false, false, false, false},
        {"3a", false, false, false, false},
        {"370", false, false, false, false},
        {"1253", false, true, false, false},
        {"0963", false, false, false, false}, // runs off the right edge
        {"0073", false, true, false, false},
        {"1083", false, false, false, false}, // runs off the bottom
        {"1005", false, false, false, false}, // no size 5
        {"1000", false, false, false, false},
        {"2253", false, false, false, false},
        {"H37", false, false, true, false},
        {"H3", false, false, false, false},
        {"7H3", false, false, false, false},
        {"Hx7", false, false, false, false},
        {"H37S1253", false, false, true, true},
        {"H37S1083", false, false, true, false}, // the sunk ship is not a ship: the hit stays
        {"H37S125", false, false, true, false},
        {"H37S12534", false, false, true, true},
        {"", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(parseCell(text).has_value(), c.cell);
        EXPECT_EQ(parseShip(text).has_value(), c.ship);
        const auto result = parseResult(text);
        EXPECT_EQ(result.has_value(), c.result);
        // The test of result comes first because a refused text has no value to look into; it
        // counts as having no sunk ship.
        EXPECT_EQ(result && result->sunk.has_value(), c.sunk);
    }
    // The hit and the sunk ship are read from separate parts of the text. The ship stands
    // vertically from row 5, so its cell number 2, counted from 0, lies in row 5 + 2 = 7.
    const auto result = parseResult(QStringLiteral("H37S1253"));
    EXPECT_EQ(result->cell.x, 3);
    EXPECT_EQ(result->cell.y, 7);
    EXPECT_TRUE(result->sunk->vertical);
    EXPECT_EQ(result->sunk->cellAt(2).y, 7);

    // Writing is the reverse of parsing: vertical gives 1, then come column 2, row 5 and size 3,
    // which makes the "1253" accepted above.
    ShipsGameObjects ship(3);
    ship.setIsVertical(true);
    ship.setBeginX(2);
    ship.setBeginY(5);
    EXPECT_EQ(shipText(ship), QStringLiteral("1253"));
    EXPECT_EQ(cellText(0, 5), QStringLiteral("05"));

    // A letter without a cell value gives an empty text, which differs from the "0" that 'U'
    // gives.
    const std::pair<char, const char*> letters[] = {{'H', "4"}, {'M', "2"}, {'B', "3"}, {'U', "0"}, {'X', ""}};
    for (const auto& [letter, value] : letters)
        EXPECT_EQ(cellValueForLetter(QChar::fromLatin1(letter)), QString::fromLatin1(value)) << letter;
}

} // namespace
