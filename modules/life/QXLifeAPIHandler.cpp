/*
 * Turns the life feed's data requests into HTTP requests and the service's JSON answers into typed
 * results. The engine is given this class for a fixed list of request types;
 * prepareURLRequestForDataRequest picks the route by type and adds the authorization header, and
 * handleResponseForDataRequestWithHttpResponseWithErr passes the body to resultForAnswer, which
 * chooses a parser by the same type. Results travel in a std::any, so a caller has to know which
 * type belongs to its request. The network indicator is shared state: it goes on during
 * preparation and off with the answer or, failing that, in the destructor.
 */
#include "modules/life/QXLifeAPIHandler.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "modules/life/QXLifeJSON.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "accounts/QXContextApplication.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

// Ids come from pushed events, notifications and message links: escaped, an id can neither add
// route parameters nor name another resource. Unreserved characters ("123_456") stay as they are.
QString escaped(const QVariant& value)
{
    // "a/b,c" becomes "a%2Fb%2Cc", so neither the slash nor the comma can act as a route
    // separator. An absent parameter gives an empty text.
    return QString::fromLatin1(QUrl::toPercentEncoding(value.toString()));
}

QUrl urlOf(const QString& text)
{
    // The parts are already percent-encoded, so the text is parsed as encoded; strict mode yields
    // an invalid URL instead of repairing a malformed one.
    return QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
}

} // namespace

QXLifeAPIHandler::QXLifeAPIHandler(std::shared_ptr<QXContext> context) : QXAPIHandler(std::move(context)) {}

QXLifeAPIHandler::~QXLifeAPIHandler()
{
    // A request refused before its answer still gives its indicator back.
    setIndicatorVisible(false);
}

const QStringList& QXLifeAPIHandler::requestTypes()
{
    static const QStringList types = {kQXLifeAPIGetRankChannel, kQXLifeAPIPostLike,    kQXLifeAPIPostComment, kQXLifeAPIPostEvent,
                                      kQXLifeAPIGetComments,    kQXLifeAPIGetLikes,    kQXLifeAPIGetEvent};
    return types;
}

void QXLifeAPIHandler::registerRequestsInAPIDataEngine(QXAPIDataEngine& engine)
{
    engine.registerAPIHandlerForRequestTypes(QXAPIHandlerClass::of<QXLifeAPIHandler>(), requestTypes());
}

void QXLifeAPIHandler::registerInContext(const std::shared_ptr<QXContextMutable>& context)
{
    // The class is registered even when there is no context or the context has no engine; only the
    // engine's own registration is then left out.
    registerHandlerClass(QXAPIHandlerClass::of<QXLifeAPIHandler>());
    if (context)
        if (const auto engine = context->apiDataEngine())
            registerRequestsInAPIDataEngine(*engine);
}

bool QXLifeAPIHandler::validateDataRequest(QXAPIDataRequest&)
{
    return false;
}

QString QXLifeAPIHandler::baseURL() const
{
    const auto mutableContext = std::dynamic_pointer_cast<QXContextMutable>(context());
    const auto configurator = mutableContext ? mutableContext->configurator() : nullptr;
    // Without a mutable context or a configurator the base is empty.
    return configurator ? configurator->lifeServer() : QString();
}

void QXLifeAPIHandler::setIndicatorVisible(bool visible)
{
    // Each handler reports a change only once, so the destructor's call does nothing after an
    // answer has already turned the indicator off.
    if (indicatorShown_ == visible)
        return;
    indicatorShown_ = visible;
    if (const auto application = QXContextMutable::application())
        application->setNetworkActivityIndicatorVisible(visible);
}

std::optional<net::HttpRequest> QXLifeAPIHandler::prepareURLRequestForDataRequest(QXAPIDataRequest& request)
{
    const QString base = baseURL();
    const QVariantMap& params = request.params();
    const QString eventId = escaped(params.value(kQXLifeAPIEventIdParam));
    std::optional<net::HttpRequest> built;
    if (request.isKindOfRequestType(kQXLifeAPIGetRankChannel)) {
        const auto mutableContext = std::dynamic_pointer_cast<QXContextMutable>(context());
        const QString own = mutableContext && mutableContext->profile() ? mutableContext->profile()->qxId() : QString();
        // Both values go into one arg() call, which fills the markers in a single pass. With
        // chained calls, an escape such as "%2C" inside a value could be taken for a marker.
        QString text = QStringLiteral("%1/rankChannel/uin,%2.json").arg(base, escaped(own));
        bool first = true;
        // All parameters are sent, in the map's key order: includeFlags 1 and limit 20 give
        // "?includeFlags=1&limit=20".
        for (auto it = params.begin(); it != params.end(); ++it) {
            text += first ? QLatin1Char('?') : QLatin1Char('&');
            text += escaped(it.key()) + QLatin1Char('=') + escaped(it.value());
            first = false;
        }
        built = qxGetRequestWithURL(urlOf(text));
    } else if (request.isKindOfRequestType(kQXLifeAPIPostLike)) {
        built = qxPostRequestWithURL(urlOf(QStringLiteral("%1/likes/eventId,%2/typeId,%3.json")
                                               .arg(base, eventId, escaped(params.value(kQXLifeAPITypeIdParam)))));
    } else if (request.isKindOfRequestType(kQXLifeAPIPostComment)) {
        const QString body = kQXLifeAPIBodyParam + QLatin1Char('=') + escaped(params.value(kQXLifeAPIBodyParam));
        built = qxPostRequestWithURLBody(urlOf(QStringLiteral("%1/comments/eventId,%2.json").arg(base, eventId)), body.toUtf8());
    } else if (request.isKindOfRequestType(kQXLifeAPIPostEvent)) {
        // Escaping keeps an "&" or "=" in the message from starting a new form field: class 1 and
        // message "a&b" give "eventClass=1&message=a%26b".
        const QString body = QStringLiteral("%1=%2&%3=%4")
                                 .arg(kQXLifeAPIEventClassParam, escaped(params.value(kQXLifeAPIEventClassParam)),
                                      kQXLifeAPIMessageParam, escaped(params.value(kQXLifeAPIMessageParam)));
        built = qxPostRequestWithURLBody(urlOf(QStringLiteral("%1/event.json").arg(base)), body.toUtf8());
        // The value comes first and the header's name second.
        built->setValueForHTTPHeaderField(QStringLiteral("0"), QStringLiteral("x-appId"));
        built->setValueForHTTPHeaderField(QStringLiteral("0"), QStringLiteral("x-source"));
    } else if (request.isKindOfRequestType(kQXLifeAPIGetEvent)) {
        built = qxGetRequestWithURL(urlOf(QStringLiteral("%1/event/eventId,%2.json").arg(base, eventId)));
    } else if (request.isKindOfRequestType(kQXLifeAPIGetComments)) {
        built = qxGetRequestWithURL(urlOf(QStringLiteral("%1/comments/eventId,%2.json").arg(base, eventId)));
    } else if (request.isKindOfRequestType(kQXLifeAPIGetLikes)) {
        built = qxGetRequestWithURL(urlOf(QStringLiteral("%1/likesStat/eventId,%2.json").arg(base, eventId)));
    }
    // An unknown request type leaves this empty, and nothing is built for it.
    if (built) {
        const QString token = context() ? context()->profileAccessToken() : QString();
        built->setValueForHTTPHeaderField(QStringLiteral("IMToken %1").arg(token), QStringLiteral("Authorization"));
    }
    setIndicatorVisible(true);
    return built;
}

std::any QXLifeAPIHandler::handleResponseForDataRequestWithHttpResponseWithErr(const std::optional<QByteArray>& data,
                                                                               QXAPIDataRequest& request,
                                                                               const std::optional<net::HttpResponse>&,
                                                                               std::optional<fnd::Error>&)
{
    setIndicatorVisible(false);
    // A missing or empty body gives an empty std::any, unlike the typed empty results that
    // resultForAnswer gives for a reading request.
    if (!data || data->isEmpty())
        return {};
    return resultForAnswer(*data, request.requestType(), request.params().value(kQXLifeAPIEventIdParam).toString());
}

std::any QXLifeAPIHandler::resultForAnswer(const QByteArray& body, const QString& requestType, const QString& eventId)
{
    QJsonObject answer;
    bool isJSON = false;
    // An oversized body is not parsed and goes on as an empty object, so it ends like malformed
    // JSON.
    if (body.size() <= kMaxAnswerBytes) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        isJSON = error.error == QJsonParseError::NoError && document.isObject();
        answer = document.object();
    }
    const QJsonValue result = answer.value(QStringLiteral("result"));
    // The std::any holds a QXLifeEventPtr even when there is no event, so the pointer itself has
    // to be checked as well as the std::any.
    if (requestType == kQXLifeAPIGetEvent)
        return parseEventDataResults(result);
    if (requestType == kQXLifeAPIGetRankChannel)
        return parseRankChannelDataResults(result);
    // Posting requests get the whole answer object, not just its "result"; a body that is not a
    // JSON object gives an empty std::any.
    if (requestType == kQXLifeAPIPostLike || requestType == kQXLifeAPIPostComment || requestType == kQXLifeAPIPostEvent)
        return isJSON ? std::any(answer) : std::any();
    if (requestType == kQXLifeAPIGetComments)
        return parseCommentsDataResults(result);
    if (requestType == kQXLifeAPIGetLikes) {
        // The answer can list statistics for several events, so the entry with the requested id is
        // searched for. Ids are compared as text, so the number 42 and the text "42" both match
        // "42".
        for (const QJsonValue& statistics : result.toObject().value(QStringLiteral("events")).toArray()) {
            const QJsonValue id = statistics.toObject().value(QStringLiteral("eventId"));
            const QString idText = id.isString() ? id.toString() : (id.isDouble() ? QString::number(qx_life::integerOf(id)) : QString());
            // A null text means the id was neither text nor number; without this check it would
            // equal an empty requested id.
            if (statistics.isObject() && !idText.isNull() && idText == eventId)
                return parseLikesDataResults(statistics);
        }
        // No matching entry leaves the likes absent, which differs from an empty list.
        return QXLifeLikesResult{};
    }
    return {};
}

QXLifeEventsResult QXLifeAPIHandler::parseRankChannelDataResults(const QJsonValue& result)
{
    // Only a missing "result" object leaves the list absent; a result without "events" gives an
    // empty list.
    if (!result.isObject())
        return {};
    QList<QXLifeEventPtr> events;
    for (const QJsonValue& element : result.toObject().value(QStringLiteral("events")).toArray())
        events.append(QXLifeEvent::lifeEventWithJSON(element));
    return {std::move(events)};
}

QXLifeEventPtr QXLifeAPIHandler::parseEventDataResults(const QJsonValue& result)
{
    // The conversions give empty values for a wrong type, so any unexpected shape ends in a null
    // event. Only the first event is read.
    const QJsonArray events = result.toObject().value(QStringLiteral("events")).toArray();
    return events.isEmpty() ? nullptr : QXLifeEvent::lifeEventWithJSON(events.first());
}

QXLifeCommentsResult QXLifeAPIHandler::parseCommentsDataResults(const QJsonValue& result)
{
    // An answer without the list (a refusal carries only its status) says nothing about the
    // comments; an empty list says there are none.
    const QJsonValue list = result.toObject().value(QStringLiteral("comments"));
    // The type is checked first because toArray() would turn a missing list into an empty one.
    if (!list.isArray())
        return {};
    QList<QXLifeComment> comments;
    for (const QJsonValue& element : list.toArray())
        comments.append(QXLifeComment::lifeCommentWithJSON(element));
    return {std::move(comments)};
}

QXLifeLikesResult QXLifeAPIHandler::parseLikesDataResults(const QJsonValue& statistics)
{
    // This takes the single event's entry found by resultForAnswer, not the whole "result".
    return {QXLifeEvent::likesFromJSON(statistics.toObject().value(QStringLiteral("likes")))};
}
