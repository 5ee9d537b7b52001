#pragma once

#include "tests/peer/games/GameRules.h"

#include <QJsonArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace peer {

// Battleships on the loopback game server: each seat places a fleet of ten ships on its own
// 10 x 10 sea, then the seats shoot at each other's sea; a hit keeps the turn, a miss passes it,
// the 20th hit wins. Markers are the marking seat's own and never reach the opponent, nor
// does a ship before it sinks. The bot places a fleet drawn from its seed and shoots the
// cells in order (column by column) unless a test gives it its shots.
class ShipsRules : public GameRules {
public:
    struct Ship {
        bool vertical = false;
        int x = 0;
        int y = 0;
        int size = 1;
        bool sunk = false;
        QString text() const;
        // The ship's `k`th cell (column, row) from its first, along its direction.
        QPoint cell(int k) const { return vertical ? QPoint(x, y + k) : QPoint(x + k, y); }
        bool covers(int column, int row) const
        {
            const QPoint first = cell(0), last = cell(size - 1);
            return column >= first.x() && column <= last.x() && row >= first.y() && row <= last.y();
        }
    };

    void playerAnnounced(GameRoom& room, int seat) override;
    void commandReceived(GameRoom& room, int seat, const QString& command, const QJsonObject& body) override;
    QString botDrawAnswer() const override { return botDrawAnswer_; }
    void drawAnswered(GameRoom& room, const QString& response) override;

    // -- What tests set
    void setBotSeed(unsigned seed) { botSeed_ = seed; }
    // The bot's next shots as cell texts ("37"), taken before its shots in order.
    void setBotShots(const QStringList& cells) { botShots_ = cells; }
    // The seat that shoots first once both fleets are in.
    void setFirstShooter(int seat) { firstShooter_ = seat; }
    // The bot's answer to a draw offer ("NO" unless set).
    void setBotDrawAnswer(const QString& answer) { botDrawAnswer_ = answer; }
    // The next fleet that would be taken is refused as colliding, once.
    void refuseNextFleet() { refuseNextFleet_ = true; }

    // -- What tests read: a seat's fleet in a room (empty before it is placed).
    std::vector<Ship> fleetOf(int roomId, int seat) const;
    // Whether the game of the room has ended.
    bool isOver(int roomId) const override;

    // A valid fleet drawn from a seed: ten ships in slot order (sizes 1,1,1,1,2,2,2,3,3,4).
    static std::vector<Ship> fleetFromSeed(unsigned seed);
    // The fleet of ship texts when it is whole and no two ships touch; nothing otherwise.
    static std::optional<std::vector<Ship>> validFleet(const QJsonArray& texts);

private:
    enum : char { Water = 0, Miss = 1, Hit = 2 };
    struct Sea {
        std::vector<Ship> ships;
        std::array<std::array<char, 10>, 10> shots{};  // [x][y]
        std::array<std::array<bool, 10>, 10> marks{};  // the other seat's markers on this sea
        int hits = 0;
        bool placed = false;
    };
    struct Game {
        std::array<Sea, 2> seas; // by owner's seat
        int turn = -1;
        bool over = false;
        QJsonObject lastMove;
    };

    Game& gameOf(GameRoom& room);
    void placeFleet(GameRoom& room, Game& game, int seat, const QJsonObject& parameters);
    void startBattleIfReady(GameRoom& room, Game& game);
    // A shot of `seat` at the other sea; false when it was refused.
    bool shoot(GameRoom& room, Game& game, int seat, const QString& cell);
    void mark(GameRoom& room, Game& game, int seat, const QString& cell, bool set);
    void botPlays(GameRoom& room, Game& game);
    QJsonObject seaFor(const GameRoom& room, const Game& game, int owner, int viewer) const;
    static QString id(const GameRoom& room, int seat);

    std::map<int, Game> games_;
    unsigned botSeed_ = 7;
    QStringList botShots_;
    int firstShooter_ = 0;
    QString botDrawAnswer_ = QStringLiteral("NO");
    bool refuseNextFleet_ = false;
};

} // namespace peer
