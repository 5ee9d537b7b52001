#include "platform/net/HttpConnection.h"

#include "platform/net/NetworkAccess.h"
#include "platform/net/SynchronousLoadCancel.h"
#include "platform/net/URLError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <memory>

namespace net {

namespace {

// Runs on the worker: a private manager and event loop, so the caller's thread (even the
// main thread) may simply wait.
void loadOnWorker(const HttpRequest& request, int timeoutMs, SynchronousLoadCancel* cancel, HttpLoadResult& result)
{
    QNetworkAccessManager manager;
    manager.setCookieJar(access::newSharedStoreCookieJar());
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

    HttpRequest hop = request;
    for (int hops = 0;; ++hops) {
        bool certificateRefused = false;
        std::optional<fnd::Error> refusal;
        std::unique_ptr<QNetworkReply> reply(access::send(manager, hop, refusal));
        if (!reply) {
            result.error = refusal;
            return;
        }
        QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
                         [&certificateRefused](const QList<QSslError>&) { certificateRefused = true; });
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished() && !timedOut && !(cancel && cancel->isCancelled()))
            loop.exec();
        if (!reply->isFinished())
            reply->abort();
        if (cancel && cancel->isCancelled()) {
            result.error = access::urlError(URLErrorCancelled);
            return;
        }

        result.error = access::transportError(*reply, timedOut, certificateRefused);
        if (!result.error) {
            if (std::optional<access::RedirectStep> step = access::redirectStep(*reply, hop, hops)) {
                if (!step->error) {
                    hop = std::move(step->next);
                    continue;
                }
                result.error = std::move(step->error);
            }
        }
        if (result.error)
            return;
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

} // namespace net
