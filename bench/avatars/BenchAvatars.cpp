// 1,000 numbers at 40 and 80 points (2,000 pictures) from the loopback HTTPS avatar server:
// 1. fetched through the avatar manager's queue (download, decode, store, database record)
//    against plain QNetworkAccessManager GETs of the same URLs one at a time;
// 2. after a restart, the first avatarForUinSize of each stored picture by a new manager against
//    decoding the same PNG files.
// Each side runs once as a Google Benchmark (manual time, in this order, sharing one data root:
// the restart side reads what the fetch side stored); then both times and "ratio X.XX"
// (manager / plain) are printed for each pair.
#include "modules/status/QXAvatarManager.h"
#include "modules/status/QXAvatarManagerDatabase.h"

#include "platform/foundation/Paths.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/Screen.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/ImageService.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kNumbers = 1000;
// Counts elsewhere write the two sizes as 2 * kNumbers, so an added size means changing those too.
// Both entries are square, and the plain GETs use the width for both sides of the picture.
const QSizeF kSizes[] = {QSizeF(40, 40), QSizeF(80, 80)};

// Both fetching sides build their requests from these strings, so they ask for the same pictures:
// i = 0 gives "100000" and i = 999 gives "100999".
QString number(int i)
{
    return QString::number(100000 + i);
}

// Turns the main loop between checks of the condition. It has no time limit, so the condition
// itself must also become true when the work fails.
void runUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

std::shared_ptr<QXAvatarManager> makeManager(const peer::WebServiceFixture& fixture)
{
    auto manager = std::make_shared<QXAvatarManager>();
    const QString download = fixture.url(QStringLiteral("/avatars")).toString();
    // The text is captured by value because the manager keeps this source after the function has
    // returned.
    manager->setContextSource([download] {
        return QXAvatarManager::ContextValues{QStringLiteral("700"), QStringLiteral("tok"), download, QString()};
    });
    // The stamp is fixed, so the manager made for the restart side starts with the same avatar
    // versions as the one that fetched.
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    for (int i = 0; i < kNumbers; ++i)
        manager->setAvatarVersionTimestampForUin(1, stamp, number(i));
    return manager;
}

double throughManager(const peer::WebServiceFixture& fixture)
{
    const auto manager = makeManager(fixture);
    int downloaded = 0;
    manager->notificationCenter().addObserver(QXAvatarManager::avatarDownloadedNotification, nullptr,
                                              [&downloaded](const fnd::Notification&) { ++downloaded; });
    QElapsedTimer timer;
    timer.start();
    // All the requests are made without waiting in between, unlike the plain side, which finishes
    // each GET before starting the next.
    for (int i = 0; i < kNumbers; ++i)
        for (const QSizeF& size : kSizes)
            manager->avatarForUinSize(number(i), size);
    // The count ends the wait when every picture has been announced. The empty queues end it when
    // some never will be; both queues are checked because a request may have left the first and
    // still be storing.
    runUntil([&] {
        return downloaded == 2 * kNumbers
               || (manager->fetchRequestsQueue().empty() && manager->storingFetchRequests().empty());
    });
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (downloaded != 2 * kNumbers)
        std::fprintf(stderr, "only %d of %d avatars stored\n", downloaded, 2 * kNumbers);
    return ms;
}

double throughNetworkAccessManager(const peer::WebServiceFixture& fixture)
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // The server's test authority is added to a copy of the default configuration, so it holds
    // only for the requests given that copy.
    ssl.addCaCertificates(peer::TestCertificateAuthority::shared().caFile());
    QNetworkAccessManager network;
    qint64 bytes = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kNumbers; ++i) {
        for (const QSizeF& size : kSizes) {
            // The second arg fills both places of %2: number 100003 at 80 points becomes
            // /avatars/100003/s,80x80.
            QNetworkRequest request(fixture.url(QStringLiteral("/avatars/%1/s,%2x%2").arg(number(i)).arg(int(size.width()))));
            request.setSslConfiguration(ssl);
            QNetworkReply* reply = network.get(request);
            runUntil([reply] { return reply->isFinished(); });
            bytes += reply->readAll().size();
            reply->deleteLater();
        }
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (bytes == 0)
        std::fprintf(stderr, "the plain GETs read nothing\n");
    return ms;
}

// Needs the files left by throughManager under the same data root. The manager is made before the
// timer starts, and no event loop turns inside the timed loop, so only pictures returned directly
// by the call are counted.
double firstAsksAfterRestart(const peer::WebServiceFixture& fixture)
{
    const auto manager = makeManager(fixture);
    int found = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kNumbers; ++i)
        for (const QSizeF& size : kSizes)
            found += manager->avatarForUinSize(number(i), size).isNull() ? 0 : 1;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (found != 2 * kNumbers)
        std::fprintf(stderr, "only %d of %d stored avatars found\n", found, 2 * kNumbers);
    return ms;
}

double decodingTheFiles()
{
    const QDir images(QXAvatarManagerDatabase::cachedImagesDirectoryPath());
    // The directory is listed before the timer starts, which leaves only reading and decoding in
    // the measured time.
    const QStringList files = images.entryList({QStringLiteral("*.png")}, QDir::Files);
    qint64 pixels = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& file : files)
        pixels += QImage(images.filePath(file)).width();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (files.size() != 2 * kNumbers || pixels == 0)
        std::fprintf(stderr, "%lld files decoded\n", qint64(files.size()));
    return ms;
}

void report(const char* what, double ours, const char* plainName, double plain)
{
    std::printf("%s: manager %.1f ms, %s %.1f ms\n", what, ours, plainName, plain);
    // Below 1 the manager was the faster side: 300 ms against 150 ms prints 2.00. A plain time of
    // zero prints 0.00 instead of dividing by it.
    std::printf("ratio %.2f\n", plain > 0 ? ours / plain : 0.0);
}

// Borrowed from the fixture in main, which must set it before the benchmarks run; benchmark
// functions receive only their state, so they reach the server through here.
const peer::WebServiceFixture* server = nullptr;
// Milliseconds of each side, negative until it ran.
double plainFetch = -1;
double managerFetch = -1;
double plainDecode = -1;
double managerRead = -1;

// One timed run of `side`, its time kept in `into` and given to the benchmark.
void runOnce(benchmark::State& state, double& into, const std::function<double()>& side)
{
    for (auto _ : state) {
        into = side();
        // The sides return milliseconds while the benchmark library takes seconds: 1500 becomes
        // 1.5.
        state.SetIterationTime(into / 1000);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kNumbers);
}

// The plain GETs first, so the server's first requests warm neither side alone.
void BM_PlainGets(benchmark::State& state)
{
    runOnce(state, plainFetch, [] { return throughNetworkAccessManager(*server); });
}
BENCHMARK(BM_PlainGets)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_ManagerFetch(benchmark::State& state)
{
    runOnce(state, managerFetch, [] { return throughManager(*server); });
}
// One iteration, because a repeat would start with the pictures already stored. If a filter skips
// this benchmark, the two below find an empty data root.
BENCHMARK(BM_ManagerFetch)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_PlainDecode(benchmark::State& state)
{
    runOnce(state, plainDecode, [] { return decodingTheFiles(); });
}
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_ManagerFirstAsksAfterRestart(benchmark::State& state)
{
    runOnce(state, managerRead, [] { return firstAsksAfterRestart(*server); });
}
BENCHMARK(BM_ManagerFirstAsksAfterRestart)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    // The data root is a fresh temporary directory, so no pictures from an earlier run are found;
    // it is removed when main ends.
    fnd::paths::setDataRoot(root.path());
    // At scale 1 a 40-point picture is 40 pixels wide, the size the plain GETs name in their URLs.
    ui::Screen::mainScreen().setScale(1);
    net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
    const auto fixture = peer::WebServiceFixture::https();
    peer::ImageService service(*fixture);
    server = fixture.get();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // A benchmark filter can leave one side of a pair unrun and its time negative; no ratio is
    // printed for that pair.
    if (plainFetch >= 0 && managerFetch >= 0)
        report("2,000 avatars fetched", managerFetch, "QNetworkAccessManager", plainFetch);
    if (plainDecode >= 0 && managerRead >= 0)
        report("2,000 stored avatars after a restart", managerRead, "QImage decoding", plainDecode);
    return 0;
}
