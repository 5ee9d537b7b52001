#pragma once

#include <QString>

#include <optional>

// The fields, pieces and moves the draughts server writes. A field is two digits, row then
// column, each 0 to 7, counted from white's side. Everything the server sends passes these
// readers first: a text that does not fit is never drawn or offered.
namespace DraughtsNotation {

struct Field {
    int row = 0;
    int column = 0;
    bool operator==(const Field&) const = default;
};

// A piece entry: a field, then "K" for a king.
struct Piece {
    Field field;
    bool king = false;
};

// A move text: the start field, "K" for a king, "-" or "x", the first target field, then more of
// the server's own (further fields, separators, a "K" behind a field).
struct Move {
    Field from;
    bool king = false;
    bool capture = false; // an "x" anywhere
    Field to;
    qsizetype targetAt = 3; // where the first target field starts
};

std::optional<Field> readField(QStringView text);
std::optional<Piece> readPiece(QStringView text);
std::optional<Move> readMove(QStringView text);

// The board turned by half a turn: every digit d becomes 7 - d, the rest stays.
QString turned(const QString& text);
QString fieldText(const Field& field);

} // namespace DraughtsNotation
