// The number on the "Ostatnie" tab against the rows of "Ostatnie" as the user reads them, as
// texts come, are shown on the list and are read: the tab counts the rows that show something
// new (a conversation with unread texts, a notification still marked new).
#include "tests/app/DemoChatScreenSupport.h"

#include "Framework/QXFramework/QXBadge/QXBadgedButton.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/recent/QXRecentViewControllerIndex.h"
#include "shell/QXNavigationBarView.h"
#include "shell/QXRootViewController.h"
#include "tests/peer/DemoApps.h"
#include "tests/peer/DemoConferences.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/DemoServer.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"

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
};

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
