// The account is signed in on two devices; on this one a conference is open and the user is
// typing when the account leaves the conference on the other (the demo's server tells this
// device as the server does). The page stays and says so, what was typed stays, and neither the
// letters still coming nor Return reach any conversation. The device that leaves by itself
// tells of no other device.
#include "tests/app/DemoChatScreenSupport.h"

#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/peer/ConferenceService.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/MessagesRelay.h"

namespace app_test {
namespace {

using DemoConferenceEndsUnderTheUserTest = DemoChatScreenTest;

TEST_F(DemoConferenceEndsUnderTheUserTest, TypingNeverMovesToAnotherConversation)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // Echo's chat open beside the conference: the page that would take the conference's place.
    const qint64 echo = peer::DemoServer::kEchoNumber;
    const auto echoChat = openChatWith(echo);
    ASSERT_TRUE(echoChat);
    const quint64 id = peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16);
    const QString conference = QStringLiteral("c") + QString::number(id);
    QXChatsCaller::caller()->activeChatWithConferenceId(QString::number(id));
    ui::TestDriver::layout();
    const auto chat = openedChat(conference);
    ASSERT_TRUE(chat);
    const auto screen = chatScreen();
    ui::TextField* field = screen->inputView()->textField();
    ASSERT_TRUE(qxtest::runUntil([&] { return field->isEnabled(); }));
    ASSERT_TRUE(field->becomeFirstResponder());
    QTest::keyClicks(host.get(), QStringLiteral("Kto idzie"));
    ASSERT_EQ(field->text(), QStringLiteral("Kto idzie"));
    const std::size_t conferenceTexts = demo->imServer().conferences().texts().size();
    const std::size_t deliveries = demo->relay().deliveries().size();
    const qsizetype echoTexts = echoChat->messagesCount();

    ASSERT_TRUE(demo->imServer().conferences().leaveFromAnotherDevice(id, own().toUInt()));
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->endedLine() != nullptr; }));
    EXPECT_EQ(screen->endedLine()->text(), QStringLiteral("Opuszczono tę konferencję na innym urządzeniu."));
    // The letters still coming, then Return.
    QTest::keyClicks(host.get(), QStringLiteral(" dzisiaj"));
    QTest::keyClick(host.get(), Qt::Key_Return);
    qxtest::drainEvents();

    EXPECT_EQ(chatScreen(), screen);
    ASSERT_TRUE(screen->dataSrcs()->currentChat());
    EXPECT_EQ(screen->dataSrcs()->currentChat()->conversationKey(), conference) << "the page stays";
    EXPECT_EQ(field->text(), QStringLiteral("Kto idzie")) << "what was typed stays";
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(demo->imServer().conferences().texts().size(), conferenceTexts) << "nothing sent to the conference";
    EXPECT_EQ(echoChat->messagesCount(), echoTexts) << "nothing written to Echo";
    EXPECT_TRUE(chatsModule()->waitingMessages().isEmpty());
    EXPECT_TRUE(everythingSentArrived());
    EXPECT_EQ(demo->relay().deliveries().size(), deliveries + 0) << "nothing sent anywhere";
    ASSERT_TRUE(echoChat->activeOrLatest());
    EXPECT_TRUE(echoChat->activeOrLatest()->input().isEmpty()) << "Echo's draft untouched";

    // The user leaves the page: it goes, and Echo's chat comes with its own (empty) draft.
    ASSERT_NO_FATAL_FAILURE(leaveChat());
    ASSERT_TRUE(openChatWith(echo));
    EXPECT_EQ(chatScreen()->endedChat(), nullptr);
    EXPECT_EQ(chatScreen()->endedLine(), nullptr);
    EXPECT_TRUE(chatScreen()->inputView()->textField()->text().isEmpty());
    EXPECT_EQ(chatScreen()->dataSrcs()->indexOfActiveChat(chat), QXChatsActiveChatsDataSourcesArray::kNotFound);
}

// The user leaves the conference here, with "Wyjdź" under the bar's leave button: the server
// takes the leave and the page goes, and nothing on this device tells of a leave made on another
// one.
TEST_F(DemoConferenceEndsUnderTheUserTest, TheDeviceThatLeftSaysNothingOfAnotherDevice)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const qint64 echo = peer::DemoServer::kEchoNumber;
    ASSERT_TRUE(openChatWith(echo));
    const quint64 id = peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16);
    const QString conference = QStringLiteral("c") + QString::number(id);
    const auto member = [&] {
        const auto* held = demo->imServer().conferences().conference(id);
        return held && held->members.count(own().toUInt()) > 0;
    };
    ASSERT_TRUE(member());
    QXChatsCaller::caller()->activeChatWithConferenceId(QString::number(id));
    ui::TestDriver::layout();
    const auto chat = openedChat(conference);
    ASSERT_TRUE(chat);
    const auto screen = chatScreen();
    const auto told = [&] {
        const auto shown = chatScreen();
        return shown && shown->endedLine() && !shown->endedLine()->isHidden();
    };

    ui::TestDriver::tap(screen->conferenceStatusView()->leaveButton());
    ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; }));
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Czy na pewno chcesz opuścić konferencję?"));
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Wyjdź")));
    ASSERT_TRUE(qxtest::runUntil([&] { return !member(); })) << "the server took the leave";
    EXPECT_TRUE(everythingSentArrived());
    ui::TestDriver::layout();
    EXPECT_FALSE(told()) << chatScreen()->endedLine()->text().toStdString();
    if (const auto shown = chatScreen()) {
        EXPECT_NE(shown->dataSrcs()->currentChat(), chat) << "the page goes";
    }
}

} // namespace
} // namespace app_test
