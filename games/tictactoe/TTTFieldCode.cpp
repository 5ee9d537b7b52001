/*
 * Reads and writes the two texts for marks on the five-in-a-row board. readCodes walks a run of
 * fixed-width codes and keeps the good ones, while readMove accepts or refuses one move as a
 * whole; moveText writes the form that readMove takes.
 */
#include "games/tictactoe/TTTFieldCode.h"

#include "games/tictactoe/TTTGameBoard.h"
#include "games/tictactoe/TTTGamePlayer.h"

#include <QStringList>

namespace {

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// A decimal number of the move text: digits only, no sign, no spaces.
std::optional<int> decimal(const QString& text)
{
    // Three digits at most keep the value under 1000, so the sum below can't overflow.
    if (text.isEmpty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::vector<TTTFieldCode> TTTFieldCode::readCodes(const QString& text)
{
    std::vector<TTTFieldCode> codes;
    for (qsizetype at = 0; at + kDigits <= text.size(); at += kDigits) {
        int code = 0;
        bool hex = true;
        for (int i = 0; i < kDigits && hex; ++i) {
            const int digit = hexDigit(text.at(at + i));
            // A bad digit ends the loop, and the code spoiled by its -1 is dropped below.
            hex = digit >= 0;
            code = code * 16 + digit;
        }
        if (!hex)
            continue;
        // "026" is 38, an X at column 1, row 1, and "826" is 2086, an O on the same field. The
        // last X field is "6ca", 1738; the values from 1739 to 2047 belong to no field.
        const bool isO = code >= kOOffset;
        const int field = isO ? code - kOOffset : code;
        if (field >= kFields)
            continue;
        codes.push_back({field % TTTGameBoard::kColumns, field / TTTGameBoard::kColumns,
                         isO ? TTTGamePlayer::kO : TTTGamePlayer::kX});
    }
    return codes;
}

std::optional<TTTFieldCode> TTTFieldCode::readMove(const QString& text)
{
    // Only the outer spaces are trimmed: "5,12,X" is read, "5, 12,X" is refused by decimal.
    const QStringList parts = text.trimmed().split(u',');
    if (parts.size() != 3)
        return std::nullopt;
    const auto x = decimal(parts[0]);
    const auto y = decimal(parts[1]);
    const QString sign = parts[2];
    if (!x || !y || !TTTGameBoard::contains(*x, *y) || (sign != TTTGamePlayer::kX && sign != TTTGamePlayer::kO))
        return std::nullopt;
    return TTTFieldCode{*x, *y, sign};
}

QString TTTFieldCode::moveText(int x, int y, const QString& sign)
{
    return QStringLiteral("%1,%2,%3").arg(x).arg(y).arg(sign);
}
