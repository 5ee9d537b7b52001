#pragma once

#include "modules/life/QXLifeEvent.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class QXLifeManager;

// What the life manager tells the screens; every operation is optional. A response or event
// that failed to arrive is passed as absent.
class QXLifeManagerDelegate {
public:
    virtual ~QXLifeManagerDelegate() = default;
    virtual void managerDidReceiveCommentsUpdateForEventId(QXLifeManager&, const QString& /*eventId*/) {}
    virtual void managerDidReceiveLikesUpdateForEventId(QXLifeManager&, const QString& /*eventId*/) {}
    virtual void managerDidReceivePostEventResponseForEventId(QXLifeManager&, const std::optional<QJsonObject>& /*response*/,
                                                              const QString& /*eventId*/)
    {
    }
    virtual void managerDidReceivePostCommentResponseForEventId(QXLifeManager&, const std::optional<QJsonObject>& /*response*/,
                                                                const QString& /*eventId*/)
    {
    }
    virtual void managerDidReceivePostLikeResponseForEventId(QXLifeManager&, const std::optional<QJsonObject>& /*response*/,
                                                             const QString& /*eventId*/)
    {
    }
    virtual void managerDidReceiveEventForEventId(QXLifeManager&, const QXLifeEventPtr& /*event*/, const QString& /*eventId*/) {}
    // An older page: the events it added and the id it was asked before.
    virtual void managerDidReceiveEventsFromUIN(QXLifeManager&, const QList<QXLifeEventPtr>& /*events*/,
                                                const QString& /*lastId*/)
    {
    }
    // A first page or a refresh: the whole store.
    virtual void managerDidReceiveEvents(QXLifeManager&, const QList<QXLifeEventPtr>& /*events*/) {}
};
