// A server event whose handler has a write still to do is acknowledged only once that write is
// done, on the connection that brought it: given up, or finished after that connection ended,
// it is left for the server to offer again. Seen from the loopback server.
#include "protocol/QXServerEventHold.h"
#include "protocol/wire/WireCodec.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/protocol/MessagesTestSupport.h"

#include <functional>
#include <vector>

namespace messages_test {
namespace {

// Takes `holdsPerEvent` holds on every server event it is told of.
class HoldingDelegate : public protocol_test::RecordingNetworkDelegate {
public:
    int holdsPerEvent = 0;
    std::vector<QXServerEventHold> holds;

    void networkDidReceiveGenericEventDataWithType(QXNetwork& network, const QByteArray& data, const QString& type) override
    {
        RecordingNetworkDelegate::networkDidReceiveGenericEventDataWithType(network, data, type);
        for (int i = 0; i < holdsPerEvent; ++i)
            holds.push_back(network.holdServerEventBeingDelivered());
    }
};

class ServerEventReceipt : public LoggedInNetwork {
protected:
    void SetUp() override
    {
        LoggedInNetwork::SetUp();
        network->setDelegate(holder);
    }
    // The event acknowledgements ("6:seq") the session got.
    static QStringList eventAcks(const peer::IMSession& on)
    {
        QStringList acks;
        for (const peer::IMFrame& frame : on.receivedOfType(134))
            if (const auto ack = wire::parse<CliAck>(frame.body); ack && ack->acktype() == QXNetwork::kAckServerEvent)
                acks << QStringLiteral("%1:%2").arg(ack->acktype()).arg(ack->seq());
        return acks;
    }
    // The network has lost its connection and signed in again on a new one.
    void reconnect()
    {
        holder->events.clear();
        session().close();
        ASSERT_TRUE(qxtest::runUntil([&] { return holder->has(QStringLiteral("didDisconnect")); }));
        network->connectToServer(balancer.baseURL());
        ASSERT_TRUE(qxtest::runUntil([&] { return holder->has(QStringLiteral("didLogin 12345")); }));
    }

    std::shared_ptr<HoldingDelegate> holder = std::make_shared<HoldingDelegate>();
};

TEST_F(ServerEventReceipt, TheAcknowledgementWaitsForEveryHoldAndGoesOnlyOnItsConnection)
{
    struct Case {
        const char* name;
        int holds;
        std::function<void()> between;                      // after the event, before the holds end
        bool finished;                                     // each hold finished, else given up
        bool acknowledged;
    };
    const Case cases[] = {
        {"no hold", 0, nullptr, true, true},
        {"one hold, finished", 1, nullptr, true, true},
        {"two holds, finished", 2, nullptr, true, true},
        {"one hold, given up", 1, nullptr, false, false},
        {"finished after its connection was replaced", 1, [this] { reconnect(); }, true, false},
    };
    std::uint32_t event = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer::IMSession& on = session();
        const std::size_t serverSessions = server->sessions().size();
        holder->holdsPerEvent = c.holds;
        const std::uint32_t seq = server->serverNotices().sendEvent(on, 0, QByteArray::number(++event), QStringLiteral("edisc/x"));
        ASSERT_TRUE(qxtest::runUntil([&] { return holder->has(QStringLiteral("genericEvent edisc/x")); }));
        holder->events.clear();
        settle();
        const QString ack = QStringLiteral("6:%1").arg(seq);
        // Held, nothing goes out however long the handler takes.
        EXPECT_EQ(eventAcks(on).contains(ack), c.holds == 0);
        if (c.between) {
            ASSERT_NO_FATAL_FAILURE(c.between());
        }
        for (std::size_t i = 0; i < holder->holds.size(); ++i) {
            if (c.finished)
                holder->holds[i].finish();
            // Until the last one, still nothing.
            if (i + 1 < holder->holds.size()) {
                settle();
                EXPECT_FALSE(eventAcks(on).contains(ack));
            }
        }
        holder->holds.clear();
        settle();
        EXPECT_EQ(eventAcks(on).count(ack), c.acknowledged ? 1 : 0);
        for (std::size_t i = serverSessions; i < server->sessions().size(); ++i)
            EXPECT_FALSE(eventAcks(*server->session(i)).contains(ack));
    }
}

} // namespace
} // namespace messages_test
