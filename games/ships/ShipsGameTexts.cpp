/*
 * Turns the texts of battleships messages into cells, ships and results, and writes cells and
 * ships back as text. The readers build on one another: digit serves parseCell and parseShip, and
 * parseResult uses both.
 */
#include "games/ships/ShipsGameTexts.h"

namespace ShipsGameTexts {

namespace {

constexpr int kSea = 10;

std::optional<int> digit(QChar c)
{
    if (c < u'0' || c > u'9')
        return std::nullopt;
    return c.unicode() - u'0';
}

} // namespace

std::optional<Cell> parseCell(const QString& text)
{
    if (text.size() != 2)
        return std::nullopt;
    const auto x = digit(text[0]);
    const auto y = digit(text[1]);
    if (!x || !y)
        return std::nullopt;
    return Cell{*x, *y};
}

std::optional<Ship> parseShip(const QString& text)
{
    if (text.size() != 4 || (text[0] != u'0' && text[0] != u'1'))
        return std::nullopt;
    const auto x = digit(text[1]);
    const auto y = digit(text[2]);
    const auto size = digit(text[3]);
    if (!x || !y || !size || *size < 1 || *size > 4)
        return std::nullopt;
    const Ship ship{text[0] == u'1', *x, *y, *size};
    // A ship runs right or down from its first cell, so testing the last cell covers them all.
    // "0834" would end at column 11 and is refused, "0634" ends at column 9 and fits.
    const Cell last = ship.cellAt(*size - 1);
    if (last.x >= kSea || last.y >= kSea)
        return std::nullopt;
    return ship;
}

std::optional<Result> parseResult(const QString& text)
{
    if (text.size() < 3 || !text[0].isLetter())
        return std::nullopt;
    const auto cell = parseCell(text.mid(1, 2));
    if (!cell)
        return std::nullopt;
    Result result{text[0], *cell, std::nullopt};
    // Character 3 is skipped unread. "H34 1324" is a hit at column 3, row 4 that sank a vertical
    // ship of four from row 2 to 5. A bad ship text leaves `sunk` empty, but the shot still
    // counts.
    if (text.size() >= 4)
        result.sunk = parseShip(text.mid(4, 4));
    return result;
}

QString cellText(int x, int y)
{
    return QStringLiteral("%1%2").arg(x).arg(y);
}

QString shipText(const ShipsGameObjects& ship)
{
    return QStringLiteral("%1%2%3%4")
        .arg(ship.isVertical() ? QStringLiteral("1") : QStringLiteral("0"))
        .arg(ship.beginX())
        .arg(ship.beginY())
        .arg(ship.shipType());
}

QString cellValueForLetter(QChar letter)
{
    switch (letter.unicode()) {
    case u'H': return QStringLiteral("4");
    case u'M': return QStringLiteral("2");
    case u'B': return QStringLiteral("3");
    case u'U': return QStringLiteral("0");
    default: return QString();
    }
}

} // namespace ShipsGameTexts
