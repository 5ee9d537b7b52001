/*
 * Caches the reachability status and the connection-required flag. The constructor and each change
 * notification go through handleReachability, which writes both.
 */
#include "Framework/QXFramework/QXReachabilityListener/QXReachabilityListener.h"

QXReachabilityListener::QXReachabilityListener()
{
    // Observes before the notifier starts, so no change falls between the two. The handler
    // captures a bare this, which is why the destructor must remove it.
    observation_ = fnd::NotificationCenter::defaultCenter().addObserver(
        net::kNetworkReachabilityChangedNotification, nullptr,
        [this](const fnd::Notification& notification) { reachabilityChanged(notification); });
    netReachability_ = net::Reachability::reachabilityForInternetConnection();
    // Without a reachability object the status stays NotReachable until a notification brings one.
    if (!netReachability_)
        return;
    netReachability_->startNotifier();
    handleReachability(*netReachability_);
}

QXReachabilityListener::~QXReachabilityListener()
{
    // The reachability object is shared with the session client: its notifier keeps running.
    fnd::NotificationCenter::defaultCenter().removeObserver(observation_);
}

void QXReachabilityListener::reachabilityChanged(const fnd::Notification& notification)
{
    // The pointer form of any_cast gives null for a payload of another type instead of throwing.
    if (const auto* changed = std::any_cast<std::shared_ptr<net::Reachability>>(&notification.payload); changed && *changed)
        handleReachability(**changed);
}

void QXReachabilityListener::handleReachability(const net::Reachability& reachability)
{
    status_ = reachability.currentReachabilityStatus();
    connectionRequired_ = reachability.connectionRequired();
}
