/*
 * Serves a social feed from memory over HTTP: events, their comments and likes, and the posts an
 * account makes to them. Each route first runs settle(), so deferred loading is finished before a
 * handler looks at the state. The GET handlers build JSON from the feed, comment and like
 * containers, while post() records a request and passes it to apply(), which changes those same
 * containers. replay() enters at apply() too, so an old post has the same effect as a fresh one.
 * Handlers finish through answer(), which wraps the result and spends a pending fault.
 */
#include "tests/peer/LifeService.h"

#include "platform/foundation/Clock.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

#include <chrono>
#include <utility>

namespace peer {

namespace {

const QString kPrefix = QStringLiteral("/life");
// The fixture routes on the decoded path, where an escaped "/" of an id is a "/" again.
const QString kEventIdPattern = QStringLiteral("eventId,(.+)");

QString decoded(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// The event id of the path as sent, decoded.
QString eventIdOf(const WebRequest& request)
{
    // Matched against the encoded path, where a slash inside an id is still "%2F" and cannot end
    // the capture. For "/life/likes/eventId,a%2Fb/typeId,6.json" the capture is "a%2Fb", which
    // decodes to "a/b". A status path has no such segment and gives an empty id.
    static const QRegularExpression eventId(QStringLiteral("eventId,([^/]+)(\\.json|/)"));
    const auto match = eventId.match(request.url.path(QUrl::FullyEncoded));
    return match.hasMatch() ? decoded(match.captured(1)) : QString();
}

QString idOf(const QJsonValue& event)
{
    return event.toObject().value(QStringLiteral("id")).toString();
}

} // namespace

LifeService::LifeService(WebServiceFixture& fixture, const QString& token) : fixture_(fixture)
{
    // Wraps a member handler with the token check and settle(), so a new route registered through
    // it cannot read the state before the deferred work is done.
    const auto guarded = [this, token](WebReply (LifeService::*handler)(const WebRequest&)) {
        return WebServiceFixture::requiringToken(token, [this, handler](const WebRequest& r) {
            settle();
            return (this->*handler)(r);
        });
    };
    fixture_.routeMatching(QStringLiteral("GET"), kPrefix + QStringLiteral("/rankChannel/uin,[^/]+\\.json"), guarded(&LifeService::page));
    fixture_.routeMatching(QStringLiteral("GET"), kPrefix + QStringLiteral("/event/") + kEventIdPattern + QStringLiteral("\\.json"),
                           guarded(&LifeService::event));
    fixture_.routeMatching(QStringLiteral("GET"), kPrefix + QStringLiteral("/comments/") + kEventIdPattern + QStringLiteral("\\.json"),
                           guarded(&LifeService::commentsOf));
    fixture_.routeMatching(QStringLiteral("GET"), kPrefix + QStringLiteral("/likesStat/") + kEventIdPattern + QStringLiteral("\\.json"),
                           guarded(&LifeService::likesOf));
    fixture_.route(QStringLiteral("POST"), kPrefix + QStringLiteral("/event.json"), guarded(&LifeService::post));
    fixture_.routeMatching(QStringLiteral("POST"), kPrefix + QStringLiteral("/comments/") + kEventIdPattern + QStringLiteral("\\.json"),
                           guarded(&LifeService::post));
    fixture_.routeMatching(QStringLiteral("POST"),
                           kPrefix + QStringLiteral("/likes/") + kEventIdPattern + QStringLiteral("/typeId,[^/]+\\.json"),
                           guarded(&LifeService::post));
}

// Const because the const getters call it too, which is why the stored work is mutable. A getter
// called from inside the work finds the member already empty and returns, so the work does not
// start itself again.
void LifeService::settle() const
{
    if (!beforeFirstRead_)
        return;
    // Taken first: the work reads the service as it goes.
    const std::function<void()> work = std::exchange(beforeFirstRead_, nullptr);
    work();
}

QString LifeService::baseURL() const
{
    return fixture_.url(kPrefix).toString();
}

WebReply LifeService::answer(const QJsonObject& result)
{
    const Fault fault = fault_;
    // Reset before the switch, so one fault spoils one answer. Handlers call this last, so with
    // any fault except NotTaken a post has already taken effect although the client sees a
    // failure.
    fault_ = Fault::None;
    WebReply reply = WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}));
    switch (fault) {
    case Fault::None:
        break;
    case Fault::NotJson:
        return WebReply::text(200, "<html>maintenance</html>", "text/html");
    case Fault::Empty:
        return WebReply::text(200, QByteArray(), "application/json");
    case Fault::ServerErrorJson:
        return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"),
                                                         QJsonObject{{QStringLiteral("status"), 1},
                                                                     {QStringLiteral("errorMsg"), QStringLiteral("Błąd")}}}}),
                              500);
    case Fault::Slow:
        reply.pieceSize = 16;
        reply.interval = std::chrono::milliseconds(20);
        break;
    // The two faults look alike to the client: 9 bytes of a promised 1000 arrive. They differ in
    // post(), which returns early for NotTaken and applies the post for Dropped.
    case Fault::Dropped:
    case Fault::NotTaken:
        // Closed in the middle of the body: a client cannot take it for a stale connection
        // and send the request again.
        return WebReply::raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{\"result\"");
    }
    return reply;
}

WebReply LifeService::page(const WebRequest& request)
{
    const QUrlQuery query = request.query();
    // A missing or unreadable limit converts to 0 and is raised to 1; a limit of 500 is cut to
    // 100.
    const int limit = qBound(1, query.queryItemValue(QStringLiteral("limit")).toInt(), 100);
    const QString lastId = query.queryItemValue(QStringLiteral("lastId"), QUrl::FullyDecoded);
    qsizetype start = 0;
    if (!lastId.isEmpty()) {
        // An unknown lastId leaves the start at the end of the feed and so gives an empty page,
        // not the first one. With events a, b, c, a limit of 2 and lastId b, the page is b, c.
        start = feed_.size();
        for (qsizetype i = 0; i < feed_.size(); ++i)
            if (idOf(feed_.at(i)) == lastId) {
                start = i;
                break;
            }
    }
    QJsonArray events;
    for (qsizetype i = start; i < feed_.size() && events.size() < limit; ++i)
        events.append(withActivity(feed_.at(i).toObject()));
    return answer({{QStringLiteral("events"), events}});
}

WebReply LifeService::event(const WebRequest& request)
{
    const QString id = eventIdOf(request);
    QJsonArray events;
    for (const QJsonValue& event : feed_)
        if (idOf(event) == id)
            events.append(withActivity(event.toObject()));
    return answer({{QStringLiteral("events"), events}});
}

QJsonObject LifeService::withActivity(QJsonObject event) const
{
    // The count of the comments the service holds (the client fetches them when its list is
    // shorter) and the likes as counted.
    const QString id = idOf(event);
    // Without an entry here the event keeps the "commentsCount" it was set with; the same goes for
    // "likes" below.
    if (const auto comments = comments_.find(id); comments != comments_.cend())
        event.insert(QStringLiteral("commentsCount"), qint64(comments->second.size()));
    if (likes_.contains(id))
        event.insert(QStringLiteral("likes"), likes_.value(id));
    if (likedByAccount_.contains(id)) {
        QJsonArray actions = event.value(QStringLiteral("actions")).toArray();
        // Goes backwards so that removing an element does not shift those still to be visited.
        for (qsizetype i = actions.size() - 1; i >= 0; --i)
            if (actions.at(i).toObject().value(QStringLiteral("id")).toString() == QLatin1String("like"))
                actions.removeAt(i);
        event.insert(QStringLiteral("actions"), actions);
    }
    return event;
}

WebReply LifeService::commentsOf(const WebRequest& request)
{
    return answer({{QStringLiteral("comments"), comments(eventIdOf(request))}});
}

QJsonArray LifeService::comments(const QString& eventId) const
{
    // Needed for direct callers; on the route the work is already done and this returns at once.
    settle();
    QJsonArray comments;
    const auto kept = comments_.find(eventId);
    if (kept == comments_.cend())
        return comments;
    for (const KeptComment& comment : kept->second) {
        // Comments given through setComments() carry their own ids and go out unchanged.
        if (comment.number == 0) {
            comments.append(comment.body);
            continue;
        }
        QJsonObject numbered = comment.body;
        numbered.insert(QStringLiteral("id"), QStringLiteral("c%1").arg(comment.number));
        comments.append(numbered);
    }
    return comments;
}

WebReply LifeService::likesOf(const WebRequest& request)
{
    const QString id = eventIdOf(request);
    QJsonArray statistics;
    // Statistics of another event come first: the client must pick the one it asked for.
    if (!feed_.isEmpty() && idOf(feed_.first()) != id)
        statistics.append(QJsonObject{{QStringLiteral("eventId"), idOf(feed_.first())},
                                      {QStringLiteral("likes"), likes_.value(idOf(feed_.first()))}});
    // An event without a likes entry gets no statistics of its own, so the answer then holds at
    // most those of the first feed event.
    if (likes_.contains(id))
        statistics.append(QJsonObject{{QStringLiteral("eventId"), id}, {QStringLiteral("likes"), likes_.value(id)}});
    return answer({{QStringLiteral("events"), statistics}});
}

void LifeService::addLike(const QString& eventId, int type, qint64 count)
{
    // Creates an empty list for an event that has no likes yet. The type's existing count is
    // raised in place: a value of 2 with a count of 3 becomes 5, and a type not listed is
    // appended.
    QJsonArray& likes = likes_[eventId];
    for (qsizetype i = 0; i < likes.size(); ++i) {
        // This is a copy, so the changed object must be written back with replace().
        QJsonObject like = likes.at(i).toObject();
        if (like.value(QStringLiteral("type")).toInt() == type) {
            like.insert(QStringLiteral("value"), like.value(QStringLiteral("value")).toInteger() + count);
            likes.replace(i, like);
            return;
        }
    }
    likes.append(QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("value"), count}});
}

void LifeService::setComments(const QString& eventId, const QJsonArray& comments)
{
    std::deque<KeptComment>& kept = comments_[eventId];
    kept.clear();
    for (const QJsonValue& comment : comments)
        kept.push_back({0, comment.toObject()});
    // Numbering goes on from the list's length, whatever ids its comments carry: after three
    // comments the next one added is "c4".
    commentNumbers_.insert(eventId, comments.size());
}

void LifeService::addComment(const QString& eventId, QJsonObject comment)
{
    addComments(eventId, 0, {std::move(comment)});
}

void LifeService::addComments(const QString& eventId, qint64 passed, std::vector<QJsonObject> comments)
{
    qint64& number = commentNumbers_[eventId];
    // Skipped comments use up numbers without being stored. On an event with none so far, 250
    // passed and 3 given become "c251" to "c253".
    number += passed;
    // Returning here avoids an empty comments entry, which would make withActivity() report a
    // count of 0.
    if (comments.empty())
        return;
    std::deque<KeptComment>& kept = comments_[eventId];
    for (QJsonObject& comment : comments) {
        kept.push_back({++number, std::move(comment)});
        // A loop, since setComments() does not trim: after a list of 150, the first comment added
        // drops 51 to leave 100.
        while (qsizetype(kept.size()) > kCommentsKept)
            kept.pop_front();
    }
}

QJsonObject LifeService::commentOf(const Post& post) const
{
    QJsonObject comment = accountsShapes().comment;
    comment[QLatin1StringView("message")] = post.fields.value(QStringLiteral("body"));
    return comment;
}

WebReply LifeService::post(const WebRequest& request)
{
    // Moved over only when a post arrives, so GET requests in between cannot use it up. It
    // replaces a fault set by failNext() that is still waiting.
    if (postFault_ != Fault::None)
        fault_ = std::exchange(postFault_, Fault::None);
    // Must come before the recording and apply(), so that a client may send the same post again
    // and have it count once.
    if (fault_ == Fault::NotTaken)
        return answer({});
    Post recorded{decoded(request.path()), eventIdOf(request), {}, request, fnd::Clock::shared()->now()};
    const QUrlQuery form = request.formFields();
    for (const auto& [key, value] : form.queryItems(QUrl::FullyDecoded))
        recorded.fields.insert(key, value);
    // Recorded before it is applied, so a refused like also appears in posts(), though onPost is
    // not told of it.
    posts_.append(recorded);
    if (apply(recorded) == kRefusedStatus)
        return answer({{QStringLiteral("status"), kRefusedStatus}, {QStringLiteral("errorMsg"), QStringLiteral("Już lubisz ten wpis.")}});
    if (onPost)
        onPost(posts_.back());
    return answer({{QStringLiteral("status"), postStatus}});
}

// Leaves posts() as it is and does not run settle(), so the deferred work may call it. Posts must
// come oldest first, because each status goes to the front of the feed.
int LifeService::replay(const Post& post)
{
    return apply(post);
}

bool LifeService::isComment(const Post& post)
{
    return !isStatus(post) && post.path.contains(QLatin1StringView("/comments/"));
}

bool LifeService::isStatus(const Post& post)
{
    return post.path.endsWith(QLatin1StringView("/event.json"));
}

const LifeService::AccountsShapes& LifeService::accountsShapes() const
{
    AccountsShapes& shapes = accountsShapes_;
    // An empty status object means the shapes were never made. Comparing both inputs lets callers
    // assign the public commenter and statusHeader at any time. Callers copy a shape before
    // filling it in, so the cached one keeps its empty values.
    if (!shapes.status.isEmpty() && shapes.commenter == commenter && shapes.statusHeader == statusHeader)
        return shapes;
    shapes.commenter = commenter;
    shapes.statusHeader = statusHeader;
    shapes.status = QJsonObject{{QStringLiteral("id"), QString()},
                                {QStringLiteral("family"), QString()},
                                {QStringLiteral("header"), statusHeader},
                                {QStringLiteral("message"), QString()},
                                {QStringLiteral("createdTime"), QString()},
                                {QStringLiteral("actions"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("like")}},
                                                                       QJsonObject{{QStringLiteral("id"), QStringLiteral("add_comment")}}}}};
    shapes.comment = QJsonObject{{QStringLiteral("message"), QString()}};
    if (!commenter.isEmpty()) {
        shapes.status.insert(QStringLiteral("sender"), commenter);
        shapes.comment.insert(QStringLiteral("sender"), commenter);
    }
    return shapes;
}

int LifeService::likeTypeOf(const Post& post)
{
    // Made once: a start replays thousands of kept likes.
    static const QRegularExpression typeId(QStringLiteral("typeId,([^/.]+)"));
    // The capture stops at a dot or slash, so "typeId,6.json" gives "6". Any other type, or a path
    // with none, counts as 7.
    return typeId.match(post.path).captured(1).toInt() == 6 ? 6 : 7;
}

int LifeService::apply(const Post& post)
{
    if (isStatus(post)) {
        QJsonObject event = accountsShapes().status;
        // The number rises with each status applied, replayed ones included, so replaying the same
        // posts in the same order gives them the same ids.
        event[QLatin1StringView("id")] = QStringLiteral("posted-%1").arg(nextEvent_++);
        event[QLatin1StringView("family")] = post.fields.value(QStringLiteral("eventClass"));
        event[QLatin1StringView("message")] = post.fields.value(QStringLiteral("message"));
        event[QLatin1StringView("createdTime")] = post.at.toUTC().toString(Qt::ISODate);
        feed_.prepend(event);
    } else if (isComment(post)) {
        addComment(post.eventId, commentOf(post));
    } else {
        // Checked before anything is counted, so a repeated like leaves the total alone. Likes set
        // through setLikes() or addLike() do not count as the account's own.
        if (likedByAccount_.contains(post.eventId))
            return kRefusedStatus;
        likedByAccount_.insert(post.eventId);
        addLike(post.eventId, likeTypeOf(post));
    }
    return 0;
}

} // namespace peer
