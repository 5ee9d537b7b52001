/*
 * Checks how network status is reported, first through a hand-set source and then through the
 * Qt-backed one. The manual source is installed as the shared reachability, and an observer on the
 * default notification center collects the status carried by each change while the test switches
 * the notifier and the status. The Qt tests depend little on the machine: one allows for a missing
 * backend, the other feeds fixed values to the static mapping.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/ManualReachability.h"
#include "platform/net/QtReachability.h"

#include <gtest/gtest.h>

namespace reachability_test {

TEST(ReachabilityTest, ManualStatusPostsChangesWhileNotifierRuns)
{
    auto manual = std::make_shared<net::ManualReachability>();
    net::Reachability::setReachabilityForInternetConnection(manual);
    auto shared = net::Reachability::reachabilityForInternetConnection();
    ASSERT_EQ(shared, manual);

    std::vector<net::NetworkStatus> seen;
    fnd::ObserverRegistration observer(
        fnd::NotificationCenter::defaultCenter(),
        fnd::NotificationCenter::defaultCenter().addObserver(
            net::kNetworkReachabilityChangedNotification, nullptr, [&](const fnd::Notification& note) {
                // The cast throws unless the payload holds exactly a shared_ptr to the base type,
                // so a poster must not put a shared_ptr to the derived class in it.
                auto r = std::any_cast<std::shared_ptr<net::Reachability>>(note.payload);
                EXPECT_EQ(note.object, r.get());
                seen.push_back(r->currentReachabilityStatus());
            }));

    struct Step {
        bool notifier;
        net::NetworkStatus status;
        bool posts;
    };
    const std::vector<Step> steps = {
        {false, net::NetworkStatus::NotReachable, false}, // notifier not started
        {true, net::NetworkStatus::ReachableViaWWAN, true},
        {true, net::NetworkStatus::ReachableViaWWAN, false}, // no change
        {true, net::NetworkStatus::ReachableViaWiFi, true},
        {false, net::NetworkStatus::NotReachable, false}, // stopped
    };
    for (const Step& step : steps) {
        step.notifier ? (void)manual->startNotifier() : manual->stopNotifier();
        // Counted after the notifier is switched, so only posts made by setStatus are measured. No
        // event loop runs before the check below, so the observer has to be called within
        // setStatus itself.
        const std::size_t before = seen.size();
        manual->setStatus(step.status);
        EXPECT_EQ(manual->currentReachabilityStatus(), step.status);
        EXPECT_EQ(seen.size(), before + (step.posts ? 1 : 0));
        if (step.posts) {
            EXPECT_EQ(seen.back(), step.status);
        }
    }
    // The shared reachability outlives this test, so it is reset to keep later tests from getting
    // the manual one.
    net::Reachability::setReachabilityForInternetConnection(nullptr);
}

TEST(ReachabilityTest, QtReachabilityWithoutBackendCountsAsReachable)
{
    net::QtReachability reachability;
    EXPECT_TRUE(reachability.startNotifier());
    if (!reachability.hasBackend()) {
        EXPECT_EQ(reachability.currentReachabilityStatus(), net::NetworkStatus::ReachableViaWiFi);
    }
    reachability.stopNotifier();
}

TEST(ReachabilityTest, ACellularLinkIsMobileDataAndOnlyALinkBeyondTheMachineCounts)
{
    using R = QNetworkInformation::Reachability;
    using T = QNetworkInformation::TransportMedium;
    struct Case {
        R reachability;
        T transport;
        net::NetworkStatus status;
    };
    // Reachability is judged before the medium: Local and Disconnected give NotReachable even over
    // Cellular, while Unknown over Cellular still counts. Among the reachable rows only Cellular
    // gives WWAN; Ethernet and an unknown medium are treated as WiFi.
    const Case cases[] = {
        {R::Online, T::Cellular, net::NetworkStatus::ReachableViaWWAN},
        {R::Site, T::Cellular, net::NetworkStatus::ReachableViaWWAN},
        {R::Unknown, T::Cellular, net::NetworkStatus::ReachableViaWWAN},
        {R::Online, T::WiFi, net::NetworkStatus::ReachableViaWiFi},
        {R::Online, T::Ethernet, net::NetworkStatus::ReachableViaWiFi},
        {R::Online, T::Unknown, net::NetworkStatus::ReachableViaWiFi},
        {R::Local, T::Cellular, net::NetworkStatus::NotReachable},
        {R::Disconnected, T::Cellular, net::NetworkStatus::NotReachable},
        {R::Disconnected, T::WiFi, net::NetworkStatus::NotReachable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::QtReachability::statusFor(c.reachability, c.transport), c.status)
            << int(c.reachability) << " over " << int(c.transport);
}

} // namespace reachability_test
