// Signing out and in again within one run, against the demo: the sign-out keeps the chats as a
// restart does, and a chat opened afterwards shows its texts, merged with the archive's page, at
// once, without a pull, also after a restart.
#include "tests/app/DemoChatScreenSupport.h"

#include "accounts/QXProfile.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/list/QXChatsMessagesTableViewDataSource.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/recent/QXRecentViewControllerIndex.h"
#include "tests/peer/ArchiveService.h"
#include "tests/peer/DemoServer.h"

namespace app_test {
namespace {

using DemoSignInAgainChatsTest = DemoChatScreenTest;

TEST_F(DemoSignInAgainChatsTest, AChatOpenedAfterSigningInAgainShowsItsTexts)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 ania = demo->people()[1].number;
    const QString text = QStringLiteral("Hej Ania");
    auto chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
    ASSERT_TRUE(qxtest::runUntil([&] { return storedTexts(chat, text).size() == 1 && storedTexts(chat, text).front()->acked(); }));
    ASSERT_NO_FATAL_FAILURE(leaveChat());

    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    // The chat kept its text through the sign-out; the archive's page brings the history before
    // it once the new session asks.
    EXPECT_TRUE(qxtest::runUntil([&] { return rowsOnPage(text) == 1 && chat->messagesCount() > 1; }))
        << "with the history before it: " << described(chat);
    EXPECT_EQ(storedTexts(chat, text).size(), 1u);
    const qsizetype shown = chat->messagesCount();

    // Kept in the store as after any fetch: the next run shows the same at once.
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    host.reset();
    ASSERT_NO_FATAL_FAILURE(restartBoth());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    EXPECT_EQ(rowsOnPage(text), 1) << described(chat);
    EXPECT_EQ(chat->messagesCount(), shown);
}

// The page's request for the archive's latest page is still unanswered when the user signs out:
// the session takes it along, and the page that keeps the chat asks again in the next session.
TEST_F(DemoSignInAgainChatsTest, AChatWhosePageWasStillAskedForAtTheSignOutShowsItsTextsAfterSigningInAgain)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 ania = demo->people()[1].number;
    const auto page = [&] {
        const auto screen = chatScreen();
        return screen ? screen->currChatView() : nullptr;
    };
    demo->archive().setFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::Stalled);
    auto chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->archive().fixture().stalledAnswers() == 1; }));
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    demo->archive().fixture().releaseStalled();

    chat = openChatWith(ania);
    ASSERT_TRUE(chat);
    EXPECT_TRUE(qxtest::runUntil([&] { return chat->messagesCount() > 1; })) << "history: " << described(chat);
    EXPECT_TRUE(qxtest::runUntil([&] { return page() && !page()->isForcedToReload(); }));
}

// Echo's answer to a text is still on its way while the user writes the next one: the answer is
// older on the server's clock, so the chat shows it in its place, as the archive does after the
// next sign-in, and the conversation keeps the time of its newest text in "Ostatnie" and in the
// archive, before and after signing in again.
TEST_F(DemoSignInAgainChatsTest, AnAnswerThatCrossedTheNextTextStandsInItsPlaceAndTheTimeStays)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 echo = peer::DemoServer::kEchoNumber;
    const QStringList inOrder{QStringLiteral("raz"), QStringLiteral("Echo: raz"), QStringLiteral("dwa"), QStringLiteral("Echo: dwa")};
    const auto pageBodies = [&] {
        QStringList bodies;
        const auto screen = chatScreen();
        const auto page = screen ? screen->currChatView() : nullptr;
        if (const auto list = page ? page->dataSource() : nullptr)
            for (const auto& m : list->messages())
                if (inOrder.contains(m->body()))
                    bodies << m->body();
        return bodies;
    };
    const auto storedBodies = [&](const std::shared_ptr<QXChatsChat>& chat) {
        QStringList bodies;
        for (const auto& m : chat->messagesByOrder())
            if (inOrder.contains(m->body()))
                bodies << m->body();
        return bodies;
    };
    const QString conversation = QStringLiteral("p%1").arg(echo);
    const auto rowTime = [&] {
        const auto list = recentList();
        if (list)
            for (const auto& chat : list->latestChats())
                if (chat->conversationKey() == conversation)
                    return list->shownTimeOf(*chat);
        return QDateTime();
    };

    auto chat = openChatWith(echo);
    ASSERT_TRUE(chat);
    ASSERT_NO_FATAL_FAILURE(typeAndSend(QStringLiteral("raz")));
    ASSERT_TRUE(qxtest::runUntil([&] { return archived(echo, QStringLiteral("raz")); }));
    // Echo answers a second later; the answer reaches the client only once its events run,
    // after the next text is written.
    clock->advance(fnd::seconds(5.0));
    ASSERT_TRUE(archived(echo, QStringLiteral("Echo: raz")));
    ASSERT_NO_FATAL_FAILURE(typeAndSend(QStringLiteral("dwa")));
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto texts = storedTexts(chat, QStringLiteral("dwa"));
        return storedTexts(chat, QStringLiteral("Echo: raz")).size() == 1 && texts.size() == 1 && texts.front()->acked();
    })) << described(chat);
    EXPECT_EQ(storedBodies(chat), inOrder.mid(0, 3));
    EXPECT_EQ(pageBodies(), inOrder.mid(0, 3));
    const QDateTime sent = storedTexts(chat, QStringLiteral("dwa")).front()->timestamp();
    EXPECT_EQ(chat->lastActivityMessage()->body(), QStringLiteral("dwa")) << "the newest text is the conversation's last";

    clock->advance(fnd::seconds(5.0));
    ASSERT_TRUE(qxtest::runUntil([&] { return storedTexts(chat, QStringLiteral("Echo: dwa")).size() == 1; }));
    EXPECT_EQ(pageBodies(), inOrder);
    const QDateTime newest = storedTexts(chat, QStringLiteral("Echo: dwa")).front()->timestamp();
    ASSERT_GT(newest, sent);
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    EXPECT_EQ(rowTime(), newest);
    const auto history = demo->archive().history(QString::number(echo));
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(history.last().sentTime, newest.toSecsSinceEpoch()) << "the archive ends at the same time";

    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    ASSERT_TRUE(qxtest::runUntil([&] { return rowTime() == newest; })) << rowTime().toString().toStdString();
    chat = openChatWith(echo);
    ASSERT_TRUE(chat);
    EXPECT_TRUE(qxtest::runUntil([&] { return pageBodies() == inOrder; })) << pageBodies().join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    EXPECT_EQ(rowTime(), newest);
}

} // namespace
} // namespace app_test
