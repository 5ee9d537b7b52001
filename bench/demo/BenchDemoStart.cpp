// The demo server's start on a data root whose record holds the feed's activity of a day, against
// one of ten years (a step each minute): a start counts a long run's minutes rather than doing each
// again, so it must not grow with the days the demo ran. Prints "start_a_day_ms X",
// "start_ten_years_ms X" and "start_ratio X.XX", the second over the first (goal: within 1.5).
// Then the same ten years with 2,600 posts of the account spread over them (statuses, comments
// and likes), against none: the feed is made again in one pass whatever the posts. Prints
// "start_with_posts_ratio X.XX" (goal: within 1.5).
#include "platform/foundation/Clock.h"
#include "tests/peer/DemoLife.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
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

constexpr std::int64_t kPosts = 2600;

// `count` posts of the account, one every so many steps of the ten years: every fourth a status,
// then two comments and a like, each on one of the newest events or the demo's own.
QJsonArray accountsPosts(std::int64_t count)
{
    QJsonArray posts;
    int statuses = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t step = (i + 1) * kTenYears / (count + 1);
        const QString at = QDateTime::fromSecsSinceEpoch(1700000000 + step * 60, Qt::UTC).toString(Qt::ISODate);
        const QString event = statuses > 0 && i % 8 < 4 ? QStringLiteral("posted-%1").arg(statuses)
                                                        : QStringLiteral("demo-%1").arg(1 + i % 40);
        QJsonObject post{{QStringLiteral("at"), at}, {QStringLiteral("step"), qint64(step)}};
        switch (i % 4) {
        case 0:
            ++statuses;
            post.insert(QStringLiteral("path"), QStringLiteral("/life/event.json"));
            post.insert(QStringLiteral("eventId"), QString());
            post.insert(QStringLiteral("fields"), QJsonObject{{QStringLiteral("eventClass"), QStringLiteral("status")},
                                                              {QStringLiteral("message"), QStringLiteral("Wpis %1").arg(i)}});
            break;
        case 3:
            post.insert(QStringLiteral("path"), QStringLiteral("/life/likes/eventId,%1/typeId,6.json").arg(event));
            post.insert(QStringLiteral("eventId"), event);
            post.insert(QStringLiteral("fields"), QJsonObject{});
            break;
        default:
            post.insert(QStringLiteral("path"), QStringLiteral("/life/comments/eventId,%1.json").arg(event));
            post.insert(QStringLiteral("eventId"), event);
            post.insert(QStringLiteral("fields"), QJsonObject{{QStringLiteral("body"), QStringLiteral("Komentarz %1").arg(i)}});
            break;
        }
        posts.append(post);
    }
    return posts;
}

void BM_DemoStartWithPosts(benchmark::State& state)
{
    fnd::ScopedManualClock clock;
    const peer::TestCertificateAuthority& authority = peer::TestCertificateAuthority::shared();
    QTemporaryDir root;
    peer::DemoServer::Settings settings;
    settings.folder = root.path();
    const QJsonArray posts = accountsPosts(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            peer::DemoState record(root.path());
            record.setSection(QStringLiteral("lifeActivity"), qint64(kTenYears));
            record.setSection(QStringLiteral("life"), posts);
        }
        state.ResumeTiming();
        // Timed to the moment it serves, as a restart looks to the client; taking it down
        // afterwards is no part of the start.
        auto demo = std::make_unique<peer::DemoServer>(authority, settings);
        benchmark::DoNotOptimize(demo.get());
        state.PauseTiming();
        demo.reset();
        state.ResumeTiming();
    }
    state.counters["posts"] = double(state.range(0));
}
BENCHMARK(BM_DemoStartWithPosts)->Arg(0)->Arg(kPosts)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::int64_t, double> milliseconds;
    std::map<std::int64_t, double> millisecondsWithPosts;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            const double each = run.real_accumulated_time * 1000.0 / double(run.iterations);
            if (run.counters.count("activity_steps"))
                milliseconds[std::int64_t(run.counters.at("activity_steps"))] = each;
            if (run.counters.count("posts"))
                millisecondsWithPosts[std::int64_t(run.counters.at("posts"))] = each;
        }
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
    if (reporter.millisecondsWithPosts.count(0) && reporter.millisecondsWithPosts.count(kPosts)) {
        const double none = reporter.millisecondsWithPosts.at(0);
        const double posts = reporter.millisecondsWithPosts.at(kPosts);
        std::printf("start_without_posts_ms %.3f\nstart_with_posts_ms %.3f\nstart_with_posts_ratio %.2f (goal: within 1.5)\n",
                    none, posts, posts / none);
    }
    benchmark::Shutdown();
    return 0;
}
