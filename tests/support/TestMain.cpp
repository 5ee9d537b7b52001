// GoogleTest entry point for every test executable: offscreen Qt, one QApplication, and a
// private data root so tests never touch a user's files or each other's.
#include "platform/foundation/Dispatch.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/WindowingPlatform.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// CTest runs a whole binary (or a shard of it) in one process, so its timeout bounds the sum of
// many tests and would kill a hung one without naming it. Each test keeps its own bound: one
// that runs over it is named on stderr and ends the process, so the report says which test hung.
class TestWatchdog : public ::testing::EmptyTestEventListener {
public:
    explicit TestWatchdog(std::chrono::seconds limit) : state_(std::make_shared<State>(limit))
    {
        // Detached with its own share of the state: a process that ends through exit() (a
        // death test's child) destroys the listener while the thread still waits on it.
        std::thread([state = state_] { state->watch(); }).detach();
    }

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::lock_guard lock(state_->mutex);
        state_->running = std::string(info.test_suite_name()) + '.' + info.name();
        ++state_->started;
        state_->deadline = std::chrono::steady_clock::now() + state_->limit;
        state_->changed.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard lock(state_->mutex);
        state_->running.clear();
        state_->changed.notify_all();
    }

private:
    struct State {
        explicit State(std::chrono::seconds bound) : limit(bound) {}

        [[noreturn]] void watch()
        {
            std::unique_lock lock(mutex);
            for (;;) {
                if (running.empty()) {
                    changed.wait(lock);
                    continue;
                }
                const unsigned test = started;
                if (changed.wait_until(lock, deadline, [&] { return running.empty() || started != test; }))
                    continue;
                std::fprintf(stderr, "\n[  TIMEOUT ] %s ran over %lld s: the process ends here\n", running.c_str(),
                             static_cast<long long>(limit.count()));
                std::fflush(nullptr);
                std::_Exit(124);
            }
        }

        const std::chrono::seconds limit;
        std::mutex mutex;
        std::condition_variable changed;
        std::string running;
        unsigned started = 0;
        std::chrono::steady_clock::time_point deadline;
    };

    std::shared_ptr<State> state_;
};

// An alert stays up until answered, and a test that leaves one up (a failure it provoked and
// checked) would hand it to the next test in the process, whose taps it takes and whose alert
// counts it spoils. It goes without an answer, which could start more work.
class LeftAlertsDismissal : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews()) {
            alert->setDelegate({});
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dataRoot;
    if (qEnvironmentVariableIsEmpty("QX_DATA_ROOT"))
        qputenv("QX_DATA_ROOT", dataRoot.path().toUtf8());

    // Web pages (test_webview) run the web engine offscreen: as root, and inside the tests'
    // keyring sandbox, its own process sandbox cannot start. Its GL context sharing is set up
    // at the first web view, as in the application.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    ::testing::InitGoogleTest(&argc, argv);
    // QX_TEST_TIMEOUT (seconds) comes from CTest, out of each test binary's TIMEOUT; a binary run
    // by hand (perhaps stopped in a debugger) has no bound.
    const int limit = qEnvironmentVariableIntValue("QX_TEST_TIMEOUT");
    if (limit > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new TestWatchdog(std::chrono::seconds(limit)));
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftAlertsDismissal);
    // Made as the client makes it: a test run where no display opens says so and ends.
    const auto app = ui::openApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QX"));
    QApplication::setOrganizationName(QStringLiteral("QX"));
    const int status = RUN_ALL_TESTS();
    fnd::drainBackgroundWork(std::chrono::seconds(10));
    // Process-wide services (image controller, avatar manager) outlive the application object
    // and are torn down by static destructors in no fixed order; that teardown is no part of
    // what a test checks and has crashed processes whose tests all passed. End here instead.
    dataRoot.remove();
    std::fflush(nullptr);
    std::_Exit(status);
}
