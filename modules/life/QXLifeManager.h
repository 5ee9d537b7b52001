#pragma once

#include "modules/life/QXLifeEvent.h"
#include "modules/life/QXLifeManagerMulticastDelegate.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"
#include "protocol/QXClientDelegate.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QXContextMutable;

// The life feed's service: issues the life requests through the profile's REST engine, keeps
// the loaded events (memory only), merges answers into them, follows the likes and comments the
// IM server pushes, and tells every registered delegate. Main thread only.
//
// The store holds no event of family 0 and no two events with one id; the first instance that
// arrived for an id is the one kept.
class QXLifeManager : public QXAPIDataRequestDelegate,
                      public QXClientDelegate,
                      public std::enable_shared_from_this<QXLifeManager> {
public:
    static inline const QString kLikeEventType = QStringLiteral("life/like");
    static inline const QString kCommentEventType = QStringLiteral("life/comment");

    // Observes the context's client from now on.
    static std::shared_ptr<QXLifeManager> initWithContext(const std::shared_ptr<QXContextMutable>& context);
    ~QXLifeManager() override;
    QXLifeManager(const QXLifeManager&) = delete;
    QXLifeManager& operator=(const QXLifeManager&) = delete;

    const QList<QXLifeEventPtr>& events() const { return events_; }
    QXLifeEventPtr eventWithId(const QString& eventId) const;
    // Appends the events of a family other than 0 that are not stored yet; gives those appended.
    QList<QXLifeEventPtr> addEvents(const QList<QXLifeEventPtr>& events);
    void setEvents(const QList<QXLifeEventPtr>& events);
    void setLifeLikeForEventId(const QXLifeLike& like, const QString& eventId);

    void addDelegate(const std::shared_ptr<QXLifeManagerDelegate>& delegate) { multicastDelegate_.addDelegate(delegate); }
    void removeDelegate(const QXLifeManagerDelegate* delegate) { multicastDelegate_.removeDelegate(delegate); }
    void removeAllDelegates() { multicastDelegate_.removeAllDelegates(); }
    const QXLifeManagerMulticastDelegate& multicastDelegate() const { return multicastDelegate_; }

    // ---- Requests ----
    void requestRankChannelEventsForUINWithLimitBeforeId(const QString& uin, qint32 limit, const std::optional<QString>& lastId);
    void requestRankChannelEventsForUINWithLimit(const QString& uin, qint32 limit);
    // These three send nothing for an empty id.
    void requestEventForId(const QString& eventId);
    void requestCommentsForEventId(const QString& eventId);
    void requestLikesCountersForEventId(const QString& eventId);
    void postStatus(const QString& text);
    void postCommentToEventId(const QString& text, const QString& eventId);
    void postLikeOfTypeToEventId(qint32 type, const QString& eventId);

    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override;
    void clientDidReceiveGenericEventDataWithType(QXClient& client, const QByteArray& data, const QString& type) override;
    // The event id a pushed "life/like" or "life/comment" names: "id" of a JSON object, a text.
    static std::optional<QString> eventIdOfPush(const QByteArray& data);
    // The "status" of a post's answer ("result" then "status"; 0 taken); none without one.
    static std::optional<qint32> statusOfPostResponse(const std::optional<QJsonObject>& response);

private:
    explicit QXLifeManager(const std::shared_ptr<QXContextMutable>& context);
    void sendRequest(const QString& type, const QVariantMap& params);

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXClient> client_;
    QList<QXLifeEventPtr> events_;
    QXLifeManagerMulticastDelegate multicastDelegate_;
};
