#include "platform/net/HttpConnection.h"

#include "platform/foundation/Dispatch.h"
#include "platform/net/NetworkAccess.h"
#include "platform/net/URLError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <atomic>

namespace net {

struct HttpConnection::State : std::enable_shared_from_this<HttpConnection::State> {
    std::atomic<HttpConnection*> owner{nullptr};
    // Set at start when a shared_ptr owns the connection: callbacks hold it through this and
    // skip once it is going away (its last owner may let go on another thread).
    std::weak_ptr<HttpConnection> selfWeak;
    bool isShared = false;
    HttpRequest request;
    // What the current hop asks for: the request, or where its redirects led.
    HttpRequest hop;
    int hops = 0;
    // Set once a hop has been sent again after its connection closed unanswered: a load resends
    // at most once, so a server that keeps dropping it ends it with the error.
    bool resent = false;
    std::weak_ptr<HttpConnectionDelegate> delegate;
    std::atomic<bool> started{false};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> running{false};

    // Main thread only from here on.
    QPointer<QNetworkReply> reply;
    // The manager of a hop with effects on the server: its own, gone with the hop.
    QPointer<QNetworkAccessManager> ownManager;
    std::shared_ptr<fnd::Clock> clock;
    fnd::Clock::TaskId timeoutTask = 0;
    bool certificateRefused = false;
    bool responseDelivered = false;
    // Set once the load has failed or finished: no hop is sent after that.
    bool ended = false;
    std::unique_ptr<access::ContentDecoder> decoder; // for a compressed body
    std::int64_t bodyBytes = 0;                      // as sent
    std::int64_t received = 0;                       // as decoded
    std::int64_t expected = -1;
    std::int64_t lastSent = 0;

    ~State() { dropOwnManager(); }
    void begin();
    QNetworkAccessManager& managerFor(const HttpRequest& request);
    void dropOwnManager();
    void armTimeout();
    void disarmTimeout();
    void onTimeout();
    void deliverResponse();
    void onReadyRead();
    void onUploadProgress(qint64 sent, qint64 total);
    void onFinished();
    void stop(); // drops the reply without telling anyone
    void fail(const fnd::Error& error);

    // Calls the delegate with the connection kept alive; false when the load must stop
    // (cancelled, or the connection went away during the call).
    template <class F>
    bool tell(F&& call)
    {
        if (cancelled)
            return false;
        std::shared_ptr<HttpConnection> keep = isShared ? selfWeak.lock() : nullptr;
        HttpConnection* who = isShared ? keep.get() : owner.load();
        if (!who)
            return false;
        auto self = shared_from_this();
        if (auto d = delegate.lock())
            call(*d, *who);
        return !cancelled && owner;
    }
};

void HttpConnection::State::begin()
{
    if (cancelled || ended || reply)
        return;
    std::optional<fnd::Error> refusal;
    QNetworkReply* r = access::send(managerFor(hop), hop, refusal);
    if (!r) {
        // Told from the event loop, as every other outcome: the caller may still be in start().
        std::weak_ptr<State> weak = weak_from_this();
        fnd::dispatchMain([weak, error = *refusal] {
            if (auto s = weak.lock())
                s->fail(error);
        });
        return;
    }
    reply = r;
    clock = fnd::Clock::shared();
    std::weak_ptr<State> weak = weak_from_this();
    auto guarded = [weak](auto method) {
        return [weak, method](auto&&... args) {
            if (auto s = weak.lock())
                ((*s).*method)(std::forward<decltype(args)>(args)...);
        };
    };
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [weak, r] {
        if (auto s = weak.lock(); s && access::isFinalResponse(*r))
            s->deliverResponse();
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, guarded(&State::onReadyRead));
    QObject::connect(r, &QNetworkReply::uploadProgress, r, guarded(&State::onUploadProgress));
    QObject::connect(r, &QNetworkReply::sslErrors, r, [weak](const QList<QSslError>&) {
        // Never ignored: the load fails. Remembered to tell an untrusted server apart.
        if (auto s = weak.lock())
            s->certificateRefused = true;
    });
    QObject::connect(r, &QNetworkReply::finished, r, guarded(&State::onFinished));
    armTimeout();
}

QNetworkAccessManager& HttpConnection::State::managerFor(const HttpRequest& request)
{
    if (!request.hasServerEffects())
        return access::sharedManager();
    ownManager = access::newManager().release();
    return *ownManager;
}

void HttpConnection::State::dropOwnManager()
{
    // Later, as the reply it holds: a queued end of that reply may still be on its way.
    if (QNetworkAccessManager* manager = ownManager) {
        ownManager = nullptr;
        manager->deleteLater();
    }
}

void HttpConnection::State::armTimeout()
{
    disarmTimeout();
    std::weak_ptr<State> weak = weak_from_this();
    timeoutTask = clock->schedule(fnd::seconds(access::effectiveTimeout(request)), [weak] {
        if (auto s = weak.lock())
            s->onTimeout();
    });
}

void HttpConnection::State::disarmTimeout()
{
    if (timeoutTask != 0 && clock)
        clock->cancel(timeoutTask);
    timeoutTask = 0;
}

void HttpConnection::State::onTimeout()
{
    timeoutTask = 0;
    if (!reply || cancelled)
        return;
    // Told here and the reply dropped, as a cancel drops it (see stop()).
    fail(access::urlError(URLErrorTimedOut));
}

void HttpConnection::State::deliverResponse()
{
    if (responseDelivered || !reply)
        return;
    responseDelivered = true;
    const HttpResponse response = access::responseOf(*reply);
    decoder = access::decoderFor(*reply);
    // The declared length counts compressed bytes, the progress decoded ones.
    expected = decoder ? -1 : response.expectedContentLength();
    armTimeout();
    tell([&](HttpConnectionDelegate& d, HttpConnection& c) { d.connectionDidReceiveResponse(c, response); });
}

void HttpConnection::State::onReadyRead()
{
    if (!reply || cancelled)
        return;
    if (!responseDelivered) {
        if (!access::isFinalResponse(*reply))
            return; // a redirect's body is not the answer's
        deliverResponse();
        if (!reply || cancelled)
            return;
    }
    const QByteArray sent = reply->readAll();
    if (sent.isEmpty())
        return;
    bodyBytes += sent.size();
    armTimeout();
    QByteArray chunk;
    if (!decoder)
        chunk = sent;
    else if (!decoder->decode(sent, chunk))
        return fail(access::undecodableError(*decoder));
    if (chunk.isEmpty())
        return;
    received += chunk.size();
    if (!tell([&](HttpConnectionDelegate& d, HttpConnection& c) { d.connectionDidReceiveData(c, chunk); }))
        return;
    tell([&](HttpConnectionDelegate& d, HttpConnection& c) { d.connectionDidReceiveBytesOfExpected(c, received, expected); });
}

void HttpConnection::State::onUploadProgress(qint64 sent, qint64 total)
{
    if (sent <= lastSent || cancelled)
        return;
    const qint64 delta = sent - lastSent;
    lastSent = sent;
    armTimeout();
    tell([&](HttpConnectionDelegate& d, HttpConnection& c) {
        d.connectionDidSendBodyDataTotalBytesWrittenTotalBytesExpectedToWrite(c, delta, sent, total);
    });
}

void HttpConnection::State::onFinished()
{
    if (!reply || cancelled)
        return;
    std::optional<fnd::Error> error = access::transportError(*reply, false, certificateRefused);
    // The manager hears of a closed TLS connection more than once (from the TLS layer, then from
    // TCP) and may hand the next request to that connection in between: the late notice then
    // fails the new request unsent. Forgetting the idle connections sends the next one on its own.
    if (access::isClosedUnanswered(*reply))
        access::forgetKeptConnectionsAfterClose(*reply);
    // A cancelled load never sees the close of its connection, so the manager may still hand the
    // next request to it: the request fails unsent. A read without effects on the server is safe
    // to send once more, and goes out on a new connection now that the idle ones are forgotten.
    if (error && !resent && !responseDelivered && bodyBytes == 0 && access::isResendable(*reply, hop)) {
        resent = true;
        stop();
        begin();
        return;
    }
    if (!error) {
        if (std::optional<access::RedirectStep> step = access::redirectStep(*reply, hop, hops)) {
            if (!step->error) {
                stop();
                hop = std::move(step->next);
                ++hops;
                begin();
                return;
            }
            error = std::move(step->error);
        }
    }
    if (!error)
        error = access::answerError(*reply, hop, bodyBytes + reply->bytesAvailable());
    if (!error) {
        deliverResponse(); // the head the load ended on, even a redirect not followed
        if (!reply || cancelled)
            return;
        onReadyRead(); // whatever is left of the body
        if (!reply || cancelled)
            return;
        if (decoder && !decoder->finish())
            error = access::undecodableError(*decoder);
    }
    if (error)
        return fail(*error);
    stop();
    ended = true;
    running = false;
    tell([&](HttpConnectionDelegate& d, HttpConnection& c) { d.connectionDidFinishLoading(c); });
}

void HttpConnection::State::fail(const fnd::Error& error)
{
    stop();
    ended = true;
    running = false;
    tell([&](HttpConnectionDelegate& d, HttpConnection& c) { d.connectionDidFailWithError(c, error); });
}

void HttpConnection::State::stop()
{
    disarmTimeout();
    if (QNetworkReply* r = reply) {
        reply = nullptr;
        QObject::disconnect(r, nullptr, r, nullptr); // ours only: the manager keeps its own
        // Dropped, never aborted: its network thread may already have queued the answer's own
        // end (an error status, a lost connection), and an abort ahead of that ends the reply a
        // second time when it arrives. Deleting it stops the transfer without ending it again.
        r->deleteLater();
    }
    dropOwnManager();
}

std::shared_ptr<HttpConnection> HttpConnection::connectionWithRequestDelegate(
    const HttpRequest& request, std::weak_ptr<HttpConnectionDelegate> delegate)
{
    auto connection = std::make_shared<HttpConnection>(request, std::move(delegate));
    connection->start();
    return connection;
}

HttpConnection::HttpConnection(HttpRequest request, std::weak_ptr<HttpConnectionDelegate> delegate)
    : state_(std::make_shared<State>())
{
    state_->owner = this;
    state_->request = std::move(request);
    state_->hop = state_->request;
    state_->delegate = std::move(delegate);
}

HttpConnection::~HttpConnection()
{
    state_->cancelled = true;
    state_->owner = nullptr;
    auto state = state_;
    if (fnd::isMainThread())
        state->stop();
    else
        fnd::dispatchMain([state] { state->stop(); });
}

void HttpConnection::start()
{
    if (state_->started.exchange(true) || state_->cancelled)
        return;
    if (auto strong = weak_from_this().lock()) {
        state_->selfWeak = strong;
        state_->isShared = true;
    }
    state_->running = true;
    if (fnd::isMainThread()) {
        state_->begin();
        return;
    }
    std::weak_ptr<State> weak = state_;
    fnd::dispatchMain([weak] {
        if (auto s = weak.lock())
            s->begin();
    });
}

void HttpConnection::cancel()
{
    state_->cancelled = true;
    state_->running = false;
    auto state = state_;
    if (fnd::isMainThread())
        state->stop();
    else
        fnd::dispatchMain([state] { state->stop(); });
}

const HttpRequest& HttpConnection::originalRequest() const
{
    return state_->request;
}

bool HttpConnection::isRunning() const
{
    return state_->running;
}

} // namespace net
