/*
 * Sends the life feed's requests and merges their answers into an in-memory list of events before
 * the delegates hear of them. Requests leave through sendRequest and come back through
 * handleResult, which picks the branch by request type. A posted status or comment is also
 * remembered in sentPosts_, so that an answer without a status can be settled by reading the
 * service's own list and looking for the post there. The running number of requests sent serves as
 * a clock: it tells whether a comment list was asked for before or after a comment was known to be
 * taken.
 */
#include "modules/life/QXLifeManager.h"

#include "modules/life/QXLifeAPI.h"
#include "modules/life/QXLifeAPIHandler.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Log.h"
#include "protocol/QXClient.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

// Registration with the client needs a shared pointer to the manager, which does not exist yet
// inside the constructor; hence this factory and the private constructor.
std::shared_ptr<QXLifeManager> QXLifeManager::initWithContext(const std::shared_ptr<QXContextMutable>& context)
{
    std::shared_ptr<QXLifeManager> manager(new QXLifeManager(context));
    if (context) {
        QXLifeAPIHandler::registerInContext(context);
        if (const auto client = context->client()) {
            client->addDelegate(manager);
            // Held weakly, so that the destructor can leave the very client that was joined here,
            // or skip that step when the client is already gone.
            manager->client_ = client;
        }
    }
    return manager;
}

QXLifeManager::QXLifeManager(const std::shared_ptr<QXContextMutable>& context) : context_(context) {}

QXLifeManager::~QXLifeManager()
{
    multicastDelegate_.removeAllDelegates();
    if (const auto client = client_.lock())
        client->removeDelegate(this);
}

// Gives the stored instance itself, not a copy: what the callers set on it changes the store.
// Events without an id are never found.
QXLifeEventPtr QXLifeManager::eventWithId(const QString& eventId) const
{
    for (const auto& event : events_)
        if (event->event_id() && *event->event_id() == eventId)
            return event;
    return nullptr;
}

QList<QXLifeEventPtr> QXLifeManager::addEvents(const QList<QXLifeEventPtr>& events)
{
    QList<QXLifeEventPtr> added;
    for (const auto& event : events) {
        if (!event || event->family() == QXLifeEvent::kNoFamily)
            continue;
        // The search also covers what this call has appended so far, so a repeat within one batch
        // is dropped too. With 1 and 2 stored, a batch of 2, 3, 3 appends and returns a single 3.
        // The stored instance is not refreshed from the repeat.
        const bool stored = std::any_of(events_.begin(), events_.end(), [&](const QXLifeEventPtr& s) { return s->isEqual(*event); });
        if (stored)
            continue;
        events_.append(event);
        added.append(event);
    }
    return added;
}

void QXLifeManager::setEvents(const QList<QXLifeEventPtr>& events)
{
    events_.clear();
    // Goes through addEvents so that a replaced feed obeys the same rules on family and duplicates
    // as an extended one.
    addEvents(events);
}

void QXLifeManager::setLifeLikeForEventId(const QXLifeLike& like, const QString& eventId)
{
    if (const auto event = eventWithId(eventId))
        event->setLike(like);
}

// ---- Requests ----

std::shared_ptr<QXAPIDataRequest> QXLifeManager::sendRequest(const QString& type, const QVariantMap& params)
{
    // Gives null, with nothing counted or recorded, when the context is gone or has no engine.
    // Callers that keep the request must check for that.
    const auto context = context_.lock();
    const auto engine = context ? context->apiDataEngine() : nullptr;
    if (!engine)
        return nullptr;
    // The request refers to the manager weakly, so one still under way does not keep the manager
    // alive.
    auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), type);
    for (auto it = params.begin(); it != params.end(); ++it)
        request->addParamForKey(it.value(), it.key());
    // Numbered and recorded before the request goes out, so handleResult finds the place of a
    // comment list whenever its answer comes.
    ++requestsSent_;
    if (type == kQXLifeAPIGetComments)
        commentListsAsked_.insert(request.get(), requestsSent_);
    engine->getData(request);
    return request;
}

void QXLifeManager::requestRankChannelEventsForUINWithLimitBeforeId(const QString& uin, qint32 limit,
                                                                   const std::optional<QString>& lastId)
{
    QVariantMap params{{kQXLifeAPIUINParam, uin},
                       {kQXLifeAPILimitParam, QString::number(limit)},
                       {kQXLifeAPIIncludeFlagsParam, QStringLiteral("1")}};
    // This key alone tells handleResult how to use the answer: with it the events are appended as
    // an older page, without it they replace the store.
    if (lastId)
        params.insert(kQXLifeAPILastIdParam, *lastId);
    sendRequest(kQXLifeAPIGetRankChannel, params);
}

void QXLifeManager::requestRankChannelEventsForUINWithLimit(const QString& uin, qint32 limit)
{
    requestRankChannelEventsForUINWithLimitBeforeId(uin, limit, std::nullopt);
}

void QXLifeManager::requestEventForId(const QString& eventId)
{
    if (!eventId.isEmpty())
        sendRequest(kQXLifeAPIGetEvent, {{kQXLifeAPIEventIdParam, eventId}});
}

void QXLifeManager::requestCommentsForEventId(const QString& eventId)
{
    if (!eventId.isEmpty())
        sendRequest(kQXLifeAPIGetComments, {{kQXLifeAPIEventIdParam, eventId}});
}

void QXLifeManager::requestLikesCountersForEventId(const QString& eventId)
{
    if (!eventId.isEmpty())
        sendRequest(kQXLifeAPIGetLikes, {{kQXLifeAPIEventIdParam, eventId}});
}

void QXLifeManager::postStatus(const QString& text)
{
    // The empty event id marks the entry as a status in all later steps. The values follow the
    // member order of SentPost, so a member added there must be matched here and in
    // postCommentToEventId.
    SentPost sent{QString(), text, {}, 0, nullptr, nullptr, {}, 0, 0};
    for (const auto& event : events_)
        if (event->event_id())
            sent.knownIds.insert(*event->event_id());
    if (sent.knownIds.isEmpty()) {
        // Nothing of the feed is known yet: a lost answer would be settled by any older status of
        // the same text. The account's list as it stands is read first, and only what comes above
        // it can be this post.
        sent.readingKnown = true;
        if (askStatusCheckPage(sent, std::nullopt))
            sentPosts_.append(std::move(sent));
        return;
    }
    sendStatus(sent);
    // The entry is moved only after sendStatus has put the request in it, as the answer is matched
    // to the entry by that pointer.
    keepSentPost(std::move(sent));
}

void QXLifeManager::sendStatus(SentPost& sent)
{
    sent.post = sendRequest(kQXLifeAPIPostEvent, {{kQXLifeAPIEventClassParam, QStringLiteral("status")},
                                                  {kQXLifeAPIMessageParam, sent.text},
                                                  {kQXLifeAPIParseAttachmentsParam, QStringLiteral("true")}});
}

// Records what is known of the event's comments before sending, since a lost answer is later
// judged by what the list shows beyond that. The held copy and the shown one both contribute.
void QXLifeManager::postCommentToEventId(const QString& text, const QString& eventId, const QXLifeEventPtr& shown)
{
    SentPost sent{eventId, text, {}, 0, nullptr, nullptr, {}, 0, 0};
    for (const auto& copy : {eventWithId(eventId), shown}) {
        if (!copy || copy->event_id() != eventId)
            continue;
        // The larger count wins: 3 in the store and 5 on the screen give 5, so that older comments
        // are less easily taken for the new one.
        sent.commentsAtSend = std::max(sent.commentsAtSend, copy->commentsCount());
        for (const QXLifeComment& comment : copy->comments().value_or(QList<QXLifeComment>()))
            if (comment.comment_id())
                sent.knownIds.insert(*comment.comment_id());
    }
    // Counts identical comments already taken but not yet seen in a list. If "ok" was taken once
    // and is sent again, one unknown "ok" in the list is the earlier comment; only a second one
    // proves this post.
    sent.takenBefore = qint32(std::count_if(takenComments_.cbegin(), takenComments_.cend(), [&](const TakenComment& taken) {
        return taken.eventId == eventId && taken.text == text;
    }));
    sent.post = sendRequest(kQXLifeAPIPostComment, {{kQXLifeAPIEventIdParam, eventId}, {kQXLifeAPIBodyParam, text}});
    keepSentPost(std::move(sent));
}

// Likes are not kept in sentPosts_: an answer without a status goes to the delegates as it is,
// with no check afterwards.
void QXLifeManager::postLikeOfTypeToEventId(qint32 type, const QString& eventId)
{
    sendRequest(kQXLifeAPIPostLike, {{kQXLifeAPIEventIdParam, eventId}, {kQXLifeAPITypeIdParam, QString::number(type)}});
}

// ---- Answers ----

namespace {

std::optional<QJsonObject> responseOf(const QXAPIDataRequest& request)
{
    const auto* object = request.resultAs<QJsonObject>();
    return object ? std::optional<QJsonObject>(*object) : std::nullopt;
}

} // namespace

// Keeps "no status" apart from any status the service gave: a missing or null one gives none,
// which starts the check of a post, while a number such as 5 is an answer and is passed on. The
// text "0" reads as 0 too.
std::optional<qint32> QXLifeManager::statusOfPostResponse(const std::optional<QJsonObject>& response)
{
    const QJsonValue result = response ? response->value(QStringLiteral("result")) : QJsonValue();
    const QJsonValue status = result.isObject() ? result.toObject().value(QStringLiteral("status")) : QJsonValue();
    if (status.isUndefined() || status.isNull())
        return std::nullopt;
    return status.toVariant().toInt();
}

void QXLifeManager::handleResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    // Cancelled with the session: the feed stays as it was.
    if (QXAPIDataOperation::isCancelledError(request->error())) {
        // A cancelled post or check is forgotten without telling the delegates.
        sentPosts_.removeIf([&](const SentPost& sent) { return sent.post == request || sent.check == request; });
        // The key is a bare pointer, so the entry must go with the request; a later request could
        // be given the same address.
        commentListsAsked_.remove(request.get());
        return;
    }
    const auto self = shared_from_this(); // a delegate may let the manager go
    // Must come before the type tests: a check page is itself a rank channel request and would
    // otherwise replace the loaded feed or be announced as an older page.
    if (readStatusCheckPage(request))
        return;
    const QVariantMap& params = request->params();
    const QString eventId = params.value(kQXLifeAPIEventIdParam).toString();
    if (request->isKindOfRequestType(kQXLifeAPIGetRankChannel)) {
        const auto* result = request->resultAs<QXLifeEventsResult>();
        const QList<QXLifeEventPtr> events = result && result->events ? *result->events : QList<QXLifeEventPtr>();
        if (!params.contains(kQXLifeAPILastIdParam)) {
            setEvents(events);
            multicastDelegate_.managerDidReceiveEvents(*this, events_);
        } else {
            const QList<QXLifeEventPtr> added = addEvents(events);
            // Only the events that were new to the store are passed, so a page of known events
            // arrives as an empty list.
            multicastDelegate_.managerDidReceiveEventsFromUIN(*this, added, params.value(kQXLifeAPILastIdParam).toString());
        }
    } else if (request->isKindOfRequestType(kQXLifeAPIPostLike)) {
        const auto response = responseOf(*request);
        // A like taken is not offered again: the service counts one like per account.
        if (const auto event = eventWithId(eventId); event && statusOfPostResponse(response) == 0)
            event->withdrawAction(QXLifeAction::kLike);
        multicastDelegate_.managerDidReceivePostLikeResponseForEventId(*this, response, eventId);
    } else if (request->isKindOfRequestType(kQXLifeAPIPostComment) || request->isKindOfRequestType(kQXLifeAPIPostEvent)) {
        const auto response = responseOf(*request);
        const bool status = request->isKindOfRequestType(kQXLifeAPIPostEvent);
        // Noted at once, because the new comment's id is not read from the answer: until a list
        // shows it, only its text can tell it from a later identical post.
        if (!status && statusOfPostResponse(response) == 0)
            noteCommentTaken(eventId, params.value(kQXLifeAPIBodyParam).toString());
        // When a check was sent instead, the delegates hear nothing now; settlePostsCheckedBy
        // tells them later.
        if (answerOfSentPostIsDue(request, response))
            tellPostAnswer(status, response, eventId);
    } else if (request->isKindOfRequestType(kQXLifeAPIGetEvent)) {
        const auto* result = request->resultAs<QXLifeEventPtr>();
        if (!result || !*result)
            return;
        addEvents({*result});
        // The delegates get the fetched instance, which is not the stored one when the store
        // already held that event.
        multicastDelegate_.managerDidReceiveEventForEventId(*this, *result, eventId);
    } else if (request->isKindOfRequestType(kQXLifeAPIGetLikes)) {
        const auto* result = request->resultAs<QXLifeLikesResult>();
        if (const auto event = eventWithId(eventId))
            event->setLikes(result ? result->likes : std::nullopt);
        multicastDelegate_.managerDidReceiveLikesUpdateForEventId(*this, eventId);
    } else if (request->isKindOfRequestType(kQXLifeAPIGetComments)) {
        const auto* result = request->resultAs<QXLifeCommentsResult>();
        // The place of this list among the requests sent. A comment noted when 5 requests were out
        // has madeBefore 5: a list sent as the 6th was asked for later and clears the note (5 <
        // 6), while one sent as the 5th may have been drawn up without the comment and leaves it.
        const quint64 asked = commentListsAsked_.take(request.get());
        // A reload that brought no list tells nothing about the comments: the event keeps the
        // ones it holds and its count, so that no screen shows "0" beside the rows it still lists.
        const auto event = eventWithId(eventId);
        const bool held = event && result && result->comments;
        if (held) {
            event->setComments(result->comments);
            event->setCommentsCount(qint32(result->comments->size()));
            // Held now, and known at the next send: the comments taken before it was asked for.
            takenComments_.removeIf([&](const TakenComment& taken) { return taken.eventId == eventId && taken.madeBefore < asked; });
        }
        multicastDelegate_.managerDidReceiveCommentsUpdateForEventId(*this, eventId);
        // Called for each comment list, but it settles only posts whose check is this very
        // request. The list is used even when the event is not in the store.
        settlePostsCheckedBy(*request, result ? result->comments : std::nullopt, held);
    }
}

// ---- Posts whose answer was lost ----

namespace {

// These overloads let settlePostsCheckedBy treat comments and events alike. The caller supplies
// `none`, so that a reference can be returned for a missing id without pointing at a temporary.
const QString& idOf(const QXLifeComment& comment, const QString& none) { return comment.comment_id() ? *comment.comment_id() : none; }
const QString& idOf(const QXLifeEventPtr& event, const QString& none) { return event && event->event_id() ? *event->event_id() : none; }
std::optional<QString> messageOf(const QXLifeComment& comment) { return comment.message(); }
std::optional<QString> messageOf(const QXLifeEventPtr& event) { return event ? event->message() : std::nullopt; }
qint32 senderOf(const QXLifeComment& comment) { return comment.sender().contact_id(); }
qint32 senderOf(const QXLifeEventPtr& event) { return event ? event->sender().contact_id() : 0; }

} // namespace

// 0 stands for an unknown number; the sender comparison in settlePostsCheckedBy is then waived.
qint32 QXLifeManager::ownNumber() const
{
    const auto context = context_.lock();
    return context && context->profile() ? context->profile()->qxId().toInt() : 0;
}

void QXLifeManager::keepSentPost(SentPost sent)
{
    // Without a request no answer would ever come to remove the entry.
    if (sent.post)
        sentPosts_.append(std::move(sent));
}

bool QXLifeManager::answerOfSentPostIsDue(const std::shared_ptr<QXAPIDataRequest>& request, const std::optional<QJsonObject>& response)
{
    const auto sent = std::find_if(sentPosts_.begin(), sentPosts_.end(), [&](const SentPost& s) { return s.post == request; });
    // A post that is not tracked has nothing to be checked against, so its answer is told as it
    // came.
    if (sent == sentPosts_.end())
        return true;
    if (!statusOfPostResponse(response)) {
        // No word from the service (the connection closed before its answer): the post may have
        // been taken all the same, and "failed" beside it listed would invite a second one. The
        // service's list, asked for now, tells.
        const bool asked = sent->eventId.isEmpty()
                               ? askStatusCheckPage(*sent, std::nullopt)
                               : bool(sent->check = sendRequest(kQXLifeAPIGetComments, {{kQXLifeAPIEventIdParam, sent->eventId}}));
        if (asked) {
            // From here on the entry is found by its check alone.
            sent->post.reset();
            return false;
        }
    }
    // Reached with a status from the service, be it a refusal, or when no check could be sent; the
    // caller then passes on the response it has.
    sentPosts_.erase(sent);
    return true;
}

void QXLifeManager::tellPostAnswer(bool status, const std::optional<QJsonObject>& response, const QString& eventId)
{
    if (status)
        multicastDelegate_.managerDidReceivePostEventResponseForEventId(*this, response, eventId);
    else
        multicastDelegate_.managerDidReceivePostCommentResponseForEventId(*this, response, eventId);
}

bool QXLifeManager::askStatusCheckPage(SentPost& sent, const std::optional<QString>& lastId)
{
    QVariantMap params{{kQXLifeAPIUINParam, QString::number(ownNumber())},
                       {kQXLifeAPILimitParam, QString::number(kCheckedStatuses)},
                       {kQXLifeAPIIncludeFlagsParam, QStringLiteral("1")}};
    if (lastId)
        params.insert(kQXLifeAPILastIdParam, *lastId);
    // Overwrites the page asked before, so that only the answer to the latest one is matched to
    // this post.
    sent.check = sendRequest(kQXLifeAPIGetRankChannel, params);
    ++sent.pagesRead;
    return sent.check != nullptr;
}

// Serves two readings of the account's feed: the one before a status is sent, which collects the
// known ids, and the one after a lost answer, which looks for the status. Checks of comments are
// left to the comment list branch of handleResult.
bool QXLifeManager::readStatusCheckPage(const std::shared_ptr<QXAPIDataRequest>& request)
{
    const auto sent = std::find_if(sentPosts_.begin(), sentPosts_.end(), [&](const SentPost& s) {
        return s.eventId.isEmpty() && s.check == request;
    });
    if (sent == sentPosts_.end())
        return false;
    const auto* result = request->resultAs<QXLifeEventsResult>();
    const QList<QXLifeEventPtr> page = result && result->events ? *result->events : QList<QXLifeEventPtr>();
    const QString none;
    if (sent->readingKnown) {
        sent->readingKnown = false;
        sent->check.reset();
        // The reading before the send must not use up pages of a later check.
        sent->pagesRead = 0;
        if (!result || !result->events) {
            // Without that list a lost answer could not be judged: the status is not sent, and
            // the user is told so with the text back for another try.
            sentPosts_.erase(sent);
            tellPostAnswer(true, std::nullopt, QString());
            return true;
        }
        for (const auto& event : page)
            if (!idOf(event, none).isEmpty())
                sent->knownIds.insert(idOf(event, none));
        // Sent only once the known ids are complete. An empty list is valid here: the status goes
        // out with nothing known, and a later check may then read back to the end of the feed.
        sendStatus(*sent);
        if (!sent->post)
            sentPosts_.erase(sent);
        return true;
    }
    bool reachedKnown = false;
    qsizetype added = 0;
    for (const auto& event : page) {
        const QString& id = idOf(event, none);
        // The feed runs newest first, so all from the first known entry on was there before the
        // send. With 5 and 4 known, a page of 7, 6, 5, 4 leaves 7 and 6 to be judged.
        if (sent->knownIds.contains(id)) {
            reachedKnown = true;
            break;
        }
        // An older page may begin with the entry the one before ended with.
        if (std::none_of(sent->read.cbegin(), sent->read.cend(), [&](const QXLifeEventPtr& r) { return idOf(r, none) == id; })) {
            sent->read.append(event);
            ++added;
        }
    }
    // Asking comes last in the condition because it sends a request. A page that adds nothing ends
    // the reading, which would otherwise repeat from the same id; the limit of 50 pages of 20
    // bounds it at 1000 entries. If a page fails or cannot be asked for, what was read so far
    // decides.
    if (result && result->events && !reachedKnown && added > 0 && sent->pagesRead < kCheckedStatusPages
        && askStatusCheckPage(*sent, idOf(sent->read.back(), none)))
        return true;
    // Everything the feed lists above what was known at the send: the one place the post can be.
    const QList<QXLifeEventPtr> read = sent->read;
    // Works on the copy, since settling removes the entry `sent` points to.
    settlePostsCheckedBy(*request, std::optional<QList<QXLifeEventPtr>>(read), false);
    return true;
}

// Looks in the list for each post that waited on this request, by text, sender and an id unknown
// at the send, and tells the delegates the outcome. Without a list the post counts as not taken.
template <class Entry>
void QXLifeManager::settlePostsCheckedBy(const QXAPIDataRequest& request, const std::optional<QList<Entry>>& entries, bool held)
{
    // The entries leave sentPosts_ before any delegate is called, as a delegate may post again and
    // change that list during the loop.
    QList<SentPost> settled;
    sentPosts_.removeIf([&](const SentPost& sent) {
        if (sent.check.get() != &request)
            return false;
        settled.append(sent);
        return true;
    });
    const qint32 own = ownNumber();
    const QString none;
    for (const SentPost& sent : settled) {
        // A status starts at 0, as its reading already stopped at the first known entry. For a
        // comment with a and b known, the list a, b, c, d starts at 2. If none of the known ids is
        // listed any more it stays 0, and the id test below does the sorting out.
        qsizetype from = 0;
        if (entries && !sent.eventId.isEmpty()) {
            // The service lists comments oldest first: this one can only come after the last
            // comment held at the send, or, with none held, after as many as the event counted.
            for (qsizetype i = entries->size() - 1; i >= 0; --i)
                if (sent.knownIds.contains(idOf(entries->at(i), none))) {
                    from = i + 1;
                    break;
                }
            // With 3 comments counted and none held, a list of 5 is searched from index 3. The
            // minimum keeps the start within a list that has become shorter than the count.
            if (sent.knownIds.isEmpty())
                from = std::min<qsizetype>(sent.commentsAtSend, entries->size());
        }
        // More matches are needed than earlier identical comments could account for: with
        // takenBefore 1, one match proves nothing and two prove the post; with 0, one is enough.
        // An unknown sender, or an unknown own number, does not rule an entry out.
        const bool taken = entries && std::count_if(entries->cbegin() + from, entries->cend(), [&](const Entry& entry) {
            const QString& id = idOf(entry, none);
            const qint32 sender = senderOf(entry);
            return !id.isEmpty() && !sent.knownIds.contains(id) && messageOf(entry) == sent.text
                   && (sender == 0 || own == 0 || sender == own);
        }) > sent.takenBefore;
        // When the event holds the list, the comment's id will be known at the next send.
        // Otherwise it has to be noted here, or a later identical post could be mistaken for it.
        if (taken && !sent.eventId.isEmpty() && !held)
            noteCommentTaken(sent.eventId, sent.text);
        // Listed by the service, the post was taken: as good as the answer that was lost.
        const std::optional<QJsonObject> response =
            taken ? std::optional<QJsonObject>(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 0}}}})
                  : std::nullopt;
        tellPostAnswer(sent.eventId.isEmpty(), response, sent.eventId);
    }
}

void QXLifeManager::noteCommentTaken(const QString& eventId, const QString& text)
{
    // The stamp is the number of requests sent so far, so only a list sent after this moment can
    // clear the note. Beyond 64 notes the oldest go first.
    takenComments_.append({eventId, text, requestsSent_});
    while (takenComments_.size() > kTakenCommentsKept)
        takenComments_.removeFirst();
}

// A push serves only as a signal: its event id is read and the likes or comments are asked for
// anew, so the store changes through handleResult like for any other request. The event need not
// be stored.
void QXLifeManager::clientDidReceiveGenericEventDataWithType(QXClient&, const QByteArray& data, const QString& type)
{
    if (type != kLikeEventType && type != kCommentEventType)
        return;
    const std::optional<QString> id = eventIdOfPush(data);
    if (!id) {
        qCWarning(lcQX) << "life: a pushed" << type << "without an event id";
        return;
    }
    if (type == kLikeEventType)
        requestLikesCountersForEventId(*id);
    else
        requestCommentsForEventId(*id);
}

// Data that is not JSON gives an empty object, and so no id. {"id":"12"} gives 12, while {"id":12}
// gives none, because a number is not accepted as an id.
std::optional<QString> QXLifeManager::eventIdOfPush(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    const QJsonValue id = document.object().value(QStringLiteral("id"));
    return document.isObject() && id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
}
