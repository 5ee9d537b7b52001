// The demo server's start on a data root whose record holds the feed's activity of a day, against
// one of ten years (a step each minute): a start counts a long run's minutes rather than doing each
// again, so it must not grow with the days the demo ran. Prints "start_a_day_ms X",
// "start_ten_years_ms X" and "start_ratio X.XX", the second over the first (goal: within 1.5).
// Then the same ten years with 2,600 posts of the account spread over them (statuses, comments
// and likes), against none, the two starts taking turns: the feed is made again in one pass
// whatever the posts, and only when the feed is first asked for. Prints "start_with_posts_ratio
// X.XX" (goal: within 1.5), and what that first look at the feed takes with the posts
// ("first_feed_read_with_posts_ms X").
#include "platform/foundation/Clock.h"
#include "tests/peer/DemoLife.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/LifeService.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QElapsedTimer>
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

struct Timed {
    double start = 0;
    double firstRead = 0;
};

// The demo started on the record as it is, timed to the moment it serves, as a restart looks to
// the client, then the first look at its feed, which takes up the account's kept posts; taking it
// down afterwards is no part of either.
Timed timedStart(const peer::TestCertificateAuthority& authority, const peer::DemoServer::Settings& settings)
{
    Timed timed;
    QElapsedTimer timer;
    timer.start();
    auto demo = std::make_unique<peer::DemoServer>(authority, settings);
    benchmark::DoNotOptimize(demo.get());
    timed.start = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    benchmark::DoNotOptimize(demo->life().service().feed().size());
    timed.firstRead = double(timer.nsecsElapsed()) / 1e6;
    demo.reset();
    return timed;
}

// A start with the posts and one without take turns, so that whatever else the machine does
// weighs on both alike and the ratio holds from run to run.
void BM_DemoStartWithPosts(benchmark::State& state)
{
    fnd::ScopedManualClock clock;
    const peer::TestCertificateAuthority& authority = peer::TestCertificateAuthority::shared();
    QTemporaryDir root;
    peer::DemoServer::Settings settings;
    settings.folder = root.path();
    const QJsonArray posts = accountsPosts(kPosts);
    const auto keep = [&root](const QJsonArray& kept) {
        peer::DemoState record(root.path());
        record.setSection(QStringLiteral("lifeActivity"), qint64(kTenYears));
        record.setSection(QStringLiteral("life"), kept);
    };
    double withPosts = 0;
    double withoutPosts = 0;
    double firstReadWithPosts = 0;
    for (auto _ : state) {
        keep(posts);
        const Timed with = timedStart(authority, settings);
        keep({});
        const Timed without = timedStart(authority, settings);
        withPosts += with.start;
        withoutPosts += without.start;
        firstReadWithPosts += with.firstRead;
        state.SetIterationTime((with.start + without.start) / 1000.0);
    }
    state.counters["posts"] = double(kPosts);
    state.counters["with_posts_ms"] = benchmark::Counter(withPosts, benchmark::Counter::kAvgIterations);
    state.counters["without_posts_ms"] = benchmark::Counter(withoutPosts, benchmark::Counter::kAvgIterations);
    state.counters["first_read_ms"] = benchmark::Counter(firstReadWithPosts, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DemoStartWithPosts)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::int64_t, double> milliseconds;
    double withPosts = 0;
    double withoutPosts = 0;
    double firstReadWithPosts = 0;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            const double each = run.real_accumulated_time * 1000.0 / double(run.iterations);
            if (run.counters.count("activity_steps"))
                milliseconds[std::int64_t(run.counters.at("activity_steps"))] = each;
            if (run.counters.count("posts")) {
                withPosts = run.counters.at("with_posts_ms");
                withoutPosts = run.counters.at("without_posts_ms");
                firstReadWithPosts = run.counters.at("first_read_ms");
            }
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
    if (reporter.withPosts > 0 && reporter.withoutPosts > 0) {
        const double none = reporter.withoutPosts;
        const double posts = reporter.withPosts;
        std::printf("start_without_posts_ms %.3f\nstart_with_posts_ms %.3f\nstart_with_posts_ratio %.2f (goal: within 1.5)\n"
                    "first_feed_read_with_posts_ms %.3f\n",
                    none, posts, posts / none, reporter.firstReadWithPosts);
    }
    benchmark::Shutdown();
    return 0;
}
