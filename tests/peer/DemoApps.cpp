#include "tests/peer/DemoApps.h"

#include "tests/peer/AppsService.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/MessagesRelay.h"

namespace peer {

DemoApps::DemoApps(AppsService& apps, IMServer& im, MessagesRelay& relay, std::int32_t own, std::int32_t sender)
    : relay_(relay), own_(own), sender_(sender)
{
    apps.setIcon(QStringLiteral("plansza"), QStringLiteral("/apps/icons/tall72.png"));
    // The bridge's demo app: its openChat opens the chat with the demo contact who sends the link.
    apps.setListsBridgeApp(true);
    apps.setBridgeChatNumber(QString::number(sender));
    std::weak_ptr<int> alive = lifetime_;
    im.addLoginObserver([this, alive](IMSession& session) {
        if (!alive.lock() || !session.account() || session.account()->number != own_)
            return;
        if (linkTask_)
            fnd::Clock::shared()->cancel(linkTask_);
        linkTask_ = fnd::Clock::shared()->schedule(fnd::seconds(kLinkDelaySeconds), [this, alive] {
            if (!alive.lock())
                return;
            linkTask_ = 0;
            relay_.sendTextWithLinkFromTo(sender_, own_, linkMessage().toStdString(), link().toStdString());
        });
    });
}

DemoApps::~DemoApps()
{
    if (linkTask_)
        fnd::Clock::shared()->cancel(linkTask_);
}

QString DemoApps::link()
{
    return QStringLiteral("https://www.qx.pl/#app/") + kLinkedApp;
}

QString DemoApps::linkMessage()
{
    return QStringLiteral("Zagraj ze mną: ") + link();
}

} // namespace peer
