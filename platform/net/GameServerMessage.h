#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace net {

// One message of the game server as the client reads it: a JSON object whose "t" names the
// handler and whose "b" object is the body. "t" = "sys" carries the link's own messages (zone
// login, room joined, logout); any other "t" is an extension message whose body goes to the
// game. The "sys" words:
//   client -> server {"t":"sys","b":{"c":"login","zone":Z,"user":U,"password":P}}
//   server -> client {"t":"sys","b":{"c":"logOK","zone":Z,"user":U}}
//                    {"t":"sys","b":{"c":"logKO","error":E}}
//                    {"t":"sys","b":{"c":"joinOK","room":{"id":N,"name":R}}}  (N: 1 to 2^31-1)
//                    {"t":"sys","b":{"c":"logout","success":true|false}}
struct GameServerMessage {
    inline static const QString kSystemHandler = QStringLiteral("sys");
    inline static const QString kLoginCommand = QStringLiteral("login");
    inline static const QString kLoginOkCommand = QStringLiteral("logOK");
    inline static const QString kLoginRefusedCommand = QStringLiteral("logKO");
    inline static const QString kRoomJoinedCommand = QStringLiteral("joinOK");
    inline static const QString kLogoutCommand = QStringLiteral("logout");

    QString handler; // "t"
    QJsonObject body; // "b"

    bool isSystem() const { return handler == kSystemHandler; }
    QString command() const { return body.value(QStringLiteral("c")).toString(); }

    // A message's text (without its zero byte) as a message, or nothing (with the reason in
    // `why`) when it is not a JSON object with a text "t" and an object "b".
    static std::optional<GameServerMessage> fromText(QByteArrayView text, QString* why = nullptr);

    // The zone login, as compact JSON.
    static QByteArray loginText(const QString& zone, const QString& user, const QString& password);
    // Any message as compact JSON.
    static QByteArray text(const QString& handler, const QJsonObject& body);
};

} // namespace net
