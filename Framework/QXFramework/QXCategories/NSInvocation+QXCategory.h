#pragma once

#include <QThread>

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>

// A call made ready in advance (target, operation and arguments bound), run later or elsewhere.
using QXInvocation = std::function<void()>;

// Runs the invocation on the main thread after `seconds` on the shared clock.
void invokeAfterDelay(const QXInvocation& invocation, double seconds);
// Runs it on the main thread, waiting for it or not (at once when already there and waiting).
void invokeOnMainThreadWaitUntilDone(const QXInvocation& invocation, bool wait);
// Runs it on `thread`'s event loop, waiting for it or not (at once when already there and
// waiting). The thread must run an event loop.
void invokeOnThreadWaitUntilDone(const QXInvocation& invocation, QThread* thread, bool wait);

// The target's operation with the given arguments; the invocation keeps the target and its
// arguments alive until it is dropped.
template <class T, class... Params, class... Args>
QXInvocation invocationWithTargetSelectorObjects(const std::shared_ptr<T>& target, void (T::*selector)(Params...),
                                                 Args&&... objects)
{
    static_assert(sizeof...(Params) == sizeof...(Args), "one object per argument");
    return [target, selector, arguments = std::make_tuple(std::decay_t<Params>(std::forward<Args>(objects))...)] {
        std::apply([&](const auto&... values) { ((*target).*selector)(values...); }, arguments);
    };
}

template <class T>
QXInvocation invocationWithTargetSelector(const std::shared_ptr<T>& target, void (T::*selector)())
{
    return [target, selector] { ((*target).*selector)(); };
}
