// Status words of listed contacts as the loopback IM server sends them reach the client's
// observers as a code and its flags.
#include "tests/peer/MessagesRelay.h"
#include "tests/protocol/ClientTestSupport.h"
#include "tests/protocol/MessagesTestSupport.h"

namespace client_test {
namespace {

using StatusWordsEndToEnd = ClientSession;

TEST_F(StatusWordsEndToEnd, CodesAreRemappedAndBitsAboveTheFlagsDropped)
{
    peer::MessagesRelay relay(*server);
    signIn();
    ASSERT_TRUE(waitFor(QStringLiteral("didLogin 12345"))) << journal();
    client->sendContactListNotification(messages_test::contacts({{777, 3}}));
    ASSERT_TRUE(waitFor(QStringLiteral("contactList"))) << journal();

    struct Case {
        std::uint32_t word;
        QString heard;
    };
    const Case cases[] = {
        {0x4020, "status 4 0x4000 opis 262144 777"},      // advertising with description
        {0xABCD4104, "status 4 0x4100 opis 262144 777"},  // bits 16 to 31 dropped
        {0x19, "status 2 0x0 opis 262144 777"},           // advertising
        {0x22, "status 34 0x0 opis 262144 777"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard.toStdString());
        relay.setStandInPresence(777, {c.word, 0x40000, QByteArray("opis")});
        EXPECT_TRUE(waitFor(c.heard)) << journal();
    }
}

} // namespace
} // namespace client_test
