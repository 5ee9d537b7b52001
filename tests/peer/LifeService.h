#pragma once

#include "tests/peer/web/WebServiceFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

namespace peer {

// The loopback life-feed service, mounted under "/life" of a web-service fixture. Every route
// needs "Authorization: IMToken <token>" (else 401).
// - GET "/rankChannel/uin,<n>.json?UIN&limit&includeFlags[&lastId]": {"result": {"events": […]}}
//   with `limit` events of the feed from its start, or from the event `lastId` on (that event
//   repeated first, as the service pages);
// - GET "/event/eventId,<id>.json": {"result": {"events": [the event]}}, [] for an unknown id;
//   events of both carry "commentsCount" and "likes" as the service holds them (their own
//   "comments" list stays as set);
// - GET "/comments/eventId,<id>.json": {"result": {"comments": […]}};
// - GET "/likesStat/eventId,<id>.json": {"result": {"events": [{"eventId", "likes"}…]}}, the
//   statistics of the first feed event first and the requested one after it;
// - POST "/event.json" (a status: "eventClass", "message"), "/comments/eventId,<id>.json"
//   ("body") and "/likes/eventId,<id>/typeId,<t>.json": {"result": {"status": 0}}, or
//   `postStatus` when set; each post is recorded and changes the feed (a new status of the
//   account first, a comment appended, a like counted).
// The account likes an event once: a second like of it is refused ({"status": 1, "errorMsg"})
// and changes nothing, and an event it likes is sent without its "like" action.
// Ids in paths are read percent-decoded. The next answer can be made to fail instead.
class LifeService {
public:
    enum class Fault {
        None,
        NotJson,         // 200 with an HTML page
        Empty,           // 200 with no body
        ServerErrorJson, // 500 with {"result": {"status": 1, "errorMsg": …}}
        Slow,            // the right answer in 16-byte pieces, 20 ms apart
        Dropped,         // the connection closed in the middle of the answer
        NotTaken,        // the connection closed before a post was taken: nothing recorded or changed
    };
    struct Post {
        QString path;     // percent-decoded
        QString eventId;  // percent-decoded; empty for a status
        QMap<QString, QString> fields; // form fields, decoded
        WebRequest request;
        QDateTime at;     // when the service took it
    };
    static constexpr int kRefusedStatus = 1;

    LifeService(WebServiceFixture& fixture, const QString& token);

    // "<fixture>/life": the configuration's "life" service.
    QString baseURL() const;
    void failNext(Fault fault) { fault_ = fault; }
    // The answer of the next post fails so, whatever is asked before it.
    void failNextPost(Fault fault) { postFault_ = fault; }
    int postStatus = 0;
    // The account's "sender", of the comments and statuses posted here; none when empty.
    QJsonObject commenter;
    // The header of the statuses the account posts here, in the form of its gender.
    QString statusHeader = QStringLiteral("zmienił(a) opis");

    // Work the service's state waits for, done once before anything reads that state (a request,
    // or a look at its feed, likes, comments or posts) and not before: a long record taken up
    // again, which a start need not wait for. What is changed meanwhile is changed before it.
    void setBeforeFirstRead(std::function<void()> work) { beforeFirstRead_ = std::move(work); }
    // That work done now, when it is still to be done.
    void settle() const;

    // The feed, newest first: events as the service sends them (the "id" a text).
    void setFeed(const QJsonArray& events) { feed_ = events; }
    void appendEvent(const QJsonObject& event) { feed_.append(event); }
    const QJsonArray& feed() const
    {
        settle();
        return feed_;
    }
    // An event holds its last comments, this many at most: the older ones are gone, as a long
    // thread of a real feed is cut.
    static constexpr qsizetype kCommentsKept = 100;
    // The event's comments from now on (their ids go on from the last of them).
    void setComments(const QString& eventId, const QJsonArray& comments);
    // One comment more, under the event's next id ("c<n>", never one given before); the oldest
    // goes past kCommentsKept.
    void addComment(const QString& eventId, QJsonObject comment);
    // `passed` comments came and went (only their ids are taken), then `comments` came, of which
    // the last kCommentsKept stay: as many addComment() calls, at the cost of one.
    void addComments(const QString& eventId, qint64 passed, std::vector<QJsonObject> comments);
    // The comment a post of a comment (isComment()) adds.
    QJsonObject commentOf(const Post& post) const;
    void setLikes(const QString& eventId, const QJsonArray& likes) { likes_.insert(eventId, likes); }
    QJsonArray likes(const QString& eventId) const
    {
        settle();
        return likes_.value(eventId);
    }
    // The event's comments as the service sends them.
    QJsonArray comments(const QString& eventId) const;
    // Adds `count` to the count of likes of `type` (6 or 7) of the event.
    void addLike(const QString& eventId, int type, qint64 count = 1);

    const QList<Post>& posts() const
    {
        settle();
        return posts_;
    }
    // Told after each post is recorded and applied (not of a refused one).
    std::function<void(const Post&)> onPost;
    // Applies a post as its route does, without a request and untold: one taken by an earlier
    // run of the service. Gives the status the route answers.
    int replay(const Post& post);
    // Whether the post is a comment (added to its event's comments) rather than a like or a status.
    static bool isComment(const Post& post);
    // Whether the post is a status of the account (a new event of the feed, dated when taken).
    static bool isStatus(const Post& post);
    // The kind of like a post of a like (neither a status nor a comment) gives: 6 when its path
    // names that type, else 7.
    static int likeTypeOf(const Post& post);

private:
    WebReply answer(const QJsonObject& result);
    // The event as the service gives it: with the comments counted and the likes it holds.
    QJsonObject withActivity(QJsonObject event) const;
    WebReply page(const WebRequest& request);
    WebReply event(const WebRequest& request);
    WebReply commentsOf(const WebRequest& request);
    WebReply likesOf(const WebRequest& request);
    WebReply post(const WebRequest& request);
    int apply(const Post& post);
    // What every status and comment of the account holds, its own values left empty: filling
    // them in costs far less than making each afresh, and a start replays thousands. Made again
    // when the commenter changes.
    struct AccountsShapes {
        QJsonObject commenter; // the one they were made with
        QString statusHeader;
        QJsonObject status;
        QJsonObject comment;
    };
    const AccountsShapes& accountsShapes() const;

    WebServiceFixture& fixture_;
    Fault fault_ = Fault::None;
    Fault postFault_ = Fault::None;
    mutable std::function<void()> beforeFirstRead_;
    QJsonArray feed_;
    // A comment as kept: its body shared with every other comment of the same body (a feed of
    // thousands of events holds a hundred comments each), its id added only when it is sent.
    struct KeptComment {
        qint64 number = 0; // its id is "c<number>"; 0 when the body carries its own id
        QJsonObject body;
    };
    // Node-based: an event's comments stay where they are (not moved) while events are added.
    std::unordered_map<QString, std::deque<KeptComment>> comments_;
    QHash<QString, QJsonArray> likes_;
    // How many comments each event has had, its last comment's number.
    QHash<QString, qint64> commentNumbers_;
    QList<Post> posts_;
    QSet<QString> likedByAccount_;
    int nextEvent_ = 1;
    mutable AccountsShapes accountsShapes_;
};

} // namespace peer
