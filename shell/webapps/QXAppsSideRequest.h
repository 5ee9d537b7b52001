#pragma once

#include "platform/net/HttpConnectionDelegate.h"
#include "platform/net/HttpRequest.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace net {
class HttpConnection;
}

// One web-apps request that goes on its own: an agreement, a deletion, a rating, a report, a
// notification, an application's icon. It keeps itself alive until its answer or failure, so
// it outlives the screen and the client that started it, and holds the counted
// network-activity indicator meanwhile. `finished` runs once on the main thread with the
// answer's status and body (0 and nothing when no answer came; nothing for a body over
// kMaxBodyBytes).
class QXAppsSideRequest : public net::HttpConnectionDelegate, public std::enable_shared_from_this<QXAppsSideRequest> {
public:
    using Finished = std::function<void(int statusCode, const QByteArray& body)>;
    static constexpr qsizetype kMaxBodyBytes = 1 << 20;

    static void send(const net::HttpRequest& request, Finished finished = {});
    // Requests still waiting for their answers.
    static int pendingCount();

    QXAppsSideRequest(Finished finished) : finished_(std::move(finished)) {}

    void connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse& response) override;
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection&) override;
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error& error) override;

private:
    void end();

    Finished finished_;
    int statusCode_ = 0;
    QByteArray body_;
    bool overflow_ = false;
    std::shared_ptr<net::HttpConnection> connection_;
};
