/*
 * Turns the body of a session reply into one of three outcomes; a default-constructed answer
 * already means Invalid, so an early return that sets no kind reports exactly that.
 */
#include "games/core/GameSessionAnswer.h"

#include "games/core/GameManager.h"
#include "games/core/GameNetworkWords.h"

#include <QJsonDocument>
#include <QJsonObject>

GameSessionAnswer GameSessionAnswer::fromData(const QByteArray& data)
{
    namespace W = GameNetworkWords;
    GameSessionAnswer answer;
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return answer;
    // A missing or non-object "result" becomes an empty object here and is refused by the member
    // check below.
    const QJsonObject result = document.object().value(W::kSessionResult).toObject();
    if (result.value(W::kSessionError).toString() == W::kAuthorizationFailed) {
        answer.kind = Kind::AuthorizationFailed;
        return answer;
    }
    answer.host = GameNetworkWords::textOrWholeNumber(result.value(W::kSessionHost));
    answer.port = GameNetworkWords::textOrWholeNumber(result.value(W::kSessionPort));
    answer.roomName = GameNetworkWords::textOrWholeNumber(result.value(W::kSessionRoom));
    answer.token = GameNetworkWords::textOrWholeNumber(result.value(W::kSessionToken));
    const int port = GameManager::leadingIntValue(answer.port);
    // A fresh value is returned, so members already read do not leave with an Invalid kind; ports
    // 0 and 65536 both end here.
    if (answer.host.isEmpty() || answer.roomName.isEmpty() || answer.token.isEmpty() || port < 1 || port > 65535)
        return GameSessionAnswer{};
    answer.kind = Kind::Session;
    return answer;
}
