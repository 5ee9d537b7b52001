#pragma once

#include "platform/foundation/Clock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace fnd {

// Queues in the style the system expects: one main thread (UI, models, stores, socket
// callbacks), a global background pool, and private serial queues.

bool isMainThread();

// Runs on the main thread later (after the caller returns), in the order posted.
void dispatchMain(std::function<void()> work);
// Runs on the main thread and waits for it; runs at once when called on the main thread.
void dispatchMainSync(const std::function<void()>& work);
// Runs on the global background pool.
void dispatchBackground(std::function<void()> work);
// Called on the main thread as the process ends, before the application object goes: lets
// background work still running finish (serving the main-thread calls it waits for) for at
// most `limit`, so none of it reaches Qt's application-wide objects after they are gone.
// Answers whether the pool went idle.
bool drainBackgroundWork(std::chrono::milliseconds limit);
// Runs on the main thread after `delay` on the shared Clock.
Clock::TaskId dispatchAfter(Duration delay, std::function<void()> work);

// Work items run one at a time, in order, on the background pool.
class SerialQueue {
public:
    explicit SerialQueue(QString label = {});
    ~SerialQueue(); // waits for the item running, drops those not started

    void async(std::function<void()> work);
    void sync(const std::function<void()>& work); // never call from inside the same queue
    const QString& label() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace fnd
