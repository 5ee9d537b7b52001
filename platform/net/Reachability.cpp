/*
 * Holds the process-wide reachability instance behind a mutex and posts its change notifications
 * on the main thread. A post made on another thread is queued with a weak reference, so waiting
 * for the main thread does not keep the instance alive.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/QtReachability.h"

#include <mutex>

namespace net {

namespace {

std::mutex& reachabilityMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Reachability>& reachabilitySlot()
{
    static std::shared_ptr<Reachability> instance;
    return instance;
}

void postChangeOf(const std::shared_ptr<Reachability>& reachability)
{
    fnd::Notification note;
    note.name = kNetworkReachabilityChangedNotification;
    note.object = reachability.get();
    note.payload = reachability;
    fnd::NotificationCenter::defaultCenter().post(note);
}

} // namespace

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection()
{
    std::lock_guard lock(reachabilityMutex());
    auto& slot = reachabilitySlot();
    // Creation happens under the lock, so racing first callers share one instance. An instance set
    // to null is replaced here on the next call.
    if (!slot)
        slot = std::make_shared<QtReachability>();
    return slot;
}

void Reachability::setReachabilityForInternetConnection(std::shared_ptr<Reachability> reachability)
{
    std::lock_guard lock(reachabilityMutex());
    reachabilitySlot() = std::move(reachability);
}

void Reachability::postReachabilityChanged()
{
    if (!notifierRunning_)
        return;
    std::weak_ptr<Reachability> weak = weak_from_this();
    if (fnd::isMainThread()) {
        if (auto self = weak.lock())
            postChangeOf(self);
        return;
    }
    fnd::dispatchMain([weak] {
        // The notifier may have been stopped while the block was queued, so the flag is checked
        // again.
        if (auto self = weak.lock(); self && self->notifierRunning_)
            postChangeOf(self);
    });
}

} // namespace net
