#pragma once

#include "modules/edisc/QXEdiscDummyURLResponse.h"
#include "modules/edisc/QXEdiscNetworkProgressReceiver.h"
#include "platform/foundation/Error.h"
#include "platform/net/SynchronousLoadObserver.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class QXAPIDataRequest;

// The request parameter naming the cache file a synchronous transfer writes its body to.
inline const QString kQXEDiscAPIWriteToCache = QStringLiteral("kQXEDiscAPIWriteToCache");

// Gathers the answer of one synchronous e-disc transfer for QXEdiscNetworkHandler: the head
// into the caller's answer, the body into memory or into the request's cache file, and the
// progress to the receiver, which may stop the transfer. Lives on the waiting thread.
class QXURLConnectionDataCollector : public net::SynchronousLoadObserver {
public:
    // initWithResponsePointer:dataRequest:progressReceiver:andErrorPointer:. The file entry and
    // the ticket id come from `dataRequest`'s parameters; a cache file it names is made anew
    // (what was there is removed). When that file cannot be made, the collector is done at once
    // with error -1 of kQXEdiscErrDomain.
    QXURLConnectionDataCollector(std::optional<QXEdiscURLResponse>* response,
                                 const std::shared_ptr<QXAPIDataRequest>& dataRequest,
                                 std::weak_ptr<QXEdiscNetworkProgressReceiver> progressReceiver,
                                 std::optional<fnd::Error>* error);
    ~QXURLConnectionDataCollector() override;
    QXURLConnectionDataCollector(const QXURLConnectionDataCollector&) = delete;
    QXURLConnectionDataCollector& operator=(const QXURLConnectionDataCollector&) = delete;

    bool _done() const { return done_; }
    // The body gathered in memory (empty when it went to the cache file).
    const QByteArray& _data() const { return data_; }
    // What was put into the caller's error.
    const std::optional<fnd::Error>& error() const { return error_; }
    void closeFiles();

    const QVariantMap& file() const { return file_; }
    const QString& ticketId() const { return ticketId_; }
    std::int32_t contentLength() const { return contentLength_; }
    std::uint64_t contentDownloaded() const { return contentDownloaded_; }
    bool writesToFile() const { return writesToFile_; }

    // The transfer ended without an answer, or failed after one.
    void connectionDidFailWithError(const fnd::Error& error);
    void connectionDidFinishLoading() { done_ = true; }

    bool loadDidReceiveResponse(const net::HttpResponse& response) override;
    bool loadDidReceiveData(const QByteArray& chunk, std::int64_t received, std::int64_t expected) override;
    bool loadDidSendBodyData(std::int64_t totalBytesWritten, std::int64_t totalBytesExpectedToWrite) override;

private:
    bool stop(const fnd::Error& error);

    QByteArray data_;
    std::optional<fnd::Error>* errorOut_;
    std::optional<QXEdiscURLResponse>* responseOut_;
    std::optional<fnd::Error> error_;
    QVariantMap file_;
    QString ticketId_;
    bool done_ = false;
    std::weak_ptr<QXEdiscNetworkProgressReceiver> progressReceiver_;
    std::int32_t contentLength_ = 0;
    std::uint64_t contentDownloaded_ = 0;
    std::unique_ptr<QFile> writeToHandle_;
    bool writesToFile_ = false;
};
