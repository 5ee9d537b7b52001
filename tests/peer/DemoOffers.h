#pragma once

#include <QSet>
#include <QString>

#include <functional>

namespace peer {

class DemoState;

// The demo's offers: the questions that come up on the user's screen (a folder shared with the
// account) and a contact's link to a demo application. Each is raised once per data root; a
// question never while the day's login ad may be on screen, where it would come up over it or
// under a finger meant for it.
class DemoOffers {
public:
    // `state` keeps what was raised from one run on the same data root to the next.
    // `screenBusy` tells whether the screen is taken now.
    DemoOffers(DemoState& state, std::function<bool()> screenBusy);

    bool wasRaised(const QString& offer) const { return raised_.contains(offer); }
    void noteRaised(const QString& offer);
    bool screenBusy() const { return screenBusy_ && screenBusy_(); }

private:
    DemoState& state_;
    QSet<QString> raised_;
    std::function<bool()> screenBusy_;
};

} // namespace peer
