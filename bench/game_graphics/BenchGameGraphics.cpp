// A 16 MB "-hd" graphics archive of about 300 entries (the drawn images of the build plus
// incompressible filler) from the loopback HTTPS resource service:
// - ours: the graphics controller's download, check, unpacking on a worker and swap into
//   Library/GameCenter;
// - plain: a QNetworkAccessManager GET into memory, the bytes written to a temporary file and a
//   plain minizip loop extracting every entry into a temporary folder.
// Each round runs both sides, one right after the other; the median times of the two and the
// median of the rounds' ratios of processor time, "ratio X.XX" (ours / plain), are printed, so
// that load on a busy machine weighs on both sides of each ratio alike.
#include "bench/PairedRatio.h"
#include "games/core/QXGamesGraphicsController.h"

#include "platform/foundation/Paths.h"
#include "platform/media/ZipArchive.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/Screen.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/games/GameGraphicsService.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/peer/web/ZipBuilder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kArchiveBytes = qint64(16) << 20;
constexpr int kEntries = 300;
// Rounds of the ratio: each fetches and unpacks the archive once on each side.
constexpr int kRounds = 21;

void runUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// The drawn "-hd" archive's entries, then filler entries up to about 300 entries and 16 MB.
QByteArray benchArchive()
{
    peer::ZipBuilder zip;
    int entries = 0;
    qint64 bytes = 0;
    QFile drawn(QStringLiteral(QX_GAME_ARCHIVES_DIR "/GameCenter-hd.zip"));
    if (drawn.open(QIODevice::ReadOnly)) {
        const auto archive = media::ZipArchive::open(drawn.readAll());
        for (const QString& name : archive ? archive->entryNames() : QStringList()) {
            const auto data = archive->readEntry(name, kArchiveBytes, kArchiveBytes);
            if (!data)
                continue;
            zip.add(name.toUtf8(), *data, true);
            ++entries;
            bytes += data->size();
        }
    } else {
        std::fprintf(stderr, "no drawn archive in %s; filler only\n", QX_GAME_ARCHIVES_DIR);
    }
    const int filler = std::max(1, kEntries - entries);
    const qsizetype each = qsizetype(std::max<qint64>(1, (kArchiveBytes - bytes) / filler));
    QRandomGenerator random(61);
    for (int i = 0; i < filler; ++i) {
        QByteArray data(each, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        zip.add(QStringLiteral("games/filler/%1.png").arg(i).toUtf8(), data, false);
    }
    return zip.build();
}

// The time of one run of a side: on the clock, and the processor's (every thread of the process,
// the loopback service's included, which serves both sides alike). The processor's time is what
// the ratio is taken of: waits for a core on a busy machine are not the code's, and weigh more on
// the side that works on two threads.
struct Spent {
    double clockMs = 0;
    double processorMs = 0;
};

double processorMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

class Stopwatch {
public:
    Stopwatch() : processor_(processorMs()) { clock_.start(); }
    Spent spent() const { return {double(clock_.nsecsElapsed()) / 1e6, processorMs() - processor_}; }

private:
    QElapsedTimer clock_;
    double processor_;
};

Spent throughController(const peer::GameGraphicsService& service)
{
    const auto controller = QXGamesGraphicsController::defaultController();
    const QString url = service.archiveURL(true).toString();
    controller->setArchiveURLSource([url](bool) { return url; });
    QDir(QXGamesGraphicsController::imagePathForNameInGames(QXGamesGraphicsController::kArchiveName)).removeRecursively();
    bool done = false;
    bool loaded = false;
    const Stopwatch timer;
    controller->gameGraphicsArchiveWithNameAndListenerAndConfirmationAlertAlertTitleAlertBody(
        QXGamesGraphicsController::kArchiveName, [&](bool ok) { done = true; loaded = ok; }, false, {}, {});
    runUntil([&] { return done; });
    const Spent ms = timer.spent();
    if (!loaded)
        std::fprintf(stderr, "the controller did not put the archive in place\n");
    return ms;
}

bool extractPlainly(const QString& archivePath, const QString& target)
{
    unzFile file = unzOpen64(QFile::encodeName(archivePath).constData());
    if (!file)
        return false;
    QDir folder(target);
    bool ok = true;
    char buffer[65536];
    for (int status = unzGoToFirstFile(file); ok && status == UNZ_OK; status = unzGoToNextFile(file)) {
        char name[1024];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(file, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        const QString entry = QString::fromUtf8(name);
        if (entry.endsWith(u'/')) {
            folder.mkpath(entry);
            continue;
        }
        folder.mkpath(QFileInfo(entry).path());
        QFile out(folder.filePath(entry));
        if (unzOpenCurrentFile(file) != UNZ_OK || !out.open(QIODevice::WriteOnly)) {
            ok = false;
            break;
        }
        for (int count = unzReadCurrentFile(file, buffer, sizeof buffer); count > 0;
             count = unzReadCurrentFile(file, buffer, sizeof buffer))
            out.write(buffer, count);
        unzCloseCurrentFile(file);
    }
    unzClose(file);
    return ok;
}

Spent throughPlainQt(const peer::GameGraphicsService& service)
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(peer::TestCertificateAuthority::shared().caFile());
    QNetworkAccessManager network;
    QTemporaryDir target;
    const Stopwatch timer;
    QNetworkRequest request(service.archiveURL(true));
    request.setSslConfiguration(ssl);
    QNetworkReply* reply = network.get(request);
    QByteArray data;
    QObject::connect(reply, &QIODevice::readyRead, [&] { data += reply->readAll(); });
    runUntil([reply] { return reply->isFinished(); });
    data += reply->readAll();
    reply->deleteLater();
    QTemporaryFile archive(QDir::tempPath() + QStringLiteral("/bench-XXXXXX.zip"));
    const bool ok = archive.open() && archive.write(data) == data.size() && archive.flush()
                    && extractPlainly(archive.fileName(), target.path());
    const Spent ms = timer.spent();
    if (!ok || data.size() < kArchiveBytes / 2)
        std::fprintf(stderr, "the plain side read %lld bytes and unpacked %s\n", qint64(data.size()), ok ? "all" : "not all");
    return ms;
}

const peer::GameGraphicsService* service = nullptr;
double plainMs = -1;
double oursMs = -1;
double ratio = -1;
double clockRatio = -1;

void BM_GraphicsControllerAgainstPlain(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> ours;
        std::vector<double> plain;
        std::vector<double> clockRatios;
        ratio = bench::medianRatio(
            kRounds,
            [&] {
                const Spent oursRound = throughController(*service);
                ours.push_back(oursRound.clockMs);
                return oursRound.processorMs;
            },
            [&] {
                const Spent plainRound = throughPlainQt(*service);
                plain.push_back(plainRound.clockMs);
                return plainRound.processorMs;
            });
        // The n-th run of each side is of the n-th round.
        for (std::size_t i = 0; i < ours.size() && i < plain.size(); ++i)
            if (plain[i] > 0)
                clockRatios.push_back(ours[i] / plain[i]);
        oursMs = bench::median(ours);
        plainMs = bench::median(plain);
        clockRatio = bench::median(clockRatios);
        state.SetIterationTime(oursMs / 1000);
    }
    state.SetBytesProcessed(state.iterations() * kArchiveBytes);
    state.counters["ours_ms"] = oursMs;
    state.counters["plain_ms"] = plainMs;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_GraphicsControllerAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    fnd::paths::setDataRoot(root.path());
    ui::Screen::mainScreen().setScale(2);
    net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
    const auto fixture = peer::WebServiceFixture::https();
    peer::GameGraphicsService graphics(*fixture);
    const QByteArray archive = benchArchive();
    graphics.setArchives(archive, archive);
    service = &graphics;
    std::printf("archive: %.1f MB, %d entries\n", double(archive.size()) / (1 << 20),
                int(media::ZipArchive::open(archive)->entryNames().size()));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QXGamesGraphicsController::defaultController()->setArchiveURLSource(nullptr);
    std::printf("graphics: controller %.1f ms, plain GET + minizip %.1f ms (medians of %d rounds)\n", oursMs, plainMs,
                kRounds);
    std::printf("ratio %.2f (processor time; %.2f on the clock)\n", ratio > 0 ? ratio : 0.0, clockRatio > 0 ? clockRatio : 0.0);
    return 0;
}
