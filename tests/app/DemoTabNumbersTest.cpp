// The number on the "Ostatnie" tab against the rows of "Ostatnie" as the user reads them, as
// texts come, are shown on the list and are read: the tab counts the rows that show something
// new (a conversation with unread texts, a notification still marked new).
#include "tests/app/DemoChatScreenSupport.h"

#include "Framework/QXFramework/QXBadge/QXBadgedButton.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/recent/QXRecentViewControllerIndex.h"
#include "shell/QXNavigationBarView.h"
#include "shell/QXRootViewController.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"
#include "shell/toolbox/QXToolboxEntry.h"
#include "shell/toolbox/QXToolboxModuleView.h"
#include "shell/toolbox/QXToolboxViewController.h"
#include "tests/peer/DemoApps.h"
#include "tests/peer/DemoConferences.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/DemoServer.h"

#include "accounts/QXMessageModel.h"
#include "accounts/QXProfileModel.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "platform/store/Context.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "protocol/QXClient.h"
#include "protocol/qxprotocol.pb.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/MessagesRelay.h"

#include <ostream>
#include <string>
#include <vector>

namespace app_test {
namespace {

class DemoTabNumbersTest : public DemoChatScreenTest {
protected:
    std::shared_ptr<QXRootViewController> root() const
    {
        return std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    }
    // The number the tab shows; 0 for none.
    int tabNumber() const
    {
        const auto shown = root();
        if (!shown || !shown->navigationBar())
            return -1;
        const int index = shown->barIndexForURL(QXRootViewController::kRecentURL);
        return shown->navigationBar()->moduleButtonsArray()[std::size_t(index)]->badge().toInt();
    }
    // The rows of the list that show something new.
    int newRows(const std::shared_ptr<QXRecentViewControllerIndex>& list)
    {
        int rows = 0;
        for (const auto& entry : list->latestChats())
            if (const auto chat = std::dynamic_pointer_cast<QXChatsChat>(entry); chat && chat->unreadMessagesCount() > 0)
                ++rows;
        return rows + int(notifications().brandNewNotifications().size());
    }
    // Signed in, the login ad closed, and the recent list loaded.
    void signInToTheList()
    {
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());
        const auto list = recentList();
        ASSERT_TRUE(list);
        ASSERT_TRUE(qxtest::runUntil([&] { return !list->isLoadingDataSource(); }));
    }
    void onScreenFor(double seconds)
    {
        stepUntil(seconds, [] { return false; });
        ui::TestDriver::layout();
    }
    // The tab against the list as the window's next picture shows them.
    void expectTheTabTellsTheRows(const char* moment)
    {
        qxtest::drainEvents();
        const auto list = recentList();
        ASSERT_TRUE(list);
        ui::TestDriver::layout();
        EXPECT_EQ(tabNumber(), newRows(list)) << moment;
    }
    // The number on the toolbox's "Ostatnie" icon, the toolbox opened from its tab and closed
    // again; -1 without the icon.
    int toolboxRecentNumber()
    {
        const auto shown = root();
        if (!shown)
            return -1;
        shown->showModuleByIdx(shown->barIndexForURL(QXRootViewController::kToolboxURL));
        ui::TestDriver::layout();
        const auto toolbox = delegate->toolbox()->toolboxViewController();
        if (!toolbox)
            return -1;
        int number = -1;
        for (const QXToolboxEntry& entry : toolbox->entries())
            if (entry.scheme == QXRootViewController::kRecentURL)
                for (QXToolboxModuleView* button : toolbox->buttons())
                    if (button != toolbox->closeButton() && button->tag() == entry.identifier)
                        number = button->badge().toInt();
        toolbox->hideToolbox();
        qxtest::drainEvents();
        return number;
    }
    std::shared_ptr<QXChatsChat> chatWith(qint64 number)
    {
        return QXChatsChat::activeChatWithInterlocutorsInContext(
            {QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context())}, *context());
    }
    static QString demoConference() { return QString::number(peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16)); }
    std::shared_ptr<QXChatsChat> conferenceChat(const QString& id)
    {
        return QXChatsChat::chatWithConferenceActiveOrLatestInContext(id, true, *context());
    }
    // The demo's conference known to the client, its chat open on the list.
    std::shared_ptr<QXChatsChat> knownDemoConference()
    {
        std::shared_ptr<QXChatsChat> conference;
        EXPECT_TRUE(qxtest::runUntil([&] {
            conference = QXChatsChat::activeChatWithConferenceInContext(demoConference(), *context());
            return conference && conference->conferenceActive();
        }));
        return conference;
    }
    // A text the profile's queue in the root store holds for the chats (a person's, or a
    // conference's when `conference` is given), taken into them as the messages controller does.
    void queueText(qint64 from, const QString& text, quint64 messageId, const QString& conference = {})
    {
        const auto model = profile()->model();
        ASSERT_TRUE(model);
        auto record = std::dynamic_pointer_cast<QXMessageModel>(
            model->managedObjectContext()->insertNewObjectForEntityForName(QStringLiteral("MessageModel")));
        ASSERT_TRUE(record);
        model->addObjectForKey(record, QStringLiteral("messages"));
        record->setValueForKey(0, QStringLiteral("order"));
        record->setValueForKey(from, QStringLiteral("from"));
        record->setValueForKey(own().toLongLong(), QStringLiteral("to"));
        record->setValueForKey(false, QStringLiteral("outgoing"));
        record->setValueForKey(text, QStringLiteral("plainText"));
        record->setValueForKey(QString::number(messageId), QStringLiteral("messageId"));
        record->setValueForKey(clock->now(), QStringLiteral("sendTime"));
        if (!conference.isEmpty()) {
            record->setValueForKey(true, QStringLiteral("isConference"));
            record->setValueForKey(conference, QStringLiteral("conferenceId"));
        }
        context()->messagesController()->handleChangeInMessagesQueue();
    }
    // The chat read by opening it from the list, and the list shown again.
    void readInItsChat(const std::shared_ptr<QXChatsChat>& chat)
    {
        if (chat->isConference()) {
            QXChatsCaller::caller()->activeChatWithConferenceId(chat->conferenceId());
            ui::TestDriver::layout();
        } else {
            ASSERT_TRUE(openChatWith(chat->anyQXNumber().value_or(0)));
        }
        ASSERT_TRUE(stepUntil(2.0, [&] { return chat->unreadMessagesCount() == 0; }));
        ASSERT_NO_FATAL_FAILURE(leaveChat());
        ASSERT_TRUE(recentList());
        onScreenFor(0.5);
    }
};

// The ways something new comes to a row of "Ostatnie", each brought about by the user and the
// demo as it happens: the rows it marks, from a client signed in and on the list.
enum class Arrival {
    TextKeptWhileSignedOut,
    TextQueuedForAnInactiveChat,
    TextQueuedForAClosedConference,
    SomeoneJoinsTheConference,
    TwoConferencesAnswer,
};

const char* nameOf(Arrival arrival)
{
    switch (arrival) {
    case Arrival::TextKeptWhileSignedOut:
        return "TextKeptWhileSignedOut";
    case Arrival::TextQueuedForAnInactiveChat:
        return "TextQueuedForAnInactiveChat";
    case Arrival::TextQueuedForAClosedConference:
        return "TextQueuedForAClosedConference";
    case Arrival::SomeoneJoinsTheConference:
        return "SomeoneJoinsTheConference";
    case Arrival::TwoConferencesAnswer:
        return "TwoConferencesAnswer";
    }
    return "Unknown";
}

void PrintTo(Arrival arrival, std::ostream* out)
{
    *out << nameOf(arrival);
}

class DemoTabArrivalsTest : public DemoTabNumbersTest, public ::testing::WithParamInterface<Arrival> {
protected:
    static inline const QString kOtherConference = QStringLiteral("4242");

    // What arrives; the chats it leaves unread.
    std::vector<std::shared_ptr<QXChatsChat>> arrive(Arrival arrival)
    {
        const qint64 ania = demo->people()[1].number;
        const qint64 celina = demo->people()[3].number;
        switch (arrival) {
        case Arrival::TextKeptWhileSignedOut: {
            const auto account = profile();
            account->logout();
            EXPECT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() != nullptr && !account->isLogged(); }));
            EXPECT_TRUE(demo->relay().sendTextFromTo(std::int32_t(ania), own().toInt(), "Jesteś?"));
            signInAgain();
            EXPECT_TRUE(recentList());
            EXPECT_TRUE(stepUntil(5.0, [&] {
                const auto chat = chatWith(ania);
                return chat && chat->unreadMessagesCount() == 1;
            }));
            return {chatWith(ania)};
        }
        case Arrival::TextQueuedForAnInactiveChat:
            queueText(celina, QStringLiteral("Zadzwoń"), 9001);
            return {chatWith(celina)};
        case Arrival::TextQueuedForAClosedConference: {
            const auto conference = knownDemoConference();
            if (!conference)
                return {};
            conference->moveActiveToLatest();
            onScreenFor(0.5);
            queueText(ania, QStringLiteral("Jutro?"), 9002, demoConference());
            return {conferenceChat(demoConference())};
        }
        case Arrival::SomeoneJoinsTheConference: {
            const auto conference = knownDemoConference();
            if (!conference)
                return {};
            context()->messagesController()->inviteUsersToConferenceWithPrivileges(
                demoConference().toULongLong(), {{QString::number(celina), 30}});
            EXPECT_TRUE(stepUntil(peer::DemoConferences::kJoinSeconds + 1.0, [&] { return conference->unreadMessagesCount() == 1; }));
            return {conference};
        }
        case Arrival::TwoConferencesAnswer: {
            const auto conference = knownDemoConference();
            if (!conference)
                return {};
            context()->client()->sendConferenceMessageAsPlainTextAndHtmlText(demoConference().toULongLong(),
                                                                          QStringLiteral("Kręgle?"), QString());
            EXPECT_TRUE(stepUntil(peer::DemoConferences::kAnswerSeconds + 1.0,
                                  [&] { return conference->unreadMessagesCount() == 1; }));
            queueText(ania, QStringLiteral("Tak"), 9003, kOtherConference);
            return {conference, conferenceChat(kOtherConference)};
        }
        }
        return {};
    }
};

// Whatever marks rows, the tab counts them: as it comes, once the list has shown it (the
// highlight over) and as each row is read.
TEST_P(DemoTabArrivalsTest, TheTabCountsTheRowsTheArrivalMarks)
{
    ASSERT_NO_FATAL_FAILURE(signInToTheList());
    onScreenFor(3.0);
    ASSERT_NO_FATAL_FAILURE(expectTheTabTellsTheRows("before"));
    const int before = tabNumber();

    const auto unread = arrive(GetParam());
    ASSERT_FALSE(unread.empty());
    for (const auto& chat : unread) {
        ASSERT_TRUE(chat);
        ASSERT_GE(chat->unreadMessagesCount(), 1);
    }
    ASSERT_NO_FATAL_FAILURE(expectTheTabTellsTheRows("arrived"));
    onScreenFor(3.0);
    ASSERT_NO_FATAL_FAILURE(expectTheTabTellsTheRows("shown"));
    EXPECT_GE(tabNumber(), int(unread.size()));

    for (const auto& chat : unread) {
        ASSERT_NO_FATAL_FAILURE(readInItsChat(chat));
        ASSERT_NO_FATAL_FAILURE(expectTheTabTellsTheRows("read"));
    }
    EXPECT_LE(tabNumber(), before);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, DemoTabArrivalsTest,
                         ::testing::Values(Arrival::TextKeptWhileSignedOut, Arrival::TextQueuedForAnInactiveChat,
                                           Arrival::TextQueuedForAClosedConference, Arrival::SomeoneJoinsTheConference,
                                           Arrival::TwoConferencesAnswer),
                         [](const ::testing::TestParamInfo<Arrival>& info) { return std::string(nameOf(info.param)); });

// An unread row stays counted as long as it shows, across a sign-out, a restart of the demo and
// the client on the same stores, and goes when the text is read on another device.
TEST_F(DemoTabNumbersTest, TheTabFollowsTheRowsAcrossSignOutRestartAndReadingElsewhere)
{
    ASSERT_NO_FATAL_FAILURE(signInToTheList());
    onScreenFor(3.0);
    const qint64 celina = demo->people()[3].number;
    constexpr quint64 kMessageId = 9101;
    ASSERT_NO_FATAL_FAILURE(queueText(celina, QStringLiteral("Oddzwoń"), kMessageId));
    onScreenFor(3.0);
    ASSERT_NO_FATAL_FAILURE(expectTheTabTellsTheRows("queued text shown"));
    ASSERT_GE(tabNumber(), 1);
    EXPECT_EQ(toolboxRecentNumber(), tabNumber()) << "the toolbox's icon of the list";

    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    ASSERT_TRUE(recentList());
    onScreenFor(3.0);
    ASSERT_NO_FATAL_FAILURE(expectTheTabTellsTheRows("signed in again"));
    ASSERT_EQ(chatWith(celina)->unreadMessagesCount(), 1);

    ASSERT_NO_FATAL_FAILURE(restartBoth());
    ASSERT_TRUE(recentList());
    ASSERT_TRUE(qxtest::runUntil([&] { return !recentList()->isLoadingDataSource(); }));
    onScreenFor(3.0);
    ASSERT_NO_FATAL_FAILURE(expectTheTabTellsTheRows("restarted"));
    const auto chat = chatWith(celina);
    ASSERT_EQ(chat->unreadMessagesCount(), 1);
    const int unreadShown = tabNumber();

    // The account's other device reads it: the server tells this one.
    SrvForwardedMessageRead read;
    read.set_msgtype(0);
    read.set_mid(kMessageId);
    const auto sessions = demo->relay().sessionsOf(own().toInt());
    ASSERT_FALSE(sessions.empty());
    for (peer::IMSession* session : sessions)
        session->sendMessage(154, read);
    ASSERT_TRUE(stepUntil(5.0, [&] { return chat->unreadMessagesCount() == 0; }));
    onScreenFor(0.5);
    EXPECT_EQ(chat->unreadMessagesCount(), 0);
    ASSERT_NO_FATAL_FAILURE(expectTheTabTellsTheRows("read elsewhere"));
    EXPECT_EQ(tabNumber(), unreadShown - 1);
    EXPECT_EQ(toolboxRecentNumber(), tabNumber()) << "the toolbox's icon of the list, read elsewhere";
}

TEST_F(DemoTabNumbersTest, TheRecentTabCountsTheRowsThatShowSomethingNew)
{
    ASSERT_NO_FATAL_FAILURE(signInToTheList());
    auto list = recentList();
    EXPECT_EQ(tabNumber(), newRows(list)) << "signed in";
    // The notifications of the sign-in lose their mark on the list.
    onScreenFor(3.0);
    EXPECT_EQ(tabNumber(), newRows(list)) << "the sign-in's news shown";

    // Echo answers a text while the user is on the list.
    const auto echo = openChatWith(peer::DemoServer::kEchoNumber);
    ASSERT_TRUE(echo);
    ASSERT_NO_FATAL_FAILURE(sendInOpenChat(echo, QStringLiteral("hej")));
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    list = recentList();
    ASSERT_TRUE(stepUntil(5.0, [&] { return echo->unreadMessagesCount() == 1; }));
    ui::TestDriver::layout();
    EXPECT_EQ(newRows(list), tabNumber()) << "the answer came";
    // Shown on the list: the highlight goes, the unread text stays.
    onScreenFor(3.0);
    EXPECT_EQ(echo->unreadMessagesCount(), 1);
    EXPECT_EQ(tabNumber(), newRows(list)) << "the answer shown";
    EXPECT_GE(tabNumber(), 1);

    // Read in its chat.
    ASSERT_TRUE(openChatWith(peer::DemoServer::kEchoNumber));
    ASSERT_TRUE(stepUntil(2.0, [&] { return echo->unreadMessagesCount() == 0; }));
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    list = recentList();
    onScreenFor(0.5);
    EXPECT_EQ(tabNumber(), newRows(list)) << "the answer read";
}

// Two conversations answered while the user is away from them, one of them a conference: the
// tab counts both for as long as both rows show their unread texts, and one less once one is read.
TEST_F(DemoTabNumbersTest, TwoUnreadConversationsCountTwoUntilOneIsRead)
{
    ASSERT_NO_FATAL_FAILURE(signInToTheList());
    auto list = recentList();
    const QString conferenceId = QString::number(peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16));
    std::shared_ptr<QXChatsChat> conference;
    ASSERT_TRUE(qxtest::runUntil([&] {
        conference = QXChatsChat::activeChatWithConferenceInContext(conferenceId, *context());
        return conference && conference->conferenceActive();
    }));
    onScreenFor(3.0);
    const int before = tabNumber();

    // The conference answers a text after the user has gone on to Echo, who answers too.
    context()->client()->sendConferenceMessageAsPlainTextAndHtmlText(conferenceId.toULongLong(), QStringLiteral("Kręgle?"),
                                                                  QString());
    const auto echo = openChatWith(peer::DemoServer::kEchoNumber);
    ASSERT_TRUE(echo);
    ASSERT_NO_FATAL_FAILURE(sendInOpenChat(echo, QStringLiteral("hej")));
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    list = recentList();
    ASSERT_TRUE(stepUntil(peer::DemoConferences::kAnswerSeconds + 1.0, [&] {
        return echo->unreadMessagesCount() == 1 && conference->unreadMessagesCount() == 1;
    }));
    ui::TestDriver::layout();
    EXPECT_EQ(tabNumber(), newRows(list)) << "the answers came";
    onScreenFor(3.0);
    EXPECT_EQ(tabNumber(), newRows(list)) << "the answers shown";
    EXPECT_EQ(tabNumber(), before + 2);

    ASSERT_TRUE(openChatWith(peer::DemoServer::kEchoNumber));
    ASSERT_TRUE(stepUntil(2.0, [&] { return echo->unreadMessagesCount() == 0; }));
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    list = recentList();
    onScreenFor(0.5);
    EXPECT_EQ(conference->unreadMessagesCount(), 1);
    EXPECT_EQ(tabNumber(), newRows(list)) << "Echo's answer read";
    EXPECT_EQ(tabNumber(), before + 1);
}

// A minute after the sign-in Bartek's link comes together with the demo's notifications: the
// tab counts his row while it shows the text unread, beside the notifications still marked new.
TEST_F(DemoTabNumbersTest, AnUnreadRowCountsBesideTheNotificationsThatCameWithIt)
{
    ASSERT_NO_FATAL_FAILURE(signInToTheList());
    auto list = recentList();
    const qint64 bartek = demo->people()[2].number;
    const auto unreadFromBartek = [&] {
        const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext(
            {QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(bartek, *context())}, *context());
        return chat ? chat->unreadMessagesCount() : 0;
    };
    clock->advance(fnd::seconds(peer::DemoApps::kLinkDelaySeconds));
    // The offers of that minute are put aside, as a user who only looks at the list does.
    ASSERT_TRUE(stepUntil(5.0, [&] {
        for (ui::ActionSheet* sheet : ui::ActionSheet::visibleActionSheets())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        return unreadFromBartek() == 1;
    }));
    list = recentList();
    ui::TestDriver::layout();
    EXPECT_EQ(tabNumber(), newRows(list)) << "the link came";
    onScreenFor(3.0);
    EXPECT_EQ(unreadFromBartek(), 1);
    EXPECT_EQ(tabNumber(), newRows(list)) << "the link and the notifications shown";
    EXPECT_GE(tabNumber(), 1);
}

} // namespace
} // namespace app_test
