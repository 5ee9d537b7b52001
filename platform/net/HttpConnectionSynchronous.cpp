#include "platform/net/HttpConnection.h"

#include "platform/net/NetworkAccess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace net {

namespace {

// Runs on the worker: a private manager and event loop, so the caller's thread (even the
// main thread) may simply wait.
void loadOnWorker(const HttpRequest& request, int timeoutMs, HttpLoadResult& result)
{
    QNetworkAccessManager manager;
    manager.setCookieJar(access::newSharedStoreCookieJar());
    QEventLoop loop;
    bool timedOut = false;
    bool certificateRefused = false;
    QNetworkReply* reply = access::send(manager, request);
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [&certificateRefused](const QList<QSslError>&) { certificateRefused = true; });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    timer.stop();

    result.error = access::transportError(*reply, timedOut, certificateRefused);
    if (!result.error) {
        result.response = access::responseOf(*reply);
        result.data = reply->readAll();
    }
    delete reply;
}

} // namespace

HttpLoadResult HttpConnection::sendSynchronousRequest(const HttpRequest& request)
{
    const int timeoutMs = int(std::ceil(access::effectiveTimeout(request) * 1000.0));
    auto result = std::make_shared<HttpLoadResult>();
    QThread* worker = QThread::create([request, timeoutMs, result] { loadOnWorker(request, timeoutMs, *result); });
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
