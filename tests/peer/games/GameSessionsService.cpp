/*
 * Answers requests for a new game session and creates that session on the game server. A request
 * takes its queued fault first, then passes the token check and the form check, and only then
 * reaches addSession. The faults that return early therefore make no session, while the later ones
 * spoil the answer for a session that exists.
 */
#include "tests/peer/games/GameSessionsService.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace peer {

namespace {

WebReply sessionsAnswer(const QJsonObject& result, int status = 200)
{
    return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}), status);
}

} // namespace

GameSessionsService::GameSessionsService(WebServiceFixture& web, GameServer& server, const QString& prefix)
    : web_(web), server_(server), prefix_(prefix)
{
    web_.route(QStringLiteral("POST"), prefix_ + QStringLiteral("/sessions"),
               [this](const WebRequest& request) { return answer(request); });
}

QUrl GameSessionsService::baseURL() const
{
    return prefix_.isEmpty() ? web_.baseURL() : web_.url(prefix_);
}

WebReply GameSessionsService::answer(const WebRequest& request)
{
    ++requests_;
    // One fault is used up per request, even when the request is then refused for its token or
    // form.
    std::optional<Fault> fault;
    if (!faults_.isEmpty())
        fault = faults_.takeFirst();
    const QJsonObject refused{{QStringLiteral("errorMsg"), QStringLiteral("Authorization failed.")}};
    if (fault == Fault::AuthorizationFailed)
        return sessionsAnswer(refused);
    if (fault == Fault::NotJson)
        return WebReply::text(200, "<html><body>maintenance</body></html>", "text/html");
    // The head promises 200 bytes but the body stops after the first member name, so a client sees
    // a truncated answer.
    if (fault == Fault::DroppedConnection)
        return WebReply::raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 200\r\n\r\n{\"result\":");

    const QByteArray authorization = request.header("Authorization");
    const QString token = authorization.startsWith("IMToken ") ? QString::fromUtf8(authorization.mid(8)) : QString();
    if (!tokens_.contains(token))
        return sessionsAnswer(refused);
    const QUrlQuery form = request.formFields();
    // toInt gives 0 for text that is no number; for appId that 0 has no extension, so the one
    // check below covers it.
    bool numberOk = false;
    const std::int32_t opponent = form.queryItemValue(QStringLiteral("opponentId")).toInt(&numberOk);
    const int gameId = form.queryItemValue(QStringLiteral("appId")).toInt();
    if (!numberOk || opponent <= 0 || GameServer::extensionForGame(gameId).isEmpty())
        return sessionsAnswer({{QStringLiteral("errorMsg"), QStringLiteral("Bad request.")}}, 400);

    // From here the session is recorded on both sides, whatever the remaining faults do to the
    // reply.
    const GameServer::Session session = server_.addSession(tokens_.value(token), opponent, gameId);
    sessions_.append(session);
    QJsonObject answer{{QStringLiteral("sfhost"), server_.host()},
                       {QStringLiteral("sfport"), QString::number(server_.port())},
                       {QStringLiteral("roomId"), session.roomName},
                       {QStringLiteral("sessionToken"), session.token}};
    if (fault == Fault::MissingMember)
        answer.remove(QStringLiteral("sessionToken"));
    WebReply reply = sessionsAnswer(answer, fault == Fault::ServerErrorWithBody ? 500 : 200);
    reply.stallBeforeHead = fault == Fault::Stalled;
    return reply;
}

} // namespace peer
