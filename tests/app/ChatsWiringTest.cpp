// The chats module over the desktop client's delegate: the wait for a text's acknowledgement
// and the delegate's own hold on the connection while minimised, and the chat's back button.
#include "tests/app/AppDelegateTestSupport.h"

#include "app/QXDesktopStartup.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "tests/peer/MessagesRelay.h"

namespace app_test {
namespace {

class ChatsWiringTest : public AppDelegateTest {
protected:
    static constexpr qint32 kPartner = 777;

    void SetUp() override
    {
        AppDelegateTest::SetUp();
        QXChatsModuleController::registerModule();
    }
    void TearDown() override
    {
        module.reset();
        qxInstallChatsApplication(nullptr);
        AppDelegateTest::TearDown();
    }

    // Signed in with the chat with the partner open over the default module.
    void openChat()
    {
        launch();
        // The shared application outlives each test and may be active already, unheard by
        // this delegate: it is brought to the front again.
        ui::Application::sharedApplication().resignActive();
        ui::Application::sharedApplication().becomeActive();
        ASSERT_TRUE(delegate->isApplicationActive());
        qxInstallChatsApplication(delegate);
        ASSERT_TRUE(signIn());
        delegate->showModuleForURLAnimated(QXChatsCaller::caller()->activeChatURLWithInterlocutors({qint64(kPartner)}), false);
        module = std::dynamic_pointer_cast<QXChatsModuleController>(delegate->modalModuleController());
        ASSERT_TRUE(module) << "the chat opens in the chats module, over the shown module";
    }

    void send(const QString& text)
    {
        auto& context = *delegate->currentContext();
        const auto partner = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kPartner, context);
        const auto own = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kNumber, context);
        const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({partner}, context);
        ASSERT_TRUE(module->sendInChatPlainTextMessageFrom(chat, text, own));
    }

    peer::MessagesRelay relay{server};
    std::shared_ptr<QXChatsModuleController> module;
};

TEST_F(ChatsWiringTest, AWaitingTextHoldsTheConnectionAndAMinimisedClientStaysOnlineAfterItsAcknowledgement)
{
    ASSERT_NO_FATAL_FAILURE(openChat());
    const auto client = profile()->client();
    relay.setHoldsAcks(true);

    // In front: the wait raises the delegate's flag and its end lowers it, nothing closes.
    send(QStringLiteral("raz"));
    EXPECT_TRUE(delegate->isBackgroundTaskPending());
    ASSERT_TRUE(qxtest::runUntil([&] { return relay.heldAcks() == 1; }));
    relay.releaseHeldAcks();
    ASSERT_TRUE(qxtest::runUntil([&] { return module->waitingMessages().empty(); }));
    EXPECT_FALSE(delegate->isBackgroundTaskPending());
    EXPECT_TRUE(client->isLoggedIn());

    // Minimised while a text waits: its acknowledgement does not end the delegate's own hold.
    send(QStringLiteral("dwa"));
    ui::Application& application = ui::Application::sharedApplication();
    application.resignActive();
    application.enterBackground();
    ASSERT_TRUE(qxtest::runUntil([&] { return relay.heldAcks() == 1; }));
    relay.releaseHeldAcks();
    ASSERT_TRUE(qxtest::runUntil([&] { return module->waitingMessages().empty(); }));
    EXPECT_TRUE(delegate->isBackgroundTaskPending());
    clock->advance(fnd::seconds(60));
    qxtest::drainEvents();
    EXPECT_TRUE(client->isLoggedIn()) << "minimised, the client stays online";
    EXPECT_TRUE(neighbours->calls.filter(QStringLiteral("buffer")).isEmpty());

    // The hold ends as the delegate's does: the connection is closed with 10 s to spare.
    clock->advance(fnd::seconds(531));
    EXPECT_FALSE(delegate->isBackgroundTaskPending());
    ASSERT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); }));
    application.enterForeground();
    application.becomeActive();
}

TEST_F(ChatsWiringTest, TheChatsBackButtonClosesTheChatAndTheDefaultModuleFillsAnEmptyContentArea)
{
    ASSERT_NO_FATAL_FAILURE(openChat());
    module->backPressed();
    EXPECT_EQ(delegate->modalModuleController(), nullptr);
    ASSERT_NE(delegate->moduleController(), nullptr);
    EXPECT_EQ(delegate->moduleController()->className(), QStringLiteral("QXContactsModuleController"));
}

// An outside module link asking the chat screen to send: the real chat screen opens with the
// text waiting in its input, and nothing leaves.
TEST_F(ChatsWiringTest, AForcedSendFromOutsideOpensTheChatWithTheTextAndSendsNothing)
{
    launch();
    ui::Application::sharedApplication().resignActive();
    ui::Application::sharedApplication().becomeActive();
    qxInstallChatsApplication(delegate);
    ASSERT_TRUE(signIn());
    QStringList sent;
    relay.setTextObserver([&](std::int32_t, std::int32_t to, const std::string& text) {
        sent << QStringLiteral("%1 %2").arg(to).arg(QString::fromStdString(text));
    });

    EXPECT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(
        &ui::Application::sharedApplication(),
        QUrl(QStringLiteral("qx-chats:/chat?chat_interlocutors=%1&chat_message=hej&chat_forceSend=1").arg(kPartner)), {},
        {}));
    module = std::dynamic_pointer_cast<QXChatsModuleController>(delegate->modalModuleController());
    ASSERT_TRUE(module);
    const auto screen = std::dynamic_pointer_cast<QXModuleViewController>(module->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->className(), QStringLiteral("QXChatsViewControllerChat"));
    auto& context = *delegate->currentContext();
    const auto partner = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kPartner, context);
    const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({partner}, context);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->activeOrLatest()->input(), QStringLiteral("hej"));

    // A text the user sends afterwards is the first and only one the server sees.
    send(QStringLiteral("potem"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !sent.isEmpty(); }));
    EXPECT_EQ(sent, QStringList{QStringLiteral("%1 potem").arg(kPartner)});
}

} // namespace
} // namespace app_test
