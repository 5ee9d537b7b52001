/*
 * Runs a TLS game server on the loopback address for tests. addSession() hands out a token tied to
 * a player, a game and a room; a client logs in with it and is bound to its seat. Its later
 * messages pass through connectionReceived() to the keep-alive check, the draw dialog or the rules
 * of the room's game. A connection finds its seat through its player and room id, both set at
 * login. Messages that fail a check are noted through violation().
 */
#include "tests/peer/games/GameServer.h"

#include "tests/peer/ListenPorts.h"
#include "tests/peer/games/GameServerConnection.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace peer {

namespace {

struct GameExtension {
    int gameId;
    const char* extension;
};

// The zones are the extension names with "Z" behind them.
constexpr GameExtension kGameExtensions[] = {
    {10, "ZendalPoker"}, {11, "ZendalShips"}, {12, "ZendalDraughts"},
    {13, "ZendalBrazilianDraughts"}, {14, "ZendalFaller"}, {15, "ZendalTicTacToe"},
};

// The envelope of outgoing messages: "t" names the handler ("sys" or "xt") and "b" carries the
// body, written without extra white space.
QByteArray gameServerText(const QString& handler, const QJsonObject& body)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("t"), handler}, {QStringLiteral("b"), body}}).toJson(QJsonDocument::Compact);
}

QJsonObject drawDialog(const QString& action, const QJsonObject& data)
{
    return {{QStringLiteral("_cmd"), QStringLiteral("dial")}, {QStringLiteral("tp"), QStringLiteral("DRAW")},
            {QStringLiteral("action"), action}, {QStringLiteral("data"), data}};
}

} // namespace

// The certificate and both handlers are in place before the server listens, so they already apply
// to the first client.
GameServer::GameServer(const TestCertificateAuthority& ca)
{
    ca.serveOver(server_);
    // Refusing here cuts the client off during the handshake, so its socket never becomes a
    // pending connection and gets no GameServerConnection.
    QObject::connect(&server_, &QSslServer::startedEncryptionHandshake, &server_, [this](QSslSocket* socket) {
        if (!refuses_)
            return;
        ++refused_;
        socket->abort();
    });
    QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] {
        // Takes every waiting socket, as more than one may be ready. QSslServer makes its sockets
        // as QSslSocket, which is what the cast relies on.
        while (QTcpSocket* socket = server_.nextPendingConnection())
            connections_.push_back(std::make_unique<GameServerConnection>(*this, static_cast<QSslSocket*>(socket)));
    });
    ListenPorts::listenPlanned([this](quint16 port) { return server_.listen(QHostAddress::LocalHost, port); },
                               [this] { return server_.serverPort(); });
    port_ = server_.serverPort();
}

// Defined here, where GameServerConnection is a complete type, because deleting the owned
// connections needs its destructor.
GameServer::~GameServer() = default;

QString GameServer::extensionForGame(int gameId)
{
    for (const GameExtension& game : kGameExtensions)
        if (game.gameId == gameId)
            return QString::fromLatin1(game.extension);
    return {};
}

QString GameServer::zoneForGame(int gameId)
{
    const QString extension = extensionForGame(gameId);
    // An unknown game gives an empty zone and not a bare "Z". Game 14 gives "ZendalFallerZ".
    return extension.isEmpty() ? QString() : extension + u'Z';
}

GameServer::Session GameServer::addSession(std::int32_t player, std::int32_t opponent, int gameId)
{
    // A player coming back to a game with the opponent that has no result yet takes up its seat
    // again; a session answering the opponent's (the opponent's room names this player and waits
    // for it) joins that room; any other gets a new room.
    GameRoom* shared = nullptr;
    // The search runs on after a match, so the last fitting room in the order of rooms_ is taken.
    // A seat that is not yet claimed does not count as coming back; the second search deals with
    // that case.
    if (!newRoomAsked_)
        for (auto& [id, room] : rooms_) {
            const int seat = room->seatOf(player);
            if (room->gameId() == gameId && seat >= 0 && room->seat(seat).claimed
                && room->seat(GameRoom::other(seat)).player == opponent && !rulesFor(gameId).isOver(id))
                shared = room.get();
        }
    // For example, a session of player 7 against 9 makes a room with 7 in seat 0 (claimed) and 9
    // in seat 1 (unclaimed). The session of 9 against 7 then finds that room here and claims seat
    // 1. A bot's seat is never joined this way.
    if (!shared && !newRoomAsked_)
        for (auto& [id, room] : rooms_)
            if (room->gameId() == gameId && room->seat(0).player == opponent && room->seat(1).player == player
                && !room->seat(1).claimed && !room->seat(1).bot)
                shared = room.get();
    // A demand for a new room holds for one session only.
    newRoomAsked_ = false;
    if (shared) {
        shared->seat(shared->seatOf(player)).claimed = true;
    } else {
        // Room ids are not reused, and the name is built from game and id: room 3 of game 14 is
        // "room-14-3".
        const int id = nextRoomId_++;
        auto room = std::make_unique<GameRoom>(id, QStringLiteral("room-%1-%2").arg(gameId).arg(id), gameId,
                                               extensionForGame(gameId));
        room->seat(0).player = player;
        room->seat(0).claimed = true;
        room->seat(1).player = opponent;
        // Whether the opponent is a bot is settled when the room is made, so bots have to be known
        // before the session is added.
        room->seat(1).bot = bots_.count(opponent) > 0;
        shared = room.get();
        rooms_[id] = std::move(room);
    }
    Session session;
    // The client sends this token as its password and the room name as its user; handleLogin()
    // checks both against the stored session.
    session.token = QStringLiteral("game-session-%1").arg(nextToken_++);
    session.player = player;
    session.opponent = opponent;
    session.gameId = gameId;
    session.roomName = shared->name();
    session.roomId = shared->id();
    sessions_[session.token] = session;
    return session;
}

GameRules& GameServer::rulesFor(int gameId)
{
    // Looking up a game without rules makes an empty entry, which is filled once with the trivial
    // rules and then kept. All rooms of a game share this one object, so rules with state must
    // tell the rooms apart by id.
    auto& rules = rules_[gameId];
    if (!rules)
        rules = std::make_shared<TrivialGameRules>();
    return *rules;
}

QList<QByteArray> GameServer::receivedFrom(std::int32_t player) const
{
    QList<QByteArray> out;
    for (const Received& r : received_)
        if (r.player == player)
            out << r.text;
    return out;
}

int GameServer::openConnections() const
{
    int open = 0;
    for (const auto& connection : connections_)
        open += connection->isOpen() ? 1 : 0;
    return open;
}

GameRoom* GameServer::room(int roomId)
{
    const auto it = rooms_.find(roomId);
    return it == rooms_.end() ? nullptr : it->second.get();
}

GameRoom* GameServer::roomOf(std::int32_t player)
{
    // The room of the player's open connection, else the last one made for it.
    for (const auto& connection : connections_)
        if (connection->player == player && connection->isOpen())
            if (GameRoom* r = room(connection->roomId))
                return r;
    GameRoom* last = nullptr;
    for (auto& [id, r] : rooms_)
        if (r->seatOf(player) >= 0)
            last = r.get();
    return last;
}

bool GameServer::hasResult(std::int32_t player, std::int32_t opponent, int gameId)
{
    // Only the last room of this pair and game counts, whichever seat the player has: a new game
    // without a result hides an older finished one. Without such a room the answer is false.
    const GameRoom* last = nullptr;
    for (const auto& [id, r] : rooms_) {
        const int seat = r->seatOf(player);
        if (r->gameId() == gameId && seat >= 0 && r->seat(GameRoom::other(seat)).player == opponent)
            last = r.get();
    }
    return last && rulesFor(gameId).isOver(last->id());
}

std::vector<GameServerConnection*> GameServer::connectionsOf(std::int32_t player) const
{
    // Callers walk this list of their own and not connections_ while they send or close. The
    // pointers stay owned by connections_.
    std::vector<GameServerConnection*> out;
    for (const auto& connection : connections_)
        if (connection->player == player && connection->isOpen())
            out.push_back(connection.get());
    return out;
}

void GameServer::sendExtension(std::int32_t player, const QJsonObject& body)
{
    for (GameServerConnection* connection : connectionsOf(player))
        connection->send(gameServerText(QStringLiteral("xt"), body));
}

void GameServer::sendSystem(std::int32_t player, const QJsonObject& body)
{
    for (GameServerConnection* connection : connectionsOf(player))
        connection->send(gameServerText(QStringLiteral("sys"), body));
}

void GameServer::sendRaw(std::int32_t player, const QByteArray& bytes)
{
    for (GameServerConnection* connection : connectionsOf(player))
        connection->sendRaw(bytes);
}

void GameServer::dropPlayer(std::int32_t player)
{
    for (GameServerConnection* connection : connectionsOf(player))
        connection->close();
}

void GameServer::dropAll()
{
    // Does not look at the player, so clients that have not logged in are closed as well, unlike
    // in dropPlayer().
    for (const auto& connection : connections_)
        connection->close();
}

void GameServer::violation(const QString& what)
{
    violations_ << what;
}

void GameServer::connectionClosed(GameServerConnection& connection)
{
    // The pointers are compared because the player may have logged in again meanwhile: the end of
    // the old connection must not clear the seat's newer one.
    if (GameRoom* r = room(connection.roomId))
        for (int s = 0; s < 2; ++s)
            if (r->seat(s).connection == &connection)
                r->seat(s).connection = nullptr;
}

void GameServer::connectionReceived(GameServerConnection& connection, const QByteArray& text)
{
    // Recorded before any check, so receivedFrom() lists malformed messages too. A login is stored
    // under the player the connection had before it, as handleLogin() sets the new one later.
    received_.push_back({connection.player, text});
    // Keep-alives are plain text that starts with "%", so they must be sorted out before the JSON
    // parser sees them.
    if (text.startsWith('%'))
        return handleKeepAlive(connection, text);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // A text that fails to parse gives a null document, so this one test covers broken JSON as
    // well as arrays.
    if (!document.isObject())
        return violation(QStringLiteral("not a JSON object: ") + QString::fromUtf8(text.left(80)));
    const QJsonObject message = document.object();
    const QString handler = message.value(QStringLiteral("t")).toString();
    const QJsonObject body = message.value(QStringLiteral("b")).toObject();
    if (handler == QStringLiteral("sys") && body.value(QStringLiteral("c")).toString() == QStringLiteral("login"))
        return handleLogin(connection, body);
    if (handler == QStringLiteral("xt"))
        return handleExtension(connection, body);
    violation(QStringLiteral("unknown message ") + QString::fromUtf8(text.left(80)));
}

void GameServer::handleLogin(GameServerConnection& connection, const QJsonObject& body)
{
    // Three values must agree with one session: the token as "password", the room name as "user"
    // and the game's zone. The session stays stored after a login, so a player who was cut off can
    // log in again with the same token.
    const auto it = sessions_.find(body.value(QStringLiteral("password")).toString());
    const bool valid = it != sessions_.end() && it->second.roomName == body.value(QStringLiteral("user")).toString()
                       && zoneForGame(it->second.gameId) == body.value(QStringLiteral("zone")).toString();
    if (!valid) {
        violation(QStringLiteral("login refused"));
        connection.send(gameServerText(QStringLiteral("sys"), {{QStringLiteral("c"), QStringLiteral("logKO")},
                                                        {QStringLiteral("error"), QStringLiteral("unknown session")}}));
        connection.close();
        return;
    }
    const Session& session = it->second;
    GameRoom* r = room(session.roomId);
    const int seat = r ? r->seatOf(session.player) : -1;
    if (seat < 0)
        return violation(QStringLiteral("a session without its room"));
    ++logins_;
    // From here on the connection's messages are matched to this player and room. A further login
    // of the same player puts its connection in place of the former one on the seat.
    connection.player = session.player;
    connection.roomId = session.roomId;
    r->seat(seat).connection = &connection;
    connection.send(gameServerText(QStringLiteral("sys"), {{QStringLiteral("c"), QStringLiteral("logOK")},
                                                    {QStringLiteral("zone"), body.value(QStringLiteral("zone"))},
                                                    {QStringLiteral("user"), session.roomName}}));
    // The room is known from the session, so "joinOK" follows "logOK" at once, without a join
    // request from the client.
    connection.send(gameServerText(QStringLiteral("sys"),
                            {{QStringLiteral("c"), QStringLiteral("joinOK")},
                             {QStringLiteral("room"), QJsonObject{{QStringLiteral("id"), r->id()}, {QStringLiteral("name"), r->name()}}}}));
}

bool GameServer::checkRoomId(GameRoom& room, const QString& command, const QJsonValue& value, std::optional<bool> quoted)
{
    // An empty optional differs from both true and false, so it lets either form pass. For room 3,
    // quoted = true accepts "3" but not 3, quoted = false accepts 3 but not "3", and no value
    // accepts both. Strings are compared as text, so "03" fails.
    const bool ok = value.isString() ? (quoted != false && value.toString() == QString::number(room.id()))
                                     : (quoted != true && value.isDouble() && value.toDouble() == room.id());
    // A QJsonDocument holds only an object or an array, so the value is wrapped in an array to be
    // written out; a wrong number 5 reads as [5] in the note.
    if (!ok)
        violation(QStringLiteral("%1: wrong room id %2").arg(command, QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))));
    return ok;
}

void GameServer::handleExtension(GameServerConnection& connection, const QJsonObject& body)
{
    GameRoom* r = room(connection.roomId);
    const int seat = r ? r->seatOf(connection.player) : -1;
    if (seat < 0)
        return violation(QStringLiteral("an extension message before the zone login"));
    const QString command = body.value(QStringLiteral("c")).toString();
    // The extension must be that of the room's game; a message with another one goes no further.
    if (body.value(QStringLiteral("x")).toString() != r->extension())
        return violation(QStringLiteral("%1: wrong extension %2").arg(command, body.value(QStringLiteral("x")).toString()));
    // The form wanted for the room id depends on the command: a string for "lg", a number for
    // "dial" and "sur", and the rules' choice for "mv" and the rest. Without a choice, "mv" wants
    // a string, while other commands may use either form.
    std::optional<bool> quoted;
    if (command == QStringLiteral("lg"))
        quoted = true;
    else if (command == QStringLiteral("mv")) // a string unless the game writes its own moves (poker: a number)
        quoted = rulesFor(r->gameId()).roomIdQuoted(command).value_or(true);
    else if (command == QStringLiteral("dial") || command == QStringLiteral("sur"))
        quoted = false;
    else
        quoted = rulesFor(r->gameId()).roomIdQuoted(command);
    // A command with a wrong room id is noted and dropped, so the rules see only commands that
    // name their own room.
    if (!checkRoomId(*r, command, body.value(QStringLiteral("r")), quoted))
        return;
    if (command == QStringLiteral("lg")) {
        // With answersLg_ off the client gets no "logOK", yet the rules still hear of the player
        // and may send their first messages.
        if (answersLg_)
            r->send(seat, {{QStringLiteral("_cmd"), QStringLiteral("logOK")}, {QStringLiteral("u_n"), QString::number(connection.player)}});
        rulesFor(r->gameId()).playerAnnounced(*r, seat);
        return;
    }
    if (command == QStringLiteral("dial"))
        return handleDialog(*r, seat, body.value(QStringLiteral("p")).toObject());
    rulesFor(r->gameId()).commandReceived(*r, seat, command, body);
}

void GameServer::handleDialog(GameRoom& room, int seat, const QJsonObject& parameters)
{
    // The receipt goes out before type and action are looked at, so a dialog noted as a violation
    // below has still been confirmed.
    room.sendReply(seat, QStringLiteral("dialOK"));
    const int other = GameRoom::other(seat);
    const QString type = parameters.value(QStringLiteral("tp")).toString();
    const QString action = parameters.value(QStringLiteral("action")).toString();
    if (type != QStringLiteral("DRAW"))
        return violation(QStringLiteral("dial: unknown type ") + type);
    // The offering seat can only take its offer back, while the other seat may accept or decline.
    if (action == QStringLiteral("INIT")) {
        room.send(seat, {{QStringLiteral("o"), drawDialog(action, {{QStringLiteral("buttons"), QJsonArray{QStringLiteral("CANCEL")}}})}});
        room.send(other, {{QStringLiteral("o"), drawDialog(action, {{QStringLiteral("buttons"), QJsonArray{QStringLiteral("YES"), QStringLiteral("NO")}}})}});
        // A bot has no connection to answer from, so its reply is made here at once, as if it had
        // sent "FIN". An empty answer leaves the offer open: no "FIN" goes out and drawAnswered()
        // is not called.
        if (room.seat(other).bot) {
            const QString answer = rulesFor(room.gameId()).botDrawAnswer();
            if (!answer.isEmpty()) {
                for (int s = 0; s < 2; ++s)
                    room.send(s, {{QStringLiteral("o"), drawDialog(QStringLiteral("FIN"), {{QStringLiteral("resp"), answer}})}});
                rulesFor(room.gameId()).drawAnswered(room, answer);
            }
        }
        return;
    }
    if (action == QStringLiteral("FIN")) {
        // Both seats get the response just as it came in, whatever its JSON type; the rules get it
        // as text, which is empty when it was not a string.
        const QJsonValue response = parameters.value(QStringLiteral("data")).toObject().value(QStringLiteral("resp"));
        for (int s = 0; s < 2; ++s)
            room.send(s, {{QStringLiteral("o"), drawDialog(action, {{QStringLiteral("resp"), response}})}});
        rulesFor(room.gameId()).drawAnswered(room, response.toString());
        return;
    }
    violation(QStringLiteral("dial: unknown action ") + action);
}

void GameServer::handleKeepAlive(GameServerConnection& connection, const QByteArray& text)
{
    // "%xt%<extension>%ping%<room id>%"
    const QList<QByteArray> parts = text.split('%');
    GameRoom* r = room(connection.roomId);
    // For room 3 of game 14, "%xt%ZendalFaller%ping%3%" splits into six parts: an empty one, "xt",
    // "ZendalFaller", "ping", "3" and an empty one. The count is tested before the parts are read,
    // so a shorter text is never indexed past its end.
    const bool ok = r && parts.size() == 6 && parts[0].isEmpty() && parts[1] == "xt" && parts[3] == "ping"
                    && parts[5].isEmpty() && QString::fromUtf8(parts[2]) == r->extension()
                    && parts[4] == QByteArray::number(r->id());
    if (!ok)
        return violation(QStringLiteral("bad keep-alive ") + QString::fromUtf8(text.left(80)));
    // A good keep-alive is only counted; nothing is sent back.
    r->countKeepAlive();
}

} // namespace peer
