/*
 * Collects one transfer as the loader's callbacks report it: the response head, then the body
 * piece by piece, with progress passed on after each piece. The load callbacks return true to go
 * on and false to refuse more, and they share done_, which once set makes them refuse at once. The
 * collector ends a transfer itself through stop(), which records the reason here and in the
 * caller's error slot, while a failure reported from outside gives way to a reason already
 * recorded.
 */
#include "modules/edisc/QXURLConnectionDataCollector.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "modules/edisc/QXEdiscAPI.h"
#include "modules/edisc/QXEdiscManager.h"
#include "platform/foundation/Paths.h"

#include <algorithm>
#include <limits>

namespace {

// Negative values become 0 and large ones stop at the 32-bit maximum: -1 gives 0, and 3000000000
// gives 2147483647.
std::int32_t clampedToInt32(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

fnd::Error transferStoppedError()
{
    return fnd::Error(kQXEdiscErrDomain, -2, QStringLiteral("The transfer was stopped."));
}

fnd::Error cacheFileUnwritableError()
{
    return fnd::Error(kQXEdiscErrDomain, -1, QStringLiteral("The downloaded file could not be stored in the cache."));
}

} // namespace

QXURLConnectionDataCollector::QXURLConnectionDataCollector(std::optional<QXEdiscURLResponse>* response,
                                                           const std::shared_ptr<QXAPIDataRequest>& dataRequest,
                                                           std::weak_ptr<QXEdiscNetworkProgressReceiver> progressReceiver,
                                                           std::optional<fnd::Error>* error)
    : errorOut_(error), responseOut_(response), progressReceiver_(std::move(progressReceiver))
{
    if (!dataRequest)
        return;
    const QVariantMap& params = dataRequest->params();
    file_ = params.value(kQXEdiscAPIDictionary).toMap();
    ticketId_ = params.value(kQXEdiscAPITicket).toMap().value(QStringLiteral("id")).toString();
    QString cachePath = params.value(kQXEDiscAPIWriteToCache).toString();
    if (cachePath.isEmpty())
        return;
    // Set before the file is opened, so a failed open does not turn into gathering the body in
    // memory.
    writesToFile_ = true;
    // Opened as the engine opens its download files: one safe name, no link followed.
    writeToHandle_ = fnd::paths::createFreshFile(cachePath);
    if (!writeToHandle_)
        stop(cacheFileUnwritableError());
}

QXURLConnectionDataCollector::~QXURLConnectionDataCollector()
{
    closeFiles();
}

void QXURLConnectionDataCollector::closeFiles()
{
    if (writeToHandle_) {
        writeToHandle_->close();
        writeToHandle_.reset();
    }
}

// Returns false in every case, so a load callback can record the error and refuse more data in one
// return statement.
bool QXURLConnectionDataCollector::stop(const fnd::Error& error)
{
    done_ = true;
    error_ = error;
    if (errorOut_)
        *errorOut_ = error;
    return false;
}

void QXURLConnectionDataCollector::connectionDidFailWithError(const fnd::Error& error)
{
    done_ = true;
    if (error_)
        return; // the collector's own reason for stopping stands
    error_ = error;
    if (errorOut_)
        *errorOut_ = error;
}

bool QXURLConnectionDataCollector::loadDidReceiveResponse(const net::HttpResponse& response)
{
    if (done_)
        return false;
    if (responseOut_)
        *responseOut_ = response;
    // Lengths below zero are stored as 0, so the receiver never sees a negative total.
    contentLength_ = clampedToInt32(response.expectedContentLength());
    return true;
}

bool QXURLConnectionDataCollector::loadDidReceiveData(const QByteArray& chunk, std::int64_t, std::int64_t)
{
    if (done_)
        return false;
    contentDownloaded_ += std::uint64_t(chunk.size());
    if (writesToFile_) {
        // A short write counts as a failure too: 1000 bytes stored of a 4096-byte chunk ends the
        // transfer.
        if (!writeToHandle_ || writeToHandle_->write(chunk) != chunk.size())
            return stop(cacheFileUnwritableError());
    } else {
        data_.append(chunk);
    }
    // The receiver is held weakly; once it is gone, the transfer goes on without progress reports.
    if (const auto receiver = progressReceiver_.lock()) {
        // The unsigned count is capped at the signed 64-bit maximum first, since a plain cast
        // could turn it negative and report 0.
        if (!receiver->notifyDataDownloadedWithContentLengthFileAndTicketId(
                clampedToInt32(std::int64_t(std::min<std::uint64_t>(contentDownloaded_, std::numeric_limits<std::int64_t>::max()))),
                contentLength_, file_, ticketId_))
            return stop(transferStoppedError());
    }
    return true;
}

bool QXURLConnectionDataCollector::loadDidSendBodyData(std::int64_t totalBytesWritten,
                                                       std::int64_t totalBytesExpectedToWrite)
{
    if (done_)
        return false;
    // Upload totals come from the arguments, leaving the download counters untouched.
    if (const auto receiver = progressReceiver_.lock()) {
        if (!receiver->notifyDataSentWithContentLengthFileAndTicketId(
                clampedToInt32(totalBytesWritten), clampedToInt32(totalBytesExpectedToWrite), file_, ticketId_))
            return stop(transferStoppedError());
    }
    return true;
}
