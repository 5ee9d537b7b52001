// The chat screen opened by module URLs in the chats module, signed in through the loopback
// IM server with Ala on a plain client: forced texts go out once and only while signed in,
// the record of the chat on screen goes at once, a web application comes up over the chat.
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/status/QXExtendedStatusKinds.h"

#include "modules/contacts/card/QXContactNeighbours.h"
#include "modules/games/QXGamesMainViewController.h"

#include "games/core/GameManager.h"

#include "shell/QXRootViewController.h"

namespace {

using namespace messages_test;

// Drives the chats module by URL and by screen actions, and checks the effects where they end: in
// the events Ala's client hears, in the notification center, and in what the root controller
// presents.
class ChatEventsTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        // Without this registration a chat URL has no screen class to open.
        QXModuleViewController::registerModuleViewController<QXChatsViewControllerChat>();
    }
    void TearDown() override
    {
        // The window gives up the root screen first, so the module and screen can go before the
        // base fixture takes the context down.
        if (window)
            window->setRootViewController(nullptr);
        module.reset();
        rootScreen.reset();
        MessagesTest::TearDown();
    }
    void extraMakers(QXContextMemberMakers& makers) override
    {
        QXExtendedStatusKinds::registerKinds();
        // The real contacts manager is needed because addAlaToContacts() casts to this class and
        // works on its data model.
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
        QXChatsInterlocutorContactManager::registerMemberMaker(makers);
    }
    // Runs the create operation directly on the data model, so Ala is listed when the call
    // returns. The context must hold the manager set in extraMakers().
    void addAlaToContacts()
    {
        const auto manager = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(kAla));
        create->setShowName(QStringLiteral("Ala"));
        create->performOn(*manager->dataModel());
    }

    // A chats module on the root screen, as the module door opens it.
    void openModule()
    {
        // Leaves the module without a URL; a test has to call open() before chatScreen() can be
        // expected to give a chat.
        module = QXModuleController::initWithContext<QXChatsModuleController>(context);
        rootScreen = QXRootViewController::initWithContext(context);
        window->setRootViewController(rootScreen);
        rootScreen->showModule(module);
    }
    // Null when the top screen is not a chat. It reads module without a check, so openModule()
    // must have run.
    std::shared_ptr<QXChatsViewControllerChat> chatScreen() const
    {
        return std::dynamic_pointer_cast<QXChatsViewControllerChat>(module->topViewController());
    }
    void open(const QString& url) { module->setURL(QUrl(url)); }
    static QString chatURL(const QString& query)
    {
        // The query is filled in last on purpose or by need: it may contain "%20", which a further
        // arg() call would take for a place marker.
        return QStringLiteral("qx-chats:/chat?chat_interlocutors=%1&%2").arg(kAla).arg(query);
    }
    // The texts Ala received from the profile, in order.
    QStringList heardByAla() const
    {
        // Filters by sender, so events from other numbers or of other kinds don't disturb the
        // counts.
        return alaEvents->events.filter(QStringLiteral(" from %1").arg(kOwn));
    }
    // Takes the address from the same function the screen offers for a chat's record, so it
    // matches the key in the notification center. Ala's chat must already be active.
    QUrl recordURLOfChatWithAla() { return QXChatsViewControllerChat::notificationURLForChat(activeChatWith(kAla)); }

    std::shared_ptr<QXChatsModuleController> module;
    std::shared_ptr<QXRootViewController> rootScreen;
};

// Three stages: a forced text is sent once, a restored module does not send it again, and after
// signing out a forced text is only put into the input.
TEST_F(ChatEventsTest, AForcedTextGoesOutOnceWhileSignedInAndWaitsInTheInputOtherwise)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    openModule();
    open(chatURL(QStringLiteral("chat_message=Hej%20Ala&chat_forceSend=1")));
    ASSERT_TRUE(chatScreen());
    // The text counts as sent when Ala's client has heard it, which takes a trip through the
    // loopback server.
    ASSERT_TRUE(qxtest::runUntil([&] { return heardByAla().size() == 1; }));
    EXPECT_EQ(heardByAla(), QStringList{QStringLiteral("message Hej Ala from %1").arg(kOwn)});
    EXPECT_TRUE(chatScreen()->messageInInput().isEmpty());
    // Both parameters must leave the module's URL once used, because a saved URL that still held
    // them would send the text again when it is restored.
    EXPECT_FALSE(module->url().toString().contains(QStringLiteral("chat_message")));
    EXPECT_FALSE(module->url().toString().contains(QStringLiteral("chat_forceSend")));

    // The module comes back at its saved state, in a new chats module too: nothing more leaves.
    // A later text shows that the first would have arrived before it.
    module = QXModuleController::initWithContext<QXChatsModuleController>(context);
    rootScreen->showModule(module);
    // An address without a path names no chat, so the chat that appears comes from the saved
    // state.
    open(QStringLiteral("qx-chats:"));
    ASSERT_TRUE(chatScreen());
    open(chatURL(QStringLiteral("chat_message=koniec&chat_forceSend=1")));
    ASSERT_TRUE(qxtest::runUntil([&] { return heardByAla().size() == 2; }));
    EXPECT_EQ(heardByAla().last(), QStringLiteral("message koniec from %1").arg(kOwn));
    EXPECT_EQ(heardByAla().filter(QStringLiteral("Hej Ala")).size(), 1);

    // Signed out: the forced text stays in the chat's input and nothing is sent.
    profile->logout();
    // Signing out takes time, and the next URL must meet a profile that is already signed out to
    // take the other path.
    ASSERT_TRUE(qxtest::runUntil([&] { return !profile->isLogged(); }));
    open(chatURL(QStringLiteral("chat_message=zostaje&chat_forceSend=1")));
    const auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    // The input is read from the chat's stored state and not from the screen, which shows that the
    // text is kept with the chat.
    EXPECT_EQ(chat->activeOrLatest()->input(), QStringLiteral("zostaje"));
    EXPECT_TRUE(bodies(chat).filter(QStringLiteral("zostaje")).isEmpty());
    EXPECT_EQ(heardByAla().size(), 2);
}

// A text arriving in the visible chat needs no record, so it must be gone at once. It has to stay
// when the application is inactive or another screen covers the chat.
TEST_F(ChatEventsTest, TheRecordOfTheChatOnScreenGoesAtOnceOnlyWhileVisibleAndActive)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    openModule();
    open(QStringLiteral("qx-chats:/chat?chat_interlocutors=%1").arg(kAla));
    ASSERT_TRUE(chatScreen() && chatScreen()->isViewVisible());
    auto& application = ui::Application::sharedApplication();
    const auto other = std::make_shared<ui::ViewController>();
    // Each case pairs the step that hides the chat with the one that undoes it, so the next case
    // starts again with the chat on top and the application active.
    const struct {
        const char* name;
        std::function<void()> before;
        std::function<void()> after;
        bool recordKept;
    } cases[] = {
        {"on screen", [] {}, [] {}, false},
        {"application inactive", [&] { application.resignActive(); }, [&] { application.becomeActive(); }, true},
        {"another screen on top", [&] { module->pushViewControllerAnimated(other, false); },
         [&] { module->popViewControllerAnimated(false); }, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        // A fresh text per round, as the wait below would otherwise be met by a line from an
        // earlier round.
        const QString text = QStringLiteral("tekst %1").arg(++round);
        ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(text, QString(), kOwn);
        ASSERT_TRUE(qxtest::runUntil([&] { return bodies(activeChatWith(kAla)).contains(text); }));
        // Read only after the line is in the chat, and before the case is undone, since coming
        // back to the chat could itself remove the record.
        EXPECT_EQ(bool(context->notificationCenter()->notificationWithUrl(recordURLOfChatWithAla().toString())), c.recordKept);
        c.after();
        // A record kept in one case would be found in the next, so it is removed whatever the
        // outcome.
        context->notificationCenter()->removeNotificationWithURL(recordURLOfChatWithAla());
    }
}

// Needs no sign-in, since only the presentation is checked.
TEST_F(ChatEventsTest, AWebApplicationComesUpOverTheChat)
{
    openModule();
    open(QStringLiteral("qx-chats:/chat?chat_interlocutors=%1").arg(kAla));
    const auto screen = chatScreen();
    ASSERT_TRUE(screen);
    const auto app = std::make_shared<ui::ViewController>();
    screen->showExtAppViewController(app);
    // The root of the chat's screens presents it, above the chat.
    ASSERT_TRUE(app->presentingViewController());
    // Checks the link from the other side too: the presenter must name this very controller as the
    // one it shows.
    EXPECT_EQ(app->presentingViewController()->presentedViewController(), app);
    EXPECT_TRUE(app->isViewLoaded());
    EXPECT_EQ(app->modalTransitionStyle(), ui::ModalTransitionStyle::CoverVertical);
}

// Each page has a list of its own, and a memory warning may drop only those that no page view is
// using.
TEST_F(ChatEventsTest, AMemoryWarningKeepsOnlyTheListsOnThePageViews)
{
    // Three chats give three pages, one more than the views use, so there is a list that can be
    // dropped.
    for (const qint64 number : {qint64(kAla), qint64(kBob), qint64(kBob + 1)})
        QXChatsChat::activeChatWithInterlocutorsInContext(
            {QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context)}, *context);
    openModule();
    open(QStringLiteral("qx-chats:/chat?chat_interlocutors=%1").arg(kAla));
    const auto screen = chatScreen();
    ASSERT_TRUE(screen && screen->isViewVisible());
    const auto pages = screen->dataSrcs();
    ASSERT_EQ(pages->count(), 3);
    // Asking with the module makes sure that each page has its list, and the kept references allow
    // a comparison by identity later.
    std::vector<QXChatsActiveChatsDataSourcesArray::List> before;
    for (qsizetype page = 0; page < pages->count(); ++page)
        before.push_back(pages->dataSrcAtIndexWithModuleController(page, module));
    // A list's tag is its page number, so this set holds the pages whose lists are in the views.
    // The views carry tags 0 to 2, and one without a list is passed over.
    std::set<qsizetype> shown;
    for (int tag = 0; tag < 3; ++tag)
        if (const auto* view = screen->chatViewWithTag(tag); view && view->dataSource())
            shown.insert(view->dataSource()->tag());
    ASSERT_EQ(shown.size(), 2u) << "the page on screen and its one neighbour";

    screen->didReceiveMemoryWarning();
    // The lookup without a module gives null for a dropped page and doesn't build a new list, so
    // looking doesn't change the result. Pages in use must still have the same object as before,
    // not a rebuilt one.
    for (qsizetype page = 0; page < pages->count(); ++page)
        EXPECT_EQ(pages->dataSrcAtIndex(page), shown.count(page) ? before[size_t(page)] : nullptr) << page;
}

// A game asked for by route opens right away if the chat is visible. If it is hidden, the wish is
// remembered in showGame() and fulfilled once, at the next appearance.
TEST_F(ChatEventsTest, ARouteGameOpensAtOnceOnScreenAndOnceAtTheNextAppearanceWhenHidden)
{
    QXContactGames::setGraphicsLoadedCheck([] { return true; });
    addAlaToContacts();
    openModule();
    open(QStringLiteral("qx-chats:/chat?chat_interlocutors=%1").arg(kAla));
    const auto screen = chatScreen();
    ASSERT_TRUE(screen && screen->isViewVisible());
    // Names Ala along with the game, so the action stays on the page that is already open.
    const auto route = [&](int game) {
        screen->performActionWithParameters(
            {{QStringLiteral("interlocutors"), QString::number(kAla)}, {QStringLiteral("gameId"), QString::number(game)}});
    };
    // The root of the chat's screens presents the game.
    const auto shownGame = [&]() -> std::shared_ptr<QXGamesMainViewController> {
        // The game is presented by the outermost container and not by the chat, so the search
        // climbs there first. It gives null when nothing is presented or when it is not a game.
        ui::ViewController* root = screen.get();
        while (root->parentViewController())
            root = root->parentViewController();
        return std::dynamic_pointer_cast<QXGamesMainViewController>(root->presentedViewController());
    };
    // The game's own way back to the chat.
    const auto closeGame = [] { GameManager::sharedGameManager()->runSceneWithID(1); };

    // Hidden behind another module: the game waits for the chat to come back, then opens once.
    const auto other = QXModuleController::initWithContext<notifications_test::LifeModuleForNotifications>(context);
    // Showing another module hides the chat without closing it, so the same screen object receives
    // the route and later reappears.
    rootScreen->showModule(other);
    ASSERT_FALSE(screen->isViewVisible());
    route(13);
    EXPECT_FALSE(shownGame());
    // The flag is set while the game waits, and the checks below see it cleared once the game has
    // opened.
    EXPECT_TRUE(screen->showGame());
    rootScreen->showModule(module);
    ASSERT_TRUE(shownGame());
    EXPECT_EQ(shownGame()->gameId(), QStringLiteral("13"));
    EXPECT_EQ(shownGame()->opponentId(), QString::number(kAla));
    EXPECT_FALSE(screen->showGame());
    closeGame();
    EXPECT_TRUE(screen->isViewVisible());
    // The chat has appeared again after the game closed; a flag left standing would open the game
    // a second time here.
    EXPECT_FALSE(shownGame()) << "opened once";

    // On screen it opens at once.
    route(15);
    ASSERT_TRUE(shownGame());
    EXPECT_EQ(shownGame()->gameId(), QStringLiteral("15"));
    // The direct path must leave no waiting wish behind, or the game would return at the next
    // appearance.
    EXPECT_FALSE(screen->showGame());
    closeGame();
    // The game must not stay in the module's URL, where restoring the saved state would open it
    // again.
    EXPECT_FALSE(module->url().toString().contains(QStringLiteral("chat_gameId")));
    // The check is static, so it is taken back here and doesn't carry over into later tests.
    QXContactGames::setGraphicsLoadedCheck({});
}

} // namespace
