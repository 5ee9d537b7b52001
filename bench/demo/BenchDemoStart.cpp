// The demo server's start on a data root whose record holds the feed's activity of a day, against
// one of ten years (a step each minute): a start counts a long run's minutes rather than doing each
// again, so it must not grow with the days the demo ran. Prints "start_a_day_ms X",
// "start_ten_years_ms X" and "start_ratio X.XX", the second over the first (goal: within 1.5).
#include "platform/foundation/Clock.h"
#include "tests/peer/DemoLife.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr std::int64_t kADay = 24 * 60;
constexpr std::int64_t kTenYears = peer::DemoLife::kMostActivitySteps;

void BM_DemoStart(benchmark::State& state)
{
    fnd::ScopedManualClock clock;
    const peer::TestCertificateAuthority& authority = peer::TestCertificateAuthority::shared();
    QTemporaryDir root;
    peer::DemoServer::Settings settings;
    settings.folder = root.path();
    for (auto _ : state) {
        state.PauseTiming();
        peer::DemoState(root.path()).setSection(QStringLiteral("lifeActivity"), qint64(state.range(0)));
        state.ResumeTiming();
        // Started and stopped: the stop writes little, and the same for both.
        peer::DemoServer demo(authority, settings);
        benchmark::DoNotOptimize(&demo);
    }
    state.counters["activity_steps"] = double(state.range(0));
}
BENCHMARK(BM_DemoStart)->Arg(kADay)->Arg(kTenYears)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::int64_t, double> milliseconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred && run.counters.count("activity_steps"))
                milliseconds[std::int64_t(run.counters.at("activity_steps"))] =
                    run.real_accumulated_time * 1000.0 / double(run.iterations);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.milliseconds.count(kADay) && reporter.milliseconds.count(kTenYears)) {
        const double day = reporter.milliseconds.at(kADay);
        const double years = reporter.milliseconds.at(kTenYears);
        std::printf("start_a_day_ms %.3f\nstart_ten_years_ms %.3f\nstart_ratio %.2f (goal: within 1.5)\n", day, years, years / day);
    }
    benchmark::Shutdown();
    return 0;
}
