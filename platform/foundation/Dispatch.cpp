#include "platform/foundation/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <future>

namespace fnd {

namespace {

// Work on the background pool may block on other background work (a serial queue's sync, a
// bounded wait). With only as many threads as cores such waits can hold every thread and
// starve the work they wait for, so the pool grows, like the system's global queues, up to a
// generous limit. Never destroyed: items may still be running while the process exits.
QThreadPool& backgroundPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(64, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}

} // namespace

bool isMainThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void dispatchMain(std::function<void()> work)
{
    // Posted events to one receiver are delivered in the order posted.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void dispatchMainSync(const std::function<void()>& work)
{
    if (isMainThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&work] { work(); },
                              Qt::BlockingQueuedConnection);
}

void dispatchBackground(std::function<void()> work)
{
    backgroundPool().start(std::move(work));
}

bool drainBackgroundWork(std::chrono::milliseconds limit)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Short waits between rounds of main-thread events: background items may be blocked on
    // a synchronous call to the main thread.
    while (!backgroundPool().waitForDone(10)) {
        if (elapsed.elapsed() >= limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

Clock::TaskId dispatchAfter(Duration delay, std::function<void()> work)
{
    return Clock::shared()->schedule(delay, std::move(work));
}

struct SerialQueue::State {
    QString label;
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> items;
    bool running = false;
    bool closed = false;

    static void drain(const std::shared_ptr<State>& state)
    {
        for (;;) {
            std::function<void()> item;
            {
                std::lock_guard lock(state->mutex);
                if (state->items.empty() || state->closed) {
                    state->items.clear();
                    state->running = false;
                    state->idle.notify_all();
                    return;
                }
                item = std::move(state->items.front());
                state->items.pop_front();
            }
            item();
        }
    }
};

SerialQueue::SerialQueue(QString label) : state_(std::make_shared<State>())
{
    state_->label = std::move(label);
}

SerialQueue::~SerialQueue()
{
    std::unique_lock lock(state_->mutex);
    state_->closed = true;
    state_->idle.wait(lock, [this] { return !state_->running; });
}

void SerialQueue::async(std::function<void()> work)
{
    bool start = false;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closed)
            return;
        state_->items.push_back(std::move(work));
        start = !std::exchange(state_->running, true);
    }
    if (start) {
        auto state = state_;
        backgroundPool().start([state] { State::drain(state); });
    }
}

void SerialQueue::sync(const std::function<void()>& work)
{
    std::promise<void> done;
    auto finished = done.get_future();
    async([&work, &done] {
        work();
        done.set_value();
    });
    finished.wait();
}

const QString& SerialQueue::label() const
{
    return state_->label;
}

} // namespace fnd
