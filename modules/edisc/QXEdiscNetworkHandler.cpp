/*
 * Runs an HTTP request to its end on the calling worker thread, while a collector observes the
 * load and fills in the caller's response and error. The request table is read once, before the
 * load starts, so a request has to be added before the send to have any effect on it. One mutex
 * guards the table and the progress receiver; it is held for each lookup or change, not for the
 * length of a transfer.
 */
#include "modules/edisc/QXEdiscNetworkHandler.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "modules/edisc/QXURLConnectionDataCollector.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/URLError.h"

namespace {

QString requestTableKey(const QUrl& url)
{
    // Adding, removing and looking up must agree on this form: URLs whose encoded texts differ are
    // separate entries.
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

QXEdiscNetworkHandler::QXEdiscNetworkHandler(std::weak_ptr<QXEdiscNetworkProgressReceiver> progressReceiver)
    : progressReceiver_(std::move(progressReceiver))
{
}

void QXEdiscNetworkHandler::addRequestForURL(const std::shared_ptr<QXAPIDataRequest>& request, const QUrl& url)
{
    if (!request)
        return;
    std::lock_guard lock(mutex_);
    requests_.insert(requestTableKey(url), request);
}

void QXEdiscNetworkHandler::removeRequestForURL(const QUrl& url)
{
    std::lock_guard lock(mutex_);
    requests_.remove(requestTableKey(url));
}

std::shared_ptr<QXAPIDataRequest> QXEdiscNetworkHandler::requestForURL(const QUrl& url) const
{
    std::lock_guard lock(mutex_);
    return requests_.value(requestTableKey(url));
}

std::weak_ptr<QXEdiscNetworkProgressReceiver> QXEdiscNetworkHandler::progressReceiver() const
{
    std::lock_guard lock(mutex_);
    return progressReceiver_;
}

void QXEdiscNetworkHandler::setProgressReceiver(std::weak_ptr<QXEdiscNetworkProgressReceiver> receiver)
{
    std::lock_guard lock(mutex_);
    progressReceiver_ = std::move(receiver);
}

std::optional<QByteArray> QXEdiscNetworkHandler::sendSynchronousRequestWithResponseWithErr(
    const net::HttpRequest& request, std::optional<QXEdiscURLResponse>* response, std::optional<fnd::Error>* error)
{
    if (response)
        response->reset();
    if (error)
        error->reset();
    const auto dummy = [&] {
        if (response && !response->has_value())
            *response = QXEdiscDummyURLResponse(request.URL(), -2, QString(), {});
    };
    if (fnd::isMainThread()) {
        if (error)
            *error = fnd::Error(net::URLErrorDomain, net::URLErrorUnknown,
                                QStringLiteral("An e-disc transfer cannot wait on the main thread."));
        dummy();
        return std::nullopt;
    }

    // Both accessors lock mutex_ themselves, so it must not be held here: std::mutex is not
    // recursive.
    QXURLConnectionDataCollector collector(response, requestForURL(request.URL()), progressReceiver(), error);
    // A collector that is done before the load begins gets no transfer at all.
    if (!collector._done()) {
        const net::HttpLoadResult result = net::HttpConnection::sendObservedSynchronousRequest(request, collector);
        if (result.error)
            collector.connectionDidFailWithError(*result.error);
        else
            collector.connectionDidFinishLoading();
    }
    collector.closeFiles();
    dummy();
    // A body in a file and an empty body both give nullopt, so nullopt alone does not mean
    // failure.
    if (collector.writesToFile() || collector.contentDownloaded() == 0)
        return std::nullopt;
    return collector._data();
}
