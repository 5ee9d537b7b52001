// The recent list against the loopback IM server with more clients than the profile's own: a
// conference text from a member moves its chat to the top, marked for 2.0 s of the test clock,
// and a text the account wrote on another of its clients moves its chat up unmarked; a slow answer of the server's
// list keeps the list shown until it has come.
#include "tests/modules/chats/conferences/ConferenceMember.h"
#include "tests/modules/recent/RecentTestSupport.h"

#include "modules/chats/messages/QXMessagesController.h"
#include "tests/peer/ConferenceService.h"
#include "platform/store/Context.h"

#include <functional>

namespace {

using namespace recent_test;

class RecentEndToEndTest : public RecentTest {
protected:
    void TearDown() override
    {
        if (own.client)
            own.client->disconnect();
        own.client.reset();
        RecentTest::TearDown();
    }
    // Ala joins every conference she is asked to; a second client of the profile's own account
    // signs in beside it.
    void signInBoth()
    {
        ASSERT_NO_FATAL_FAILURE(signInWithToken());
        ala.client->addDelegate(alaMember);
        connectPlainClient(own, ownContext, kOwn, QStringLiteral("secret"), ownEvents);
        ASSERT_TRUE(qxtest::runUntil([&] { return ownEvents->events.contains(QStringLiteral("didLogin %1").arg(kOwn)); }))
            << ownEvents->events.join(", ").toStdString();
    }
    std::shared_ptr<QXChatsChat> conference()
    {
        return QXChatsChat::chatWithConferenceInContext(QXMessagesController::conferencesKeyForId(alaMember->conference), *context);
    }
    bool atTop(const std::shared_ptr<QXChatsChat>& chat) const
    {
        return !screen->latestChats().empty() && screen->latestChats().front().get() == static_cast<QXArchiveChatReading*>(chat.get())
            && const_cast<RecentEndToEndTest*>(this)->cellAt(0);
    }

    Party own;
    std::shared_ptr<client_test::FakeClientContext> ownContext = std::make_shared<client_test::FakeClientContext>();
    std::shared_ptr<client_test::RecordingClientDelegate> ownEvents = std::make_shared<client_test::RecordingClientDelegate>();
    std::shared_ptr<messages_test::ConferenceMember> alaMember = std::make_shared<messages_test::ConferenceMember>();
};

TEST_F(RecentEndToEndTest, TextsFromAConferenceAndFromTheAccountsOtherClientMoveTheirChatsToTheTop)
{
    ASSERT_NO_FATAL_FAILURE(signInBoth());
    messages().createConferenceWithInterlocutors({kAla});
    ASSERT_TRUE(qxtest::runUntil([&] { return alaMember->conference != 0 && conference(); }));
    const auto withConference = conference();
    message(withConference, kAla, -300);
    const auto bob = chatWith(kBob);
    message(bob, kBob, -200);
    const auto alaChat = chatWith(kAla);
    message(alaChat, kAla, -100);
    store()->save();
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_EQ(screen->latestChats().size(), 3u);
    ASSERT_EQ(screen->latestChats().front().get(), static_cast<QXArchiveChatReading*>(alaChat.get()));

    struct Case {
        const char* what;
        std::function<void()> send;
        std::shared_ptr<QXChatsChat> chat;
        bool marked; // what the user wrote elsewhere is no news to them
    };
    const Case cases[] = {
        {"a member's conference text",
         [&] { ala.client->sendConferenceMessageAsPlainTextAndHtmlText(alaMember->conference, QStringLiteral("Cześć"), QString()); },
         withConference, true},
        {"the account's text from its other client",
         [&] { own.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("pisane gdzie indziej"), QString(), kBob); },
         bob, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = c.chat->messagesCount();
        c.send();
        ASSERT_TRUE(qxtest::runUntil([&] { return c.chat->messagesCount() > before && atTop(c.chat); }));
        EXPECT_EQ(cellAt(0)->newMessagesMarkON(), c.marked);
        advance(1.9);
        EXPECT_EQ(cellAt(0)->newMessagesMarkON(), c.marked);
        EXPECT_TRUE(atTop(c.chat));
        advance(0.15);
        EXPECT_FALSE(c.chat->hasNewMessages());
        EXPECT_FALSE(cellAt(0)->newMessagesMarkON());
        EXPECT_TRUE(atTop(c.chat));
    }
}

TEST_F(RecentEndToEndTest, ASlowListKeepsTheShownRowsUntilItsAnswerHasCome)
{
    ASSERT_NO_FATAL_FAILURE(signInWithToken());
    const auto ala = chatWith(kAla);
    message(ala, kAla, -100);
    store()->save();
    recent.setConversations({{1, QStringLiteral("88888"), secondsFromNow(-50)}});
    ASSERT_NO_FATAL_FAILURE(show());
    const QStringList shown{QStringLiteral("88888+"), QString::number(kAla)};
    ASSERT_EQ(rows(screen), shown);

    // The server's answer, a few bytes at a time: the rows stay while it comes, then take it.
    recent.setConversations({{1, QStringLiteral("77777"), secondsFromNow(-10)}, {1, QStringLiteral("88888"), secondsFromNow(-50)}});
    recent.setFault(peer::LastConversationsService::Step::List, peer::ServiceFault::Slow);
    screen->loadLastConversations();
    EXPECT_TRUE(screen->isLoadingDataSource());
    EXPECT_EQ(rows(screen), shown);
    ASSERT_TRUE(qxtest::runUntil([&] { return !screen->isLoadingDataSource(); }));
    EXPECT_EQ(rows(screen), (QStringList{QStringLiteral("77777+"), QStringLiteral("88888+"), QString::number(kAla)}));

    // An answer that stops midway and is dropped: the rows shown stay.
    recent.setFault(peer::LastConversationsService::Step::List, peer::ServiceFault::Stalled);
    screen->loadLastConversations();
    ASSERT_TRUE(qxtest::runUntil([&] { return recent.fixture().stalledAnswers() == 1; }));
    EXPECT_TRUE(screen->isLoadingDataSource());
    recent.fixture().dropConnections();
    ASSERT_TRUE(qxtest::runUntil([&] { return !screen->isLoadingDataSource(); }));
    EXPECT_EQ(rows(screen), (QStringList{QStringLiteral("77777+"), QStringLiteral("88888+"), QString::number(kAla)}));
}

} // namespace
