#pragma once

#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/games/GameRoom.h"
#include "tests/peer/games/GameRules.h"

#include <QByteArray>
#include <QJsonObject>
#include <QSslServer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace peer {

class GameServerConnection;

// The loopback game server (format: GameServerFormat.md beside this file): TLS with the test
// CA on 127.0.0.1. A client logs in to a zone with the room name and token of a session that
// the sessions service made; the server puts it in the session's numeric room and from then
// on checks "x" and "r" of every message, answers "lg" with "logOK", relays the draw dialogs,
// counts the keep-alives and hands the rest to the game's rules. Every message received is
// recorded in order; tests inject any reply.
class GameServer {
public:
    struct Session {
        QString token;
        std::int32_t player = 0;
        std::int32_t opponent = 0;
        int gameId = 0;
        QString roomName;
        int roomId = 0;
    };
    struct Received {
        std::int32_t player; // 0 before the zone login
        QByteArray text;     // without its zero byte
    };

    explicit GameServer(const TestCertificateAuthority& ca = TestCertificateAuthority::shared());
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return port_; }

    // The zone and extension of a game id (10 to 15); empty for any other.
    static QString zoneForGame(int gameId);
    static QString extensionForGame(int gameId);

    // A new session of `player` against `opponent` in a game: a fresh token, and a room: the
    // player's own room of that game against that opponent while its game has no result, else
    // the opponent's room when the opponent's session waits for this player there, else a new
    // one with the next room id.
    Session addSession(std::int32_t player, std::int32_t opponent, int gameId);
    // The next session gets a new room with this id (later new rooms count up from it).
    void setNextRoomId(int id)
    {
        nextRoomId_ = id;
        newRoomAsked_ = true;
    }
    // Players whose seat the game's rules play (the demo's contacts).
    void addBot(std::int32_t player) { bots_.insert(player); }
    bool hasBot(std::int32_t player) const { return bots_.count(player) > 0; }
    // The rules of a game (the trivial game until set).
    void setRules(int gameId, std::shared_ptr<GameRules> rules) { rules_[gameId] = std::move(rules); }
    GameRules& rulesFor(int gameId);

    // Whether "lg" is answered with "logOK" (tests that answer it themselves turn it off).
    void setAnswersLg(bool answers) { answersLg_ = answers; }
    // Connections are taken and closed at once, before the TLS handshake ends.
    void setRefusesConnections(bool refuses) { refuses_ = refuses; }
    int refusedConnections() const { return refused_; }

    // -- What happened
    const std::vector<Received>& received() const { return received_; }
    // The texts received from one player, in order.
    QList<QByteArray> receivedFrom(std::int32_t player) const;
    // Messages that broke the format (a wrong "x" or "r", an unknown session), in words.
    const QStringList& violations() const { return violations_; }
    int logins() const { return logins_; }
    int openConnections() const;
    GameRoom* room(int roomId);
    // The room of the player's open connection, else the last room made for the player.
    GameRoom* roomOf(std::int32_t player);
    // Whether the last game of `player` against `opponent` in a game has its result (false while
    // none was played: a game accepted and not yet opened is in progress).
    bool hasResult(std::int32_t player, std::int32_t opponent, int gameId);

    // -- Injections, to a player's open connections
    void sendExtension(std::int32_t player, const QJsonObject& body);
    void sendSystem(std::int32_t player, const QJsonObject& body);
    void sendRaw(std::int32_t player, const QByteArray& bytes);
    void dropPlayer(std::int32_t player);
    void dropAll();

    // For connections and rooms.
    void connectionReceived(GameServerConnection& connection, const QByteArray& text);
    void connectionClosed(GameServerConnection& connection);
    void violation(const QString& what);

private:
    void handleLogin(GameServerConnection& connection, const QJsonObject& body);
    void handleExtension(GameServerConnection& connection, const QJsonObject& message);
    void handleKeepAlive(GameServerConnection& connection, const QByteArray& text);
    void handleDialog(GameRoom& room, int seat, const QJsonObject& parameters);
    bool checkRoomId(GameRoom& room, const QString& command, const QJsonValue& value, std::optional<bool> quoted);
    std::vector<GameServerConnection*> connectionsOf(std::int32_t player) const;

    QSslServer server_;
    quint16 port_ = 0;
    std::vector<std::unique_ptr<GameServerConnection>> connections_;
    std::map<QString, Session> sessions_; // by token
    std::map<int, std::unique_ptr<GameRoom>> rooms_;
    std::map<int, std::shared_ptr<GameRules>> rules_;
    std::set<std::int32_t> bots_;
    std::vector<Received> received_;
    QStringList violations_;
    int nextRoomId_ = 1;
    int nextToken_ = 1;
    int logins_ = 0;
    int refused_ = 0;
    bool newRoomAsked_ = false;
    bool answersLg_ = true;
    bool refuses_ = false;
};

} // namespace peer
