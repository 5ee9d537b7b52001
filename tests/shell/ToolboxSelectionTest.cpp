// What the application delegate does with a toolbox choice, a web application, a link and the
// full-screen ad: against the loopback web-apps service, with stand-ins for the web-app screen,
// the chat screen and the ad screen.
#include "tests/shell/AppsTestSupport.h"

#include "shell/toolbox/QXAppDelegateToolbox.h"
#include "shell/toolbox/QXToolboxMainView.h"
#include "shell/toolbox/QXToolboxModuleView.h"
#include "shell/toolbox/QXToolboxViewController.h"

#include "platform/ui/AlertView.h"

namespace shell_test {
namespace {

// The web-app screen as the maker gives it: its module URL is the web app's.
class WebAppStandIn : public RecordingContacts {
public:
    using RecordingContacts::RecordingContacts;
    QString moduleURL() const override { return QStringList{scheme, url.toString(), title}.join(QStringLiteral(" @ ")); }
    QUrl url;
    QString scheme;
    QString title;
};

// Being a QXExtAppPresenter is what lets this screen receive a web app. It keeps the controller it
// is given instead of presenting it.
class ChatScreenStandIn : public ui::ViewController, public QXExtAppPresenter {
public:
    void showExtAppViewController(const std::shared_ptr<ui::ViewController>& controller) override { shown = controller; }
    std::shared_ptr<ui::ViewController> shown;
};

// The selection code asks this object for the application's state. A test sets the public members
// to choose the answers, and reads from the list of calls which actions were requested and in what
// order.
class Host : public QXAppDelegateToolboxHost {
public:
    std::shared_ptr<QXContextMutable> currentContext() override { return context; }
    std::shared_ptr<QXRootViewController> rootScreen() override { return root; }
    std::shared_ptr<QXBaseModuleController> shownModule() override { return shown; }
    // Really drops the module, because the tests check that the host no longer has one once the
    // toolbox is open.
    void forgetShownModule() override { shown.reset(); }
    std::shared_ptr<QXBaseModuleController> modalModule() override { return modal; }
    void removeViewControllerAnimated(bool) override { calls << QStringLiteral("remove"); }
    void dismissLoginViewController() override { calls << QStringLiteral("dismissLogin"); }
    void showSpinnerViewWithTextInFullScreen(const QString&, bool) override { calls << QStringLiteral("spinner"); }
    void hideSpinnerView() override { calls << QStringLiteral("hideSpinner"); }

    std::shared_ptr<QXContextMutable> context;
    std::shared_ptr<QXRootViewController> root;
    std::shared_ptr<QXBaseModuleController> shown;
    std::shared_ptr<QXBaseModuleController> modal;
    QStringList calls;
};

class ToolboxSelectionTest : public AppsAPITest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the root data, the context and the root screen used
        // below come from it.
        AppsAPITest::SetUp();
        // The menu knows two native modules, qx-chats and qx-contacts. An entry of the same type
        // with another scheme therefore counts as an outside application.
        rootData->updateWithJSON(R"({"modules": {"ver": 2, "items": [
            {"id": 1, "common": {"type": 1}, "iphone": {"scheme": "qx-chats"}},
            {"id": 2, "common": {"type": 1}, "iphone": {"scheme": "qx-contacts"}}]}})");
        host->context = context;
        host->root = shownRoot();
        selection = std::make_shared<QXAppDelegateToolbox>(host);
        selection->setWebAppMaker([this](const std::shared_ptr<QXContextMutable>& made, const QUrl& url, const QString& scheme,
                                         const QString& title, const QUrl&, const std::shared_ptr<ui::ViewController>& chat) {
            auto app = QXModuleController::initWithContext<WebAppStandIn>(made);
            app->url = url;
            app->scheme = scheme;
            app->title = title;
            madeApps.push_back({app, chat});
            return app;
        });
        ui::Application::sharedApplication().setURLOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // Alerts are shared by the whole application, so one left open would appear in the next
        // test's alertMessages and would also hold back the big ad.
        for (auto* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        // The opener and the maker both point to this fixture. They are let go before the base
        // fixture takes its own objects down.
        ui::Application::sharedApplication().setURLOpener({});
        selection.reset();
        AppsAPITest::TearDown();
    }
    // The toolbox over the shown contacts module.
    std::shared_ptr<QXBaseModuleController> openToolbox()
    {
        // The module is made known to both the host and the root screen before the toolbox opens
        // over it. It is returned because the host forgets it on the way.
        auto shown = module<RecordingContacts>();
        host->shown = shown;
        root->showModule(shown);
        selection->showToolbox();
        ui::TestDriver::layout();
        return shown;
    }
    QXToolboxEntry entry(int type, const QString& scheme, const QString& content = QString())
    {
        QXToolboxEntry chosen;
        chosen.type = type;
        chosen.scheme = scheme;
        chosen.name = scheme;
        chosen.contentURL = QUrl(content);
        // Marked as not installed, so choosing an outside application cannot simply start it.
        chosen.installed = false;
        return chosen;
    }
    QStringList alertMessages() const
    {
        QStringList out;
        // Each alert becomes "title|message", so one without a title begins with the bar.
        for (auto* alert : ui::AlertView::visibleAlertViews())
            out << alert->title() + u'|' + alert->message();
        return out;
    }

    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<QXAppDelegateToolbox> selection;
    std::vector<std::pair<std::shared_ptr<WebAppStandIn>, std::shared_ptr<ui::ViewController>>> madeApps;
    QList<QUrl> opened;
};

TEST_F(ToolboxSelectionTest, AWebAppByNameOpensOverTheRootScreenAndTheToolboxCloses)
{
    selection->profileDidReceiveAccessToken(context);
    // The toolbox gets its web apps from the service, so the list has to be answered before the
    // toolbox is opened.
    ASSERT_TRUE(qxtest::runUntil([&] { return apps->listRequests() == 1 && selection->appsAPI()->appsAPIAction() == 0; }));
    const auto shown = openToolbox();
    // This reference keeps the toolbox alive after it closes, so the later check that the
    // selection has let go of it looks only at the selection's own reference.
    const auto toolbox = selection->toolboxViewController();
    ASSERT_TRUE(toolbox);
    EXPECT_EQ(toolbox->moduleController(), shown) << "the toolbox holds the module shown until then";
    EXPECT_EQ(root->activeModuleViewController(), toolbox);
    EXPECT_FALSE(host->shown);

    // The entries are picked by place from the end: "zepsuta" is last and "gra" third from last.
    // The scheme checks stop the test at once if the service's list is changed.
    QXToolboxEntry game = toolbox->entries().back();
    ASSERT_EQ(game.scheme, QStringLiteral("zepsuta"));
    game = toolbox->entries().at(toolbox->entries().size() - 3);
    ASSERT_EQ(game.scheme, QStringLiteral("gra"));
    selection->toolboxViewControllerDidSelectModule(toolbox.get(), game);
    // The entry gives only a name, and the address has to be fetched from the service, so the app
    // appears some time after the choice.
    ASSERT_TRUE(qxtest::runUntil([&] { return !madeApps.empty(); }));
    EXPECT_EQ(madeApps[0].first->url, server->url(QStringLiteral("/apps/page/gra")));
    EXPECT_EQ(madeApps[0].first->scheme, QStringLiteral("gra"));
    EXPECT_FALSE(madeApps[0].second) << "no chat: over the root screen";
    EXPECT_EQ(root->presentedViewController(), madeApps[0].first);
    EXPECT_FALSE(selection->toolboxViewController()) << "the toolbox closed";
    EXPECT_TRUE(root->isNavigationBarVisible());
    // The icon's address is remembered by the selection, not by the toolbox, and so outlives its
    // closing.
    EXPECT_EQ(selection->lastSelectedModuleIconURL(), game.iconURL);

    // An answer without an address: the alert, nothing opens.
    selection->toolboxViewControllerDidSelectModule(nullptr, entry(4, QStringLiteral("pusta")));
    // This answer also arrives later. The number of apps made stays at 1, which shows that the
    // alert came instead of a new screen.
    ASSERT_TRUE(qxtest::runUntil([&] { return !alertMessages().isEmpty(); }));
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("|Adres jest nieprawidłowy.")});
    EXPECT_EQ(madeApps.size(), 1u);
}

// The tapped icon of an application the service gives no address for stops spinning with the
// alert: it waits for nothing any more.
TEST_F(ToolboxSelectionTest, AnAppWithoutAnAddressStopsItsIconSpinning)
{
    selection->profileDidReceiveAccessToken(context);
    ASSERT_TRUE(qxtest::runUntil([&] { return apps->listRequests() == 1 && selection->appsAPI()->appsAPIAction() == 0; }));
    openToolbox();
    const auto toolbox = selection->toolboxViewController();
    ASSERT_TRUE(toolbox);
    ASSERT_EQ(toolbox->entries().back().scheme, QStringLiteral("zepsuta"));
    // Buttons and entries are in the same order, so the last button belongs to the "zepsuta" entry
    // checked above.
    QXToolboxModuleView* broken = toolbox->buttons().back();
    toolbox->showModule(broken);
    EXPECT_TRUE(broken->isSpinning()) << "it waits for the service";
    // The tap is handed over only after this delay, which runs on the test's clock. Without moving
    // the clock the service would not be asked and the alert would not come.
    clock_->advance(QXToolboxViewController::kHandOverDelay);
    ASSERT_TRUE(qxtest::runUntil([&] { return !alertMessages().isEmpty(); }));
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("|Adres jest nieprawidłowy.")});
    EXPECT_FALSE(broken->isSpinning());
    EXPECT_TRUE(madeApps.empty());
}

TEST_F(ToolboxSelectionTest, TheWebAppAlreadyShownOnlyHidesTheToolbox)
{
    auto shownApp = module<WebAppStandIn>();
    shownApp->url = QUrl(QStringLiteral("https://gry.example/plansza"));
    shownApp->scheme = QStringLiteral("plansza");
    // The shown app and the entry chosen below have the same scheme and address, which is what
    // makes the choice count as already open.
    host->shown = shownApp;
    root->showModule(shownApp);
    selection->showToolbox();
    ui::TestDriver::layout();
    const auto toolbox = selection->toolboxViewController();
    selection->toolboxViewControllerDidSelectModule(toolbox.get(), entry(2, QStringLiteral("plansza"), shownApp->url.toString()));
    EXPECT_TRUE(toolbox->mainView()->isToolboxHidden());
    EXPECT_TRUE(madeApps.empty());
    // No screen is removed and no spinner shown: hiding the toolbox is enough to uncover the app
    // again.
    EXPECT_TRUE(host->calls.isEmpty());
}

TEST_F(ToolboxSelectionTest, AnOutsideApplicationWithoutAStorePageIsComingSoon)
{
    openToolbox();
    const auto toolbox = selection->toolboxViewController();
    // The scheme is not in the menu, and the entry is neither installed nor given a store address,
    // so there is nowhere to send the user.
    selection->toolboxViewControllerDidSelectModule(toolbox.get(), entry(1, QStringLiteral("qx-nieznana")));
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("Już wkrótce|Funkcjonalność aktualnie nie jest dostępna.")});
    EXPECT_TRUE(toolbox->mainView()->isToolboxHidden());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ToolboxSelectionTest, LinksWithTheMarkerOpenInsideAndOthersOnlyThroughTheAllowList)
{
    selection->profileDidReceiveAccessToken(context);
    ASSERT_TRUE(qxtest::runUntil([&] { return selection->appsAPI()->appsAPIAction() == 0; }));
    // The whole link is in capitals, so the marker has to be recognised whatever its case. The
    // text after it keeps its own letters: GRA names the app and /POZIOM/3 is passed on as the
    // address inside it.
    const QString link = (QStringLiteral("HTTPS://WWW") + QXAppsAPI::webAppMarker() + QStringLiteral("gra/poziom/3")).toUpper();
    EXPECT_TRUE(selection->openURLStringInApp(link));
    // The call returns before the service answers, so at this point only the spinner has been
    // asked for.
    EXPECT_EQ(host->calls, QStringList{QStringLiteral("spinner")});
    ASSERT_TRUE(qxtest::runUntil([&] { return !madeApps.empty(); }));
    // Only the first two calls are compared, because opening the app may add others after the
    // spinner is hidden.
    EXPECT_EQ(host->calls.mid(0, 2), (QStringList{QStringLiteral("spinner"), QStringLiteral("hideSpinner")}));
    EXPECT_EQ(madeApps[0].first->scheme, QStringLiteral("GRA/POZIOM/3"));
    EXPECT_EQ(apps->extraURLs().last(), QStringLiteral("/POZIOM/3")) << "the link's own letters go to the service";

    // None of these schemes is allowed out, and neither is an empty text. The result has to be
    // false and the opener must not be called.
    for (const char* text : {"javascript:alert(1)", "file:///etc/passwd", "qx-nieznana:/x", ""})
        EXPECT_FALSE(selection->openURLStringInApp(QString::fromUtf8(text))) << text << ": went nowhere";
    EXPECT_TRUE(opened.isEmpty());
    // An https link without the marker is no web app, so it goes to the application's opener
    // unchanged.
    EXPECT_TRUE(selection->openURLInApp(QUrl(QStringLiteral("https://example.invalid/a"))));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/a"))});

    // A web-app page that is not https never opens.
    selection->showWebAppForURLAnimated(QUrl(QStringLiteral("http://gry.example/")), true);
    // Still the one app made from the link above.
    EXPECT_EQ(madeApps.size(), 1u);
}

TEST_F(ToolboxSelectionTest, AWebAppChosenOverAModalChatOpensInTheChat)
{
    auto chat = std::make_shared<ChatScreenStandIn>();
    auto modal = module<RecordingChats>();
    // The chat is the top screen of the modal module, and that is where the selection finds the
    // presenter.
    modal->setViewControllers({chat});
    host->modal = modal;
    selection->showWebAppForURLSchemeTitleIconAnimated(QUrl(QStringLiteral("https://gry.example/plansza")),
                                                       QStringLiteral("plansza"), QStringLiteral("Plansza"), QUrl(), true);
    // The address is given with the call, so nothing has to be fetched and the app is made before
    // the call returns.
    ASSERT_EQ(madeApps.size(), 1u);
    EXPECT_EQ(madeApps[0].second, chat);
    EXPECT_EQ(chat->shown, madeApps[0].first);
    // The app went to the chat alone. Presenting it on the root screen as well would give one
    // controller two places.
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(selection->extAppWebViewController(), madeApps[0].first);
}

TEST_F(ToolboxSelectionTest, ABigAdIsNeverPutOverAnAlert)
{
    auto ad = std::make_shared<ui::ViewController>();
    selection->setBigAdScreenMaker([&](const std::shared_ptr<void>&) { return ad; });
    (new ui::AlertView(QStringLiteral("Uwaga"), QString(), {}, QStringLiteral("OK"), {}))->show();
    // With an alert open the request has no visible effect. The same call after the alerts are
    // dismissed presents the ad.
    selection->showBigAd(nullptr);
    EXPECT_FALSE(root->presentedViewController());
    for (auto* alert : ui::AlertView::visibleAlertViews())
        alert->dismissWithClickedButtonIndexAnimated(0, false);
    selection->showBigAd(nullptr);
    EXPECT_EQ(root->presentedViewController(), ad);
    // Once the ad has been opened its screen has done its work, so the root screen has to be free
    // again.
    selection->bigAdPrelandingViewControllerDidOpenAd(ad.get());
    EXPECT_FALSE(root->presentedViewController());
}

// The worker that fetches the web authorisation cookie holds nothing of the session while it
// waits for the outlet: a client let go meanwhile is gone at once, so the session's objects are
// never torn down on the worker.
TEST_F(ToolboxSelectionTest, TheCookiesWorkerHoldsNothingOfTheSessionWhileItWaits)
{
    server->route(QStringLiteral("GET"), peer::AppsService::kOutletPath, [](const peer::WebRequest&) {
        auto reply = peer::WebReply::text(200, "ok");
        // Holds the answer back until releaseStalled, which keeps the worker waiting while the
        // session's client is let go.
        reply.stallAfter = 0;
        return reply;
    });
    selection->profileDidReceiveAccessToken(context);
    ASSERT_TRUE(qxtest::runUntil([&] { return server->stalledAnswers() == 1; }));
    // A weak reference, so the test itself does not keep the client alive and expiry shows whether
    // anyone else does.
    const std::weak_ptr<QXAppsAPI> client = selection->appsAPI();
    ASSERT_FALSE(client.expired());
    selection->resetAppsAPI();
    // Checked before the answer is released: the worker is still waiting, so a reference held by
    // it would keep the client alive here.
    EXPECT_TRUE(client.expired());
    server->releaseStalled();
    // The condition is never met on purpose: the loop runs for the full 300 ms, so that the
    // released worker can finish while the fixture still exists.
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(300));
}

// The cookie is fetched as work of the session that got the token: signed out before the outlet
// answers, the fetch ends with the session and the late answer stores nothing in the shared store,
// where the next account's web pages would send it.
TEST_F(ToolboxSelectionTest, TheCookieOfASignedOutSessionIsNeverStored)
{
    auto held = peer::WebReply::text(200, "ok").withCookie(peer::AppsService::kCookieName, "of-the-ended-session", "/",
                                                          "; Secure; HttpOnly");
    // Held before the head, because the cookie travels in the headers. Otherwise it could arrive
    // before the sign-out.
    held.stallBeforeHead = true;
    server->route(QStringLiteral("GET"), peer::AppsService::kOutletPath, held);
    selection->profileDidReceiveAccessToken(context);
    ASSERT_TRUE(qxtest::runUntil([&] { return server->stalledAnswers() == 1; }));
    // The fetch is registered with the session as its only request. The sign-out below has to
    // bring the count to 0 at once, while the server is still holding its answer.
    EXPECT_EQ(context->sessionRequests().count(), 1);

    context->profile()->logout();
    EXPECT_EQ(context->sessionRequests().count(), 0);
    server->releaseStalled();
    // The store is looked at only after background work and then queued events have run out.
    // Checked earlier, it could be empty merely because the late answer had not been handled yet.
    ASSERT_TRUE(fnd::drainBackgroundWork(std::chrono::seconds(10)));
    qxtest::drainEvents();
    // Asks with the outlet's own https address, since a Secure cookie is not given out for a plain
    // http one.
    EXPECT_TRUE(cookies->cookiesForURL(server->url(peer::AppsService::kOutletPath)).isEmpty());
    EXPECT_TRUE(alertMessages().isEmpty());
}

} // namespace
} // namespace shell_test
