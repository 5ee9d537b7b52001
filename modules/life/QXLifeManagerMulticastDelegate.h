/*
 * Lets several objects listen where the life manager expects a single delegate. The class is
 * itself a QXLifeManagerDelegate, so it can be set as one, and its overrides pass each call on
 * through delegates_. Listeners are managed through the four small methods at the top, which go
 * straight to the same list.
 */
#pragma once

#include "modules/life/QXLifeManagerDelegate.h"

#include "Framework/QXFramework/QXMulticastDelegate/QXMulticastDelegate.h"

#include <memory>

// Hands each call of the life manager to every registered delegate, once each, in the order
// they were added. Delegates are not kept alive; one added twice is held once.
class QXLifeManagerMulticastDelegate : public QXLifeManagerDelegate {
public:
    void addDelegate(const std::shared_ptr<QXLifeManagerDelegate>& delegate) { delegates_.addDelegate(delegate); }
    // Takes a plain pointer, so a delegate can take itself out with "this" without holding a
    // shared_ptr to itself.
    void removeDelegate(const QXLifeManagerDelegate* delegate) { delegates_.removeDelegate(delegate); }
    void removeAllDelegates() { delegates_.removeAllDelegates(); }
    quint32 count() const { return delegates_.count(); }

    // A call added to QXLifeManagerDelegate needs an override here too, or it will not reach the
    // registered delegates.
    void managerDidReceiveCommentsUpdateForEventId(QXLifeManager& manager, const QString& eventId) override;
    void managerDidReceiveLikesUpdateForEventId(QXLifeManager& manager, const QString& eventId) override;
    void managerDidReceivePostEventResponseForEventId(QXLifeManager& manager, const std::optional<QJsonObject>& response,
                                                      const QString& eventId) override;
    void managerDidReceivePostCommentResponseForEventId(QXLifeManager& manager, const std::optional<QJsonObject>& response,
                                                        const QString& eventId) override;
    void managerDidReceivePostLikeResponseForEventId(QXLifeManager& manager, const std::optional<QJsonObject>& response,
                                                     const QString& eventId) override;
    void managerDidReceiveEventForEventId(QXLifeManager& manager, const QXLifeEventPtr& event, const QString& eventId) override;
    void managerDidReceiveEventsFromUIN(QXLifeManager& manager, const QList<QXLifeEventPtr>& events,
                                        const QString& lastId) override;
    void managerDidReceiveEvents(QXLifeManager& manager, const QList<QXLifeEventPtr>& events) override;

private:
    // The only state of the class; every method reads or edits it.
    QXMulticastDelegate<QXLifeManagerDelegate> delegates_;
};
