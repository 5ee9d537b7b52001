#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/HttpConnectionDelegate.h"
#include "platform/net/HttpRequest.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

namespace net {
class HttpConnection;
}

// One picture or archive download with a bound on its body. The owner says which statuses it
// takes; any other ends the load at once. Exactly one outcome is reported, on the main thread,
// unless the download is cancelled or destroyed first.
class QXImageDownload : public net::HttpConnectionDelegate, public std::enable_shared_from_this<QXImageDownload> {
public:
    static inline const QString kErrorDomain = QStringLiteral("QXImageDownloadError");
    enum ErrorCode { RefusedStatus = 1, BodyTooLarge = 2 };

    struct Outcome {
        int statusCode = 0;
        QByteArray body;                // the whole body when finished
        std::optional<fnd::Error> error; // transport failure, refused status or body over the bound
    };
    using Completion = std::function<void(const Outcome&)>;
    using StatusFilter = std::function<bool(int statusCode)>;

    static std::shared_ptr<QXImageDownload> start(const net::HttpRequest& request, StatusFilter accepts,
                                                  Completion completion, qint64 maxBytes);
    ~QXImageDownload() override;

    void cancel();
    bool isRunning() const { return connection_ != nullptr; }

    void connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse& response) override;
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection&) override;
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error& error) override;

private:
    QXImageDownload(StatusFilter accepts, Completion completion, qint64 maxBytes);
    void finish(Outcome outcome);

    StatusFilter accepts_;
    Completion completion_;
    qint64 maxBytes_;
    int statusCode_ = 0;
    QByteArray body_;
    std::shared_ptr<net::HttpConnection> connection_;
};
