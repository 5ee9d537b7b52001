/*
 * Sends a request whose object stays in a static set until its connection finishes or fails. The
 * callbacks gather status and body, and both endings go through end(), which drops the object from
 * the set, turns the indicator off and hands over the result. The set has no lock, so sending and
 * callbacks must share one thread.
 */
#include "shell/webapps/QXAppsSideRequest.h"

#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpResponse.h"

#include <set>

namespace {

// The requests on their way: each is its own only owner until it ends.
std::set<std::shared_ptr<QXAppsSideRequest>>& pending()
{
    static std::set<std::shared_ptr<QXAppsSideRequest>> requests;
    return requests;
}

void setIndicator(bool visible)
{
    if (const auto application = QXContextMutable::application())
        application->setNetworkActivityIndicatorVisible(visible);
}

} // namespace

void QXAppsSideRequest::send(const net::HttpRequest& request, Finished finished)
{
    auto sent = std::make_shared<QXAppsSideRequest>(std::move(finished));
    // The set's reference keeps the request alive once the local pointer goes on return.
    pending().insert(sent);
    setIndicator(true);
    sent->connection_ = net::HttpConnection::connectionWithRequestDelegate(request, sent);
}

int QXAppsSideRequest::pendingCount()
{
    return int(pending().size());
}

void QXAppsSideRequest::connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse& response)
{
    statusCode_ = response.statusCode();
    body_.clear();
    overflow_ = false;
}

void QXAppsSideRequest::connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk)
{
    // The limit is 1048576 bytes: after 1048000, a chunk of 576 still fits and one of 577 discards
    // everything. The flag stays set so that a later small chunk cannot pass for the whole body.
    if (overflow_ || body_.size() + chunk.size() > kMaxBodyBytes) {
        overflow_ = true;
        body_.clear();
        return;
    }
    body_ += chunk;
}

void QXAppsSideRequest::connectionDidFinishLoading(net::HttpConnection&)
{
    end();
}

void QXAppsSideRequest::connectionDidFailWithError(net::HttpConnection&, const fnd::Error& error)
{
    qCInfo(lcQXNet) << "web-apps request failed:" << error.code;
    // A status received before the failure is discarded too.
    statusCode_ = 0;
    body_.clear();
    end();
}

void QXAppsSideRequest::end()
{
    // The connection reports from inside itself: both stay alive until this returns.
    const auto keep = shared_from_this();
    const auto reporting = connection_;
    pending().erase(keep);
    setIndicator(false);
    // Emptied before the call, so a second end() would find nothing to run.
    if (const Finished finished = std::exchange(finished_, {}))
        finished(statusCode_, body_);
}
