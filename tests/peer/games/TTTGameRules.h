#pragma once

#include "tests/peer/games/GameRules.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace peer {

// The loopback server's five in a row: a board of 37 columns by 47 rows; X moves first; a mark
// ("mv" "MARK" "x,y,S") is legal on an empty field of the board, by the player to move, with
// the player's own sign. The names of the players are their QX numbers. Once both seats have
// announced themselves each gets the full state; every legal mark goes to both as a turn; five
// or more in a line, a full board, an accepted draw or a surrender end the game with a result.
// The bot completes its own four, else blocks the player's four, else plays next to its last
// mark; tests script its marks and its answers to draw offers, and make it offer a draw.
class TTTGameRules : public GameRules {
public:
    static constexpr int kColumns = 37;
    static constexpr int kRows = 47;

    void playerAnnounced(GameRoom& room, int seat) override;
    void commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body) override;
    QString botDrawAnswer() const override;
    void drawAnswered(GameRoom& room, const QString& response) override;

    // The player who plays X (seat 0 when none is set or the player is not in the room).
    void setXPlayer(std::int32_t player) { xPlayer_ = player; }
    // The bot's next marks, played before its own choice while their fields are free.
    void scriptBotMarks(const QList<QPoint>& marks) { botMarks_ += marks; }
    // The bot's next answers to draw offers ("YES" or "NO"); "NO" when none is left.
    void scriptDrawAnswers(const QStringList& answers) { drawAnswers_ += answers; }
    // The bot offers the human seat a draw.
    void offerDraw(GameRoom& room);
    // Puts marks on the board of a room as if played, without telling anybody (a game taken up
    // again with marks on it).
    void placeMarks(GameRoom& room, const QList<QPoint>& marks, const QString& sign);

    // The mark on a field of a room: 'X', 'O' or 0.
    char fieldOf(int roomId, int x, int y) const;
    bool isOver(int roomId) const override;

private:
    struct Game {
        std::array<char, kColumns * kRows> board{};
        bool started = false;
        bool over = false;
        int xSeat = 0;
        int toMove = 0;
        QString lastMove;
        std::array<bool, 2> announced{};
        std::optional<QPoint> botLast;
    };

    Game& gameOf(GameRoom& room);
    QString nameOf(const GameRoom& room, int seat) const;
    QJsonObject fullState(const GameRoom& room, const Game& game) const;
    // Plays a mark of `seat`; false when it is not legal.
    bool mark(GameRoom& room, Game& game, int seat, int x, int y, char sign);
    void botMoves(GameRoom& room, Game& game);
    void endGame(GameRoom& room, Game& game, const QJsonObject& result);
    static std::optional<QPoint> winningField(const Game& game, char sign);
    // The five codes of a line of five or more through (x, y), ascending; empty for none.
    static QString lineThrough(const Game& game, int x, int y);

    std::map<int, Game> games_;
    std::optional<std::int32_t> xPlayer_;
    mutable QList<QPoint> botMarks_;
    mutable QStringList drawAnswers_;
};

} // namespace peer
