#pragma once

#include "modules/life/QXLifeEvent.h"
#include "modules/life/QXLifeManagerMulticastDelegate.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"
#include "protocol/QXClientDelegate.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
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
    // A comment or a status sent: kept while its answer is awaited and, once that answer was
    // lost, until a list asked for after the loss (the event's comments, the account's feed)
    // shows whether the service took it.
    // How many of the account's newest events a lost status is looked for among.
    static constexpr qint32 kCheckedStatuses = 20;
    struct SentPost {
        QString eventId; // empty for a status
        QString text;
        QSet<QString> knownIds; // the comments or events held when it was sent
        std::shared_ptr<QXAPIDataRequest> post;
        std::shared_ptr<QXAPIDataRequest> check;
    };

    explicit QXLifeManager(const std::shared_ptr<QXContextMutable>& context);
    std::shared_ptr<QXAPIDataRequest> sendRequest(const QString& type, const QVariantMap& params);
    qint32 ownNumber() const;
    void keepSentPost(SentPost sent);
    // True when the answer is told now; false when a check was sent to settle it later.
    bool answerOfSentPostIsDue(const std::shared_ptr<QXAPIDataRequest>& request, const std::optional<QJsonObject>& response);
    void tellPostAnswer(bool status, const std::optional<QJsonObject>& response, const QString& eventId);
    // Tells the answer of each post whose lost answer the list `request` brought settles: taken
    // when the list holds an entry the post was sent without, its text, by the account.
    template <class Entry>
    void settlePostsCheckedBy(const QXAPIDataRequest& request, const std::optional<QList<Entry>>& entries);
    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXClient> client_;
    QList<QXLifeEventPtr> events_;
    QList<SentPost> sentPosts_;
    QXLifeManagerMulticastDelegate multicastDelegate_;
};
