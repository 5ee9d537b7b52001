/*
 * Sends HTTP requests, one asynchronous load at a time or blocking ones, and reports the outcome
 * to a weakly held delegate together with the caller's tag. The GET and POST methods build a
 * request and pass it to a common sender. An asynchronous load collects its body in receivedData_
 * until it finishes or fails, and each callback first checks that it comes from the current load.
 * A finished, failed or cancelled load is detached at once, but its last reference is released
 * later on the main queue.
 */
#include "Framework/QXFramework/QXURLConnection/QXURLConnection.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "platform/foundation/Dispatch.h"

namespace {

// A load may be dropped from inside its own callback; its last reference goes once that
// callback has returned.
void releaseURLConnectionLater(std::shared_ptr<net::HttpConnection> connection)
{
    // The block does nothing when run; it owns the reference, which goes when the block is
    // destroyed.
    if (connection)
        fnd::dispatchMain([connection = std::move(connection)] {});
}

} // namespace

QXURLConnection::QXURLConnection(std::weak_ptr<QXURLConnectionDelegate> delegate, QString userAgent)
    : delegate_(std::move(delegate)), userAgent_(std::move(userAgent))
{
}

QXURLConnection::QXURLConnection(std::weak_ptr<QXURLConnectionDelegate> delegate)
    : QXURLConnection(std::move(delegate), qxUserAgent())
{
}

QXURLConnection::~QXURLConnection()
{
    // The weak reference given to the load has expired by now, so cancelling here cannot reach the
    // delegate.
    if (asyncConnection_)
        asyncConnection_->cancel();
}

net::HttpRequest QXURLConnection::requestWithURL(const QUrl& url, qint32 tag, bool post,
                                                 const std::optional<QString>& data)
{
    responseCode_ = 0;
    // The synchronous sender takes no tag of its own and reports this one, so the request has to
    // be built before it runs.
    tag_ = tag;
    net::HttpRequest request(url, timeoutInSeconds_);
    // An explicit port belongs in "Host" (a server on another port routes by it).
    const QString host = url.port() >= 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port())
                                         : url.host();
    // A URL with host "files" and port 8080 gives "files:8080"; without an explicit port the host
    // stands alone.
    request.setValueForHTTPHeaderField(host, QStringLiteral("Host"));
    request.setValueForHTTPHeaderField(QStringLiteral("*/*"), QStringLiteral("Accept"));
    request.setValueForHTTPHeaderField(userAgent_, QStringLiteral("User-Agent"));
    request.setValueForHTTPHeaderField(QStringLiteral("no-cache"), QStringLiteral("Pragma"));
    if (post) {
        request.setHTTPMethod(QStringLiteral("POST"));
        request.setValueForHTTPHeaderField(QStringLiteral("application/x-www-form-urlencoded"),
                                           QStringLiteral("Content-Type"));
        // Callers hand form data already percent-escaped, so it is ASCII; UTF-8 keeps
        // anything else intact rather than dropping it.
        const QByteArray body = data ? data->toUtf8() : QByteArray();
        request.setHTTPBody(body);
        // The length counts encoded bytes, not characters: a single "é" makes 2. A POST without
        // data sends an empty body with length 0.
        request.setValueForHTTPHeaderField(QString::number(body.size()), QStringLiteral("Content-Length"));
    }
    return request;
}

void QXURLConnection::sendAsyncRequestByGETWithURLAndTag(const QUrl& url, qint32 tag)
{
    sendAsyncRequestAndTag(requestWithURL(url, tag, false, std::nullopt), tag);
}

void QXURLConnection::sendAsyncRequestByPOSTWithURLAndTagAndData(const QUrl& url, qint32 tag,
                                                                 const std::optional<QString>& data)
{
    sendAsyncRequestAndTag(requestWithURL(url, tag, true, data), tag);
}

bool QXURLConnection::sendSyncRequestByGETWithURLAndTag(const QUrl& url, qint32 tag)
{
    return sendSyncRequest(requestWithURL(url, tag, false, std::nullopt));
}

bool QXURLConnection::sendSyncRequestByPOSTWithURLAndTagAndData(const QUrl& url, qint32 tag,
                                                                const std::optional<QString>& data)
{
    return sendSyncRequest(requestWithURL(url, tag, true, data));
}

void QXURLConnection::sendAsyncRequestAndTag(const net::HttpRequest& request, qint32 tag)
{
    // Starting a request replaces the one still running, whose delegate call is then never made.
    cancel();
    responseCode_ = 0;
    tag_ = tag;
    const QUrl& url = request.URL();
    const QString scheme = url.scheme();
    // Only http and https URLs with a host are loaded. QUrl keeps schemes in lower case, so the
    // comparison also accepts "HTTP". A refusal is reported before this method returns.
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        if (auto delegate = delegate_.lock())
            delegate->qxConnectionDidConnectionFailedWithTag(*this, tag);
        return;
    }
    // The load refers back through a weak pointer, so this object must be owned by a shared_ptr;
    // otherwise that pointer is empty and no callback arrives.
    asyncConnection_ = net::HttpConnection::connectionWithRequestDelegate(
        request, std::weak_ptr<net::HttpConnectionDelegate>(weak_from_this()));
}

bool QXURLConnection::sendSyncRequest(const net::HttpRequest& request)
{
    responseCode_ = 0;
    const net::HttpLoadResult result = net::HttpConnection::sendSynchronousRequest(request);
    const int status = result.statusCode();
    const bool ok = status >= 200 && status <= 299;
    // Available to the delegate during the call below and cleared straight after it. responseCode_
    // stays 0 here, as the status is passed as an argument.
    httpResponse_ = result.response;
    if (auto delegate = delegate_.lock()) {
        // Three outcomes are told apart: a status such as 204 delivers the data, no response at
        // all is a failed connection, and a response such as 404 is reported with the result's
        // error.
        if (ok)
            delegate->qxConnectionWithTagDidReceiveResponseCodeAndData(*this, tag_, status, result.data);
        else if (!result.response)
            delegate->qxConnectionDidConnectionFailedWithTag(*this, tag_);
        else
            delegate->qxConnectionWithTagDidFailWithError(*this, tag_, result.error);
    }
    httpResponse_.reset();
    return ok;
}

void QXURLConnection::cancel()
{
    if (asyncConnection_) {
        asyncConnection_->cancel();
        // The move leaves asyncConnection_ null, so late callbacks of the cancelled load no longer
        // match and are dropped.
        releaseURLConnectionLater(std::move(asyncConnection_));
    }
}

void QXURLConnection::connectionDidReceiveResponse(net::HttpConnection& connection,
                                                   const net::HttpResponse& response)
{
    if (&connection != asyncConnection_.get())
        return;
    httpResponse_ = response;
    responseCode_ = response.statusCode();
    // The body starts afresh with each response, so data from an earlier response of the same load
    // is not mixed in.
    receivedData_.clear();
}

void QXURLConnection::connectionDidReceiveData(net::HttpConnection& connection, const QByteArray& chunk)
{
    if (&connection != asyncConnection_.get())
        return;
    receivedData_.append(chunk);
}

void QXURLConnection::connectionDidFinishLoading(net::HttpConnection& connection)
{
    if (&connection != asyncConnection_.get())
        return;
    // The delegate may give up its last reference to this object during the call; this one keeps
    // it alive until the method returns.
    const auto keepAlive = weak_from_this().lock();
    // Detached before the delegate is called, so a new request started from that call finds no
    // load to cancel and its own load is not cleared afterwards.
    releaseURLConnectionLater(std::move(asyncConnection_));
    // The status is not judged here: a load that finishes with 404 arrives as a received response,
    // unlike in sendSyncRequest.
    if (auto delegate = delegate_.lock())
        delegate->qxConnectionWithTagDidReceiveResponseCodeAndData(*this, tag_, responseCode_, receivedData_);
}

void QXURLConnection::connectionDidFailWithError(net::HttpConnection& connection, const fnd::Error& error)
{
    if (&connection != asyncConnection_.get())
        return;
    const auto keepAlive = weak_from_this().lock();
    releaseURLConnectionLater(std::move(asyncConnection_));
    // A partly received body is discarded; the delegate gets just the tag and the error.
    receivedData_.clear();
    if (auto delegate = delegate_.lock())
        delegate->qxConnectionWithTagDidFailWithError(*this, tag_, error);
}
