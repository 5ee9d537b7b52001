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
    cancelConnection();
    if (!url)
        return reportFailure(action);
    conversationsAPIAction_ = action;
    net::HttpRequest request = qxRequestWithURLMethodBody(*url, method, std::nullopt);
    connection_.start(std::move(request), context_.lock(), weak_from_this());
}

void QXConversationsAPI::reportFailure(Action action)
{
    // Told on the next turn of the main loop, as an answer would be, never inside the call.
    conversationsAPIAction_ = action;
    std::weak_ptr<QXConversationsAPI> weak = weak_from_this();
    fnd::dispatchMain([weak, action] {
        if (const auto self = weak.lock())
            self->tellFailure(action);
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
    connection_.didFinish();
    const auto target = delegate();
    if (!target)
        return;
    if (conversationsAPIAction_ == kList) {
        const auto list = connection_.overflowed() ? std::nullopt : conversationsFromAnswer(connection_.statusCode(), connection_.data());
        return list ? target->conversationsDataReceived(*list) : target->conversationsDataNotReceived();
    }
    if (!connection_.overflowed() && deletionSucceededInAnswer(connection_.statusCode(), connection_.data()))
        return target->conversationsDataDeleted();
    target->conversationsDataNotDeleted();
}

void QXConversationsAPI::connectionDidFailWithError(net::HttpConnection&, const fnd::Error&)
{
    const auto self = shared_from_this();
    connection_.didFail();
    tellFailure(conversationsAPIAction_);
}
