#pragma once

#include <QByteArray>
#include <QString>

// The game sessions service's answer as the link reads it: only the body counts. A session
// needs a JSON object whose "result" holds a non-empty "sfhost", "roomId" and "sessionToken"
// (text, or an integer number) and a port 1 to 65535 in "sfport" (text or number).
struct GameSessionAnswer {
    enum class Kind {
        Session,             // the members below are set
        AuthorizationFailed, // "result"."errorMsg" is "Authorization failed."
        Invalid,             // anything else: not JSON, no "result", a member missing or wrong
    };

    Kind kind = Kind::Invalid;
    QString host;
    QString port; // as the answer wrote it; its integer value is the port
    QString roomName;
    QString token;

    static GameSessionAnswer fromData(const QByteArray& data);
};
