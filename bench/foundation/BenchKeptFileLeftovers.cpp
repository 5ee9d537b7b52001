// What a start of the client spends on taking away the copies that killed writes left: the
// sweep of a data root of 100,000 files in 1,000 folders (the pictures, previews and e-disc
// files of a user with 5,000 contacts), against listing the same tree with QDirIterator, which
// any look at every file costs. Printed as "leftovers_sweep_ms" and "leftovers_sweep_ratio"
// (sweep / listing; goal: at most 1.5). Both run on a warm file-system cache.
#include "platform/foundation/WholeFile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;

const QString& dataRoot()
{
    static const std::unique_ptr<QTemporaryDir> root = [] {
        auto made = std::make_unique<QTemporaryDir>();
        for (int folder = 0; folder < kFolders; ++folder) {
            const QString path = made->filePath(QStringLiteral("Library/Caches/%1").arg(folder));
            QDir().mkpath(path);
            for (int file = 0; file < kFilesPerFolder; ++file)
                QFile(path + QStringLiteral("/%1.png").arg(file)).open(QIODevice::WriteOnly);
        }
        return made;
    }();
    static const QString path = root->path();
    return path;
}

void BM_Sweep(benchmark::State& state)
{
    const QString& root = dataRoot();
    for (auto _ : state)
        benchmark::DoNotOptimize(fnd::WholeFile::removeLeftovers(root));
}
BENCHMARK(BM_Sweep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Listing(benchmark::State& state)
{
    const QString& root = dataRoot();
    for (auto _ : state) {
        int files = 0;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++files;
        }
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_Listing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    double sweep = 0;
    double listing = 0;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            const double each = run.real_accumulated_time * 1000.0 / double(run.iterations);
            const std::string name = run.benchmark_name();
            if (name.rfind("BM_Sweep", 0) == 0)
                sweep = each;
            else if (name.rfind("BM_Listing", 0) == 0)
                listing = each;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.sweep > 0 && reporter.listing > 0)
        std::printf("leftovers_sweep_ms %.3f\nleftovers_sweep_ratio %.2f (goal: at most 1.5)\n", reporter.sweep,
                    reporter.sweep / reporter.listing);
    benchmark::Shutdown();
    return 0;
}
