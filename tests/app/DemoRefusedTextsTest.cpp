// A text the demo cannot keep (its disk full) is refused on the connection at once, and the chat
// marks it not delivered then, with the clock standing: no wait for an acknowledgement that never
// comes, no dropped connection. An answer of Echo's to a text the demo kept comes once the demo
// can keep the answer.
#include "tests/app/DemoChatScreenSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TestDriver.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/IMServer.h"
#include "tests/support/EventLoop.h"

#include <QString>

namespace app_test {
namespace {

using DemoRefusedTextsTest = DemoChatScreenTest;

TEST_F(DemoRefusedTextsTest, ATextTheDemoCannotKeepIsMarkedNotDeliveredAtOnceOnTheSameConnection)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const auto chat = openChatWith(peer::DemoServer::kEchoNumber);
    ASSERT_TRUE(chat);
    const auto sessions = demo->imServer().openSessionsOf(own().toInt());
    const QString text = QStringLiteral("Dysk pelny");

    ASSERT_NO_FATAL_FAILURE(blockWrites(true));
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto texts = storedTexts(chat, text);
        return texts.size() == 1 && texts.front()->isUndelivered();
    })) << described(chat);
    EXPECT_FALSE(storedTexts(chat, text).front()->acked());
    EXPECT_EQ(demo->imServer().openSessionsOf(own().toInt()), sessions) << "the connection stays";
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr) << "no access error is said: there is none";
    EXPECT_FALSE(archived(peer::DemoServer::kEchoNumber, text));
}

TEST_F(DemoRefusedTextsTest, EchoAnswersAKeptTextOnceItCanKeepTheAnswer)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const auto chat = openChatWith(peer::DemoServer::kEchoNumber);
    ASSERT_TRUE(chat);
    const QString text = QStringLiteral("Zaraz dysk sie zapelni");
    const QString answer = QStringLiteral("Echo: ") + text;
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto texts = storedTexts(chat, text);
        return texts.size() == 1 && texts.front()->acked();
    })) << described(chat);

    // The disk fills before Echo's answer is due, and has room again a while later.
    ASSERT_NO_FATAL_FAILURE(blockWrites(true));
    clock->advance(fnd::seconds(1));
    qxtest::drainEvents();
    EXPECT_TRUE(storedTexts(chat, answer).empty());
    ASSERT_NO_FATAL_FAILURE(blockWrites(false));
    clock->advance(fnd::seconds(peer::DemoServer::kEchoRetrySeconds));
    ASSERT_TRUE(qxtest::runUntil([&] { return storedTexts(chat, answer).size() == 1; })) << described(chat);
    EXPECT_TRUE(archived(peer::DemoServer::kEchoNumber, answer));
}

} // namespace
} // namespace app_test
