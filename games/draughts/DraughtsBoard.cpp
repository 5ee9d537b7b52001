/*
 * Builds a fixed chequered table of ten rows by eight columns and looks fields up in it, answering
 * coordinates outside with an empty text.
 */
#include "games/draughts/DraughtsBoard.h"

DraughtsBoard::DraughtsBoard()
{
    const QStringList even{"0", "1", "0", "1", "0", "1", "0", "1"};
    const QStringList odd{"1", "0", "1", "0", "1", "0", "1", "0"};
    for (int row = 0; row < kRows; ++row)
        board_.push_back(row % 2 == 0 ? even : odd);
}

QString DraughtsBoard::valueForPointAndY(int i, int j) const
{
    if (i < 0 || i >= kRows || j < 0 || j >= kColumns)
        return {};
    return board_[std::size_t(i)][j];
}
