#include "platform/net/HttpConnection.h"

#include "platform/foundation/Dispatch.h"
#include "platform/net/NetworkAccess.h"
#include "platform/net/SynchronousLoadCancel.h"
#include "platform/net/SynchronousLoadObserver.h"
#include "platform/net/URLError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <memory>

namespace net {

namespace {

// How much of an observed body the reply may hold before its observer has taken it.
constexpr qint64 kObservedReadBufferBytes = 256 * 1024;

// What the observed form keeps of the hop that is answering.
struct Observation {
    SynchronousLoadObserver* observer = nullptr;
    bool headTold = false;
    bool stopped = false;
    std::unique_ptr<access::ContentDecoder> decoder;
    std::int64_t bodyBytes = 0; // as sent
    std::int64_t received = 0;  // as decoded
    std::int64_t expected = -1;
    std::int64_t lastSent = 0;

    // Each returns false once the observer has stopped the load.
    bool tellHead(QNetworkReply& reply, HttpLoadResult& result)
    {
        if (headTold)
            return !stopped;
        headTold = true;
        result.response = access::responseOf(reply);
        decoder = access::decoderFor(reply);
        expected = decoder ? -1 : result.response->expectedContentLength();
        stopped = !observer->loadDidReceiveResponse(*result.response);
        return !stopped;
    }
    // Passes on what the reply holds of the body; false when the load must end (stopped, or a
    // body that does not decode, then with `failure` set).
    bool tellBody(QNetworkReply& reply, HttpLoadResult& result, std::optional<fnd::Error>& failure)
    {
        if (stopped)
            return false;
        if (!headTold) {
            if (!access::isFinalResponse(reply)) {
                // A redirect's body is not the answer's, but it is read to its end: left in the
                // bounded buffer it would hold the redirect's reply from ever finishing.
                if (access::hasResponse(reply))
                    reply.skip(reply.bytesAvailable());
                return true;
            }
            if (!tellHead(reply, result))
                return false;
        }
        const QByteArray sent = reply.readAll();
        if (sent.isEmpty())
            return true;
        bodyBytes += sent.size();
        QByteArray chunk;
        if (!decoder) {
            chunk = sent;
        } else if (!decoder->decode(sent, chunk)) {
            failure = access::undecodableError(*decoder);
            return false;
        }
        if (chunk.isEmpty())
            return true;
        received += chunk.size();
        stopped = !observer->loadDidReceiveData(chunk, received, expected);
        return !stopped;
    }
    bool tellSent(qint64 sent, qint64 total)
    {
        if (stopped || sent <= lastSent)
            return !stopped;
        lastSent = sent;
        stopped = !observer->loadDidSendBodyData(sent, total);
        return !stopped;
    }
};

// Runs on the worker: a private manager and event loop, so the caller's thread (even the
// main thread) may simply wait. With an observer it runs on the observing caller's thread.
void loadOnWorker(const HttpRequest& request, int timeoutMs, SynchronousLoadCancel* cancel, HttpLoadResult& result,
                  SynchronousLoadObserver* observer = nullptr)
{
    const std::unique_ptr<QNetworkAccessManager> manager = access::newManager();
    QEventLoop loop;
    if (cancel && !cancel->enter(&loop)) {
        result.error = access::urlError(URLErrorCancelled);
        return;
    }
    struct Leave {
        SynchronousLoadCancel* cancel;
        QEventLoop* loop;
        ~Leave()
        {
            if (cancel)
                cancel->leave(loop);
        }
    } leave{cancel, &loop};
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&timedOut, &loop] {
        timedOut = true;
        loop.quit();
    });
    timer.start(timeoutMs);
    // An observed load waits for progress, not for the whole transfer.
    const auto progressed = [&timer, timeoutMs, observer] {
        if (observer)
            timer.start(timeoutMs);
    };

    HttpRequest hop = request;
    for (int hops = 0;; ++hops) {
        bool certificateRefused = false;
        // Made before the reply, so they outlive whatever it still emits while it goes.
        Observation observation;
        observation.observer = observer;
        std::optional<fnd::Error> bodyFailure;
        std::optional<fnd::Error> refusal;
        // A hop with effects on the server opens a connection of its own (see access::newManager).
        const std::unique_ptr<QNetworkAccessManager> ownManager =
            hop.hasServerEffects() ? access::newManager() : nullptr;
        std::unique_ptr<QNetworkReply> reply(access::send(ownManager ? *ownManager : *manager, hop, refusal));
        if (!reply) {
            result.error = refusal;
            return;
        }
        QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
                         [&certificateRefused](const QList<QSslError>&) { certificateRefused = true; });
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (observer) {
            QNetworkReply* r = reply.get();
            // An observed body is handed on as it comes, never gathered whole in the reply: a
            // large download holds a bounded buffer, and its observer hears it in pieces however
            // late this thread gets to read.
            r->setReadBufferSize(kObservedReadBufferBytes);
            QObject::connect(r, &QNetworkReply::metaDataChanged, &loop, [&, r] {
                progressed();
                if (access::isFinalResponse(*r) && !observation.tellHead(*r, result))
                    loop.quit();
            });
            QObject::connect(r, &QNetworkReply::readyRead, &loop, [&, r] {
                progressed();
                if (!observation.tellBody(*r, result, bodyFailure))
                    loop.quit();
            });
            QObject::connect(r, &QNetworkReply::uploadProgress, &loop, [&](qint64 sent, qint64 total) {
                progressed();
                if (!observation.tellSent(sent, total))
                    loop.quit();
            });
        }
        const auto mustEnd = [&] {
            return timedOut || (cancel && cancel->isCancelled()) || observation.stopped || bodyFailure;
        };
        if (!reply->isFinished() && !mustEnd())
            loop.exec();
        if (!reply->isFinished())
            reply->abort();
        if ((cancel && cancel->isCancelled()) || observation.stopped) {
            result.error = access::urlError(URLErrorCancelled);
            return;
        }
        if (bodyFailure) {
            result.error = bodyFailure;
            return;
        }

        result.error = access::transportError(*reply, timedOut, certificateRefused);
        if (!result.error) {
            if (std::optional<access::RedirectStep> step = access::redirectStep(*reply, hop, hops)) {
                if (!step->error) {
                    hop = std::move(step->next);
                    result.response.reset();
                    continue;
                }
                result.error = std::move(step->error);
            }
        }
        if (result.error)
            return;
        if (observer) {
            result.error = access::answerError(*reply, hop, observation.bodyBytes + reply->bytesAvailable());
            if (result.error)
                return;
            if (!observation.tellHead(*reply, result) || !observation.tellBody(*reply, result, bodyFailure)) {
                result.error = bodyFailure ? bodyFailure : access::urlError(URLErrorCancelled);
                return;
            }
            if (observation.decoder && !observation.decoder->finish())
                result.error = access::undecodableError(*observation.decoder);
            return;
        }
        const QByteArray sent = reply->readAll();
        result.error = access::answerError(*reply, hop, sent.size());
        if (result.error)
            return;
        QByteArray data;
        if (const auto decoder = access::decoderFor(*reply)) {
            if (!decoder->decode(sent, data) || !decoder->finish()) {
                result.error = access::undecodableError(*decoder);
                return;
            }
        } else {
            data = sent;
        }
        result.response = access::responseOf(*reply);
        result.data = std::move(data);
        return;
    }
}

} // namespace

HttpLoadResult HttpConnection::sendSynchronousRequest(const HttpRequest& request,
                                                      const std::shared_ptr<SynchronousLoadCancel>& cancel)
{
    const int timeoutMs = int(std::ceil(access::effectiveTimeout(request) * 1000.0));
    auto result = std::make_shared<HttpLoadResult>();
    QThread* worker = QThread::create([request, timeoutMs, cancel, result] {
        loadOnWorker(request, timeoutMs, cancel.get(), *result);
    });
    worker->start();
    // The worker ends itself at the time-out; the margin only guards against a stuck worker.
    if (worker->wait(QDeadlineTimer(timeoutMs + 5000))) {
        delete worker;
        return std::move(*result);
    }
    if (auto* app = QCoreApplication::instance())
        worker->moveToThread(app->thread());
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    HttpLoadResult timedOut;
    timedOut.error = access::urlError(URLErrorTimedOut);
    return timedOut;
}

HttpLoadResult HttpConnection::sendObservedSynchronousRequest(const HttpRequest& request,
                                                              SynchronousLoadObserver& observer,
                                                              const std::shared_ptr<SynchronousLoadCancel>& cancel)
{
    HttpLoadResult result;
    if (fnd::isMainThread()) {
        result.error = access::urlError(URLErrorUnknown, QStringLiteral("An observed load cannot wait on the main thread."));
        return result;
    }
    const int timeoutMs = int(std::ceil(access::effectiveTimeout(request) * 1000.0));
    loadOnWorker(request, timeoutMs, cancel.get(), result, &observer);
    return result;
}

} // namespace net
