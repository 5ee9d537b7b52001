#include "modules/recent/QXConversationsAPI.h"

#include "modules/archive/QXArchiveAPI.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

namespace {

QJsonObject resultOf(QByteArrayView body)
{
    return QJsonDocument::fromJson(body.toByteArray()).object().value(QStringLiteral("result")).toObject();
}

} // namespace

std::shared_ptr<QXConversationsAPI> QXConversationsAPI::initWithContextAndDelegate(
    const std::shared_ptr<QXContextMutable>& context, std::weak_ptr<QXConversationsAPIDelegate> delegate)
{
    return std::shared_ptr<QXConversationsAPI>(new QXConversationsAPI(context, std::move(delegate)));
}

QXConversationsAPI::QXConversationsAPI(const std::shared_ptr<QXContextMutable>& context,
                                       std::weak_ptr<QXConversationsAPIDelegate> delegate)
    : context_(context), delegate_(std::move(delegate))
{
}

QXConversationsAPI::~QXConversationsAPI()
{
    cancelConnection();
}

void QXConversationsAPI::cancelConnection()
{
    waiting_.clear();
    running_ = false;
    ++generation_;
    connection_.cancel();
}


std::optional<QUrl> QXConversationsAPI::urlForPath(const QString& path) const
{
    const auto context = context_.lock();
    const auto configurator = context ? context->configurator() : nullptr;
    return QXUserServiceConnection::urlForPath(context, configurator ? configurator->conversationsServer() : QString(), path);
}

void QXConversationsAPI::lastConversationsRequest()
{
    start(kList, urlForPath(QStringLiteral("lastConversations")), QStringLiteral("GET"));
}

void QXConversationsAPI::deleteLastConversationRequestWithInterlocutorIDAndInterlocutorType(const QString& interlocutorId,
                                                                                         int interlocutorType)
{
    auto url = urlForPath(QStringLiteral("lastConversation"));
    // Escaped, so that an identifier can never add or cut parameters of the removal.
    if (url)
        url->setQuery(QStringLiteral("interlocutorType=%1&interlocutorID=%2")
                          .arg(QString::number(interlocutorType), QXArchiveAPI::escapedQueryValue(interlocutorId)));
    start(kDelete, url, QStringLiteral("DELETE"));
}

void QXConversationsAPI::start(Action action, const std::optional<QUrl>& url, const QString& method)
{
    // A removal cancelled by a later fetch would be lost on the server while the list drops
    // the chat, so a fetch never cuts in. A removal the user asked for does not wait behind a
    // fetch, which may hang until its time-out: it goes ahead of the waiting fetches, and a
    // running fetch is stopped and asked again after it, so its caller still hears once, and
    // of a list that no longer holds what was removed.
    Request request{action, url, method};
    if (!running_)
        return run(request);
    if (action != kDelete)
        return waiting_.push_back(std::move(request));
    const auto firstFetch = std::find_if(waiting_.begin(), waiting_.end(), [](const Request& r) { return r.action == kList; });
    if (current_->action != kList)
        return void(waiting_.insert(firstFetch, std::move(request)));
    waiting_.insert(firstFetch, *current_);
    connection_.cancel();
    run(request);
}

void QXConversationsAPI::run(const Request& request)
{
    running_ = true;
    ++generation_;
    current_ = request;
    if (!request.url)
        return reportFailure(request.action);
    net::HttpRequest http = qxRequestWithURLMethodBody(*request.url, request.method, std::nullopt);
    // Ended with the session, the list waits for the next one's fetch: nothing queued goes on.
    connection_.start(std::move(http), context_.lock(), weak_from_this(), [this] { cancelConnection(); });
}

void QXConversationsAPI::finishedRequest(quint64 generation)
{
    // A delegate that cancelled and asked anew while being told has a new request running.
    if (!running_ || generation != generation_)
        return;
    running_ = false;
    if (waiting_.empty())
        return;
    const Request next = waiting_.front();
    waiting_.pop_front();
    run(next);
}

void QXConversationsAPI::reportFailure(Action action)
{
    // Told on the next turn of the main loop, as an answer would be, never inside the call.
    std::weak_ptr<QXConversationsAPI> weak = weak_from_this();
    const quint64 generation = generation_;
    fnd::dispatchMain([weak, action, generation] {
        const auto self = weak.lock();
        if (!self || !self->running_ || self->generation_ != generation)
            return; // cancelled meanwhile
        self->tellFailure(action);
        self->finishedRequest(generation);
    });
}

void QXConversationsAPI::tellFailure(qint32 action)
{
    const auto target = delegate();
    if (!target)
        return;
    if (action == kList)
        target->conversationsDataNotReceived();
    else
        target->conversationsDataNotDeleted();
}

void QXConversationsAPI::connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse& response)
{
    connection_.didReceiveResponse(response);
}

void QXConversationsAPI::connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk)
{
    connection_.didReceiveData(chunk);
}

std::optional<QVariantList> QXConversationsAPI::conversationsFromAnswer(int statusCode, QByteArrayView body)
{
    if (statusCode != 200)
        return std::nullopt;
    const QJsonArray conversations = resultOf(body).value(QStringLiteral("conversations")).toArray();
    if (conversations.isEmpty())
        return std::nullopt;
    return conversations.toVariantList();
}

bool QXConversationsAPI::deletionSucceededInAnswer(int statusCode, QByteArrayView body)
{
    if (statusCode != 200)
        return false;
    const QJsonValue result = QJsonDocument::fromJson(body.toByteArray()).object().value(QStringLiteral("result"));
    if (!result.isObject())
        return false;
    const QJsonValue status = result.toObject().value(QStringLiteral("status"));
    return (status.isDouble() && status.toDouble() == 0) || (status.isString() && status.toString() == QStringLiteral("0"));
}

void QXConversationsAPI::connectionDidFinishLoading(net::HttpConnection&)
{
    // Keeps the client alive through the delegate's calls, which may drop its owner's hold.
    const auto self = shared_from_this();
    const quint64 generation = generation_;
    connection_.didFinish();
    if (const auto target = delegate()) {
        if (current_->action == kList) {
            const auto list = connection_.overflowed() ? std::nullopt
                                                       : conversationsFromAnswer(connection_.statusCode(), connection_.data());
            list ? target->conversationsDataReceived(*list) : target->conversationsDataNotReceived();
        } else if (!connection_.overflowed() && deletionSucceededInAnswer(connection_.statusCode(), connection_.data())) {
            target->conversationsDataDeleted();
        } else {
            target->conversationsDataNotDeleted();
        }
    }
    finishedRequest(generation);
}

void QXConversationsAPI::connectionDidFailWithError(net::HttpConnection&, const fnd::Error&)
{
    const auto self = shared_from_this();
    const quint64 generation = generation_;
    connection_.didFail();
    tellFailure(current_->action);
    finishedRequest(generation);
}
