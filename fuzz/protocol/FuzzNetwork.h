#pragma once

// What every protocol fuzz target sets up once: quiet logs (dropped bodies are logged) and a
// manual clock, so the timers a connection starts never fire on their own.
#include "platform/foundation/Clock.h"
#include "protocol/QXNetwork.h"
#include "tests/protocol/RecordingNetworkDelegate.h"

#include <QLoggingCategory>

#include <memory>

namespace fuzz_protocol {

inline void setUpOnce()
{
    static const bool done = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qx.*=false"));
        static fnd::ScopedManualClock clock;
        return true;
    }();
    (void)done;
}

// A connection with no socket, fed from memory, reporting to a recording delegate.
struct FuzzNetwork {
    std::shared_ptr<protocol_test::RecordingNetworkDelegate> delegate =
        std::make_shared<protocol_test::RecordingNetworkDelegate>();
    std::shared_ptr<QXNetwork> network = std::make_shared<QXNetwork>(delegate);

    FuzzNetwork()
    {
        network->setQxNumber(12345);
        network->setQxPassword(QStringLiteral("secret"));
    }
};

} // namespace fuzz_protocol
