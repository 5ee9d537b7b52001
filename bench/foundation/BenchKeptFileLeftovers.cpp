// What a start of the client spends on taking away the copies that killed writes left: the
// sweep of a data root of 100,000 files in 1,000 folders (the pictures, previews and e-disc
// files of a user with 5,000 contacts), against listing the same tree with QDirIterator, which
// any look at every file costs. Each iteration times the two in turn, so a busy machine slows
// both alike; the counters give "sweep_ms", "listing_ms" and "sweep_ratio" (sweep / listing;
// goal: at most 1.5). Both run on a warm file-system cache.
#include "platform/foundation/WholeFile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;

void BM_LeftoversSweep(benchmark::State& state)
{
    QTemporaryDir root;
    for (int folder = 0; folder < kFolders; ++folder) {
        const QString path = root.filePath(QStringLiteral("Library/Caches/%1").arg(folder));
        QDir().mkpath(path);
        for (int file = 0; file < kFilesPerFolder; ++file)
            QFile(path + QStringLiteral("/%1.png").arg(file)).open(QIODevice::WriteOnly);
    }
    qint64 sweepNs = 0;
    qint64 listingNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(fnd::WholeFile::removeLeftovers(root.path()));
        const qint64 sweep = timer.nsecsElapsed();
        timer.restart();
        int files = 0;
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++files;
        }
        benchmark::DoNotOptimize(files);
        const qint64 listing = timer.nsecsElapsed();
        sweepNs += sweep;
        listingNs += listing;
        state.SetIterationTime(double(sweep) / 1e9);
    }
    const double iterations = double(state.iterations());
    state.counters["sweep_ms"] = double(sweepNs) / 1e6 / iterations;
    state.counters["listing_ms"] = double(listingNs) / 1e6 / iterations;
    state.counters["sweep_ratio"] = listingNs > 0 ? double(sweepNs) / double(listingNs) : 0;
}
BENCHMARK(BM_LeftoversSweep)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
