// 5,000 distinct pictures in the image controller's disk cache, read back through imageForURL
// by a fresh controller each round (every ask a disk hit: key, cache name, file check, decode,
// memory cache) against QImageReader reading the same files. Rounds alternate between the two
// sides so a busy machine slows both alike; the ratio (controller / reader) is printed as
// "ratio X.XX".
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

#include <chrono>
#include <cstdio>
#include <functional>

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

double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

    double ours = 0;
    double raw = 0;
    qint64 ourPixels = 0;
    qint64 rawPixels = 0;
    for (int round = 0; round < 5; ++round) {
        auto controller = std::make_shared<QXImageController>();
        ours += seconds([&] { ourPixels = throughController(controller); });
        controller.reset();
        raw += seconds([&] { rawPixels = throughReader(); });
    }
    if (ourPixels != rawPixels || ourPixels != qint64(kPictures) * 32) {
        std::fprintf(stderr, "pictures read differ: %lld against %lld\n", ourPixels, rawPixels);
        return 1;
    }
    std::printf("controller %.1f ms, reader %.1f ms per %d pictures\n", ours / 5 * 1000, raw / 5 * 1000, kPictures);
    std::printf("ratio %.2f\n", raw > 0 ? ours / raw : 0.0);
    return 0;
}
