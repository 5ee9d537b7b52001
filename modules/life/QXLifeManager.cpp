#include "modules/life/QXLifeManager.h"

#include "modules/life/QXLifeAPI.h"
#include "modules/life/QXLifeAPIHandler.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/Log.h"
#include "protocol/QXClient.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

std::shared_ptr<QXLifeManager> QXLifeManager::initWithContext(const std::shared_ptr<QXContextMutable>& context)
{
    std::shared_ptr<QXLifeManager> manager(new QXLifeManager(context));
    if (context) {
        QXLifeAPIHandler::registerInContext(context);
        if (const auto client = context->client()) {
            client->addDelegate(manager);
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
    addEvents(events);
}

void QXLifeManager::setLifeLikeForEventId(const QXLifeLike& like, const QString& eventId)
{
    if (const auto event = eventWithId(eventId))
        event->setLike(like);
}

// ---- Requests ----

void QXLifeManager::sendRequest(const QString& type, const QVariantMap& params)
{
    const auto context = context_.lock();
    const auto engine = context ? context->apiDataEngine() : nullptr;
    if (!engine)
        return;
    auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), type);
    for (auto it = params.begin(); it != params.end(); ++it)
        request->addParamForKey(it.value(), it.key());
    engine->getData(request);
}

void QXLifeManager::requestRankChannelEventsForUINWithLimitBeforeId(const QString& uin, qint32 limit,
                                                                   const std::optional<QString>& lastId)
{
    QVariantMap params{{kQXLifeAPIUINParam, uin},
                       {kQXLifeAPILimitParam, QString::number(limit)},
                       {kQXLifeAPIIncludeFlagsParam, QStringLiteral("1")}};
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
    sendRequest(kQXLifeAPIPostEvent, {{kQXLifeAPIEventClassParam, QStringLiteral("status")},
                                      {kQXLifeAPIMessageParam, text},
                                      {kQXLifeAPIParseAttachmentsParam, QStringLiteral("true")}});
}

void QXLifeManager::postCommentToEventId(const QString& text, const QString& eventId)
{
    sendRequest(kQXLifeAPIPostComment, {{kQXLifeAPIEventIdParam, eventId}, {kQXLifeAPIBodyParam, text}});
}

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
    if (QXAPIDataOperation::isCancelledError(request->error()))
        return;
    const auto self = shared_from_this(); // a delegate may let the manager go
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
            multicastDelegate_.managerDidReceiveEventsFromUIN(*this, added, params.value(kQXLifeAPILastIdParam).toString());
        }
    } else if (request->isKindOfRequestType(kQXLifeAPIPostLike)) {
        const auto response = responseOf(*request);
        // A like taken is not offered again: the service counts one like per account.
        if (const auto event = eventWithId(eventId); event && statusOfPostResponse(response) == 0)
            event->withdrawAction(QXLifeAction::kLike);
        multicastDelegate_.managerDidReceivePostLikeResponseForEventId(*this, response, eventId);
    } else if (request->isKindOfRequestType(kQXLifeAPIPostComment)) {
        multicastDelegate_.managerDidReceivePostCommentResponseForEventId(*this, responseOf(*request), eventId);
    } else if (request->isKindOfRequestType(kQXLifeAPIPostEvent)) {
        multicastDelegate_.managerDidReceivePostEventResponseForEventId(*this, responseOf(*request), eventId);
    } else if (request->isKindOfRequestType(kQXLifeAPIGetEvent)) {
        const auto* result = request->resultAs<QXLifeEventPtr>();
        if (!result || !*result)
            return;
        addEvents({*result});
        multicastDelegate_.managerDidReceiveEventForEventId(*this, *result, eventId);
    } else if (request->isKindOfRequestType(kQXLifeAPIGetLikes)) {
        const auto* result = request->resultAs<QXLifeLikesResult>();
        if (const auto event = eventWithId(eventId))
            event->setLikes(result ? result->likes : std::nullopt);
        multicastDelegate_.managerDidReceiveLikesUpdateForEventId(*this, eventId);
    } else if (request->isKindOfRequestType(kQXLifeAPIGetComments)) {
        const auto* result = request->resultAs<QXLifeCommentsResult>();
        // A reload that brought no list tells nothing about the comments: the event keeps the
        // ones it holds and its count, so that no screen shows "0" beside the rows it still lists.
        if (const auto event = eventWithId(eventId); event && result && result->comments) {
            event->setComments(result->comments);
            event->setCommentsCount(qint32(result->comments->size()));
        }
        multicastDelegate_.managerDidReceiveCommentsUpdateForEventId(*this, eventId);
    }
}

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

std::optional<QString> QXLifeManager::eventIdOfPush(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    const QJsonValue id = document.object().value(QStringLiteral("id"));
    return document.isObject() && id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
}
