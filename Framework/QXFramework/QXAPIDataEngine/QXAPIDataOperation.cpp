/*
 * Takes one request from its turn in the queue to its delivery. The start step has a fresh handler
 * check the request and build the HTTP request, adds the token and download file if asked for, and
 * starts the connection. Connection callbacks then gather the body in memory or in the file until
 * finishWithError has the handler turn it into a result, delivers that and tells the engine. The
 * state only moves forward, and callbacks outside Executing are ignored.
 */
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIHandler.h"
#include "Framework/QXFramework/QXCategories/NSHTTPURLResponse+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXContext/QXContext.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/net/URLError.h"

#include <QFileInfo>
#include <QStringList>


namespace {

// Keeps a negative count such as -1 from turning into a huge unsigned number; it is reported as 0.
std::uint64_t nonNegative(std::int64_t value)
{
    return value > 0 ? std::uint64_t(value) : 0;
}

} // namespace

fnd::Error QXAPIDataOperation::cancelledError()
{
    return fnd::Error(kCancelledErrorDomain, kCancelledErrorCode, QStringLiteral("The operation was cancelled."));
}

bool QXAPIDataOperation::isCancelledError(const std::optional<fnd::Error>& error)
{
    return error && error->domain == kCancelledErrorDomain && error->code == kCancelledErrorCode;
}

QXAPIDataOperation::QXAPIDataOperation(std::shared_ptr<QXContext> context,
                                       std::shared_ptr<QXAPIDataRequest> request, QXAPIHandlerClass handler,
                                       std::weak_ptr<QXAPIDataEngine> target)
    : context_(std::move(context)), request_(std::move(request)), handler_(handler), target_(std::move(target))
{
}

QXAPIDataOperation::~QXAPIDataOperation()
{
    // A finished operation has already let go of its connection, so this only stops the transfer
    // of one dropped midway.
    if (connection_)
        connection_->cancel();
}

void QXAPIDataOperation::start()
{
    auto expected = State::Initial;
    // The exchange lets one caller through; a second start, or one after the finish, does nothing.
    if (!state_.compare_exchange_strong(expected, State::Executing))
        return;
    const auto self = shared_from_this();
    // No handler exists yet at this point, so the request ends with an empty result and the
    // cancellation error.
    if (cancelled_) {
        finishWithError(QXAPIDataOperation::cancelledError());
        return;
    }
    operationDidStart();
}

void QXAPIDataOperation::cancel()
{
    if (state_ == State::Finished)
        return;
    // Set before the state is read, while start sets the state before it reads this flag.
    // Whichever way the two threads interleave, at least one sees the other's write, so a cancel
    // can't get lost; if both do, finishWithError lets only one finish through.
    cancelled_ = true;
    if (state_ == State::Executing) {
        const auto self = shared_from_this();
        fnd::dispatchMainSync([self] { self->finishWithError(QXAPIDataOperation::cancelledError()); });
    }
}

void QXAPIDataOperation::operationDidStart()
{
    handlerInstance_ = handler_.make(context_);
    // A value that tests true means the check failed. Its content isn't passed on: the requester
    // gets the fixed error below.
    if (handlerInstance_->validateDataRequest(*request_)) {
        refuse(fnd::Error(kQXAPIDataEngineErrorDomain, QXAPIDataEngineErrorParametersMissing,
                          QStringLiteral("Request parameters missing.")));
        return;
    }
    // Handler code may have led to a cancel of this very request, which finishes the operation and
    // clears handlerInstance_; going on would use a null pointer. The same holds after the next
    // call.
    if (state_ == State::Finished)
        return;

    urlRequest_ = handlerInstance_->prepareURLRequestForDataRequest(*request_);
    if (state_ == State::Finished)
        return;
    if (!urlRequest_) {
        refuse(fnd::Error(kQXAPIDataEngineErrorDomain, QXAPIDataEngineErrorNoURLRequest,
                          QStringLiteral("Request could not be built.")));
        return;
    }

    if (request_->needsAccessToken()) {
        // Without a context the token is empty and the request is refused, so context_ can be used
        // unchecked below.
        const QString token = context_ ? context_->profileAccessToken() : QString();
        if (token.isEmpty()) {
            refuse(fnd::Error(kQXAPIDataEngineErrorDomain, QXAPIDataEngineErrorNeedsAccessToken,
                              QStringLiteral("Request needs access-token.")));
            return;
        }
        // The handler chose this URL, so it is compared with the configured services before the
        // token is put into a header.
        if (!urlMayCarryAccessToken(urlRequest_->URL(), context_->webServiceBaseURLs())) {
            qCWarning(lcQXNet) << "refusing to send the access token to" << urlRequest_->URL().host();
            refuse(fnd::Error(kQXAPIDataEngineErrorDomain, QXAPIDataEngineErrorTokenNotAllowed,
                              QStringLiteral("Request URL may not carry the access-token.")));
            return;
        }
        urlRequest_->setValueForHTTPHeaderField(QStringLiteral("IMToken %1").arg(token),
                                                QStringLiteral("Authorization"));
    }

    // Comes after the refusals above, so a refused request leaves no file behind. A failure here
    // goes through finishWithError instead of refuse, so the handler still gets to see it.
    if (!request_->pathOfFileToDownloadTo().isEmpty()) {
        fnd::Error error;
        if (!openDownloadFile(error)) {
            finishWithError(error);
            return;
        }
    }

    // Weak, so the connection and the operation don't keep each other alive.
    const std::weak_ptr<net::HttpConnectionDelegate> delegate = shared_from_this();
    if (const auto factory = handlerInstance_->networkHandler())
        connection_ = factory(*urlRequest_, delegate);
    else
        connection_ = std::make_shared<net::HttpConnection>(*urlRequest_, delegate);
    // A handler's own factory may return no connection.
    if (!connection_) {
        finishWithError(fnd::Error(net::URLErrorDomain, net::URLErrorUnknown,
                                   QStringLiteral("No connection for the request.")));
        return;
    }
    connection_->start();
}

// Delivers first and then finishes without an error, so finishing only frees what is held and
// tells the engine. With delivered_ set before deliver, a requester that cancels from handleResult
// isn't told twice.
void QXAPIDataOperation::refuse(const fnd::Error& error)
{
    request_->setError(error);
    request_->setResult({});
    handlerInstance_.reset();
    delivered_ = true;
    deliver();
    finishWithError(std::nullopt);
}

bool QXAPIDataOperation::openDownloadFile(fnd::Error& error)
{
    // The name may come from a server: createFreshFile keeps it inside the requester's folder.
    QString path = request_->pathOfFileToDownloadTo();
    writeToHandle_ = fnd::paths::createFreshFile(path);
    if (!writeToHandle_) {
        error = fnd::Error(kQXAPIDataEngineErrorDomain, QXAPIDataEngineErrorDownloadFile,
                           QStringLiteral("The download file could not be created."));
        return false;
    }
    // The requester reads the path from the request afterwards, so it must name the file really
    // opened.
    if (path != request_->pathOfFileToDownloadTo())
        request_->setPathOfFileToDownloadTo(path);
    return true;
}

void QXAPIDataOperation::connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse& response)
{
    if (state_ != State::Executing)
        return;
    response_ = response;
    // Read whole: a length beyond 32 bits is a real file size, not something to cut short.
    contentLength_ = unsignedLongLongValue(objectForHeaderField(response, QStringLiteral("Content-Length")));
}

void QXAPIDataOperation::connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk)
{
    if (state_ != State::Executing)
        return;
    contentDownloaded_ += std::uint64_t(chunk.size());
    if (writeToHandle_) {
        // A short write counts as a failure too: 1000 bytes taken of a 4096-byte chunk end the
        // request.
        if (writeToHandle_->write(chunk) != chunk.size()) {
            finishWithError(fnd::Error(kQXAPIDataEngineErrorDomain, QXAPIDataEngineErrorDownloadFile,
                                       QStringLiteral("The download file could not be written.")));
            return;
        }
    } else {
        // Created by the first chunk, so the handler gets no body at all, not an empty one, when
        // nothing arrived.
        if (!data_)
            data_.emplace();
        data_->append(chunk);
    }
    // With a Content-Length of 1000, chunks of 600 and 400 bytes report 600 of 1000 and then 1000
    // of 1000.
    if (const auto receiver = request_->progressReceiver())
        receiver->dataRequestDidReceiveDataOfTotal(*request_, contentDownloaded_, contentLength_);
}

void QXAPIDataOperation::connectionDidSendBodyDataTotalBytesWrittenTotalBytesExpectedToWrite(
    net::HttpConnection&, std::int64_t, std::int64_t totalBytesWritten, std::int64_t totalBytesExpectedToWrite)
{
    if (state_ != State::Executing)
        return;
    if (const auto receiver = request_->progressReceiver())
        receiver->dataRequestDidSendDataOfTotal(*request_, nonNegative(totalBytesWritten),
                                                nonNegative(totalBytesExpectedToWrite));
}

void QXAPIDataOperation::connectionDidFinishLoading(net::HttpConnection&)
{
    if (state_ == State::Executing)
        finishWithError(std::nullopt);
}

void QXAPIDataOperation::connectionDidFailWithError(net::HttpConnection&, const fnd::Error& error)
{
    if (state_ == State::Executing)
        finishWithError(error);
}

// The way every started operation ends. The state is still Executing while the handler and the
// requester run, so finishing_ is what turns away a cancel made from their code. The requester
// hears before the engine removes the operation, hence before the next one starts.
void QXAPIDataOperation::finishWithError(const std::optional<fnd::Error>& error)
{
    if (state_ == State::Finished || finishing_)
        return;
    finishing_ = true;
    // The engine drops its queue reference in operationDidFinish; this one keeps the object alive
    // until the return.
    const auto self = shared_from_this();
    if (!error_ && error)
        error_ = error;
    operationWillFinish();
    state_ = State::Finished;
    if (const auto engine = target_.lock())
        engine->operationDidFinish(this);
}

void QXAPIDataOperation::operationWillFinish()
{
    if (!delivered_)
        finishedWithDataResponseError();
    // After a cancel or a failed write this is what stops the transfer.
    if (connection_) {
        connection_->cancel();
        connection_.reset();
    }
    data_.reset();
    writeToHandle_.reset();
}

void QXAPIDataOperation::finishedWithDataResponseError()
{
    // Set before the handler is asked, so it can read the error from the request. An error of its
    // own then replaces this one; otherwise this one stays.
    if (error_)
        request_->setError(error_);
    const bool wroteToFile = writeToHandle_ != nullptr;
    if (writeToHandle_) {
        // Closed before the handler and the requester run, so that all written bytes are in the
        // file when they open it.
        writeToHandle_->close();
        writeToHandle_.reset();
    }
    if (handlerInstance_) {
        std::optional<fnd::Error> handlerError;
        const std::optional<QByteArray> body = wroteToFile ? std::nullopt : data_;
        request_->setResult(handlerInstance_->handleResponseForDataRequestWithHttpResponseWithErr(
            body, *request_, response_, handlerError));
        if (handlerError)
            request_->setError(handlerError);
    } else {
        request_->setResult({});
    }
    handlerInstance_.reset();
    response_.reset();
    delivered_ = true;
    deliver();
}

void QXAPIDataOperation::deliver()
{
    // When the engine is gone, nobody is told.
    if (const auto engine = target_.lock())
        engine->dataReady(request_);
}

// Scheme, host and port must all match one base; the path plays no part. Hosts are compared whole,
// so a subdomain of a base doesn't pass. A missing port counts as 443: a base without one matches
// a URL that spells out 443 but not one with 8443. An empty list allows nothing.
bool QXAPIDataOperation::urlMayCarryAccessToken(const QUrl& url, const QList<QUrl>& serviceBases)
{
    const auto https = QStringLiteral("https");
    if (!url.isValid() || url.scheme().compare(https, Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return false;
    for (const QUrl& base : serviceBases) {
        if (base.scheme().compare(https, Qt::CaseInsensitive) == 0
            && base.host().compare(url.host(), Qt::CaseInsensitive) == 0 && base.port(443) == url.port(443))
            return true;
    }
    return false;
}

QString QXAPIDataOperation::debugDescription() const
{
    static const QStringList secretFields = {QStringLiteral("Authorization"), QStringLiteral("Cookie"),
                                             QStringLiteral("Proxy-Authorization")};
    QString http = QStringLiteral("(not built)");
    if (urlRequest_) {
        QStringList fields;
        for (const auto& [name, value] : urlRequest_->allHTTPHeaderFields()) {
            const bool secret = secretFields.contains(name, Qt::CaseInsensitive);
            fields << QStringLiteral("%1: %2").arg(name, secret ? fnd::redacted(value) : value);
        }
        // Only the body's size is shown, never its content.
        const auto& body = urlRequest_->HTTPBody();
        http = QStringLiteral("%1 %2 {%3} body %4")
                   .arg(urlRequest_->HTTPMethod(), urlRequest_->URL().toDisplayString(QUrl::RemoveUserInfo),
                        fields.join(QStringLiteral("; ")),
                        body ? QStringLiteral("%1 bytes").arg(body->size()) : QStringLiteral("none"));
    }
    // Indexed by the State value, so the order must follow the enum: Executing is 1 and gives
    // "executing".
    static const char* const stateNames[] = {"initial", "executing", "finished"};
    return QStringLiteral("<QXAPIDataOperation %1%2 %3 %4 received %5 of %6>")
        .arg(QLatin1StringView(stateNames[int(state_.load())]), cancelled_ ? QStringLiteral(" cancelled") : QString(),
             request_->debugDescription(), http)
        .arg(contentDownloaded_)
        .arg(contentLength_);
}
