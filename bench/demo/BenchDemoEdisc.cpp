// A file of 500 MB in the demo's e-disc, uploaded into the own files and downloaded again while
// another service is asked every 20 ms on a connection already open: prints
// "answer_during_big_upload_ms X" and "answer_during_big_download_ms X", the slowest of those
// answers during each (goal: at most 100), since one use of the demo must stop no other, and
// "upload_peak_rss_over_size X.XX", how much the demo's resident memory grew at most while it
// took the upload, over the file's size (goal: at most 1.5), and "upload_rss_after_over_size X.XX",
// what of that growth it still holds once the upload is over. Then the demo is started again on the same data root
// and the same file, kept now, downloaded as the first request of the run: prints
// "kept_download_ratio X.XX", its time over that of the download of the file uploaded in the
// run before (goal: at most 1.2), since a kept file is checked against its name beside the
// download rather than before it.
#include "platform/foundation/Clock.h"
#include "tests/peer/ConfigurationService.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr qint64 kBigFile = 500ll << 20;
const QString kToken = QStringLiteral("bench-edisc-token");
const QString kUser = QStringLiteral("2999999");
const QString kPath = QStringLiteral("/me/file/user/duzy.bin");

QNetworkRequest requestTo(const QUrl& url)
{
    QNetworkRequest request(url);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates({peer::TestCertificateAuthority::shared().caCertificate()});
    request.setSslConfiguration(ssl);
    return request;
}

// Runs the loop until the reply ends; false when it failed.
bool finish(QNetworkReply* reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (reply->error() != QNetworkReply::NoError)
        std::fprintf(stderr, "bench_demo_edisc: %s\n", qPrintable(reply->errorString()));
    return reply->error() == QNetworkReply::NoError;
}

// A session of the bench's own user of the demo's e-disc.
class EdiscSession {
public:
    explicit EdiscSession(peer::DemoServer& demo) : demo_(demo)
    {
        demo.edisc().addUser(kToken, kUser);
        QNetworkRequest request = requestTo(demo.edisc().fixture().url(QStringLiteral("/signin")));
        request.setRawHeader("Authorization", "IMToken " + kToken.toUtf8());
        std::unique_ptr<QNetworkReply> reply(network_.put(request, QByteArray()));
        if (!finish(reply.get()))
            return;
        token_ = reply->rawHeader("X-qxed-security-token");
        for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(reply->rawHeader("Set-Cookie")))
            cookies_ += (cookies_.isEmpty() ? "" : ";") + (cookie.name() == "sessionID" ? QByteArray("sessionId") : cookie.name()) + '='
                        + cookie.value();
    }
    QNetworkRequest request(const QString& path) const
    {
        QNetworkRequest request = requestTo(demo_.edisc().fixture().url(path));
        // As the service spells it, not as the jar would.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setRawHeader("Cookie", cookies_);
        request.setRawHeader("X-qxed-security-token", token_);
        request.setRawHeader("X-qxed-api-version", "6");
        return request;
    }
    // `meanwhile` runs while it goes.
    bool upload(const QByteArray& bytes, const std::function<void()>& meanwhile = {})
    {
        QNetworkRequest put = request(kPath);
        put.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        std::unique_ptr<QNetworkReply> reply(network_.put(put, bytes));
        if (meanwhile)
            meanwhile();
        return finish(reply.get()) && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 201;
    }
    // The file downloaded (its bytes read and dropped as they come), in milliseconds; negative
    // when it did not come whole. `meanwhile` runs while it comes.
    double download(const std::function<void()>& meanwhile = {})
    {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QNetworkReply> reply(network_.get(request(kPath)));
        qint64 received = 0;
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] { received += reply->readAll().size(); });
        if (meanwhile)
            meanwhile();
        const bool whole = finish(reply.get());
        received += reply->readAll().size();
        return whole && received == kBigFile ? double(timer.nsecsElapsed()) / 1e6 : -1;
    }

private:
    peer::DemoServer& demo_;
    QNetworkAccessManager network_;
    QByteArray token_;
    QByteArray cookies_;
};

// Asks the configuration service every 20 ms while the loop runs, one question at a time, and
// keeps the slowest answer.
class Prober {
public:
    explicit Prober(peer::DemoServer& demo) : url_(demo.configurationBase().toString() + peer::ConfigurationService::kPath)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { ask(); });
    }
    // One question asked and answered before: its connection is open, as a client's is, so that
    // what is timed is the wait for the demo rather than a handshake.
    void warmUp()
    {
        ask();
        QEventLoop loop;
        QObject::connect(pending_, &QNetworkReply::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        slowest_ = 0;
        answers_ = 0;
    }
    void start() { timer_.start(); }
    void stop() { timer_.stop(); }
    double slowestMs() const { return slowest_; }
    int answers() const { return answers_; }

private:
    void ask()
    {
        if (pending_)
            return;
        pending_ = network_.get(requestTo(url_));
        asked_.start();
        QObject::connect(pending_, &QNetworkReply::finished, pending_, [this] {
            slowest_ = std::max(slowest_, double(asked_.nsecsElapsed()) / 1e6);
            ++answers_;
            pending_->deleteLater();
            pending_ = nullptr;
        });
    }

    QUrl url_;
    QNetworkAccessManager network_;
    QTimer timer_;
    QElapsedTimer asked_;
    QNetworkReply* pending_ = nullptr;
    double slowest_ = 0;
    int answers_ = 0;
};

// A field of this process's memory status ("VmRSS", "VmHWM") in bytes; -1 when unread.
qint64 memoryStatus(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// The peak resident memory counted afresh from now.
bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    fnd::ScopedManualClock clock;
    QTemporaryDir root;
    peer::DemoServer::Settings settings;
    settings.folder = root.path();

    double uploaded = 0;
    double slowest = 0;
    int answers = 0;
    double slowestDuringUpload = 0;
    int answersDuringUpload = 0;
    double peakOverSize = -1;
    double residentAfterOverSize = -1;
    {
        peer::DemoServer demo(peer::TestCertificateAuthority::shared(), settings);
        EdiscSession session(demo);
        {
            QByteArray bytes(kBigFile, Qt::Uninitialized);
            for (qint64 i = 0; i < kBigFile; i += 4096)
                std::fill_n(bytes.data() + i, 4096, char(i >> 12));
            Prober prober(demo);
            prober.warmUp();
            // The bench's own bytes are resident already: what grows from here is the demo's
            // (and the sending side's buffers, a few megabytes).
            const qint64 before = memoryStatus("VmRSS");
            const bool peakReset = resetPeakMemory();
            if (!session.upload(bytes, [&] { prober.start(); })) {
                std::fprintf(stderr, "bench_demo_edisc: the upload failed\n");
                return 1;
            }
            prober.stop();
            slowestDuringUpload = prober.slowestMs();
            answersDuringUpload = prober.answers();
            const qint64 peak = memoryStatus("VmHWM");
            // What the demo still holds once the upload is over, a moment later.
            QEventLoop settle;
            QTimer::singleShot(500, &settle, &QEventLoop::quit);
            settle.exec();
            residentAfterOverSize = double(memoryStatus("VmRSS") - before) / double(kBigFile);
            if (peakReset && before > 0 && peak > 0)
                peakOverSize = double(peak - before) / double(kBigFile);
        }
        Prober prober(demo);
        prober.warmUp();
        const double probed = session.download([&] { prober.start(); });
        prober.stop();
        slowest = probed > 0 ? prober.slowestMs() : -1;
        answers = prober.answers();
        // Timed on its own, as the kept file's download below is.
        uploaded = session.download();
    }
    double kept = 0;
    {
        peer::DemoServer demo(peer::TestCertificateAuthority::shared(), settings);
        EdiscSession session(demo);
        kept = session.download();
    }
    if (uploaded <= 0 || kept <= 0) {
        std::fprintf(stderr, "bench_demo_edisc: a download did not come whole\n");
        return 1;
    }
    std::printf("big_file_mb %lld\nuploaded_download_ms %.1f\nkept_download_ms %.1f\n", kBigFile >> 20, uploaded, kept);
    std::printf("answers_during_big_upload %d\nanswer_during_big_upload_ms %.1f (goal: at most 100)\n", answersDuringUpload,
                slowestDuringUpload);
    std::printf("upload_peak_rss_over_size %.2f (goal: at most 1.5)\nupload_rss_after_over_size %.2f\n", peakOverSize,
                residentAfterOverSize);
    std::printf("answers_during_big_download %d\nanswer_during_big_download_ms %.1f (goal: at most 100)\n", answers, slowest);
    std::printf("kept_download_ratio %.2f (goal: at most 1.2)\n", kept / uploaded);
    return 0;
}
