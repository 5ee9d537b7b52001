/*
 * Runs one HTTP request at a time for an owner that is itself the connection's delegate and passes
 * the events on here. A request goes from start through didReceiveResponse and didReceiveData to
 * didFinish or didFail, or ends early in cancel. Each of these endings also withdraws the session
 * registration and turns the network indicator off.
 */
#include "modules/archive/QXUserServiceConnection.h"

#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/net/HttpConnectionDelegate.h"
#include "platform/net/HttpResponse.h"

#include <utility>

std::optional<QUrl> QXUserServiceConnection::urlForPath(const std::shared_ptr<QXContextMutable>& context, const QString& base,
                                                        const QString& path)
{
    if (!context || !context->profile() || base.isEmpty())
        return std::nullopt;
    const QUrl url(QStringLiteral("%1/%2/user,%3").arg(base, path, context->profile()->qxId()));
    return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
}

void QXUserServiceConnection::start(net::HttpRequest request, const std::shared_ptr<QXContextMutable>& context,
                                    std::weak_ptr<net::HttpConnectionDelegate> delegate,
                                    std::function<void()> sessionEnded)
{
    // The old request has to go before the fields below are overwritten: a replaced sessionKey_
    // would leave the earlier registration with nobody able to remove it.
    cancel();
    setIndicatorVisible(true);
    request.setValueForHTTPHeaderField(QStringLiteral("IMToken %1").arg(context ? context->profileAccessToken() : QString()),
                                       QStringLiteral("Authorization"));
    receivedData_.clear();
    overflowed_ = false;
    statusCode_ = 0;
    urlConnection_ = net::HttpConnection::connectionWithRequestDelegate(request, std::move(delegate));
    if (context) {
        context_ = context;
        // The registration leaves with the request (cancel, finish, failure, destruction), so
        // the stop never runs on a connection that is gone.
        sessionKey_ = context->sessionRequests().add([this, sessionEnded = std::move(sessionEnded)] {
            // Zeroed before cancel, so that leaveSession finds no key and does not remove this
            // registration from inside its own callback.
            sessionKey_ = 0;
            cancel();
            if (sessionEnded)
                sessionEnded();
        });
    }
}

void QXUserServiceConnection::cancel()
{
    leaveSession();
    if (!urlConnection_)
        return;
    urlConnection_->cancel();
    urlConnection_.reset();
    setIndicatorVisible(false);
}

void QXUserServiceConnection::leaveSession()
{
    if (const auto key = std::exchange(sessionKey_, 0))
        if (const auto context = context_.lock())
            context->sessionRequests().remove(key);
}

void QXUserServiceConnection::didReceiveResponse(const net::HttpResponse& response)
{
    statusCode_ = response.statusCode();
    // Each response starts the body afresh, so data() holds only what followed the latest one.
    receivedData_.clear();
    overflowed_ = false;
}

void QXUserServiceConnection::didReceiveData(const QByteArray& chunk)
{
    // With a cap of 10 and 6 bytes held, a chunk of 4 fits, while one of 5 is dropped whole. Later
    // chunks are then refused too, however small, so the kept bytes are an unbroken beginning.
    if (overflowed_ || receivedData_.size() + chunk.size() > maxAnswerBytes_) {
        overflowed_ = true;
        return;
    }
    receivedData_.append(chunk);
}

void QXUserServiceConnection::didFinish()
{
    // The finished connection stays: it is the one calling.
    leaveSession();
    setIndicatorVisible(false);
}

void QXUserServiceConnection::didFail()
{
    leaveSession();
    urlConnection_.reset();
    setIndicatorVisible(false);
}

void QXUserServiceConnection::setIndicatorVisible(bool visible)
{
    // Only changes reach the application, so a cancel after didFinish sends no second "off".
    if (indicatorShown_ == visible)
        return;
    indicatorShown_ = visible;
    if (const auto application = QXContextMutable::application())
        application->setNetworkActivityIndicatorVisible(visible);
}
