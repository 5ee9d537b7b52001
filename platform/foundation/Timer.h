#pragma once

#include "platform/foundation/Clock.h"

#include <QVariant>

#include <functional>
#include <memory>

namespace fnd {

// A one-shot or repeating timer on the shared Clock, firing on the main thread.
// The handle owns the timer: dropping the last one stops it, so an owner that keeps its timer
// as a member never hears from it after destruction (use dispatchAfter for fire-and-forget).
// A timer never keeps its target alive either: the target is held weakly, and a timer whose
// target is gone invalidates itself instead of firing.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // `target` is only watched: once it has expired the timer stops. Pass an empty weak_ptr
    // for a timer with no target.
    static std::shared_ptr<Timer> scheduled(Duration interval, bool repeats,
                                            std::weak_ptr<const void> target, Callback callback);

    template <class T>
    static std::shared_ptr<Timer> scheduled(Duration interval, bool repeats,
                                            const std::shared_ptr<T>& target,
                                            void (T::*method)(Timer&))
    {
        std::weak_ptr<T> weak = target;
        return scheduled(interval, repeats, std::weak_ptr<const void>(target),
                         [weak, method](Timer& t) {
                             if (auto strong = weak.lock())
                                 ((*strong).*method)(t);
                         });
    }

    ~Timer();

    void invalidate();
    bool isValid() const { return valid_; }
    // Fires now (as if due), keeping the schedule of a repeating timer.
    void fire();

    Duration interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    QVariant userInfo() const { return userInfo_; }
    void setUserInfo(QVariant info) { userInfo_ = std::move(info); }

private:
    Timer(Duration interval, bool repeats, std::weak_ptr<const void> target, Callback callback);
    void arm();
    void onDue();

    Duration interval_;
    bool repeats_;
    bool valid_ = true;
    bool hasTarget_;
    std::weak_ptr<const void> target_;
    Callback callback_;
    Clock::TaskId task_ = 0;
    std::shared_ptr<Clock> clock_;
    QVariant userInfo_;
};

} // namespace fnd
