#pragma once

#include "games/ships/ShipsGameObjects.h"

#include <QString>

#include <optional>

// The texts of the battleships messages, read only after they passed their checks: nothing the
// server sends may name a cell outside the 10 x 10 sea or a ship of another size.
namespace ShipsGameTexts {

struct Cell {
    int x = 0;
    int y = 0;
};

struct Ship {
    bool vertical = false;
    int x = 0;
    int y = 0;
    int size = 1;
    // Every cell of the ship in order, from its first (left or top) cell.
    Cell cellAt(int k) const { return vertical ? Cell{x, y + k} : Cell{x + k, y}; }
};

struct Result {
    QChar letter;
    Cell cell;
    std::optional<Ship> sunk; // the ship this shot sank
};

// Two digits 0-9: column then row.
std::optional<Cell> parseCell(const QString& text);
// Four characters: "1" vertical or "0" horizontal, column, row, size 1-4; every cell inside the sea.
std::optional<Ship> parseShip(const QString& text);
// A letter and two digits; a sunk ship only when characters 4-7 are a valid ship text.
std::optional<Result> parseResult(const QString& text);

QString cellText(int x, int y);
QString shipText(const ShipsGameObjects& ship);

// The cell value a result letter gives: "H" "4", "M" "2", "B" "3", "U" "0", else the empty text.
QString cellValueForLetter(QChar letter);

} // namespace ShipsGameTexts
