#pragma once

#include "platform/foundation/Clock.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace peer {

class AppsService;
class DemoOffers;
class IMServer;
class MessagesRelay;

// The demo account's web applications: the service's two games with their icons (the service
// keeps ratings, reports and deletions for the run; the broken app and the bridge's app
// "Mostek" are fixtures a test lists itself, the bridge's openChat naming the demo contact
// below), and, a minute after a sign-in of the account, a demo contact's chat message with a
// link to a demo application: once per data root, as the demo's other offers.
// Timers run on fnd::Clock.
class DemoApps {
public:
    static constexpr double kLinkDelaySeconds = 60.0;
    // The link's marker as the client recognises it, then the application's short name.
    static inline const QString kLinkedApp = QStringLiteral("gra");

    // The offer of the link is kept in `offers`.
    DemoApps(AppsService& apps, IMServer& im, MessagesRelay& relay, DemoOffers& offers, std::int32_t own, std::int32_t sender);
    ~DemoApps();
    DemoApps(const DemoApps&) = delete;
    DemoApps& operator=(const DemoApps&) = delete;

    // The message the contact sends, and the link in it.
    static QString linkMessage();
    static QString link();

private:
    MessagesRelay& relay_;
    DemoOffers& offers_;
    std::int32_t own_;
    std::int32_t sender_;
    fnd::Clock::TaskId linkTask_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace peer
