#pragma once

#include "shell/QXCaller.h"

// How other parts of the application open the life feed or one of its events (a life link in a
// chat, a life notification) without knowing the feed's screens.
class QXLifeCaller : public QXCaller {
public:
    static inline const QString kClassName = QStringLiteral("QXLifeCaller");
    static inline const QString kEventPathComponent = QStringLiteral("event");

    using QXCaller::QXCaller;
    static std::shared_ptr<QXLifeCaller> caller() { return callerOfClass<QXLifeCaller>(); }

    // "qx-life:/index"
    QUrl indexURL() const override;
    // "qx-life:/index/event?event_id=<id>"; the id comes from the server, so it is escaped and
    // can add no parameter of its own.
    QUrl eventURLWithId(const QString& eventId) const;
    void eventWithId(const QString& eventId);
};
