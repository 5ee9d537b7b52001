/*
 * Drives the chat screen by routes, appearance and posted notifications, and reads the result back
 * from its page model, its header and the chats themselves. The fixture puts an Ala chat and a
 * conference in the profile context and then makes the screen over it, so the model starts with
 * two pages. No module controller hosts the screen here, which decides how the pages answer when a
 * chat is closed and made active again. A test that needs the screen to appear sets it as the
 * window's root itself.
 */
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "shell/QXAppDelegate.h"
#include "modules/chats/QXConference.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"

namespace {

using namespace messages_test;

// The chat screen made by the module framework over a profile with two active chats, one with
// Ala and a conference.
class ChatRouteTest : public MessagesTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the chats and the screen are made in its context.
        MessagesTest::SetUp();
        withAla = QXChatsChat::activeChatWithInterlocutorsInContext(
            QXChatsQXInterlocutor::interlocutorsWithQXNumbersAsStringInContext(QString::number(kAla), *context), *context);
        conference = QXChatsChat::activeChatWithConferenceInContext(QStringLiteral("900"), *context);
        // A fatal failure in SetUp ends it and skips the test body, so no test runs with a missing
        // chat.
        ASSERT_TRUE(withAla && conference);
        screen = QXModuleViewController::initWithContext<QXChatsViewControllerChat>(context);
    }
    void TearDown() override
    {
        // The screen is let go before the base teardown, as it was made over the base fixture's
        // context.
        screen.reset();
        MessagesTest::TearDown();
    }
    void extraMakers(QXContextMemberMakers& makers) override
    {
        QXChatsInterlocutorContactManager::registerMemberMaker(makers);
    }
    void route(const QVariantMap& parameters) { screen->performActionWithParameters(parameters); }

    std::shared_ptr<QXChatsChat> withAla;
    std::shared_ptr<QXChatsChat> conference;
    std::shared_ptr<QXChatsViewControllerChat> screen;
};

TEST_F(ChatRouteTest, PageModelWaitsInTheModuleContextBetweenScreens)
{
    // This shared pointer keeps the model alive after the screen is gone, so its mode can still be
    // asked and the comparison below is by identity, not by a reused address.
    const auto pages = screen->dataSrcs();
    ASSERT_EQ(pages->count(), 2);
    EXPECT_FALSE(pages->isAutoMode());
    screen.reset();
    EXPECT_TRUE(pages->isAutoMode()) << "parked, it follows the chats itself";

    screen = QXModuleViewController::initWithContext<QXChatsViewControllerChat>(context);
    EXPECT_EQ(screen->dataSrcs(), pages);
    EXPECT_FALSE(pages->isAutoMode());
    // Taken once: a second screen meanwhile builds its own.
    auto other = QXModuleViewController::initWithContext<QXChatsViewControllerChat>(context);
    EXPECT_NE(other->dataSrcs(), pages);
}

TEST_F(ChatRouteTest, RouteMessagesAreKeptForTheInputAndForcedOnesWaitWhileSignedOut)
{
    struct Case {
        const char* name;
        QVariantMap parameters;
        const char* input;     // the screen's text for the input
        const char* unsent;    // the chat's kept input afterwards
        bool showGame;
    };
    const QString ala = QString::number(kAla);
    // The expected input shows that the route percent-decodes the message: in UTF-8 the bytes C5
    // 9B are ś and C4 87 are ć, so Cze%C5%9B%C4%87 must read Cześć.
    const Case cases[] = {
        {"message only", {{"interlocutors", ala}, {"message", "Cze%C5%9B%C4%87"}}, "Cześć", "", false},
        // Kept in the chat's input at once: the screen holds nothing more for it.
        {"forced while signed out", {{"interlocutors", ala}, {"message", "Hej"}, {"forceSend", "1"}}, "", "Hej", false},
        {"game", {{"interlocutors", ala}, {"gameId", "15"}}, "", "", true},
        {"conference ignores the rest", {{"conferenceId", "900"}, {"message", "x"}, {"gameId", "15"}}, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each row, so that neither the input text nor the game flag carries
        // over. It is made before the old one is released, so it cannot take over the old one's
        // page model.
        screen = QXModuleViewController::initWithContext<QXChatsViewControllerChat>(context);
        // The kept input belongs to the chat and outlives the screen. Without this, "Hej" from the
        // forced row would still be there in the game row.
        withAla->activeOrLatest()->setInput(QString());
        route(c.parameters);
        EXPECT_EQ(screen->messageInInput(), QString::fromUtf8(c.input));
        EXPECT_EQ(withAla->activeOrLatest()->input(), QString::fromUtf8(c.unsent));
        EXPECT_EQ(screen->showGame(), c.showGame);
        EXPECT_EQ(withAla->messagesCount(), 0) << "nothing is sent";
    }
}

TEST_F(ChatRouteTest, RouteChangesTheChatOnScreenAndItsHeader)
{
    // The id has to match the "900" the conference chat was made with in SetUp; the name "Klasa"
    // set here is the title expected further down.
    context->messagesController()->setConferenceForIdString(
        QXConference::conferenceWithUsersAndProperties({{kOwn, 30}, {kAla, 30}}, {{QXConference::kNameKey, "Klasa"}}),
        QStringLiteral("900"));
    route({{"conferenceId", "900"}});
    EXPECT_EQ(screen->dataSrcs()->currentChat(), conference);
    EXPECT_FALSE(screen->conferenceStatusView()->isHidden());
    EXPECT_EQ(screen->valueForParameter("conferenceId").toString(), QStringLiteral("900"));
    // The screen reports the parameter of the chat it shows, so with a conference there is no
    // value for interlocutors.
    EXPECT_FALSE(screen->valueForParameter("interlocutors").isValid());

    route({{"interlocutors", QString::number(kAla)}});
    EXPECT_EQ(screen->dataSrcs()->currentChat(), withAla);
    EXPECT_TRUE(screen->conferenceStatusView()->isHidden());
    ASSERT_TRUE(screen->observedStatus());
    EXPECT_EQ(screen->observedStatus()->uin(), std::optional<qint64>(kAla));
    EXPECT_EQ(screen->valueForParameter("interlocutors").toString(), QString::number(kAla));
    EXPECT_EQ(screen->actionBarTitle(), screen->observedStatus()->showName());
    // Two empty strings would pass the comparison above, so the title must also have text.
    EXPECT_FALSE(screen->actionBarTitle().isEmpty());

    route({{"conferenceId", "900"}});
    EXPECT_EQ(screen->actionBarTitle(), QStringLiteral("Klasa"));

    // An unknown page is ignored.
    screen->scrollToChatAtPageAnimated(7, false);
    EXPECT_EQ(screen->dataSrcs()->currentChat(), conference);
}

TEST_F(ChatRouteTest, AppearingFollowsThePartnerOnScreenAndDisappearingLetsGo)
{
    screen->scrollToChatAtPageAnimated(screen->dataSrcs()->indexOfActiveChat(withAla), false);
    // Cleared first, so that the status found below must come from the appearing and not from the
    // page change before it.
    screen->setObservedStatus(nullptr);
    window->setRootViewController(screen);
    EXPECT_TRUE(screen->isViewVisible());
    ASSERT_TRUE(screen->observedStatus());
    EXPECT_EQ(screen->observedStatus()->uin(), std::optional<qint64>(kAla));

    window->setRootViewController(nullptr);
    EXPECT_FALSE(screen->isViewVisible());
    EXPECT_FALSE(screen->observedStatus());
}

TEST_F(ChatRouteTest, ClosedChatsLeaveThePagesAndTheChatOnScreenMovesOn)
{
    const auto pages = screen->dataSrcs();
    ASSERT_EQ(pages->count(), 2);
    // The first page on screen: closing it shows the page on its right, which becomes page 0.
    screen->scrollToChatAtPageAnimated(0, false);
    const auto first = pages->currentChat();
    const auto second = pages->activeChatAtIndex(1);
    // Page 0 goes and the old page 1 slides into its place: the current index stays 0 while the
    // chat under it changes from first to second.
    first->moveActiveToLatestOrDeleteInContext(*context);
    EXPECT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->currentChatIdx(), 0);
    EXPECT_EQ(pages->currentChat(), second);

    // A chat made active again is not a page while no module hosts the screen.
    first->moveLatestToActive();
    EXPECT_EQ(pages->count(), 1);

    second->moveActiveToLatestOrDeleteInContext(*context);
    EXPECT_EQ(pages->count(), 0);
    // With no pages left the index is -1, so 0 can still mean a real first page.
    EXPECT_EQ(pages->currentChatIdx(), -1);
}

// The sign-out keeps the chats and their pages; the next session's token marks those with
// texts for the archive's latest page.
TEST_F(ChatRouteTest, LogoutKeepsEveryActiveChatAndTheAccessTokenReloadsOnlyChatsWithMessages)
{
    // Only Ala's chat gets a text; the conference stays empty, and that difference decides the
    // reload flags at the end.
    auto message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
    message->setBody(QStringLiteral("Hej"));
    message->setInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kAla, *context));
    withAla->appendMessage(message);

    // Each removal notice during the sign-out would add the page count of that moment, so an empty
    // list means no chat was removed even for a while.
    QStringList removed;
    const auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        kQXChatsChatRemovedFromActiveOrLatestsNotification, nullptr, [&](const fnd::Notification&) {
            removed << QString::number(screen->dataSrcs()->count());
        });
    fnd::NotificationCenter::defaultCenter().post(kProfileDidLogoutNotification);
    // The observer refers to a local list and to the fixture, so it has to be taken off before the
    // test returns.
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(screen->dataSrcs()->count(), 2);
    EXPECT_TRUE(removed.isEmpty());
    ASSERT_TRUE(withAla->managedObjectContext());
    EXPECT_EQ(withAla->lastMessage(), message);
    EXPECT_TRUE(conference->managedObjectContext());

    fnd::NotificationCenter::defaultCenter().post(kProfileDidReceiveAccessTokenNotification);
    EXPECT_TRUE(withAla->shouldBeReloaded());
    EXPECT_FALSE(conference->shouldBeReloaded());
}

} // namespace
