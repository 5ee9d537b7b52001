// The chats module over the desktop client's delegate: the wait for a text's acknowledgement
// and the delegate's own hold on the connection while minimised, and the chat's back button.
#include "tests/app/AppDelegateTestSupport.h"

#include "app/QXDesktopStartup.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXChatsUnsettledTexts.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/emoticons/QXNewEmoticonLabel.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXStatusCodes.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowHost.h"
#include "tests/support/WindowPaints.h"
#include <QGraphicsScene>
#include <QTest>
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "modules/contacts/list/QXStatusView.h"
#include "platform/ui/ImageView.h"
#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"
#include "shell/QXActionBarView.h"
#include "shell/QXRootViewController.h"
#include "tests/peer/MessagesRelay.h"
#include "tests/support/ClockedWait.h"
#include "protocol/QXNetwork.h"
#include "protocol/qxprotocol.pb.h"

#include <QApplication>

#include <algorithm>
#include <functional>
#include <utility>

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

// A desktop window that merely lost the focus is a running messenger in front of the user:
// however a text's wait ends while another program's window is in front (its acknowledgement,
// the server's refusal, the link lost and nothing answering the text once the client is back), the
// client stays online and the partner's answer arrives with the window still inactive. Minimised,
// the window is the background again: the connection is kept for the budget, then closed.
TEST_F(ChatsWiringTest, AWindowThatLostTheFocusStaysOnlineHoweverATextsWaitEnds)
{
    ui::WindowHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    ASSERT_NO_FATAL_FAILURE(openChat());
    const auto client = profile()->client();
    ui::Application& application = ui::Application::sharedApplication();
    const auto ownSession = [&]() -> peer::IMSession* {
        const auto sessions = relay.sessionsOf(kNumber);
        return sessions.empty() ? nullptr : sessions.back();
    };
    relay.setHoldsAcks(true);

    const struct {
        const char* name;
        std::function<void()> endWait;
    } cases[] = {
        {"its acknowledgement", [&] { relay.releaseHeldAcks(); }},
        {"the server's refusal",
         [&] {
             SrvError error;
             error.set_errortype(1);
             error.set_seq(9000);
             error.set_msgtype(QXNetwork::kPacketClientText);
             error.set_msgseq(std::uint32_t(module->waitingMessages().keys().front()));
             ownSession()->sendMessage(QXNetwork::kPacketServerError, error);
         }},
        {"the link lost, and nothing answers it after the return", [&] { ownSession()->close(); }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        send(QStringLiteral("tekst %1").arg(round));
        ASSERT_TRUE(qxtest::runUntil([&] { return relay.heldAcks() == 1; }));
        // A click into another program's window: the client's window loses the activation.
        QApplication::setActiveWindow(nullptr);
        ASSERT_EQ(application.applicationState(), ui::Application::State::Inactive);
        ASSERT_FALSE(delegate->isApplicationActive());

        c.endWait();
        ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(1), [&] {
            return module->waitingMessages().empty() && client->isLoggedIn() && ownSession() && ownSession()->isOpen();
        })) << "online (after a reconnection when the link was lost)";
        clock->advance(fnd::seconds(60));
        qxtest::drainEvents();
        EXPECT_TRUE(client->isLoggedIn());
        EXPECT_TRUE(neighbours->calls.filter(QStringLiteral("buffer")).isEmpty()) << "the connection was never closed";

        // The partner's answer reaches the client while the window is still inactive.
        const std::size_t read = ownSession()->receivedOfType(134).size();
        relay.sendTextFromTo(kPartner, kNumber, QStringLiteral("odpowiedź %1").arg(round).toStdString());
        EXPECT_TRUE(qxtest::runUntil([&] { return ownSession()->receivedOfType(134).size() == read + 1; }));
        EXPECT_EQ(application.applicationState(), ui::Application::State::Inactive);

        relay.releaseHeldAcks(); // what the refusal or the lost link left held: it matches no wait
        QApplication::setActiveWindow(&host); // a click back into the client's window
        ASSERT_EQ(application.applicationState(), ui::Application::State::Active);
    }

    // Minimised with a text waiting: online while the background's budget lasts, then closed.
    send(QStringLiteral("przed zminimalizowaniem"));
    ASSERT_TRUE(qxtest::runUntil([&] { return relay.heldAcks() == 1; }));
    host.setWindowState(Qt::WindowMinimized);
    ASSERT_EQ(application.applicationState(), ui::Application::State::Background);
    relay.releaseHeldAcks();
    ASSERT_TRUE(qxtest::runUntil([&] { return module->waitingMessages().empty(); }));
    clock->advance(fnd::seconds(60));
    qxtest::drainEvents();
    EXPECT_TRUE(client->isLoggedIn()) << "minimised, the client stays online for the budget";
    clock->advance(fnd::seconds(531));
    EXPECT_TRUE(qxtest::runUntil([&] { return !client->isLoggedIn(); })) << "then the background closes it";
    host.setWindowState(Qt::WindowNoState);
}

// A server that stops answering while its connections stay open (its process stopped) is
// noticed: what the client waits for (a text's acknowledgement, a login, the contacts' statuses
// that answer the contact list the contacts manager sends at each login) left unanswered past
// the bound closes the connection. The outage is
// told once, as for a server gone; the own status no longer shows the account available; a
// waiting text keeps its clock until the bound of its sending, then is not delivered; once the
// server answers again the client is back by itself and the text is delivered once. A server that answers within the bound changes nothing.
TEST_F(ChatsWiringTest, AServerThatStopsAnsweringIsNoticedToldOnceAndLeftByItself)
{
    ASSERT_NO_FATAL_FAILURE(openChat());
    const auto client = profile()->client();
    const auto ownSession = [&]() -> peer::IMSession* {
        const auto sessions = relay.sessionsOf(kNumber);
        return sessions.empty() ? nullptr : sessions.back();
    };
    int relayed = 0;
    relay.setTextObserver([&](std::int32_t, std::int32_t to, const std::string&) { relayed += to == kPartner; });
    relay.setHoldsAcks(true);
    // Sent, and its acknowledgement withheld for `seconds` of the clock.
    const auto sentAndHeld = [&](const QString& text, int seconds) {
        send(text);
        EXPECT_TRUE(qxtest::runUntil([&] { return relay.heldAcks() == 1; }));
        clock->advance(fnd::seconds(seconds));
        qxtest::drainEvents();
    };

    // Answered within the bound: nothing changes.
    peer::IMSession* const answering = ownSession();
    sentAndHeld(QStringLiteral("szybko"), int(QXClient::kAnswerTimeout) - 1);
    relay.releaseHeldAcks();
    ASSERT_TRUE(qxtest::runUntil([&] { return module->waitingMessages().empty(); }));
    clock->advance(fnd::seconds(QXClient::kAnswerTimeout));
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(2 * QXClient::kAnswerReadGrace.count()));
    EXPECT_TRUE(client->isLoggedIn());
    EXPECT_EQ(ownSession(), answering);
    EXPECT_TRUE(alerts().empty());

    std::shared_ptr<QXChatsMessage> waiting;
    const struct {
        const char* name;
        std::function<void()> stopAnswering;
        std::function<void()> answerAgain;
    } cases[] = {
        {"a text's acknowledgement",
         [&] {
             sentAndHeld(QStringLiteral("czekam"), 0);
             waiting = module->waitingMessages().values().front();
             server.setAnswering(false);
         },
         [&] { server.setAnswering(true); }},
        {"a login",
         [&] {
             server.holdVerdicts();
             ownSession()->close();
         },
         [&] { server.releaseHeldVerdicts(); }},
        {"the contacts' statuses",
         [&] {
             server.setAnswering(false);
             client->sendContactListNotification({});
         },
         [&] { server.setAnswering(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        waiting.reset();
        // A session that stood: its loss starts a fresh round of attempts.
        clock->advance(fnd::seconds(QXClient::kSessionSuccessInterval));
        qxtest::drainEvents();
        ASSERT_TRUE(client->isLoggedIn());
        const int before = relayed;
        c.stopAnswering();

        // The bound runs out, the connection is closed and the attempts run out against a
        // server that does not answer: the outage is told once.
        ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(5), [&] { return !alerts().empty(); }))
            << "logged in " << client->isLoggedIn();
        EXPECT_EQ(alertMessages(), QStringList({QStringLiteral("Nie można połączyć się z serwerem. Komunikator ponawia próby i "
                                                               "połączy się sam, gdy serwer znów będzie dostępny.")}));
        EXPECT_FALSE(client->isLoggedIn());
        EXPECT_FALSE(QXStatusCodeIsAvailable(profile()->statusCode())) << "not shown available while offline";
        if (waiting) {
            // Its clock until the bound of its sending has passed, then not delivered.
            const bool pastBound = waiting->timestamp().secsTo(clock->now()) >= QXChatsUnsettledTexts::kBound;
            EXPECT_EQ(waiting->waiting(), !pastBound) << "the text keeps its clock within the bound";
            EXPECT_EQ(waiting->isUndelivered(), pastBound) << "not delivered past the bound";
            EXPECT_FALSE(waiting->acked());
        }
        dismissAlerts();
        ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(5), [&] { return client->isRetrying() && !client->connecting(); }));
        clock->advance(fnd::seconds(QXClient::kBackOffMaxInterval));
        qxtest::drainEvents();
        ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(5), [&] { return !client->connecting(); }));
        EXPECT_TRUE(alerts().empty()) << "told once";

        // The server answers again: the client is back by itself, the text delivered once.
        c.answerAgain();
        ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(5), [&] { return client->isLoggedIn(); }));
        EXPECT_TRUE(QXStatusCodeIsAvailable(profile()->statusCode()));
        if (waiting) {
            relay.releaseHeldAcks();
            EXPECT_TRUE(qxtest::runUntil([&] { return waiting->acked(); }));
            EXPECT_FALSE(waiting->waiting());
            EXPECT_EQ(relayed, before + 1) << "delivered once";
        }
        EXPECT_TRUE(qxtest::runUntil([] { return alerts().empty(); }));
    }
}

TEST_F(ChatsWiringTest, TheChatsBackButtonClosesTheChatAndTheDefaultModuleFillsAnEmptyContentArea)
{
    ASSERT_NO_FATAL_FAILURE(openChat());
    module->backPressed();
    EXPECT_EQ(delegate->modalModuleController(), nullptr);
    ASSERT_NE(delegate->moduleController(), nullptr);
    EXPECT_EQ(delegate->moduleController()->className(), QStringLiteral("QXContactsModuleController"));
}

// As the user leaves a chat: the header's back arrow, then "Zamknij rozmowę" on the only chat;
// each time the chat screen goes and the module it was opened from is shown again.
TEST_F(ChatsWiringTest, TheBackArrowAndClosingTheLastChatLeaveTheChatScreen)
{
    ASSERT_NO_FATAL_FAILURE(openChat());
    ui::View::setAnimationsEnabled(true);
    const auto chatScreen = [&] {
        return std::dynamic_pointer_cast<QXChatsViewControllerChat>(module->topViewController());
    };
    const auto settle = [&] {
        for (int i = 0; i < 20; ++i)
            clock->advance(fnd::seconds(0.1));
        qxtest::drainEvents();
        ui::TestDriver::layout();
    };
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "Zamknij rozmowę" : "back arrow");
        if (!module) {
            delegate->showModuleForURLAnimated(QXChatsCaller::caller()->activeChatURLWithInterlocutors({qint64(kPartner)}), false);
            module = std::dynamic_pointer_cast<QXChatsModuleController>(delegate->modalModuleController());
            ASSERT_TRUE(module);
        }
        settle();
        const auto screen = chatScreen();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->isViewVisible());
        const auto components = screen->navigationBar()->viewComponents();
        ASSERT_FALSE(components.empty());
        if (byMenu) {
            ui::TestDriver::tap(components.back());
            ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Zamknij rozmowę")));
        } else {
            ui::TestDriver::tap(components.front());
        }
        settle();
        EXPECT_EQ(delegate->modalModuleController(), nullptr);
        ASSERT_NE(delegate->moduleController(), nullptr);
        EXPECT_EQ(delegate->moduleController()->className(), QStringLiteral("QXContactsModuleController"));
        module.reset();
    }
}

// An open chat with emoticons among its texts, left alone with both keyboards hidden: once
// drawn, it asks for no more drawing, with still and with animated emoticons alike (an
// animation moves only on the clock, which stands still here).
TEST_F(ChatsWiringTest, AnIdleChatWithEmoticonsAsksForNoMoreDrawing)
{
    ASSERT_NO_FATAL_FAILURE(openChat());
    send(QStringLiteral("Zażółć gęślą jaźń :) ;)"));
    qxtest::drainEvents();
    ui::TestDriver::layout();
    QGraphicsScene* scene = ui::Screen::mainScreen().scene();
    ASSERT_TRUE(scene);
    int changes = 0;
    QObject guard;
    QObject::connect(scene, &QGraphicsScene::changed, &guard, [&] { ++changes; });
    const auto emoticonsShown = [&] {
        int shown = 0;
        std::vector<ui::View*> pending{window.get()};
        while (!pending.empty()) {
            ui::View* view = pending.back();
            pending.pop_back();
            if (dynamic_cast<QXNewEmoticonLabel*>(view))
                for (ui::View* child : view->subviews())
                    shown += dynamic_cast<ui::ImageView*>(child) && !child->isHidden();
            for (ui::View* child : view->subviews())
                pending.push_back(child);
        }
        return shown;
    };
    // Chosen as the settings screen does, through the stored settings: a setting written
    // anywhere else makes the preferences read them again.
    const auto defaults = QXPreferences::sharedPreferences()->userDefaults();
    const QVariant previous = defaults->objectForKey(kQXEmoticonsTypeKey);
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "still emoticons" : "animated emoticons");
        defaults->setObjectForKey(type == 1 ? QStringLiteral("QXEmoticonsTypeStatic") : QStringLiteral("QXEmoticonsTypeAnimated"),
                                  kQXEmoticonsTypeKey);
        ASSERT_EQ(QXPreferences::sharedPreferences()->emoticonsType(), type);
        // The change of emoticons lays the page out again over a few turns: let it settle (a
        // chat that redraws itself for ever never does, and fails below).
        for (int round = 0; round < 10; ++round) {
            changes = 0;
            ui::TestDriver::renderScreen();
            qxtest::drainEvents();
            if (changes == 0)
                break;
        }
        EXPECT_EQ(emoticonsShown(), 2) << "the chat shows its two emoticons";
        // What changes on its own (the peers' traffic) is the measure: drawing adds nothing to it.
        changes = 0;
        for (int frame = 0; frame < 3; ++frame)
            qxtest::drainEvents();
        const int unaided = changes;
        changes = 0;
        for (int frame = 0; frame < 3; ++frame) {
            ui::TestDriver::renderScreen();
            qxtest::drainEvents();
        }
        EXPECT_LE(changes, unaided) << "drawing the idle chat changed the screen";
    }
    defaults->setObjectForKey(previous, kQXEmoticonsTypeKey);
}

// The open chat in the desktop window, its texts carrying animated emoticons: each change of an
// emoticon's picture repaints that emoticon alone, and the window still shows what a drawing of
// the whole screen would.
TEST_F(ChatsWiringTest, AnAnimatedEmoticonRepaintsOnlyItselfInTheWindow)
{
    // Up before the screens, as in the client.
    ui::WindowHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    qxtest::WindowPaints paints(&host);
    ASSERT_NO_FATAL_FAILURE(openChat());
    const auto defaults = QXPreferences::sharedPreferences()->userDefaults();
    const QVariant previous = defaults->objectForKey(kQXEmoticonsTypeKey);
    defaults->setObjectForKey(QStringLiteral("QXEmoticonsTypeAnimated"), kQXEmoticonsTypeKey);
    send(QStringLiteral("Zażółć gęślą jaźń :) ;)"));
    // The text's acknowledgement marks its row: that drawing is over before the count starts.
    ASSERT_TRUE(qxtest::runUntil([&] { return module->waitingMessages().empty(); }));
    for (int round = 0; round < 10; ++round) {
        ui::TestDriver::layout();
        qxtest::WindowPaints::settle();
    }
    QRegion emoticons;
    std::vector<ui::View*> pending{window.get()};
    while (!pending.empty()) {
        ui::View* view = pending.back();
        pending.pop_back();
        if (auto* picture = dynamic_cast<ui::ImageView*>(view); picture && picture->isAnimating())
            emoticons += host.mapFromScene(picture->layer()->sceneBoundingRect()).boundingRect().adjusted(-2, -2, 2, 2);
        for (ui::View* child : view->subviews())
            pending.push_back(child);
    }
    ASSERT_FALSE(emoticons.isEmpty()) << "the chat shows animated emoticons";
    paints.take();
    QRegion painted;
    for (int frame = 0; frame < 90; ++frame) {
        clock->advance(fnd::seconds(1.0 / 30));
        qxtest::WindowPaints::settle();
        painted += paints.take();
    }
    EXPECT_FALSE(painted.isEmpty()) << "the emoticons move";
    const QRect beyond = (painted - emoticons).boundingRect();
    EXPECT_TRUE(beyond.isEmpty()) << "painted beyond the emoticons: " << beyond.x() << "," << beyond.y() << " "
                                  << beyond.width() << "x" << beyond.height();
    EXPECT_EQ(paints.stalePixels(), 0);
    defaults->setObjectForKey(previous, kQXEmoticonsTypeKey);
}

// The application menu's "Konferencja", chosen as a user does, presents the conference invitation
// picker for a new conference.
TEST_F(ChatsWiringTest, TheMenusConferenceEntryOpensThePickerOfANewConference)
{
    launch();
    ASSERT_TRUE(signIn());
    delegate->dismissLoginViewController();
    delegate->showModuleForDefaultURLAnimated(false);
    ui::TestDriver::layout();
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root);
    ui::TestDriver::tap(root->actionBar()->menuButton());
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Konferencja")));
    qxtest::drainEvents();
    const auto picker = std::dynamic_pointer_cast<QXConferenceInvitationContactsViewController>(root->presentedViewController());
    ASSERT_TRUE(picker) << "the picker is presented over the root screen";
    EXPECT_TRUE(picker->isNewConference());
    root->dismissModalViewControllerAnimated(false);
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
