#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The marks of the five-in-a-row board: 47 rows of 37 fields, row 0 at the top; a field is
// "0" (empty), "X" or "O".
class TTTGameBoard {
public:
    static constexpr int kColumns = 37;
    static constexpr int kRows = 47;
    inline static const QString kEmpty = QStringLiteral("0");

    TTTGameBoard();

    int boardWidth() const { return board_.isEmpty() ? 0 : int(board_.front().size()); }
    int boardHeight() const { return int(board_.size()); }
    // Fields outside the board are left alone.
    void replaceObjectAtXAndYVal(int x, int y, const QString& value);
    // The first argument is the column; outside the board, the empty field.
    QString objectAtRowAndColumn(int x, int y) const;
    const QList<QStringList>& board() const { return board_; }

    static bool contains(int x, int y) { return x >= 0 && x < kColumns && y >= 0 && y < kRows; }

private:
    QList<QStringList> board_;
};
