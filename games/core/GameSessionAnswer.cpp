#include "games/core/GameSessionAnswer.h"

#include "games/core/GameManager.h"
#include "games/core/GameNetworkWords.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A text member, or a number written as an integer; empty otherwise.
QString sessionTextOrInteger(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number >= -9e15 && number <= 9e15 && number == double(qint64(number)))
            return QString::number(qint64(number));
    }
    return {};
}

} // namespace

GameSessionAnswer GameSessionAnswer::fromData(const QByteArray& data)
{
    namespace W = GameNetworkWords;
    GameSessionAnswer answer;
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return answer;
    const QJsonObject result = document.object().value(W::kSessionResult).toObject();
    if (result.value(W::kSessionError).toString() == W::kAuthorizationFailed) {
        answer.kind = Kind::AuthorizationFailed;
        return answer;
    }
    answer.host = sessionTextOrInteger(result.value(W::kSessionHost));
    answer.port = sessionTextOrInteger(result.value(W::kSessionPort));
    answer.roomName = sessionTextOrInteger(result.value(W::kSessionRoom));
    answer.token = sessionTextOrInteger(result.value(W::kSessionToken));
    const int port = GameManager::leadingIntValue(answer.port);
    if (answer.host.isEmpty() || answer.roomName.isEmpty() || answer.token.isEmpty() || port < 1 || port > 65535)
        return GameSessionAnswer{};
    answer.kind = Kind::Session;
    return answer;
}
