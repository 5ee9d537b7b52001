#pragma once

#include "modules/edisc/QXEdiscDummyURLResponse.h"
#include "modules/edisc/QXEdiscNetworkProgressReceiver.h"
#include "platform/foundation/Error.h"
#include "platform/net/HttpRequest.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>
#include <optional>

class QXAPIDataRequest;

// Runs one e-disc transfer to its end while the calling thread waits, telling the progress
// receiver of the upload and the download; the receiver may stop it. The request table says,
// by URL, which data request (file entry, ticket, cache file) a transfer serves.
//
// The waiting thread turns its own event loop, so the receiver is called on that thread. That
// thread must be a worker: on the main thread the loop would re-enter the screens and the
// engine while it waits, so a call there is refused at once with an error and no transfer.
// One transfer at a time per calling thread; the table may be changed from any thread.
class QXEdiscNetworkHandler {
public:
    explicit QXEdiscNetworkHandler(std::weak_ptr<QXEdiscNetworkProgressReceiver> progressReceiver);

    void addRequestForURL(const std::shared_ptr<QXAPIDataRequest>& request, const QUrl& url);
    void removeRequestForURL(const QUrl& url);
    std::shared_ptr<QXAPIDataRequest> requestForURL(const QUrl& url) const;

    // The body gathered in memory; none when it went to the request's cache file or none came.
    // `response` gets the server's head, or a QXEdiscDummyURLResponse with status -2 when no
    // answer came; `error` the failure, or -2 of kQXEdiscErrDomain when the receiver stopped
    // the transfer (the bytes gathered until then are still returned).
    std::optional<QByteArray> sendSynchronousRequestWithResponseWithErr(const net::HttpRequest& request,
                                                                        std::optional<QXEdiscURLResponse>* response,
                                                                        std::optional<fnd::Error>* error);

    std::weak_ptr<QXEdiscNetworkProgressReceiver> progressReceiver() const;
    void setProgressReceiver(std::weak_ptr<QXEdiscNetworkProgressReceiver> receiver);

private:
    mutable std::mutex mutex_;
    std::weak_ptr<QXEdiscNetworkProgressReceiver> progressReceiver_;
    QHash<QString, std::shared_ptr<QXAPIDataRequest>> requests_;
};
