/*
 * Turns one call from the life manager into the same call on a whole set of delegates. Each method
 * hands delegates_ a pointer to the interface method of its own name, followed by its arguments in
 * the order they came in. Nothing is stored, filtered or changed on the way, so the only state in
 * play is the delegate list that the header's add and remove methods edit.
 */
#include "modules/life/QXLifeManagerMulticastDelegate.h"

void QXLifeManagerMulticastDelegate::managerDidReceiveCommentsUpdateForEventId(QXLifeManager& manager, const QString& eventId)
{
    // The pointer names the method of the interface, not of this class; a call through it is
    // virtual, so each delegate's own override runs.
    delegates_.invoke(&QXLifeManagerDelegate::managerDidReceiveCommentsUpdateForEventId, manager, eventId);
}

void QXLifeManagerMulticastDelegate::managerDidReceiveLikesUpdateForEventId(QXLifeManager& manager, const QString& eventId)
{
    delegates_.invoke(&QXLifeManagerDelegate::managerDidReceiveLikesUpdateForEventId, manager, eventId);
}

void QXLifeManagerMulticastDelegate::managerDidReceivePostEventResponseForEventId(QXLifeManager& manager,
                                                                                  const std::optional<QJsonObject>& response,
                                                                                  const QString& eventId)
{
    // The response stays an optional all the way: an empty one is passed on like a filled one, and
    // it is up to each delegate to test it before reading the JSON.
    delegates_.invoke(&QXLifeManagerDelegate::managerDidReceivePostEventResponseForEventId, manager, response, eventId);
}

void QXLifeManagerMulticastDelegate::managerDidReceivePostCommentResponseForEventId(QXLifeManager& manager,
                                                                                    const std::optional<QJsonObject>& response,
                                                                                    const QString& eventId)
{
    delegates_.invoke(&QXLifeManagerDelegate::managerDidReceivePostCommentResponseForEventId, manager, response, eventId);
}

void QXLifeManagerMulticastDelegate::managerDidReceivePostLikeResponseForEventId(QXLifeManager& manager,
                                                                                 const std::optional<QJsonObject>& response,
                                                                                 const QString& eventId)
{
    delegates_.invoke(&QXLifeManagerDelegate::managerDidReceivePostLikeResponseForEventId, manager, response, eventId);
}

void QXLifeManagerMulticastDelegate::managerDidReceiveEventForEventId(QXLifeManager& manager, const QXLifeEventPtr& event,
                                                                      const QString& eventId)
{
    delegates_.invoke(&QXLifeManagerDelegate::managerDidReceiveEventForEventId, manager, event, eventId);
}

void QXLifeManagerMulticastDelegate::managerDidReceiveEventsFromUIN(QXLifeManager& manager, const QList<QXLifeEventPtr>& events,
                                                                    const QString& lastId)
{
    // The arguments must keep the order of the interface method, here the events and then lastId,
    // because invoke() is given them one by one behind the method pointer.
    delegates_.invoke(&QXLifeManagerDelegate::managerDidReceiveEventsFromUIN, manager, events, lastId);
}

void QXLifeManagerMulticastDelegate::managerDidReceiveEvents(QXLifeManager& manager, const QList<QXLifeEventPtr>& events)
{
    delegates_.invoke(&QXLifeManagerDelegate::managerDidReceiveEvents, manager, events);
}
