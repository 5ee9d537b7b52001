#pragma once

#include "modules/life/QXLifeEvent.h"
#include "modules/life/QXLifeManagerMulticastDelegate.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"
#include "protocol/QXClientDelegate.h"

#include <QHash>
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
    // `shown` is the copy of the event the user sees when it may not be the one held here (a
    // screen opened on a fetched event): what it lists counts as known at the send too.
    void postCommentToEventId(const QString& text, const QString& eventId, const QXLifeEventPtr& shown = nullptr);
    void postLikeOfTypeToEventId(qint32 type, const QString& eventId);

    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override;
    void clientDidReceiveGenericEventDataWithType(QXClient& client, const QByteArray& data, const QString& type) override;
    // The event id a pushed "life/like" or "life/comment" names: "id" of a JSON object, a text.
    static std::optional<QString> eventIdOfPush(const QByteArray& data);
    // The "status" of a post's answer ("result" then "status"; 0 taken); none without one.
    static std::optional<qint32> statusOfPostResponse(const std::optional<QJsonObject>& response);

private:
    // A comment or a status sent: kept while its answer is awaited and, once that answer was
    // lost, until the service's list, read after the loss as far back as the post could be,
    // shows whether the service took it. Only an entry the service lists after everything known
    // at the send can be this post: an identical earlier one never settles it.
    // How many of the account's feed entries one page of that reading asks for, and how many
    // pages it reads at most when nothing known at the send turns up.
    static constexpr qint32 kCheckedStatuses = 20;
    static constexpr qint32 kCheckedStatusPages = 50;
    struct SentPost {
        QString eventId; // empty for a status
        QString text;
        QSet<QString> knownIds; // the comments or events held when it was sent
        // The event's count of comments when it was sent, for an event none of whose comments
        // were held: a comment listed past that many came after the send.
        qint32 commentsAtSend = 0;
        std::shared_ptr<QXAPIDataRequest> post;
        std::shared_ptr<QXAPIDataRequest> check;
        // A status's reading: the feed entries read so far, newest first, and the pages asked.
        QList<QXLifeEventPtr> read;
        qint32 pagesRead = 0;
        // Comments of the same text this manager's earlier posts made on the event that no list
        // held at the send: listed after what was known, they are not this post.
        qint32 takenBefore = 0;
        // A status sent while nothing of the feed was known: `check` first reads what the
        // account's list holds, and the status goes out once that is known.
        bool readingKnown = false;
    };
    // A comment the service took, until a list of the event's comments asked for after that
    // (`madeBefore` is the number of requests sent by then) shows it among the others.
    struct TakenComment {
        QString eventId;
        QString text;
        quint64 madeBefore = 0;
    };
    static constexpr qsizetype kTakenCommentsKept = 64;
    void noteCommentTaken(const QString& eventId, const QString& text);

    explicit QXLifeManager(const std::shared_ptr<QXContextMutable>& context);
    std::shared_ptr<QXAPIDataRequest> sendRequest(const QString& type, const QVariantMap& params);
    qint32 ownNumber() const;
    void keepSentPost(SentPost sent);
    void sendStatus(SentPost& sent);
    // True when the answer is told now; false when a check was sent to settle it later.
    bool answerOfSentPostIsDue(const std::shared_ptr<QXAPIDataRequest>& request, const std::optional<QJsonObject>& response);
    void tellPostAnswer(bool status, const std::optional<QJsonObject>& response, const QString& eventId);
    // Tells the answer of each post whose lost answer the list `request` brought settles: taken
    // when the list holds an entry the post was sent without, its text, by the account. `held`:
    // the list is the held event's now (a comment it shows taken is known from here on).
    template <class Entry>
    void settlePostsCheckedBy(const QXAPIDataRequest& request, const std::optional<QList<Entry>>& entries, bool held);
    // The status reading's next page (the first when `lastId` is none); false when none went out.
    bool askStatusCheckPage(SentPost& sent, const std::optional<QString>& lastId);
    // A page of a lost status's reading: read on until an entry known at the send, else settled.
    // The loaded feed stays as it is. False for a request that is no such page.
    bool readStatusCheckPage(const std::shared_ptr<QXAPIDataRequest>& request);
    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXClient> client_;
    QList<QXLifeEventPtr> events_;
    QList<SentPost> sentPosts_;
    quint64 requestsSent_ = 0;
    QHash<const QXAPIDataRequest*, quint64> commentListsAsked_; // the request's place among those sent
    QList<TakenComment> takenComments_;
    QXLifeManagerMulticastDelegate multicastDelegate_;
};
