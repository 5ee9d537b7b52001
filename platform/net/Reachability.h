#pragma once

#include <QString>

#include <memory>

namespace net {

enum class NetworkStatus : int {
    NotReachable = 0,
    ReachableViaWiFi = 1,
    ReachableViaWWAN = 2,
};

// Posted on fnd::NotificationCenter::defaultCenter() on the main thread, with the
// Reachability whose status changed as the notification's object and, as its payload, a
// std::shared_ptr<net::Reachability> to it.
inline const QString kNetworkReachabilityChangedNotification =
    QStringLiteral("kNetworkReachabilityChangedNotification");

// How the machine reaches the internet now. The process has one shared instance; tests put
// a ManualReachability in its place and set its status.
class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    virtual ~Reachability() = default;

    virtual NetworkStatus currentReachabilityStatus() const = 0;
    // Whether a connection must first be brought up (on demand) before traffic flows.
    virtual bool connectionRequired() const { return false; }
    // Starts (and stops) posting kNetworkReachabilityChangedNotification.
    virtual bool startNotifier() = 0;
    virtual void stopNotifier() = 0;

    // The internet connection's reachability; made on first use (a QtReachability).
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    static void setReachabilityForInternetConnection(std::shared_ptr<Reachability> reachability);

protected:
    // Posts the change notification (on the main thread) when the notifier runs.
    void postReachabilityChanged();
    bool isNotifierRunning() const { return notifierRunning_; }
    void setNotifierRunning(bool running) { notifierRunning_ = running; }

private:
    bool notifierRunning_ = false;
};

} // namespace net
