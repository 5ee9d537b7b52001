// The chat screen ends the brand-new period of its partner's server notifications: about 2 s
// after the chat shows them, only while the chat is on top of the module on screen and the
// application is active. Notifications arrive through the loopback notification services,
// which also hear the resulting state reports; time runs on the manual clock.
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "accounts/QXConfigurator.h"
#include "platform/foundation/Timer.h"
#include "platform/net/TrustStore.h"
#include "shell/QXRootViewController.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/NotificationServices.h"
#include "tests/peer/web/WebServiceFixture.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using namespace messages_test;

// Wires the notifications list to loopback services over HTTPS and prepares two chats, one with
// Ala and one conference, to serve as pages. The screen itself is built only by showChatWithAla(),
// so a test can let notifications arrive before anything is visible.
class ChatBrandNewTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        // The services use a certificate from the test authority, so it has to be accepted before
        // the first request goes out.
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        const QJsonObject apis{{QStringLiteral("notifications"),
                                QJsonObject{{QStringLiteral("url"), services.notificationsBase()},
                                            {QStringLiteral("templates"), services.templatesBase()},
                                            {QStringLiteral("icons"), services.iconsBase()}}}};
        auto configurator = std::make_shared<QXConfigurator>();
        configurator->loadFromJSON(QJsonObject{
            {QStringLiteral("result"),
             QJsonObject{{QStringLiteral("status"), 0},
                         {QStringLiteral("configs"), QJsonArray{QJsonObject{{QStringLiteral("apis"), apis}}}}}}});
        // The addresses and the token are in place before the list is fetched below, so its
        // requests go to the loopback services.
        configuration->setCurrentConfigurator(configurator);
        profile->setAccessToken(QStringLiteral("tok"));
        list = context->messagesController()->serverNotifications();
        // Waiting for the templates keeps their answer from landing in the middle of a test.
        ASSERT_TRUE(qxtest::runUntil([&] { return !list->isTemplatesRequestRunning(); }));
        withAla = QXChatsChat::activeChatWithInterlocutorsInContext(
            QXChatsQXInterlocutor::interlocutorsWithQXNumbersAsStringInContext(QString::number(kAla), *context), *context);
        // The conference is the other page that the page change test moves to.
        conference = QXChatsChat::activeChatWithConferenceInContext(QStringLiteral("900"), *context);
        ASSERT_TRUE(withAla && conference);
    }
    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        // The screen leaves the window first, then the references to screen, modules and list are
        // dropped. The events are drained while the base fixture still stands, so deferred work
        // doesn't run after its teardown.
        screen.reset();
        module.reset();
        otherModule.reset();
        rootScreen.reset();
        list.reset();
        qxtest::drainEvents();
        MessagesTest::TearDown();
    }
    void extraMakers(QXContextMemberMakers& makers) override
    {
        QXChatsInterlocutorContactManager::registerMemberMaker(makers);
    }

    // The chat with Ala on top of the chats module, the module on the root screen.
    void showChatWithAla()
    {
        // Builds a new module and screen at each call, so a test may call it once per round.
        module = QXModuleController::initWithContext<QXChatsModuleController>(context);
        screen = QXModuleViewController::initWithContext<QXChatsViewControllerChat>(context);
        // The page is chosen before the push, so the first appearance already shows Ala's chat and
        // not some other page that would start a pass of its own.
        screen->scrollToChatAtPageAnimated(screen->dataSrcs()->indexOfActiveChat(withAla), false);
        module->pushViewControllerAnimated(screen, false);
        rootScreen = QXRootViewController::initWithContext(context);
        window->setRootViewController(rootScreen);
        rootScreen->showModule(module);
        ASSERT_TRUE(screen->isViewVisible());
    }
    // Feeds one item in the form of a service answer and waits until the list has it. Use a new id
    // each time: with a known one the wait would end at once and prove nothing.
    void arrive(const QString& id, qint64 sender)
    {
        list->addNotifications({{QStringLiteral("items"),
                                 QVariantList{QVariantMap{{QStringLiteral("id"), id},
                                                          {QStringLiteral("body"), QStringLiteral("body ") + id},
                                                          {QStringLiteral("sender"), QVariantMap{{QStringLiteral("id"), sender}}}}}}});
        ASSERT_TRUE(qxtest::runUntil([&] { return list->indexOfNotificationWithId(id) >= 0; })) << id.toStdString();
    }
    bool brandNew(const QString& id) const { return list->isBrandNewNotification(list->notificationForId(id)); }
    // Both checks matter, as the screen may keep a timer object that has already fired or been
    // cancelled.
    bool timerPending() const
    {
        const auto& timer = screen->notificationPostponeTimoutTimer();
        return timer && timer->isValid();
    }
    // Moves the manual clock, so no test waits for real seconds.
    void advance(double seconds) { clock->advance(fnd::seconds(seconds)); }
    // Picks the ids that the service heard as postponed. They are sorted because the reports need
    // not arrive in a fixed sequence.
    QStringList postponedReports() const
    {
        QStringList out;
        for (const auto& [id, state] : services.states)
            if (state == QXServerNotification::kStatePostponed)
                out << id;
        out.sort();
        return out;
    }

    // Must stay declared above services, which is built on *web. Members are built in this order
    // and destroyed in reverse, so the server outlives what uses it.
    std::unique_ptr<peer::WebServiceFixture> web = peer::WebServiceFixture::https();
    peer::NotificationServices services{*web};
    std::shared_ptr<QXServerNotificationsController> list;
    std::shared_ptr<QXChatsChat> withAla;
    std::shared_ptr<QXChatsChat> conference;
    std::shared_ptr<QXChatsModuleController> module;
    std::shared_ptr<QXModuleController> otherModule;
    std::shared_ptr<QXRootViewController> rootScreen;
    std::shared_ptr<QXChatsViewControllerChat> screen;
};

// Runs five states through one pass. A missing, received or viewed state loses the mark after 2 s
// on screen; read and deleted keep it, and so does a notification from somebody other than the
// partner.
TEST_F(ChatBrandNewTest, ThePartnersNotificationsLoseTheMarkTwoSecondsAfterTheChatShowsThemInClearableStatesOnly)
{
    const struct {
        const char* id;
        const char* state; // nullptr: no state at all
        bool cleared;
    } cases[] = {
        {"absent", nullptr, true},
        {"received", "NS_RECEIVED", true},
        {"viewed", "NS_VIEWED", true},
        {"read", "NS_READ", false},
        {"deleted", "NS_DELETED", false},
    };
    for (const auto& c : cases) {
        arrive(QString::fromLatin1(c.id), kAla);
        // The state is changed on the stored notification after its arrival, so the pass sees
        // exactly the state of the case. Removing the key is the case of no state at all.
        auto& data = list->notificationForId(QString::fromLatin1(c.id))->data();
        if (c.state)
            data.insert(QXServerNotification::kState, QString::fromLatin1(c.state));
        else
            data.remove(QXServerNotification::kState);
    }
    arrive(QStringLiteral("from Bob"), kBob);
    // Without the chat on screen the marks stay, however long.
    advance(10);
    for (const auto& c : cases)
        EXPECT_TRUE(brandNew(QString::fromLatin1(c.id))) << c.id;

    ASSERT_NO_FATAL_FAILURE(showChatWithAla());
    EXPECT_TRUE(timerPending());
    // Shown now, the partner's notifications count their 2 s from here.
    EXPECT_EQ(list->notificationForId(QStringLiteral("absent"))->isBrandNewTimestamp(), clock->now());
    // The clock has moved 10 s since Bob's notification arrived, and its stamp lies 8 s back, so
    // it is 2 s past the arrival. Showing Ala's chat has not touched it.
    EXPECT_EQ(list->notificationForId(QStringLiteral("from Bob"))->isBrandNewTimestamp(), clock->now().addSecs(-8));
    // The two steps close in on the limit: at 1.9 s all marks must still stand, and at 2.0 s the
    // clearable ones must be gone.
    advance(1.9);
    for (const auto& c : cases)
        EXPECT_TRUE(brandNew(QString::fromLatin1(c.id))) << c.id;
    advance(0.1);
    for (const auto& c : cases)
        EXPECT_EQ(brandNew(QString::fromLatin1(c.id)), !c.cleared) << c.id;
    EXPECT_TRUE(brandNew(QStringLiteral("from Bob")));
    EXPECT_FALSE(timerPending()) << "the kept ones have no time left to wait for";
    // Reports travel through the loopback server, so they have to be waited for. "At least three"
    // lets the exact comparison below reveal a surplus one.
    ASSERT_TRUE(qxtest::runUntil([&] { return postponedReports().size() >= 3; }));
    EXPECT_EQ(postponedReports(), (QStringList{QStringLiteral("absent"), QStringLiteral("received"), QStringLiteral("viewed")}));
}

// Bob's notification is no reason for a pass in Ala's chat, and his mark is still there after 5 s.
TEST_F(ChatBrandNewTest, WithoutNotificationsFromThePartnerNothingIsScheduled)
{
    arrive(QStringLiteral("from Bob"), kBob);
    ASSERT_NO_FATAL_FAILURE(showChatWithAla());
    EXPECT_FALSE(timerPending());
    // Stricter than the line above: no timer object was made at all, not merely an expired one.
    EXPECT_FALSE(screen->notificationPostponeTimoutTimer());
    advance(5);
    EXPECT_TRUE(brandNew(QStringLiteral("from Bob")));
}

// On one time line, "first" is shown at 0 s and due at 2 s, while "later" arrives at 1 s and is
// due at 3 s. One timer serves both, following whichever is due first.
TEST_F(ChatBrandNewTest, ALaterArrivalKeepsItsOwnTimeAndThePassesFollowTheEarliest)
{
    arrive(QStringLiteral("first"), kAla);
    ASSERT_NO_FATAL_FAILURE(showChatWithAla());
    // Kept to compare identity: the arrival at 1 s must leave this same timer running, or "first"
    // would be cleared late.
    const auto timer = screen->notificationPostponeTimoutTimer();
    advance(1);
    arrive(QStringLiteral("later"), kAla);
    EXPECT_EQ(screen->notificationPostponeTimoutTimer(), timer) << "a pending pass is not replaced by an arrival";
    advance(1);
    EXPECT_FALSE(brandNew(QStringLiteral("first")));
    EXPECT_TRUE(brandNew(QStringLiteral("later")));
    // The pass at 2 s cleared "first" and set a new wait for the 1 s that "later" still has.
    EXPECT_TRUE(timerPending());
    advance(0.9);
    EXPECT_TRUE(brandNew(QStringLiteral("later")));
    advance(0.1);
    EXPECT_FALSE(brandNew(QStringLiteral("later")));
    EXPECT_FALSE(timerPending());
}

// Time spent on another page doesn't count. The mark has had 1 s on screen when the page changes,
// and after the return it gets a full 2 s again, not the second that was left.
TEST_F(ChatBrandNewTest, APageChangeDropsThePendingPassAndComingBackStartsAgain)
{
    arrive(QStringLiteral("first"), kAla);
    ASSERT_NO_FATAL_FAILURE(showChatWithAla());
    advance(1);
    screen->performActionWithParameters({{QStringLiteral("conferenceId"), QStringLiteral("900")}});
    EXPECT_FALSE(timerPending());
    // Longer than the whole period, so a pass that survived the page change would show up here.
    advance(5);
    EXPECT_TRUE(brandNew(QStringLiteral("first")));

    screen->performActionWithParameters({{QStringLiteral("interlocutors"), QString::number(kAla)}});
    EXPECT_TRUE(timerPending());
    advance(1.9);
    EXPECT_TRUE(brandNew(QStringLiteral("first")));
    advance(0.1);
    EXPECT_FALSE(brandNew(QStringLiteral("first")));
}

// Three ways of leaving the chat without changing its page. In each, neither the notification
// already shown nor the one that arrives meanwhile may lose its mark.
TEST_F(ChatBrandNewTest, NothingClearsInTheBackgroundInAnotherModuleOrUnderAnotherScreenAndTheChatResumesAfter)
{
    auto& application = ui::Application::sharedApplication();
    const auto other = std::make_shared<ui::ViewController>();
    // The steps read the module and root screen members when they run, so each round acts on the
    // objects that its own showChatWithAla() call has built.
    const struct {
        const char* name;
        std::function<void()> leave;
        std::function<void()> back;
    } cases[] = {
        {"background", [&] { application.enterBackground(); }, [&] { application.becomeActive(); }},
        {"another module",
         [this] {
             // Stored in the fixture and not in the lambda, so the module stays alive while it is
             // on the root screen and TearDown can release it.
             otherModule = QXModuleController::initWithContext<notifications_test::LifeModuleForNotifications>(context);
             rootScreen->showModule(otherModule);
         },
         [this] { rootScreen->showModule(module); }},
        {"another screen on top", [&] { module->pushViewControllerAnimated(other, false); },
         [this] { module->popViewControllerAnimated(false); }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round number keeps the ids apart, since the list and its earlier notifications last
        // through all rounds.
        const QString shown = QStringLiteral("shown %1").arg(++round);
        const QString meanwhile = QStringLiteral("meanwhile %1").arg(round);
        arrive(shown, kAla);
        ASSERT_NO_FATAL_FAILURE(showChatWithAla());
        c.leave();
        // Arrives while the chat is away: it must not start a pass.
        arrive(meanwhile, kAla);
        advance(5);
        EXPECT_TRUE(brandNew(shown));
        EXPECT_TRUE(brandNew(meanwhile));

        // Back on the chat, the next page change or arrival starts a first pass again.
        c.back();
        // Bob's item is not the partner's and will not be cleared by the chat, but its arrival is
        // the event that makes the screen look at its notifications again.
        arrive(QStringLiteral("Bob %1").arg(round), kBob);
        // Both of Ala's notifications go together, although one was seen before leaving and the
        // other came later: their 2 s run from the resumed pass.
        advance(2);
        EXPECT_FALSE(brandNew(shown));
        EXPECT_FALSE(brandNew(meanwhile));
        // Takes the old screen off the window before the next round replaces the module and
        // screen.
        window->setRootViewController(nullptr);
    }
}

} // namespace
