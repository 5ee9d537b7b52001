// 5,000 distinct pictures in the image controller's disk cache, read back through imageForURL
// by a fresh controller each round (every ask a disk hit: key, cache name, file check, decode,
// memory cache) against QImageReader reading the same files. Each round times both sides in
// turn, so a busy machine slows both alike; the median of the rounds' ratios (controller /
// reader) is printed as "ratio X.XX".
#include "bench/PairedRatio.h"
#include "modules/status/QXImageController.h"
#include "platform/foundation/Paths.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kPictures = 5000;

struct Cache {
    QTemporaryDir root;
    QList<QUrl> urls;
    QStringList paths;

    Cache()
    {
        fnd::paths::setDataRoot(root.path());
        for (int i = 0; i < kPictures; ++i) {
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(QColor::fromHsv(i % 360, 200, 100 + i % 150));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            const QUrl url(QStringLiteral("https://pictures.example/gifts/%1/full.png").arg(i));
            const QString path = QXImageControllerRequestDesc(url).cachesPath();
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(png);
            urls.append(url);
            paths.append(path);
        }
    }
};

Cache& cache()
{
    static Cache shared;
    return shared;
}

// The controller is made and dropped outside the timed part: the rounds time the reads.
qint64 throughController(const std::shared_ptr<QXImageController>& controller)
{
    qint64 pixels = 0;
    for (const QUrl& url : cache().urls)
        pixels += controller->imageForURL(url).qImage().width();
    return pixels;
}

qint64 throughReader()
{
    qint64 pixels = 0;
    for (const QString& path : cache().paths) {
        QImageReader reader(path);
        pixels += reader.read().width();
    }
    return pixels;
}

void BM_ControllerDiskHits(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto controller = std::make_shared<QXImageController>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(throughController(controller));
        state.PauseTiming();
        controller.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_ControllerDiskHits)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImageReader(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(throughReader());
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_ImageReader)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cache();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    constexpr int kRounds = 9;
    std::vector<double> ours;
    std::vector<double> raw;
    qint64 ourPixels = 0;
    qint64 rawPixels = 0;
    const double ratio = bench::medianRatio(
        kRounds,
        [&] {
            auto controller = std::make_shared<QXImageController>();
            ours.push_back(bench::secondsOf([&] { ourPixels = throughController(controller); }));
            return ours.back();
        },
        [&] {
            raw.push_back(bench::secondsOf([&] { rawPixels = throughReader(); }));
            return raw.back();
        });
    if (ourPixels != rawPixels || ourPixels != qint64(kPictures) * 32) {
        std::fprintf(stderr, "pictures read differ: %lld against %lld\n", ourPixels, rawPixels);
        return 1;
    }
    std::printf("controller %.1f ms, reader %.1f ms per %d pictures (medians)\n", bench::median(ours) * 1000,
                bench::median(raw) * 1000, kPictures);
    std::printf("ratio %.2f\n", ratio);
    return 0;
}
