// The marks of the open chat against the demo while what the user sees changes under it: the
// unread mark of a text that came, or a chat that came on screen, while another window was in
// front, and what the header offers while the link comes and goes.
#include "tests/app/DemoChatScreenSupport.h"

#include "modules/chats/notifications/QXNotificationCenter.h"
#include "platform/ui/View.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/MessagesRelay.h"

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

// A chat that comes on screen while another window is in front leaves what it shows unread: a
// link from another program opens it there, or its slide in ends only after the user clicked
// away. The click back into the client's window reads it.
TEST_F(DemoOpenChatMarksTest, AChatThatComesOnScreenWhileAnotherWindowIsInFrontIsReadOnlyWhenTheFocusComesBack)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_TRUE(recentList());
    const qint64 echo = peer::DemoServer::kEchoNumber;
    const QString chatURL = QXChatsCaller::caller()->activeChatURLWithInterlocutors({QString::number(echo)}).toString();
    const auto center = context()->notificationCenter();
    struct Case {
        const char* how;
        bool openedBeforeTheClickAway; // the slide starts while the window is in front
    };
    const Case cases[] = {
        {"opened by a link while another window is in front", false},
        {"its slide ends after the click away", true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string text = "Halo " + std::to_string(++round);
        if (c.openedBeforeTheClickAway)
            QXChatsCaller::caller()->activeChatWithInterlocutor(echo);
        QApplication::setActiveWindow(nullptr); // a click into another program's window
        ASSERT_EQ(ui::Application::sharedApplication().applicationState(), ui::Application::State::Inactive);
        demo->relay().sendTextFromTo(std::int32_t(echo), own().toInt(), text);
        // Received on the real connection, with the clock standing: the slide is still under way.
        ASSERT_TRUE(qxtest::runUntil([&] { return center->notificationWithUrl(chatURL) != nullptr; }));
        if (!c.openedBeforeTheClickAway)
            QXChatsCaller::caller()->activeChatWithInterlocutor(echo);
        clock->advance(fnd::seconds(2));
        ui::TestDriver::layout();
        const auto chat = openedChat(QStringLiteral("p") + QString::number(echo));
        ASSERT_TRUE(chat && chatScreen() && chatScreen()->isViewVisible());
        EXPECT_GT(chat->unreadMessagesCount(), 0) << "read on a screen the user does not see";
        EXPECT_NE(center->notificationWithUrl(chatURL), nullptr);

        QApplication::setActiveWindow(host.get()); // a click back into the client's window
        EXPECT_TRUE(qxtest::runUntil([&] {
            clock->advance(QXChatsChat::kReadRoundInterval);
            ui::TestDriver::layout();
            return chat->unreadMessagesCount() == 0 && center->notificationWithUrl(chatURL) == nullptr;
        })) << "unread " << chat->unreadMessagesCount();
        // Back to "Ostatnie" for the next case.
        ASSERT_NO_FATAL_FAILURE(leaveChat());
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
