#pragma once

#include "platform/net/Reachability.h"

#include <QNetworkInformation>
#include <QObject>

#include <memory>

namespace net {

// Reachability from Qt's network information, backend loaded by name ("glib" first: it
// works without a desktop session; else any other available). Where no backend loads
// (a headless machine without one), the internet counts as reachable by Wi-Fi: refusing
// every request there would be worse than trying.
class QtReachability final : public Reachability {
public:
    QtReachability();
    ~QtReachability() override;

    NetworkStatus currentReachabilityStatus() const override;
    bool startNotifier() override;
    void stopNotifier() override;

    // Whether a backend is loaded (false: the reachable fallback is in force).
    bool hasBackend() const;

    // The status for what the network information says: a link that reaches beyond the
    // machine counts as mobile data (WWAN) when its transport is cellular, else as Wi-Fi.
    static NetworkStatus statusFor(QNetworkInformation::Reachability reachability,
                                   QNetworkInformation::TransportMedium transport);

private:
    std::unique_ptr<QObject> context_; // receiver of the backend's signals, on the main thread
    NetworkStatus lastStatus_ = NetworkStatus::ReachableViaWiFi;
};

} // namespace net
