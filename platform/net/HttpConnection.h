#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/HttpConnectionDelegate.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <memory>
#include <optional>

namespace net {

class SynchronousLoadCancel;
class SynchronousLoadObserver;

// What a blocking load gives back. `response` is absent when no answer came; `error` is set
// only for a transport failure (an HTTP error status is an answer, not an error).
struct HttpLoadResult {
    std::optional<HttpResponse> response;
    QByteArray data;
    std::optional<fnd::Error> error;

    int statusCode() const { return response ? response->statusCode() : 0; }
};

// One HTTP load on the process's shared network access (one QNetworkAccessManager on the
// main thread; a request with effects on the server has one of its own there). Server
// certificates are verified against the system's CAs plus the extra CAs of TrustStore;
// redirects are followed; the shared CookieStore adds and keeps cookies unless the request says
// otherwise. Events go to the delegate on the main thread.
// Hold connections in a std::shared_ptr (connectionWithRequestDelegate): a connection that
// is destroyed stops its load silently.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    // Makes a connection and starts it at once.
    static std::shared_ptr<HttpConnection> connectionWithRequestDelegate(
        const HttpRequest& request, std::weak_ptr<HttpConnectionDelegate> delegate);

    HttpConnection(HttpRequest request, std::weak_ptr<HttpConnectionDelegate> delegate);
    virtual ~HttpConnection(); // virtual: tagged connections (QXURLConnectionWithTag) derive from it
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Starts the load (once; later calls do nothing). Callable from any thread; the load
    // itself runs on the main thread.
    void start();
    // Stops the load; the delegate hears nothing more, even of events already queued.
    // Callable from any thread.
    void cancel();

    const HttpRequest& originalRequest() const;
    bool isRunning() const;

    // Loads `request` and waits for the whole answer, at most the request's time-out
    // (measured on the real clock: the caller's thread is blocked, so nothing else could
    // advance a test clock). The load runs on a worker thread with its own network access,
    // so this may be called on any thread, the main thread included, without deadlock.
    // Only for the few callers that truly need the answer before going on. A cancelled
    // `cancel` ends the wait at once with URLErrorCancelled.
    static HttpLoadResult sendSynchronousRequest(const HttpRequest& request,
                                                 const std::shared_ptr<SynchronousLoadCancel>& cancel = {});

    // The same load, observed: it runs on the calling thread, which turns an event loop of its
    // own until the load ends, and `observer` hears of the answer's head, each piece of the body
    // and the upload's progress there, and may stop the load. The body goes to the observer only
    // (the result's `data` stays empty). The time-out counts from the last sign of progress, so a
    // long transfer that keeps moving is not cut short. Only for worker threads: on the main
    // thread the turning loop would re-enter the application while it waits, so the call is
    // refused at once (URLErrorUnknown) without a load.
    static HttpLoadResult sendObservedSynchronousRequest(const HttpRequest& request, SynchronousLoadObserver& observer,
                                                         const std::shared_ptr<SynchronousLoadCancel>& cancel = {});

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace net
