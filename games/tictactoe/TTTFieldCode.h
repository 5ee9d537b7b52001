#pragma once

#include <QString>

#include <optional>
#include <vector>

// The server's words for marks on the board. A field code is three hexadecimal digits: the field
// number (row × 37 + column) for an X, the number plus 2048 for an O; a move text is
// "column,row,mark". Both come from the game server, so only what lies on the board is read.
struct TTTFieldCode {
    int x = 0;
    int y = 0;
    QString sign;

    static constexpr int kDigits = 3;
    static constexpr int kOOffset = 2048;
    static constexpr int kFields = 37 * 47;

    int fieldNumber() const { return y * 37 + x; }
    bool operator==(const TTTFieldCode&) const = default;

    // Every whole code of the text in order; codes of no field and what is not hexadecimal are
    // skipped, a trailing part shorter than a code is not read.
    static std::vector<TTTFieldCode> readCodes(const QString& text);
    // The mark of a move text, or none when its column, row or mark is not one of the board's.
    static std::optional<TTTFieldCode> readMove(const QString& text);
    // The move text of a field and a mark.
    static QString moveText(int x, int y, const QString& sign);
};
