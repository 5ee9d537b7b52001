// Requests given while no connection is logged in: held for the login the client is working
// towards and written after it, in order; dropped, and heard so, when no such login will come.
#include "tests/protocol/ClientTestSupport.h"

#include "protocol/QXNetwork.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/support/ClockedWait.h"

#include <gtest/gtest.h>

namespace client_test {
namespace {

class ClientHeldRequests : public ClientSession {
protected:
    bool logIn()
    {
        signIn();
        return waitFor(QStringLiteral("didLogin 12345"));
    }
    // The link drops under a logged-in session; the client is on its way back.
    void loseTheLink()
    {
        const int before = recorder->countOf(QStringLiteral("failure"));
        lastSession().close();
        ASSERT_TRUE(qxtest::runUntil([&] { return recorder->countOf(QStringLiteral("failure")) > before; })) << journal();
        ASSERT_TRUE(client->isReconnecting()) << journal();
    }
    qsizetype framesOfType(peer::IMSession& session, std::uint32_t type) { return session.receivedOfType(type).size(); }
};

TEST_F(ClientHeldRequests, ARequestGivenOnTheWayBackGoesOutAfterTheLoginInOrder)
{
    ASSERT_TRUE(logIn());
    ASSERT_NO_FATAL_FAILURE(loseTheLink());
    peer::IMSession* const lost = &lastSession();
    const qint32 create = client->sendConferenceCreateWithConferenceProperties({});
    const qint32 invite = client->sendConferenceInviteUsersWithPrivileges(77, {{QStringLiteral("4242"), 30}});
    settle();
    EXPECT_EQ(framesOfType(*lost, QXNetwork::kPacketConferenceCreate), 0);

    clock->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval));
    ASSERT_TRUE(waitFor(QStringLiteral("didLogin 12345"), 2)) << journal();
    peer::IMSession& back = lastSession();
    ASSERT_TRUE(qxtest::runUntil([&] { return framesOfType(back, QXNetwork::kPacketConferenceInvite) == 1; }));
    EXPECT_EQ(framesOfType(back, QXNetwork::kPacketConferenceCreate), 1);
    std::vector<std::uint32_t> order;
    for (const peer::IMFrame& frame : back.received())
        if (frame.type == QXNetwork::kPacketConferenceCreate || frame.type == QXNetwork::kPacketConferenceInvite)
            order.push_back(frame.type);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{QXNetwork::kPacketConferenceCreate, QXNetwork::kPacketConferenceInvite}));
    settle();
    EXPECT_FALSE(recorder->has(QStringLiteral("dropped %1").arg(create))) << journal();
    EXPECT_FALSE(recorder->has(QStringLiteral("dropped %1").arg(invite))) << journal();
}

// No login will come: the session is ended (a logout) while the request waits, or there is no
// session to come back at all. The caller hears its request dropped, once, and a later login
// writes nothing of it.
TEST_F(ClientHeldRequests, ARequestNoLoginWillTakeIsHeardDropped)
{
    const qint32 signedOut = client->sendConferenceCreateWithConferenceProperties({});
    ASSERT_TRUE(waitFor(QStringLiteral("dropped %1").arg(signedOut))) << journal();

    ASSERT_TRUE(logIn());
    ASSERT_NO_FATAL_FAILURE(loseTheLink());
    const qint32 held = client->sendConferenceCreateWithConferenceProperties({});
    settle();
    EXPECT_FALSE(recorder->has(QStringLiteral("dropped %1").arg(held))) << "held while the client comes back";
    client->logout();
    ASSERT_TRUE(waitFor(QStringLiteral("dropped %1").arg(held))) << journal();

    ASSERT_TRUE(logIn());
    settle();
    EXPECT_EQ(framesOfType(lastSession(), QXNetwork::kPacketConferenceCreate), 0) << "the ended session's request went out";
    EXPECT_EQ(recorder->countOf(QStringLiteral("dropped %1").arg(held)), 1);
}

} // namespace
} // namespace client_test
