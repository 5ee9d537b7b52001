#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"

#include <memory>

// Follows the internet connection's reachability: on creation it starts the connection's
// change notifier and reads the state once, then reads it again at every change
// (kNetworkReachabilityChangedNotification on the default centre). It only keeps what it
// read; owners ask it. Used on the main thread.
class QXReachabilityListener {
public:
    QXReachabilityListener();
    ~QXReachabilityListener();
    QXReachabilityListener(const QXReachabilityListener&) = delete;
    QXReachabilityListener& operator=(const QXReachabilityListener&) = delete;

    const std::shared_ptr<net::Reachability>& netReachability() const { return netReachability_; }
    // The state handled last.
    net::NetworkStatus status() const { return status_; }
    bool connectionRequired() const { return connectionRequired_; }

    // A change notification: the state of the notification's reachability object.
    void reachabilityChanged(const fnd::Notification& notification);
    void handleReachability(const net::Reachability& reachability);

private:
    std::shared_ptr<net::Reachability> netReachability_;
    fnd::NotificationCenter::Token observation_ = 0;
    net::NetworkStatus status_ = net::NetworkStatus::NotReachable;
    bool connectionRequired_ = false;
};
