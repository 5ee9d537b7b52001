/*
 * Checks helpers that stand between objects and the calls made on them: list comparison and
 * search, a timer target, a stopwatch, a forwarding proxy and bound calls. Ownership is the common
 * thread. The timer target and the proxy must not keep their object alive, while a bound call
 * must, and weak pointers show which is the case. Timed tests install a manual clock before
 * anything is scheduled and then step it past the deadlines. The last test also needs a running
 * event loop on the main thread, since a worker hands a call over to it.
 */
#include "Framework/QXFramework/QXAssignObjectProxy/QXAssignObjectProxy.h"
#include "Framework/QXFramework/QXCategories/NSArray+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSInvocation+QXCategory.h"
#include "Framework/QXFramework/QXMetrics/QXMetrics.h"
#include "Framework/QXFramework/QXNotRetainedTimerTarget/QXNotRetainedTimerTarget.h"
#include "platform/foundation/Clock.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace smallutilities_test {

// The first pair of elements that differs decides, whatever the lengths: {1, 3} comes after {1, 2,
// 9}. If one list is the beginning of the other, the shorter comes first.
TEST(ArrayOperations, LexicographicCompare)
{
    const struct {
        QVariantList a;
        QVariantList b;
        int expected;
    } cases[] = {
        {{1, 2}, {1, 2, 0}, NSOrderedAscending},
        {{1, 3}, {1, 2, 9}, NSOrderedDescending},
        {{}, {}, NSOrderedSame},
        {{1, 2}, {1, 2}, NSOrderedSame},
        {{1, 2, 0}, {1, 2}, NSOrderedDescending},
        {{QStringLiteral("a"), 5}, {QStringLiteral("b")}, NSOrderedAscending},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lexicographicCompare(c.a, c.b), c.expected);

    // The comparison operation decides, called with the receiver's element first.
    std::vector<std::pair<int, int>> calls;
    // Swapping the operands turns the order round. 1 against 1 gives 0 and moves on; 5 against 3
    // gives -2, so the first list counts as ascending although 5 is greater.
    const auto reversed = [&](const QVariant& x, const QVariant& y) {
        calls.emplace_back(x.toInt(), y.toInt());
        return y.toInt() - x.toInt();
    };
    EXPECT_EQ(lexicographicCompareUsingSelector({1, 5}, {1, 3}, reversed), NSOrderedAscending);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 1}, {5, 3}}));
}

// The first match wins, and elements that are not strings are passed over but still counted, so
// "ABC" after 42 has index 1. A byte array with the same letters is no match.
TEST(ArrayOperations, IndexOfObjectByInsensitiveComparison)
{
    EXPECT_EQ(indexOfObjectByInsensitiveComparison({42, QStringLiteral("ABC")}, QStringLiteral("abc")), 1);
    EXPECT_EQ(indexOfObjectByInsensitiveComparison({QStringLiteral("x"), QStringLiteral("aBc"), QStringLiteral("abc")},
                                                   QStringLiteral("ABC")),
              1);
    EXPECT_EQ(indexOfObjectByInsensitiveComparison({QByteArray("abc"), 1}, QStringLiteral("abc")), NSNotFound);
    EXPECT_EQ(indexOfObjectByInsensitiveComparison({}, QStringLiteral("abc")), NSNotFound);
}

// Notes the timer's user info at each firing, so the number of entries is also the number of
// calls.
struct Ticker {
    std::vector<QVariant> ticks;
    void tick(fnd::Timer& timer) { ticks.push_back(timer.userInfo()); }
};

TEST(NotRetainedTimerTarget, TimerCallsTheTargetWithoutKeepingItAlive)
{
    fnd::ScopedManualClock clock;
    auto ticker = std::make_shared<Ticker>();
    const std::weak_ptr<Ticker> weak = ticker;
    const auto timer = QXNotRetainedTimerTarget::scheduledTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
        2.0, ticker, &Ticker::tick, QStringLiteral("info"), true);
    // With an interval of 2 s, firings fall at 2 and 4 s, which makes two by 4.5 s.
    clock->advance(fnd::seconds(4.5));
    ASSERT_EQ(ticker->ticks.size(), 2u);
    EXPECT_EQ(ticker->ticks[0], QVariant(QStringLiteral("info")));

    // This was the only strong reference. If the timer or its helper held another, the weak
    // pointer would not expire.
    ticker.reset();
    EXPECT_TRUE(weak.expired());
    // Passes the firings due at 6 and 8 s. With the target gone, the repeating timer must have
    // ended itself instead of running on.
    clock->advance(fnd::seconds(4));
    EXPECT_FALSE(timer->isValid());
}

TEST(Metrics, MeasuresOnTheSharedClock)
{
    fnd::ScopedManualClock clock;
    auto& metrics = QXMetrics::sharedQXMetrics();
    EXPECT_EQ(&metrics, &QXMetrics::sharedQXMetrics());
    metrics.start(QStringLiteral("load"));
    clock->advance(fnd::seconds(1.5));
    // Stopping gives the time since the start and also ends the measurement, so a second stop has
    // no result, just like a name that was never started.
    EXPECT_EQ(metrics.stop(QStringLiteral("load")), fnd::seconds(1.5));
    EXPECT_FALSE(metrics.stop(QStringLiteral("load")));
    EXPECT_FALSE(metrics.stop(QStringLiteral("never started")));
}

struct Listener {
    int calls = 0;
    void ping() { ++calls; }
};

// A proxy counts as equal to its object and to any other proxy for it, and the hashes of such
// proxies agree. That is how a listener can be found again in a list of proxies.
TEST(AssignObjectProxy, ForwardsWithoutRetainingAndComparesAsTheObject)
{
    auto listener = std::make_shared<Listener>();
    auto other = std::make_shared<Listener>();
    // The proxy for the other object comes first, so finding index 1 shows that the search really
    // compared the objects.
    std::vector<std::shared_ptr<QXAssignObjectProxy<Listener>>> proxies = {
        QXAssignObjectProxy<Listener>::proxyWithObject(other), QXAssignObjectProxy<Listener>::proxyWithObject(listener)};
    const auto found = std::find_if(proxies.begin(), proxies.end(), [&](const auto& p) { return *p == listener.get(); });
    ASSERT_NE(found, proxies.end());
    EXPECT_EQ(found - proxies.begin(), 1);
    EXPECT_EQ(proxies[1]->hash(), QXAssignObjectProxy<Listener>(listener).hash());
    EXPECT_TRUE(*proxies[1] == QXAssignObjectProxy<Listener>(listener));
    EXPECT_FALSE(*proxies[0] == *proxies[1]);

    EXPECT_TRUE(proxies[1]->forward(&Listener::ping));
    EXPECT_EQ(listener->calls, 1);
    const std::weak_ptr<Listener> weak = listener;
    listener.reset();
    EXPECT_TRUE(weak.expired());
    // forward() tells whether the call was made. After the object has gone it returns false and
    // touches nothing.
    EXPECT_FALSE(proxies[1]->forward(&Listener::ping));
    EXPECT_EQ(proxies[1]->proxyObject(), nullptr);
}

struct Recorder {
    std::vector<QString> calls;
    void record(QString text, int number) { calls.push_back(QStringLiteral("%1/%2").arg(text).arg(number)); }
    void plain() { calls.push_back(QStringLiteral("plain")); }
};

TEST(InvocationOperations, BoundCallsRunLaterOrElsewhere)
{
    fnd::ScopedManualClock clock;
    auto recorder = std::make_shared<Recorder>();
    QString text = QStringLiteral("a");
    // The arguments are bound by value and the target is held strongly, so the invocation stays
    // usable after the caller's variables change or go away.
    const QXInvocation invocation = invocationWithTargetSelectorObjects(recorder, &Recorder::record, text, 7);
    text = QStringLiteral("changed"); // the invocation kept its own copy
    const std::weak_ptr<Recorder> weak = recorder;
    recorder.reset();
    ASSERT_FALSE(weak.expired()); // kept alive by the invocation

    invokeAfterDelay(invocation, 0.5);
    clock->advance(fnd::seconds(0.4));
    EXPECT_TRUE(weak.lock()->calls.empty());
    // Reaches 0.6 s, past the 0.5 s delay. The recorded "a/7" shows the text as it was when bound.
    clock->advance(fnd::seconds(0.2));
    EXPECT_EQ(weak.lock()->calls, std::vector<QString>{QStringLiteral("a/7")});

    // The caller is already on the main thread, so the call has to run directly; queueing it and
    // then waiting would never end.
    invokeOnMainThreadWaitUntilDone(invocationWithTargetSelector(weak.lock(), &Recorder::plain), true);
    EXPECT_EQ(weak.lock()->calls.size(), 2u);

    // From a worker: the call runs on the main thread, and the worker waits for it.
    std::atomic<bool> ranOnMain = false;
    std::atomic<bool> done = false;
    QThread* worker = QThread::create([&] {
        // Waiting makes it certain that ranOnMain is set before done, and that the captured
        // variables are still there when the call runs.
        invokeOnThreadWaitUntilDone([&] { ranOnMain = QThread::currentThread() == QCoreApplication::instance()->thread(); }, QCoreApplication::instance()->thread(), true);
        done = true;
    });
    worker->start();
    // The main thread has to keep handling events here. Calling worker->wait() at once would block
    // the thread the worker is itself waiting for.
    ASSERT_TRUE(qxtest::runUntil([&] { return done.load(); }));
    // A QThread must have finished before it is deleted, and done is set slightly before the
    // thread ends.
    worker->wait();
    delete worker;
    EXPECT_TRUE(ranOnMain);
}

} // namespace smallutilities_test
