#pragma once

#include "tests/peer/games/GameRules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace peer {

// The loopback server's draughts, in both variants. Fields are written row then column, each
// 0 to 7, counted from white's side; the pieces stand on the fields whose row + column is odd.
// English: men go and capture forward only, kings one field any way, any capture may be
// chosen, black starts. Brazilian: men capture backwards too, kings fly, the capture taking the
// most pieces is due, white starts. A multi-capture is sent as single jumps: the mover keeps
// the turn and is offered only the jumps going on from where it landed.
class DraughtsRules : public GameRules {
public:
    enum class Variant { English, Brazilian };
    enum Piece : char { Empty = 0, WhiteMan, WhiteKing, BlackMan, BlackKing };
    using Board = std::array<std::array<Piece, 8>, 8>; // [row][column]

    explicit DraughtsRules(Variant variant);

    // Which seat plays white in the rooms started from now on (seat 0 is the player who asked
    // for the session).
    void setFirstSeatWhite(bool white) { firstSeatWhite_ = white; }
    // Moves the bot plays ahead of its first legal move, each only when it is legal then.
    void scriptBotMoves(const QStringList& moves) { botScript_ += moves; }
    void setBotDrawAnswer(const QString& answer) { botDrawAnswer_ = answer; }
    // A test's own position for the rooms started from now on, with the side to move.
    void setStartPosition(const Board& board, bool whiteToMove);

    // The position and the legal moves of the side to move of a room (for tests and the bot).
    struct Game {
        Board board{};
        bool whiteToMove = true;
        int whiteSeat = 0;
        int continuing = -1; // the field (row * 10 + column) a multi-capture goes on from
        std::vector<int> taken; // fields captured so far in a multi-capture, removed at its end
        QString lastMove;
        bool over = false;
    };
    const Game* game(int roomId) const;
    QStringList legalMoves(const Game& game) const;

    static Board initialBoard();

    // GameRules.
    void playerAnnounced(GameRoom& room, int seat) override;
    void commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body) override;
    QString botDrawAnswer() const override { return botDrawAnswer_; }
    void drawAnswered(GameRoom& room, const QString& response) override;
    bool isOver(int roomId) const override;

private:
    struct Step {
        int from;
        int to;
        int captured; // -1 for a plain move
        bool promotes;
        bool king;
        QString text;
    };
    std::vector<Step> steps(const Game& game) const;
    void jumpsFrom(const Game& game, int field, std::vector<Step>& out) const;
    int longestFrom(Board board, int field, std::vector<int> taken) const;
    void finishStep(const Game& game, Step& step) const;
    bool play(GameRoom& room, Game& game, const Step& step);
    void playBot(GameRoom& room, Game& game);
    QJsonObject wholeBoard(const GameRoom& room, const Game& game) const;
    QString playerId(const GameRoom& room, int seat) const;
    int seatToMove(const Game& game) const;
    void sendResult(GameRoom& room, Game& game, const QJsonValue& update, int winnerSeat, const QString& cause);

    Variant variant_;
    bool firstSeatWhite_ = true;
    QStringList botScript_;
    QString botDrawAnswer_ = QStringLiteral("YES");
    std::optional<std::pair<Board, bool>> start_;
    std::map<int, Game> games_; // by room id
};

} // namespace peer
