#pragma once

#include <memory>
#include <utility>

// One entry of a fan-out list: stands for one observer without keeping it alive and hands on
// to it the events sent through the entry. QXMulticastDelegate keeps its observers in these;
// any other fan-out list of a delegate protocol uses the same entry and the same add rule
// (an observer is in a list at most once, compared by identity).
template <class Delegate>
class QXMulticastDelegateProxy {
public:
    QXMulticastDelegateProxy() = default;
    explicit QXMulticastDelegateProxy(const std::shared_ptr<Delegate>& observer) { setProxyObject(observer); }

    // The observer while it exists; null once it is gone (or when none was set).
    std::shared_ptr<Delegate> proxyObject() const { return observer_.lock(); }
    void setProxyObject(const std::shared_ptr<Delegate>& observer)
    {
        observer_ = observer;
        identity_ = observer.get();
    }

    // Whether the entry stands for this observer. An observer that is gone matches nothing:
    // its address may already belong to a new object.
    bool standsFor(const Delegate* observer) const
    {
        return observer && identity_ == observer && !observer_.expired();
    }
    bool isGone() const { return observer_.expired(); }

    // Hands one event on to the observer, with the arguments unchanged (never moved from);
    // nothing happens when the observer is gone. False when it was not delivered.
    template <class... Params, class... Args>
    bool invoke(void (Delegate::*operation)(Params...), Args&&... arguments) const
    {
        const auto observer = observer_.lock();
        if (!observer)
            return false;
        ((*observer).*operation)(arguments...);
        return true;
    }

private:
    std::weak_ptr<Delegate> observer_;
    // What the observer is compared by; meaningful only while `observer_` has not expired.
    const Delegate* identity_ = nullptr;
};
