#pragma once

#include "tests/peer/games/GameServer.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <cstdint>

namespace peer {

// The loopback game sessions web service, a route of an HTTPS web fixture: POST
// "<prefix>/sessions" with the form "opponentId=<n>&appId=<10..15>" and "Authorization:
// IMToken <token>" of a known account makes a session on the game server and answers
// {"result":{"sfhost","sfport" (text),"roomId" (the room name),"sessionToken"}}. An unknown or
// missing token is answered {"result":{"errorMsg":"Authorization failed."}}; a form without a
// number or game gets 400. The next answers can be made to fail instead.
class GameSessionsService {
public:
    enum class Fault {
        AuthorizationFailed, // {"result":{"errorMsg":"Authorization failed."}}
        ServerErrorWithBody, // a valid session under HTTP 500
        NotJson,             // 200 with an HTML page
        MissingMember,       // a session without "sessionToken"
        DroppedConnection,   // the connection closed in the middle of the answer
        Stalled,             // a valid session held back until the fixture releases its stalled answers
    };

    GameSessionsService(WebServiceFixture& web, GameServer& server, const QString& prefix = {});

    // The base the configuration's "p2p-games" entry names.
    QUrl baseURL() const;
    void addAccount(std::int32_t number, const QString& token) { tokens_.insert(token, number); }
    // Each request takes the next fault, until none are left.
    void failNext(Fault fault) { faults_.append(fault); }
    const QList<GameServer::Session>& sessions() const { return sessions_; }
    int requests() const { return requests_; }

private:
    WebReply answer(const WebRequest& request);

    WebServiceFixture& web_;
    GameServer& server_;
    QString prefix_;
    QMap<QString, std::int32_t> tokens_;
    QList<Fault> faults_;
    QList<GameServer::Session> sessions_;
    int requests_ = 0;
};

} // namespace peer
