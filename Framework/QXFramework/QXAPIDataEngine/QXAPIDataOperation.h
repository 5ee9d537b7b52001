#pragma once

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIHandlerClass.h"
#include "platform/foundation/Error.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpConnectionDelegate.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class QXAPIDataEngine;
class QXAPIDataRequest;
class QXAPIHandler;
class QXContext;

// One queued request of QXAPIDataEngine: initial (queued), executing (its connection runs),
// finished. Every step after the start runs on the main thread.
class QXAPIDataOperation : public net::HttpConnectionDelegate,
                           public std::enable_shared_from_this<QXAPIDataOperation> {
public:
    enum class State { Initial, Executing, Finished };

    // The error of a cancelled operation, as the platform's operations give it.
    static inline const QString kCancelledErrorDomain = QStringLiteral("NSCocoaErrorDomain");
    static constexpr int kCancelledErrorCode = 3072;
    static fnd::Error cancelledError();
    // Whether a request ended because it was cancelled (and not because its transfer failed).
    static bool isCancelledError(const std::optional<fnd::Error>& error);

    QXAPIDataOperation(std::shared_ptr<QXContext> context, std::shared_ptr<QXAPIDataRequest> request,
                       QXAPIHandlerClass handler, std::weak_ptr<QXAPIDataEngine> target);
    ~QXAPIDataOperation() override;

    // Runs the start step (main thread): at once a finish with the cancellation error when the
    // operation was cancelled while waiting, else the request is built and its connection started.
    void start();
    // From any thread. A waiting operation finishes at its turn; a running one finishes now
    // (on the main thread, waited for), its handler seeing the body received so far.
    void cancel();

    State state() const { return state_; }
    bool isCancelled() const { return cancelled_; }
    const std::shared_ptr<QXAPIDataRequest>& request() const { return request_; }
    std::uint64_t contentLength() const { return contentLength_; }
    std::uint64_t contentDownloaded() const { return contentDownloaded_; }

    // For logs: the request and its HTTP request, the Authorization and Cookie fields redacted.
    QString debugDescription() const;

    // net::HttpConnectionDelegate
    void connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse& response) override;
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override;
    void connectionDidSendBodyDataTotalBytesWrittenTotalBytesExpectedToWrite(
        net::HttpConnection&, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
        std::int64_t totalBytesExpectedToWrite) override;
    void connectionDidFinishLoading(net::HttpConnection&) override;
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error& error) override;

    // Whether `url` may carry the profile's access token: https on the origin of one of the
    // configured service bases.
    static bool urlMayCarryAccessToken(const QUrl& url, const QList<QUrl>& serviceBases);

private:
    void operationDidStart();
    // Ends the request before any transfer: delivered at once with `error`, no handler answer.
    void refuse(const fnd::Error& error);
    bool openDownloadFile(fnd::Error& error);
    void finishWithError(const std::optional<fnd::Error>& error);
    void operationWillFinish();
    void finishedWithDataResponseError();
    void deliver();

    std::shared_ptr<QXContext> context_;
    std::shared_ptr<QXAPIDataRequest> request_;
    QXAPIHandlerClass handler_;
    std::weak_ptr<QXAPIDataEngine> target_;
    std::shared_ptr<QXAPIHandler> handlerInstance_;
    std::optional<net::HttpRequest> urlRequest_;
    std::optional<net::HttpResponse> response_;
    std::optional<QByteArray> data_;
    std::uint64_t contentLength_ = 0;
    std::uint64_t contentDownloaded_ = 0;
    std::unique_ptr<QFile> writeToHandle_;
    std::shared_ptr<net::HttpConnection> connection_;
    std::optional<fnd::Error> error_;
    std::atomic<State> state_{State::Initial};
    std::atomic<bool> cancelled_{false};
    bool delivered_ = false;
    bool finishing_ = false;
};
