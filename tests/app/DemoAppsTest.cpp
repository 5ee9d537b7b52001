// The demo's web applications as a newcomer meets them under `scripts/qx run`: a demo contact's
// link a minute after the sign-in, shown as a link in the chat, opens the demo application
// under the games-style bar, where
// it is rated and deleted on the demo's service, which forgets it for the rest of the run; the
// chat's back then still leads where the chat was opened from.
#include "tests/app/DemoTestSupport.h"

#include "Framework/QXFramework/QXBadge/QXBadgedButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"
#include "shell/QXGamesActionBarView.h"
#include "shell/QXNavigationBarView.h"
#include "shell/QXRootViewController.h"
#include "shell/web/QXWebAppController.h"
#include "shell/web/QXWebAppRateViewController.h"
#include "shell/web/QXWebViewController.h"
#include "shell/webapps/QXAppsAPI.h"
#include "shell/webapps/QXAppsSideRequest.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"
#include "shell/toolbox/QXToolboxModuleView.h"
#include "shell/toolbox/QXToolboxViewController.h"
#include "tests/peer/AppsService.h"
#include "tests/peer/DemoApps.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/MessagesRelay.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"

namespace app_test {
namespace {

// Adds to DemoTest a search for a chat's link view, which the two tests that go through a chat
// share; the toolbox test does without it.
class DemoAppsTest : public DemoTest {
protected:
    // Searches depth first, a view before its subviews, and returns the first match or null when
    // the tree has none. The root must not be null, as its subviews are read at once. The result
    // is a plain pointer into the view tree, so callers look it up again after a layout instead of
    // keeping it for long.
    static QXChatsLinkView* linkViewTo(ui::View* root, const QString& address)
    {
        // The address must match exactly. A hidden link view is passed over, but its subviews are
        // still searched.
        if (auto* link = dynamic_cast<QXChatsLinkView*>(root); link && !link->isHidden() && link->link() == address)
            return link;
        for (ui::View* child : root->subviews())
            if (QXChatsLinkView* found = linkViewTo(child, address))
                return found;
        return nullptr;
    }
};

TEST_F(DemoAppsTest, TheDemoContactsLinkOpensTheDemoAppWhichIsRatedAndDeleted)
{
    // A fatal failure inside a helper leaves only that helper; the wrapper ends the test as well,
    // so nothing below runs without a session.
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The day's login ad comes over the root screen first; the user closes it.
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    // Counted before the clock moves: the contact's message is due within that advance, and a
    // count taken afterwards could already include it, leaving the wait below with nothing to wait
    // for.
    const std::size_t before = demo->relay().deliveries().size();
    // The test moves its own clock, so the delay costs no real waiting.
    clock->advance(fnd::seconds(peer::DemoApps::kLinkDelaySeconds));
    // The other offers of that minute (a shared folder, invitations) are declined.
    const auto declineOffers = [] {
        for (ui::ActionSheet* sheet : ui::ActionSheet::visibleActionSheets())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    };
    declineOffers();
    // Any new delivery ends this wait; that it carries the right address is settled later, when
    // the link view is looked for.
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().deliveries().size() > before; })) << "the link reaches the chat";

    // The maker passes its arguments on to qxDesktopWebApp unchanged, so the application is built
    // as usual and the test only keeps a share of it. The cast is unchecked and relies on that
    // function making a QXWebAppController. It has to be in place before the link is opened.
    std::shared_ptr<QXWebAppController> app;
    delegate->toolbox()->setWebAppMaker([&](const std::shared_ptr<QXContextMutable>& context, const QUrl& url,
                                            const QString& scheme, const QString& title, const QUrl& icon,
                                            const std::shared_ptr<ui::ViewController>& chat) {
        app = std::static_pointer_cast<QXWebAppController>(qxDesktopWebApp(context, url, scheme, title, icon, chat));
        return app;
    });
    // The chat with the contact shows the address as a link, which opens the application.
    const std::int32_t sender = demo->people()[2].number;
    // Shown without animation, so the module can be read from the delegate on the next line with
    // no wait.
    delegate->showModuleForURLAnimated(QXChatsCaller::caller()->activeChatURLWithInterlocutors({qint64(sender)}), false);
    const auto module = std::dynamic_pointer_cast<QXChatsModuleController>(delegate->modalModuleController());
    ASSERT_TRUE(module);
    const auto chat = std::dynamic_pointer_cast<QXChatsViewControllerChat>(module->topViewController());
    ASSERT_TRUE(chat);
    QXChatsLinkView* link = nullptr;
    // Each turn moves the clock a little and lays the views out before looking, since the link's
    // view can only be found once the chat has built it.
    ASSERT_TRUE(qxtest::runUntil([&] {
        clock->advance(fnd::seconds(0.1));
        ui::TestDriver::layout();
        link = linkViewTo(chat->view(), peer::DemoApps::link());
        return link != nullptr;
    })) << "the address in the contact's text is no link";
    // Its address goes where the chat sends a tapped web address.
    EXPECT_TRUE(delegate->openURLInApp(QUrl(link->link())));
    // The maker fills this in when the application is made, which need not be before openURLInApp
    // returns.
    ASSERT_TRUE(qxtest::runUntil([&] { return app != nullptr; }));
    QXWebViewController* page = app->webViewController().get();
    // The view is asked about first; the bar is taken only from a page whose view is loaded.
    ASSERT_TRUE(qxtest::runUntil([&] { return page->isViewLoaded() && page->actionBar(); }));
    EXPECT_EQ(page->actionBar()->titleString(), QStringLiteral("Gra"));

    // The application's menu, from its button on the bar.
    ui::TestDriver::tap(page->actionBar()->menuButton());
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Oceń")));
    const auto rate = std::dynamic_pointer_cast<QXWebAppRateViewController>(app->presentedViewController());
    ASSERT_TRUE(rate);
    // The screen flips in on the clock; touches wait for it.
    clock->advance(fnd::seconds(1));
    // The clock has moved again, so another offer may have come up over the rating screen and
    // would be in the way of the tap.
    declineOffers();
    ui::TestDriver::layout();
    // The button's centre is in the coordinates of the view that holds the stars, so the tap is
    // aimed at that view. Button 4 gives a rate of 8, and the same 8 must reach the service as the
    // vote checked below.
    ui::TestDriver::tap(rate->starsContainerView(), rate->rateButton(4)->frame().center());
    EXPECT_EQ(rate->rate(), 8);
    rate->sendButtonPressed();
    clock->advance(fnd::seconds(1));
    ui::TestDriver::tap(page->actionBar()->menuButton());
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Usuń")));
    // Pressed twice on purpose: the first press picks the menu's entry, the second answers the
    // sheet that follows, whose button has the same title.
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Usuń")));
    // Two changes are one rating and one deletion. Waiting for no pending requests too means the
    // client has finished with the answers before its list is read.
    ASSERT_TRUE(qxtest::runUntil([&] {
        return demo->apps().changeCount() == 2 && QXAppsSideRequest::pendingCount() == 0;
    }));
    // Two requests on their own: either may arrive first.
    const auto change = [&](const QString& kind) {
        for (const auto& one : demo->apps().changes())
            if (one.kind == kind)
                return one;
        return peer::AppsService::Change{};
    };
    EXPECT_EQ(peer::AppsService::formValue(change(QStringLiteral("comment")), QStringLiteral("vote")), QStringLiteral("8"));
    EXPECT_EQ(change(QStringLiteral("delete")).shortName, QStringLiteral("gra"));

    // The toolbox has it no more at once, and neither has the next list.
    const auto client = delegate->appsAPI();
    ASSERT_TRUE(client);
    // Read without asking the service again, so this checks the client's own list. The copy also
    // lets both iterators come from one container.
    const auto stored = client->myApps();
    EXPECT_TRUE(std::none_of(stored.begin(), stored.end(), [](const QXToolboxEntry& entry) { return entry.scheme == QLatin1String("gra"); }))
        << "a deleted application is still in the toolbox";
    // An action still under way has to end first, so that the reload starts from an idle client.
    ASSERT_TRUE(qxtest::runUntil([&] { return client->appsAPIAction() == QXAppsAPI::ActionNone; }));
    client->reloadMyApps();
    // The list must also hold something: none_of is true for an empty list, which would let a list
    // that has not arrived pass as one without the application.
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto apps = client->myApps();
        return client->appsAPIAction() == QXAppsAPI::ActionNone && !apps.empty()
            && std::none_of(apps.begin(), apps.end(), [](const QXToolboxEntry& entry) { return entry.scheme == QLatin1String("gra"); });
    }));
    app.reset();
}

// A chat opened from "Ostatnie" goes back to "Ostatnie", also when its link opened an
// application on the way and the application's back led to the chat first.
TEST_F(DemoAppsTest, BackFromAChatReturnsToTheListItWasOpenedFromAfterItsApplication)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const std::size_t before = demo->relay().deliveries().size();
    clock->advance(fnd::seconds(peer::DemoApps::kLinkDelaySeconds));
    for (ui::ActionSheet* sheet : ui::ActionSheet::visibleActionSheets())
        sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
    for (ui::AlertView* alert : ui::AlertView::visibleAlertViews())
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().deliveries().size() > before; })) << "the link reaches the chat";
    // The key is the letter p followed by the number, so a contact numbered 123 would have "p123".
    // It picks out both the row in the list and the chat that opens.
    const QString conversation = QStringLiteral("p") + QString::number(demo->people()[2].number);
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root);
    // Used twice in each round: to tap the bar's button and, at the end, to check that the same
    // button is selected again.
    const int recentIndex = root->barIndexForURL(QXRootViewController::kRecentURL);
    // Gives an empty string when the active controller is no module, which then simply fails the
    // comparison.
    const auto shownModule = [&] {
        const auto module = std::dynamic_pointer_cast<QXModuleController>(root->activeModuleViewController());
        return module ? module->urlScheme() : QString();
    };

    struct Case {
        const char* name;
        bool throughTheApplication;
    };
    // Both rounds run in the same session, the second from where the first ended. The plain chat
    // goes first, so a failure there points to the chat's back itself and not to the application.
    const Case cases[] = {{"the chat alone", false}, {"the chat, its application and back to it", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TestDriver::tap(root->navigationBar()->moduleButtonsArray()[std::size_t(recentIndex)]);
        const auto list = std::dynamic_pointer_cast<QXRecentViewControllerIndex>(
            std::dynamic_pointer_cast<QXModuleController>(root->activeModuleViewController())->topQXViewController());
        ASSERT_TRUE(list);
        // The row of the contact who sent the link, tapped where it is drawn.
        const auto row = [&]() -> ui::View* {
            ui::TestDriver::layout();
            if (list->isLoadingDataSource())
                return nullptr;
            for (std::size_t i = 0; i < list->latestChats().size(); ++i)
                if (list->latestChats()[i]->conversationKey() == conversation)
                    return list->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(qsizetype(i), 1));
            return nullptr;
        };
        ASSERT_TRUE(qxtest::runUntil([&] { return row() != nullptr; })) << "no row of " << conversation.toStdString();
        // Takes the lookup rather than a view, so the row tapped is a current one and not one kept
        // from before a layout.
        ASSERT_TRUE(ui::TestDriver::tapFound(row));
        std::shared_ptr<QXChatsModuleController> module;
        std::shared_ptr<QXChatsViewControllerChat> chat;
        // The module, the chat, its data source and its current chat are checked in turn, as each
        // may still be missing. The key comes last, so another conversation's chat does not end
        // the wait.
        ASSERT_TRUE(qxtest::runUntil([&] {
            module = std::dynamic_pointer_cast<QXChatsModuleController>(delegate->modalModuleController());
            chat = module ? std::dynamic_pointer_cast<QXChatsViewControllerChat>(module->topViewController()) : nullptr;
            return chat && chat->dataSrcs() && chat->dataSrcs()->currentChat()
                && chat->dataSrcs()->currentChat()->conversationKey() == conversation;
        }));

        if (c.throughTheApplication) {
            // Returns the base view type, the form in which the lookup is handed to tapFound.
            const auto link = [&]() -> ui::View* {
                ui::TestDriver::layout();
                return linkViewTo(chat->view(), peer::DemoApps::link());
            };
            ASSERT_TRUE(qxtest::runUntil([&] {
                clock->advance(fnd::seconds(0.1));
                return link() != nullptr;
            })) << "the address in the contact's text is no link";
            // Here the link itself is tapped, while the first test hands its address to the
            // delegate.
            ASSERT_TRUE(ui::TestDriver::tapFound(link));
            // The share of the application ends with each turn of the wait, so this pointer rests
            // on the module still presenting it. It is not used after the back button is tapped.
            QXWebViewController* page = nullptr;
            ASSERT_TRUE(qxtest::runUntil([&] {
                // The chat's module presents what the chat shows over itself.
                const auto app = std::dynamic_pointer_cast<QXWebAppController>(module->presentedViewController());
                page = app ? app->webViewController().get() : nullptr;
                return page && page->isViewLoaded() && page->actionBar();
            }));
            EXPECT_EQ(page->actionBar()->titleString(), QStringLiteral("Gra"));
            ui::TestDriver::tap(page->actionBar()->backButton());
            // The chat is uncovered only once nothing is presented over its module; its own back
            // is tapped after that.
            ASSERT_TRUE(qxtest::runUntil([&] { return module->presentedViewController() == nullptr; }));
        }

        // The first component of the chat's bar is taken as its back button.
        const auto components = chat->navigationBar()->viewComponents();
        ASSERT_FALSE(components.empty());
        ui::TestDriver::tap(components.front());
        ASSERT_TRUE(qxtest::runUntil([&] { return delegate->modalModuleController() == nullptr; }));
        // The closed chat's module and screen are let go here, so the test does not keep them
        // alive during the checks.
        module.reset();
        chat.reset();
        ui::TestDriver::layout();
        // The module shown and the button selected on the bar are separate states, so both are
        // checked.
        EXPECT_EQ(shownModule(), QXRootViewController::kRecentURL);
        EXPECT_EQ(root->navigationBar()->selectedIndex(), recentIndex);
    }
}

// "Plansza" from the toolbox, opened over a module of the bar or of the toolbox: its back
// returns to that module.
TEST_F(DemoAppsTest, BackFromAToolboxApplicationReturnsToTheModuleItWasOpenedOver)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    // No capture is needed here: the application is found through the root controller that
    // presents it.
    delegate->toolbox()->setWebAppMaker(qxDesktopWebApp);
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root);
    const auto shownModule = [&] {
        const auto module = std::dynamic_pointer_cast<QXModuleController>(root->activeModuleViewController());
        return module ? module->urlScheme() : QString();
    };
    const auto& bar = root->navigationBar()->moduleButtonsArray();

    // The name labels the trace and, for a toolbox module, is also the title tapped there. The
    // scheme is what shownModule must give both before and after the application.
    struct Case {
        const char* name;
        QString scheme;
        bool fromToolbox;
    };
    const Case cases[] = {{"Ostatnie", QXRootViewController::kRecentURL, false},
                          {"Dysk", QStringLiteral("qx-edisc"), false},
                          {"Poczta", QStringLiteral("qx-mail"), false},
                          {"Kontakty", QStringLiteral("qx-contacts"), false},
                          {"Archiwum", QStringLiteral("qx-archive"), true},
                          {"Strefa", QStringLiteral("qx-life"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fromToolbox) {
            ASSERT_TRUE(tapInToolbox(QString::fromUtf8(c.name)));
        } else {
            ui::TestDriver::layout();
            ui::TestDriver::tap(bar[std::size_t(root->barIndexForURL(c.scheme))]);
        }
        // Besides the module, the toolbox must be gone before it is opened again for "Plansza".
        // For modules tapped on the bar this second condition adds no wait of its own.
        ASSERT_TRUE(qxtest::runUntil([&] {
            clock->advance(fnd::seconds(0.1));
            return shownModule() == c.scheme && !delegate->toolbox()->toolboxViewController();
        }));
        // Noted rather than worked out from the scheme, so the same check serves modules opened
        // from the toolbox: whatever the bar had selected before the application must be selected
        // after it.
        const int selected = root->navigationBar()->selectedIndex();

        ASSERT_TRUE(tapInToolbox(QStringLiteral("Plansza")));
        QXWebViewController* page = nullptr;
        ASSERT_TRUE(qxtest::runUntil([&] {
            clock->advance(fnd::seconds(0.1));
            // The root controller presents the application here, not a chat's module as in the
            // test above.
            const auto app = std::dynamic_pointer_cast<QXWebAppController>(root->presentedViewController());
            page = app ? app->webViewController().get() : nullptr;
            return page && page->isViewLoaded() && page->actionBar();
        }));
        EXPECT_EQ(page->actionBar()->titleString(), QStringLiteral("Plansza"));
        // Gives the application's opening a second of the clock to finish before its bar is laid
        // out and tapped.
        clock->advance(fnd::seconds(1));
        ui::TestDriver::layout();
        ui::TestDriver::tap(page->actionBar()->backButton());
        ASSERT_TRUE(qxtest::runUntil([&] { return root->presentedViewController() == nullptr; }));
        ui::TestDriver::layout();
        EXPECT_EQ(shownModule(), c.scheme);
        EXPECT_EQ(root->navigationBar()->selectedIndex(), selected);
    }
}

} // namespace
} // namespace app_test
