/*
 * Loads an HTTP body into memory under a size limit and reports the result through a completion.
 * start ties the object to a connection, whose delegate calls check the status, gather the chunks
 * and end in finish. Both finish and cancel drop the connection and the completion, so whichever
 * comes first settles the download and later calls report nothing.
 */
#include "modules/status/QXImageDownload.h"

#include "platform/net/HttpConnection.h"
#include "platform/net/HttpResponse.h"

std::shared_ptr<QXImageDownload> QXImageDownload::start(const net::HttpRequest& request, StatusFilter accepts,
                                                        Completion completion, qint64 maxBytes)
{
    std::shared_ptr<QXImageDownload> download(new QXImageDownload(std::move(accepts), std::move(completion), maxBytes));
    download->connection_ = net::HttpConnection::connectionWithRequestDelegate(request, download);
    return download;
}

QXImageDownload::QXImageDownload(StatusFilter accepts, Completion completion, qint64 maxBytes)
    : accepts_(std::move(accepts)), completion_(std::move(completion)), maxBytes_(maxBytes)
{
}

QXImageDownload::~QXImageDownload()
{
    cancel();
}

void QXImageDownload::cancel()
{
    if (connection_)
        connection_->cancel();
    connection_.reset();
    completion_ = nullptr;
}

void QXImageDownload::connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse& response)
{
    statusCode_ = response.statusCode();
    if (accepts_ && !accepts_(statusCode_)) {
        finish({statusCode_, {}, fnd::Error(kErrorDomain, RefusedStatus)});
        return;
    }
    // This only ends a load early when the declared length is already too big; the count kept
    // while receiving holds the bound when the length is absent or wrong.
    if (response.expectedContentLength() > maxBytes_)
        finish({statusCode_, {}, fnd::Error(kErrorDomain, BodyTooLarge)});
}

void QXImageDownload::connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk)
{
    // Checked before appending, so body_ stays within the bound. With a bound of 10 and 8 bytes
    // held, a chunk of 2 fits and a chunk of 3 ends the load.
    if (body_.size() + chunk.size() > maxBytes_) {
        finish({statusCode_, {}, fnd::Error(kErrorDomain, BodyTooLarge)});
        return;
    }
    body_.append(chunk);
}

void QXImageDownload::connectionDidFinishLoading(net::HttpConnection&)
{
    finish({statusCode_, std::move(body_), std::nullopt});
}

void QXImageDownload::connectionDidFailWithError(net::HttpConnection&, const fnd::Error& error)
{
    finish({statusCode_, {}, error});
}

void QXImageDownload::finish(Outcome outcome)
{
    if (connection_)
        connection_->cancel();
    connection_.reset();
    // The owner may drop this download from the completion: keep it alive until it returns.
    const auto self = shared_from_this();
    // Moved out before the call: the completion may cancel this download, which would otherwise
    // destroy the function while it runs.
    if (Completion completion = std::exchange(completion_, nullptr))
        completion(outcome);
}
