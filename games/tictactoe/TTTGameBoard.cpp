/*
 * Keeps the marks as a list of rows, so both accessors index by y first, after contains has
 * checked the field.
 */
#include "games/tictactoe/TTTGameBoard.h"

TTTGameBoard::TTTGameBoard()
{
    const QStringList row(kColumns, kEmpty);
    board_ = QList<QStringList>(kRows, row);
}

void TTTGameBoard::replaceObjectAtXAndYVal(int x, int y, const QString& value)
{
    if (contains(x, y))
        board_[y][x] = value;
}

QString TTTGameBoard::objectAtRowAndColumn(int x, int y) const
{
    return contains(x, y) ? board_[y][x] : kEmpty;
}
