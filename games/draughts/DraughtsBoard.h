#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The colours of the fields and the local player's legal moves (in the screen's orientation).
class DraughtsBoard {
public:
    static constexpr int kRows = 10;
    static constexpr int kColumns = 8;

    DraughtsBoard();

    // "0" where row + column is even, "1" where odd; empty outside the mask.
    QString valueForPointAndY(int i, int j) const;
    QStringList& getLegalMove() { return legalMoves_; }
    const QStringList& legalMoves() const { return legalMoves_; }

private:
    std::vector<QStringList> board_;
    QStringList legalMoves_;
};
