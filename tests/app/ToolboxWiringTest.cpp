// The toolbox, web applications, links opened inside and the full-screen ad, reached through
// the application delegate against the loopback web-apps service.
#include "tests/app/AppDelegateTestSupport.h"

#include "Framework/QXFramework/QXLicences/QXLicencesViewController.h"
#include "app/QXDesktopStartup.h"
#include "platform/net/CookieStore.h"
#include "shell/QXActionBarView.h"
#include "shell/QXNavigationBarView.h"
#include "Framework/QXFramework/QXBadge/QXBadgedButton.h"
#include "shell/QXRootViewController.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"
#include "modules/status/QXImageController.h"
#include "platform/ui/Label.h"
#include "shell/toolbox/QXToolboxEntry.h"
#include "shell/toolbox/QXToolboxMainView.h"
#include "shell/toolbox/QXToolboxModuleView.h"
#include "shell/toolbox/QXToolboxViewController.h"
#include "shell/web/QXWebViewController.h"
#include "shell/web/QXWebAppController.h"
#include "shell/webapps/QXAppsAPI.h"
#include "shell/webapps/QXAppsSideRequest.h"
#include "shell/web/QXWebAppAbuseViewController.h"
#include "shell/web/QXWebAppRateViewController.h"
#include "shell/QXGamesActionBarView.h"
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/ui/Button.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebViewEngine.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "tests/peer/AppsService.h"

#include <QImage>

#include <algorithm>

namespace app_test {
namespace {

// A web application's screen without its page (the web engine is not needed for the flow).
class WebAppStandIn : public QXBaseModuleController {
public:
    // In the initializer list the name in brackets is the parameter and the one before it the
    // member, so each argument is moved into the field of the same name.
    WebAppStandIn(std::shared_ptr<QXContextMutable> context, QUrl url, QString scheme, QString title)
        : QXBaseModuleController(std::move(context)), url(std::move(url)), scheme(std::move(scheme)), title(std::move(title))
    {
    }
    QString moduleURL() const override { return QStringList{scheme, url.toString(), title}.join(QStringLiteral(" @ ")); }
    QUrl url;
    QString scheme;
    QString title;
};

// Puts a loopback web-apps service behind the delegate. SetUp() publishes its addresses through
// the configuration, start() goes as far as a signed-in user looking at the default module, and
// the tests then act through the delegate and ask the service what reached it.
class ToolboxWiringTest : public AppDelegateTest {
protected:
    void SetUp() override
    {
        AppDelegateTest::SetUp();
        // Both entries have to be in place before launch(), as the delegate learns from the
        // configuration where the web-apps service and its authorisation page are.
        configurationService.setAPIURL(QStringLiteral("extapps"), apps.serviceURL());
        configurationService.setOutletEntry(QStringLiteral("auth"),
                                            QJsonObject{{QStringLiteral("embedded"), apps.outletTemplate()}});
        qxInstallToolboxServices();
    }
    void TearDown() override
    {
        // Alerts are dismissed while the delegate they report to still exists; the base class
        // takes it down next.
        dismissAlerts();
        AppDelegateTest::TearDown();
    }

    // Launched and signed in, the web-apps list loaded, the default module shown; web-app
    // screens are recorded stand-ins.
    void start()
    {
        launch();
        delegate->toolbox()->setWebAppMaker([this](const std::shared_ptr<QXContextMutable>& context, const QUrl& url,
                                                   const QString& scheme, const QString& title, const QUrl&,
                                                   const std::shared_ptr<ui::ViewController>&) {
            madeApps.push_back(std::make_shared<WebAppStandIn>(context, url, scheme, title));
            return madeApps.back();
        });
        ASSERT_TRUE(signIn());
        // One request: the one the fresh token causes.
        ASSERT_TRUE(listLoaded(1));
        delegate->dismissLoginViewController();
        delegate->showModuleForDefaultURLAnimated(false);
    }
    // The count must match exactly, so a surplus request makes the wait fail instead of passing
    // unseen. The service counts a request before the client has handled the answer, hence the
    // second condition that the client is idle.
    bool listLoaded(int requests)
    {
        return qxtest::runUntil([&] {
            const auto client = delegate->appsAPI();
            return apps.listRequests() == requests && client && client->appsAPIAction() == QXAppsAPI::ActionNone;
        });
    }
    std::shared_ptr<QXRootViewController> root() const
    {
        return std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    }
    bool hasAppsCookie() const
    {
        for (const auto& cookie : net::CookieStore::sharedHTTPCookieStorage()->cookiesForURL(QUrl(apps.serviceURL())))
            if (cookie.name() == peer::AppsService::kCookieName)
                return true;
        return false;
    }

    // Declared before the service that is built on it, so it is made first and destroyed last.
    std::unique_ptr<peer::WebServiceFixture> web = peer::WebServiceFixture::https();
    peer::AppsService apps{*web, kNumberText, kToken};
    std::vector<std::shared_ptr<WebAppStandIn>> madeApps;
    // Raised before each use, so the first catalogue a test sends has version 2.
    int catalogVersion = 1;
};

TEST_F(ToolboxWiringTest, EachSignInMakesAWebAppsClientThatSignOutDrops)
{
    launch();
    EXPECT_FALSE(delegate->appsAPI()) << "no client before a token";
    std::shared_ptr<QXAppsAPI> previous;
    for (int round = 1; round <= 2; ++round) {
        // Each round asks twice, once for the token and once for the explicit reload: round 1
        // expects requests 1 and 2, round 2 expects 3 and 4.
        const int requests = 2 * round - 1;
        ASSERT_TRUE(signIn()) << round;
        ASSERT_TRUE(listLoaded(requests)) << "the token reloads the list, round " << round;
        const auto client = delegate->appsAPI();
        // The old client is kept alive by the shared pointer, so a new one cannot be given the
        // same address and the comparison means what it says.
        EXPECT_NE(client, previous) << "a new client for each token";
        // The cookie comes from a request of its own, so a loaded list does not yet mean it has
        // arrived.
        ASSERT_TRUE(qxtest::runUntil([&] { return hasAppsCookie(); })) << "the authorisation cookie, round " << round;
        EXPECT_EQ(profile()->model()->attributeValueForName(QXAppsAPI::kExtAppsListKey).toByteArray(), apps.listAnswer());

        // The server's refresh reaches the current profile's client only.
        delegate->reloadExternalAppsList(nullptr);
        // Of the two calls only this one, with the current context, is expected to ask the
        // service; the wait below counts one request more, not two.
        delegate->reloadExternalAppsList(delegate->currentContext());
        ASSERT_TRUE(listLoaded(requests + 1));

        // Without this the second round would find the first round's cookie and its wait would
        // prove nothing.
        net::CookieStore::sharedHTTPCookieStorage()->deleteAllCookies();
        profile()->logout();
        ASSERT_TRUE(qxtest::runUntil([&] { return !delegate->appsAPI(); })) << "sign-out drops the client";
        dismissAlerts();
        previous = client;
    }
}

// On a system set to English the toolbox still speaks the client's Polish, and each module
// shows a picture of its own rather than the default tile.
TEST_F(ToolboxWiringTest, TheModulesShowTheirPolishNamesAndOwnIconsOnAnEnglishSystem)
{
    // A default-made QLocale takes the current default and keeps it when the default changes, so
    // it can be put back at the end.
    const QLocale previous;
    // Changed before start(), so names picked during launch or sign-in already meet the English
    // system.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    start();
    // Indexes start at 0, so 4 is the fifth bar entry, the toolbox.
    root()->showModuleByIdx(4);
    ui::TestDriver::layout();
    const auto toolbox = delegate->toolbox()->toolboxViewController();
    ASSERT_TRUE(toolbox);
    const QImage fallback = ui::Image::imageNamed(QXToolboxModuleView::kDefaultIcon).qImage();
    QStringList names;
    std::vector<QImage> icons;
    for (QXToolboxModuleView* button : toolbox->buttons()) {
        // A button and its entry are tied by number only: the button's tag is the entry's
        // identifier.
        const auto entry = std::find_if(toolbox->entries().begin(), toolbox->entries().end(),
                                        [&](const QXToolboxEntry& e) { return e.identifier == button->tag(); });
        // The close button and buttons without an entry are no modules, and a web application may
        // rightly show the default tile. The check for end() has to come before the entry is read.
        if (button == toolbox->closeButton() || entry == toolbox->entries().end() || entry->webApp)
            continue;
        SCOPED_TRACE(entry->scheme.toStdString());
        names << entry->name;
        const QImage icon = button->image().qImage();
        ASSERT_FALSE(icon.isNull());
        // QImage compares pixels, not objects, so the same picture loaded twice under different
        // names is caught here and on the next line.
        EXPECT_NE(icon, fallback) << "the default tile";
        EXPECT_EQ(std::count(icons.begin(), icons.end(), icon), 0) << "the same picture as another module";
        icons.push_back(icon);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Kontakty"), QStringLiteral("Ostatnie"), QStringLiteral("Dysk"),
                                  QStringLiteral("Poczta"), QStringLiteral("Strefa"), QStringLiteral("Archiwum")}));
    QLocale::setDefault(previous);
}

TEST_F(ToolboxWiringTest, TheFifthBarEntryOpensTheToolboxAndClosingItReopensTheLastModule)
{
    start();
    // Taken before the toolbox opens, because the delegate has no module of its own while the
    // toolbox is up; the toolbox holds it instead.
    const auto shown = delegate->moduleController();
    ASSERT_TRUE(shown);
    root()->showModuleByIdx(4);
    ui::TestDriver::layout();

    const auto toolbox = delegate->toolbox()->toolboxViewController();
    ASSERT_TRUE(toolbox);
    EXPECT_EQ(root()->activeModuleViewController(), toolbox);
    EXPECT_EQ(toolbox->moduleController(), shown) << "the toolbox holds the shown module";
    EXPECT_FALSE(delegate->moduleController());
    QStringList schemes;
    for (const auto& entry : toolbox->entries())
        schemes << entry.scheme;
    // This scheme comes from the service's list, which shows that web applications stand among the
    // built-in modules.
    EXPECT_TRUE(schemes.contains(QStringLiteral("gra"))) << schemes.join(u',').toStdString();

    // The licences screen comes from the desktop's maker.
    toolbox->showLicence();
    EXPECT_TRUE(std::dynamic_pointer_cast<QXLicencesViewController>(toolbox->presentedViewController()));
    // Closed without animation, so nothing is presented over the toolbox when it is asked to hide.
    toolbox->dismissModalViewControllerAnimated(false);

    toolbox->hideToolbox();
    // The test still holds the toolbox itself, so the wait is for the delegate to give it up, not
    // for its destruction.
    ASSERT_TRUE(qxtest::runUntil([&] { return !delegate->toolbox()->toolboxViewController(); }));
    ASSERT_TRUE(delegate->moduleController());
    EXPECT_EQ(delegate->moduleController()->urlScheme(), QStringLiteral("qx-contacts"));
    EXPECT_EQ(root()->activeModuleViewController(), delegate->moduleController());
    EXPECT_TRUE(root()->isNavigationBarVisible());
}

// As a user does it: the fifth bar entry opens the toolbox, its own close icon or a tap on the
// action bar closes it with its slide, and afterwards taps reach the module bar again.
TEST_F(ToolboxWiringTest, ClosingTheToolboxByItsIconOrTheBarLeavesTapsAlive)
{
    start();
    // The slides matter here: touches are ignored while one runs, and the test checks that they
    // are heard again after it.
    ui::View::setAnimationsEnabled(true);
    auto& application = ui::Application::sharedApplication();
    for (const bool byActionBar : {false, true}) {
        SCOPED_TRACE(byActionBar ? "action bar" : "close icon");
        const auto& bar = root()->navigationBar()->moduleButtonsArray();
        ui::TestDriver::tap(bar.back());
        clock->advance(fnd::seconds(1));
        ui::TestDriver::layout();
        // Held by the application only, as when a user taps: closing lets it go.
        ASSERT_TRUE(delegate->toolbox()->toolboxViewController());
        // A plain pointer into the toolbox, good only until the toolbox closes; it is fetched anew
        // in each round and used before the clock moves.
        QXToolboxModuleView* close = delegate->toolbox()->toolboxViewController()->closeButton();
        EXPECT_FALSE(application.isIgnoringInteractionEvents()) << "the slide down ended";
        if (byActionBar)
            ui::TestDriver::tap(root()->actionBar());
        else
            ui::TestDriver::tap(close);
        // Takes the closing slide past its end; the events drained next let the released toolbox
        // go.
        clock->advance(fnd::seconds(1));
        qxtest::drainEvents();
        EXPECT_FALSE(delegate->toolbox()->toolboxViewController());
        EXPECT_FALSE(application.isIgnoringInteractionEvents()) << "the toolbox took its ignoring along";
    }
    // The next tap on the bar opens the toolbox again.
    ui::TestDriver::tap(root()->navigationBar()->moduleButtonsArray().back());
    clock->advance(fnd::seconds(1));
    qxtest::drainEvents();
    EXPECT_TRUE(delegate->toolbox()->toolboxViewController()) << "taps are heard after the toolbox closed";
}

TEST_F(ToolboxWiringTest, WebAppIconsArriveFromTheSharedImageController)
{
    start();
    root()->showModuleByIdx(4);
    ui::TestDriver::layout();
    const auto toolbox = delegate->toolbox()->toolboxViewController();
    ASSERT_TRUE(toolbox);
    // Finds a button by the name under it and gives null when there is none, so the three names
    // used below are asserted first.
    const auto button = [&](const QString& name) -> QXToolboxModuleView* {
        for (QXToolboxModuleView* view : toolbox->buttons())
            if (view->nameLabel()->text() == name)
                return view;
        return nullptr;
    };
    // The point (25, 45) is in the middle column, five rows above the bottom of a 50 by 50
    // picture, so a picture that is blue only along its top does not pass.
    const auto blueSquare = [](const ui::Image& image) {
        const QImage& bitmap = image.qImage();
        return bitmap.size() == QSize(50, 50) && bitmap.pixelColor(25, 45) == QColor(Qt::blue);
    };
    for (const char* name : {"Gra", "Plansza", "Zepsuta"})
        ASSERT_TRUE(button(QString::fromLatin1(name))) << name;
    EXPECT_EQ(button(QStringLiteral("Gra"))->image(), ui::Image::imageNamed(QXToolboxModuleView::kDefaultIcon))
        << "the default picture until the download";

    // Downloads start only after a delay on the test's clock, so it is moved one second past that.
    // The download itself takes real time and is waited for.
    clock->advance(fnd::seconds(QXImageController::kPictureStartDelay + 1));
    ASSERT_TRUE(qxtest::runUntil([&] {
        return blueSquare(button(QStringLiteral("Gra"))->image()) && blueSquare(button(QStringLiteral("Plansza"))->image());
    })) << "a square icon whole, a tall one by its top square";
    EXPECT_EQ(button(QStringLiteral("Zepsuta"))->image(), ui::Image::imageNamed(QXToolboxModuleView::kDefaultIcon))
        << "a broken picture keeps the default";
}

TEST_F(ToolboxWiringTest, AWebAppLinkOpensTheApplicationOverTheRootScreen)
{
    start();
    // The desktop's own web-app screens, recorded.
    std::vector<std::shared_ptr<QXWebAppController>> made;
    // Replaces the maker set by start(): this one builds the desktop's real screens and notes each
    // before handing it over.
    delegate->toolbox()->setWebAppMaker([&](const std::shared_ptr<QXContextMutable>& context, const QUrl& url,
                                            const QString& scheme, const QString& title, const QUrl& icon,
                                            const std::shared_ptr<ui::ViewController>& chat) {
        // The static cast is unchecked and relies on qxDesktopWebApp() returning a
        // QXWebAppController.
        made.push_back(std::static_pointer_cast<QXWebAppController>(qxDesktopWebApp(context, url, scheme, title, icon, chat)));
        return made.back();
    });
    root()->showModuleByIdx(4);
    ui::TestDriver::layout();
    ASSERT_TRUE(delegate->toolbox()->toolboxViewController());

    EXPECT_TRUE(delegate->openURLStringInApp(QStringLiteral("https://www") + QXAppsAPI::webAppMarker() + QStringLiteral("gra")));
    // The spinner is up as soon as the call returns, before any answer can have been handled.
    EXPECT_NE(delegate->spinnerView(), nullptr) << "a spinner while the information is asked";
    ASSERT_TRUE(qxtest::runUntil([&] { return !made.empty(); }));
    EXPECT_EQ(delegate->spinnerView(), nullptr) << "the answer takes the spinner away";
    // A copy, not a reference: the vector is cleared later, and this pointer is reset on its own
    // to release the application.
    auto app = made.front();
    EXPECT_EQ(app->url(), web->url(QStringLiteral("/apps/page/gra")));
    EXPECT_EQ(app->webViewController()->url(), app->url());
    EXPECT_EQ(app->scheme(), QStringLiteral("gra"));
    EXPECT_EQ(root()->presentedViewController(), app);
    EXPECT_EQ(delegate->toolbox()->extAppWebViewController(), app);
    EXPECT_FALSE(delegate->toolbox()->toolboxViewController()) << "the toolbox gave way";
    ASSERT_TRUE(delegate->moduleController()) << "the module bar's selection is back underneath";
    EXPECT_EQ(delegate->moduleController()->urlScheme(), QStringLiteral("qx-contacts"));

    // The application already on screen is not made again; other links leave only through the
    // allow-list.
    delegate->showWebAppForURLSchemeTitleIconAnimated(app->url(), app->scheme(), app->title(), app->icon(), false);
    // The second request named the application already presented, so the maker was not called
    // again.
    EXPECT_EQ(made.size(), 1u);
    // The expected result is worked out from the link: the javascript and file links give false,
    // the https one true. The true one is handed to the system, as the list of opened addresses
    // shows.
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "https://example.invalid/a"})
        EXPECT_EQ(delegate->openURLStringInApp(QString::fromLatin1(link)), QByteArray(link).startsWith("https")) << link;
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.invalid/a")});

    // Closed, the application is held by nobody: its page goes, and the pages' profile with
    // it, before the loopback service it loads from ends with the fixture.
    const std::weak_ptr<QXWebAppController> closed = app;
    // The test's own two references go first; otherwise the weak pointer could not expire however
    // well the delegate behaved.
    app.reset();
    made.clear();
    root()->dismissModalViewControllerAnimated(false);
    // Lets deferred deletions run before the weak pointer is looked at.
    qxtest::drainEvents();
    EXPECT_TRUE(closed.expired()) << "a closed web application is still held";
    EXPECT_FALSE(delegate->toolbox()->extAppWebViewController());
    EXPECT_FALSE(delegate->extAppWebViewController());
    EXPECT_FALSE(ui::WebViewEngine::shared().holdsProfile());
    // The condition is never true, so this is a plain wait of 300 ms with events running, and its
    // result is ignored.
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(300));
}

// Opened from the toolbox and from a link, a web application shows its page with the user's
// cookie under the games-style bar, and is rated, reported and deleted on the service.
TEST_F(ToolboxWiringTest, AWebAppFromTheToolboxOrALinkIsRatedReportedAndDeleted)
{
    start();
    std::vector<std::shared_ptr<QXWebAppController>> made;
    delegate->toolbox()->setWebAppMaker([&](const std::shared_ptr<QXContextMutable>& context, const QUrl& url,
                                            const QString& scheme, const QString& title, const QUrl& icon,
                                            const std::shared_ptr<ui::ViewController>& chat) {
        made.push_back(std::static_pointer_cast<QXWebAppController>(qxDesktopWebApp(context, url, scheme, title, icon, chat)));
        return made.back();
    });
    // The page must not be opened before the cookie is stored, or its request would go out without
    // the header checked further down.
    ASSERT_TRUE(qxtest::runUntil([&] { return hasAppsCookie(); }));
    // The page is shown once its script answers with its title.
    const auto pageShown = [&](const std::shared_ptr<QXWebAppController>& app) {
        QXWebViewController* page = app->webViewController().get();
        // Answers may come after the wait: they write where the wait's end leaves nothing.
        const auto title = std::make_shared<QString>();
        // Each poll asks for the title again and reads what an earlier question has answered. The
        // long limit leaves time for the web engine to start.
        return qxtest::runUntil([&] {
            if (page->isViewLoaded() && page->webView() && !page->webView()->isLoading())
                page->webView()->evaluateJavaScript(QStringLiteral("document.title"),
                                                    [title](const QVariant& value) { *title = value.toString(); });
            return *title == QLatin1String("Demo");
        }, std::chrono::seconds(30));
    };
    // The service counts a change before its answer is back, so the wait also needs the client to
    // have no request pending. The count adds up over the test: 1 for the report, 2 for the
    // rating, 3 for the deletion.
    const auto changed = [&](qsizetype count) {
        return qxtest::runUntil([&] { return apps.changeCount() >= count && QXAppsSideRequest::pendingCount() == 0; });
    };

    // From the toolbox: the entry of the list.
    root()->showModuleByIdx(4);
    ui::TestDriver::layout();
    ASSERT_TRUE(delegate->toolbox()->toolboxViewController());
    const auto entries = delegate->appsAPI()->myApps();
    ASSERT_FALSE(entries.empty());
    // Takes the same entry object the list holds, as a choice in the toolbox would.
    delegate->toolbox()->selectEntry(entries.front());
    ASSERT_TRUE(qxtest::runUntil([&] { return !made.empty(); }));
    ASSERT_TRUE(pageShown(made.back()));
    // A plain pointer, kept valid by the application in the vector; it is pointed at the second
    // application's page later.
    QXWebViewController* page = made.back()->webViewController().get();
    ASSERT_NE(page->actionBar(), nullptr);
    EXPECT_EQ(page->actionBar()->titleString(), QStringLiteral("Gra"));
    const auto sent = web->requestsForPath(QStringLiteral("/apps/page/gra"));
    ASSERT_FALSE(sent.isEmpty());
    // The last request is read, since the engine may have asked for the page more than once.
    EXPECT_TRUE(sent.last().header("Cookie").contains(peer::AppsService::kCookieName)) << "the user's cookie";

    page->notifyFirefoxButtonPressed();
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Zgłoś nadużycie")));
    auto abuse = std::dynamic_pointer_cast<QXWebAppAbuseViewController>(made.back()->presentedViewController());
    ASSERT_TRUE(abuse);
    // The presented screen needs a layout pass before text or taps can be aimed at its views.
    ui::TestDriver::layout();
    ASSERT_TRUE(ui::TestDriver::typeText(abuse->textView(), QStringLiteral("reklamy")));
    abuse->sendButtonPressed();
    ASSERT_TRUE(changed(1));
    EXPECT_EQ(apps.changes().last().kind, QStringLiteral("abuse"));
    EXPECT_EQ(peer::AppsService::formValue(apps.changes().last(), QStringLiteral("text")), QStringLiteral("reklamy"));
    // The service took it: the user is told so, and closes the note.
    ASSERT_TRUE(qxtest::runUntil([] { return !ui::AlertView::visibleAlertViews().empty(); }));
    ui::AlertView* note = ui::AlertView::visibleAlertViews().front();
    EXPECT_EQ(note->message(), QStringLiteral("Dziękujemy, zgłoszenie zostało wysłane."));
    // Closed at once through its cancel button, so no alert is left over the page for the steps
    // that follow.
    note->dismissWithClickedButtonIndexAnimated(note->cancelButtonIndex(), false);

    page->actionBar()->backButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(root()->presentedViewController(), nullptr) << "the bar's way back closes the application";

    // From a link with parameters: the application's name is what is rated and deleted.
    EXPECT_TRUE(delegate->openURLStringInApp(QStringLiteral("https://www") + QXAppsAPI::webAppMarker()
                                             + QStringLiteral("plansza/poziom/2")));
    ASSERT_TRUE(qxtest::runUntil([&] { return made.size() == 2; }));
    const auto app = made.back();
    // The screen keeps the whole path from the link, while the service is later given "plansza"
    // alone, the part before the first slash.
    EXPECT_EQ(app->scheme(), QStringLiteral("plansza/poziom/2"));
    ASSERT_TRUE(pageShown(app));
    page = app->webViewController().get();
    page->notifyFirefoxButtonPressed();
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Oceń")));
    auto rate = std::dynamic_pointer_cast<QXWebAppRateViewController>(app->presentedViewController());
    ASSERT_TRUE(rate);
    ui::TestDriver::layout();
    // The tap lands on the centre of star button 5, in the coordinates of the stars' container. It
    // reaches the service as the vote "10".
    ui::TestDriver::tap(rate->starsContainerView(), rate->rateButton(5)->frame().center());
    rate->sendButtonPressed();
    ASSERT_TRUE(changed(2));
    EXPECT_EQ(apps.changes().last().kind, QStringLiteral("comment"));
    EXPECT_EQ(apps.changes().last().shortName, QStringLiteral("plansza"));
    EXPECT_EQ(peer::AppsService::formValue(apps.changes().last(), QStringLiteral("vote")), QStringLiteral("10"));

    page->notifyFirefoxButtonPressed();
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Usuń")));
    // Pressed twice on purpose: the first press chooses deletion in the menu, the second confirms
    // it in a sheet whose button has the same title.
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Usuń")));
    // Checked before the wait for the service: the screen closes without waiting for the deletion
    // to be answered.
    EXPECT_EQ(root()->presentedViewController(), nullptr) << "the application closed";
    ASSERT_TRUE(changed(3));
    EXPECT_EQ(apps.changes().last().kind, QStringLiteral("delete"));
    EXPECT_EQ(apps.changes().last().shortName, QStringLiteral("plansza"));

    // The page goes, and the web engine lets go of its connections, before the loopback service
    // it loads from ends with the fixture.
    made.clear();
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(300));
}

TEST_F(ToolboxWiringTest, TheDesktopMakesWebApplicationsOverHttpsOnly)
{
    launch();
    // A plain http address still gives a screen, not null, but one with an empty address, so
    // callers have to look at the address and not only at the pointer.
    for (const auto& [address, kept] : std::vector<std::pair<QString, bool>>{
             {QStringLiteral("https://gry.example/plansza"), true}, {QStringLiteral("http://gry.example/plansza"), false}}) {
        const auto app = std::dynamic_pointer_cast<QXWebAppController>(
            qxDesktopWebApp(delegate->currentContext(), QUrl(address), QStringLiteral("plansza"), QStringLiteral("Plansza"), QUrl(), nullptr));
        ASSERT_TRUE(app) << address.toStdString();
        EXPECT_EQ(app->url().isEmpty(), !kept) << address.toStdString();
        EXPECT_EQ(app->moduleURL().startsWith(QStringLiteral("plansza @ https://")), kept) << address.toStdString();
    }
}

TEST_F(ToolboxWiringTest, TheRadioThatIsNotInstalledOffersItsStorePageOrComesSoon)
{
    struct Case {
        const char* name;
        const char* package;
        const char* button;
        QStringList opened;
        int tag;
        const char* alert;
    };
    const char* notInstalled = "Aplikacja Radio nie jest zainstalowana na Twoim telefonie. Czy chesz ją pobrać?";
    // The store link is found in steps: module 3 names bundle 8, the bundle names package 7, and
    // the package's store id 555 ends up in ".../id555". Without that id there is nothing to
    // offer, and a plain alert with tag 0 comes instead.
    const Case cases[] = {
        {"store page taken", R"({"id": 7, "iphone": {"appstore_id": "555"}})", "Pobierz",
         {QStringLiteral("https://apps.qx.pl/app/id555")}, QXAppDelegate::kTagOutsideApplication, notInstalled},
        {"store page refused", R"({"id": 7, "iphone": {"appstore_id": "555"}})", "Później", {},
         QXAppDelegate::kTagOutsideApplication, notInstalled},
        {"no store page", R"({"id": 7, "iphone": {}})", "Wróć", {}, 0, "Funkcjonalność aktualnie nie jest dostępna."},
    };
    start();
    for (const Case& c : cases) {
        // The list of opened addresses grows over the whole test, so it is emptied to compare each
        // row by itself.
        opened.clear();
        // The first arg() fills %1, the package, and the second fills all three %2 with the
        // version. That goes 2, 3, 4 over the rows, so each catalogue is newer than the one before
        // it.
        delegate->rootDataManager()->updateWithJSON(QStringLiteral(R"({
            "packages": {"ver": %2, "items": [%1]},
            "bundles": {"ver": %2, "items": [{"id": 8, "iphone": {"pid": 7}}]},
            "modules": {"ver": %2, "items": [
                {"id": 3, "common": {"type": 1, "name": {"pl": "Radio"}}, "iphone": {"bid": 8, "scheme": "qxcorvasi-radio"}}]}})")
                                                        .arg(QString::fromLatin1(c.package))
                                                        .arg(++catalogVersion)
                                                        .toUtf8());
        delegate->launchCorvasi();
        ASSERT_EQ(alerts().size(), 1u) << c.name;
        ui::AlertView* alert = alerts().front();
        EXPECT_EQ(alert->message(), QString::fromUtf8(c.alert)) << c.name;
        EXPECT_EQ(alert->tag(), c.tag) << c.name;
        press(alert, QString::fromUtf8(c.button));
        EXPECT_EQ(opened, c.opened) << c.name;
        // The link is gone after either button, so a later alert cannot open the store page of an
        // earlier one.
        EXPECT_TRUE(delegate->toolbox()->appStoreLink().isEmpty()) << "the link goes with the answer: " << c.name;
        dismissAlerts();
    }
}

TEST_F(ToolboxWiringTest, TheFullScreenAdNeverGoesOverAnAlert)
{
    start();
    auto made = std::make_shared<ui::ViewController>();
    // The ad is passed on as an untyped shared pointer that this maker ignores, so an int is
    // enough to stand for one.
    delegate->toolbox()->setBigAdScreenMaker([&](const std::shared_ptr<void>&) { return made; });

    (new ui::AlertView(QString(), QStringLiteral("Uwaga"), {}, QStringLiteral("OK"), {}))->show();
    delegate->showBigAd(std::make_shared<int>(1));
    EXPECT_FALSE(root()->presentedViewController()) << "dropped while an alert is up";

    dismissAlerts();
    // The same call as before, now with no alert up, so the alert alone explains the different
    // result.
    delegate->showBigAd(std::make_shared<int>(1));
    EXPECT_EQ(root()->presentedViewController(), made);
    // Called as the ad's own screen would when it wants to close, naming itself by its plain
    // pointer.
    delegate->toolbox()->bigAdPrelandingViewControllerShouldDismiss(made.get());
    EXPECT_FALSE(root()->presentedViewController());
}

} // namespace
} // namespace app_test
