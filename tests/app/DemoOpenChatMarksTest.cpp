// The marks of the open chat against the demo while what the user sees changes under it: the
// unread mark of an answer that came while another window was in front, and what the header
// offers while the link comes and goes.
#include "tests/app/DemoChatScreenSupport.h"

#include "modules/chats/notifications/QXNotificationCenter.h"
#include "platform/ui/View.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"

#include <QApplication>

namespace app_test {
namespace {

using DemoOpenChatMarksTest = DemoChatScreenTest;

// A text to Echo, then a click into another program's window: Echo's answer comes meanwhile and
// stays unread while the user cannot see it. A click back into the client's window, with Echo's
// chat still open, reads it: its unread mark leaves the chat ("Ostatnie" counts it) and its
// notification the header.
TEST_F(DemoOpenChatMarksTest, AnAnswerThatCameWhileAnotherWindowWasInFrontIsReadWhenTheFocusComesBack)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 echo = peer::DemoServer::kEchoNumber;
    const auto chat = openChatWith(echo);
    ASSERT_TRUE(chat);
    const QUrl chatURL = QXChatsViewControllerChat::notificationURLForChat(chat);
    const auto marked = [&] {
        return chat->unreadMessagesCount() > 0 || context()->notificationCenter()->notificationWithUrl(chatURL.toString()) != nullptr;
    };
    ui::Application& application = ui::Application::sharedApplication();

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const QString text = QStringLiteral("Jestes tam %1").arg(round);
        ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
        QApplication::setActiveWindow(nullptr); // a click into another program's window
        ASSERT_EQ(application.applicationState(), ui::Application::State::Inactive);
        ASSERT_TRUE(qxtest::runUntil([&] {
            clock->advance(fnd::seconds(1));
            return !storedTexts(chat, QStringLiteral("Echo: ") + text).empty();
        })) << described(chat);
        ui::TestDriver::layout();
        EXPECT_TRUE(marked()) << "unseen while another window is in front";

        QApplication::setActiveWindow(host.get()); // a click back into the client's window
        ASSERT_EQ(application.applicationState(), ui::Application::State::Active);
        EXPECT_TRUE(qxtest::runUntil([&] {
            clock->advance(QXChatsChat::kReadRoundInterval);
            ui::TestDriver::layout();
            return !marked();
        })) << "unread " << chat->unreadMessagesCount();
    }
}

// Echo is a contact who has the account among his own: his chat offers "Zagraj". The link drops
// and the server stays away for a while, then comes back: offline the header offers nothing
// (nothing is known of Echo), never "+" (an invitation to the contacts); back online it offers
// "Zagraj" again.
TEST_F(DemoOpenChatMarksTest, OfflineAndAfterAReconnectionEchosHeaderNeverOffersToInviteHim)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 echo = peer::DemoServer::kEchoNumber;
    ASSERT_NO_FATAL_FAILURE(waitForGamesWith(echo));
    ASSERT_TRUE(openChatWith(echo));
    const auto screen = chatScreen();
    ASSERT_TRUE(screen);
    const auto offered = [&]() -> qint32 {
        return screen->viewForChatButton()->isHidden() ? qint32(QXChatsViewControllerChat::NoAction) : screen->currentChatAction();
    };
    ASSERT_TRUE(qxtest::runUntil([&] { return offered() == QXChatsViewControllerChat::StartGame; }));
    bool invitationOffered = false;
    const auto watched = [&](const std::function<bool()>& done) {
        return qxtest::runUntil([&] {
            clock->advance(fnd::seconds(1));
            invitationOffered |= offered() == QXChatsViewControllerChat::InviteContact;
            return done();
        });
    };

    demo->imServer().setReachable(false);
    for (peer::IMSession* session : demo->imServer().openSessionsOf(own().toInt()))
        session->close();
    ASSERT_TRUE(watched([&] { return !profile()->client()->isLoggedIn(); }));
    for (int second = 0; second < 5; ++second)
        watched([] { return true; });
    EXPECT_FALSE(invitationOffered) << "offline";
    EXPECT_EQ(offered(), QXChatsViewControllerChat::NoAction) << "offline nothing is known of Echo";

    demo->imServer().setReachable(true);
    ASSERT_TRUE(watched([&] { return signedInWithToken() && offered() == QXChatsViewControllerChat::StartGame; }))
        << "offered " << offered();
    for (int second = 0; second < 10; ++second)
        watched([] { return true; });
    EXPECT_FALSE(invitationOffered) << "after the reconnection";
    EXPECT_EQ(offered(), QXChatsViewControllerChat::StartGame);
}

} // namespace
} // namespace app_test
