#pragma once

#include "platform/net/Reachability.h"

namespace net {

// A Reachability whose status is set by hand (tests; put in place with
// Reachability::setReachabilityForInternetConnection). Reachable by Wi-Fi at first.
class ManualReachability final : public Reachability {
public:
    explicit ManualReachability(NetworkStatus status = NetworkStatus::ReachableViaWiFi) : status_(status) {}

    NetworkStatus currentReachabilityStatus() const override { return status_; }
    bool startNotifier() override;
    void stopNotifier() override;

    // Posts the change notification (synchronously when called on the main thread) when
    // the status differs and the notifier runs.
    void setStatus(NetworkStatus status);

private:
    NetworkStatus status_;
};

} // namespace net
