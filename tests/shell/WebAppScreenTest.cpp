// The web-app module and its web screen against the loopback web-apps service: the icon rule,
// the page with the user's cookie under the games-style bar, the actions menu (rating and
// deleting reaching the service), the badge of new chat notifications, and the bridge's
// navigations kept from loading and handed on with their frame.
#include "tests/shell/AppsTestSupport.h"

#include "shell/web/QXWebAppController.h"
#include "shell/web/QXWebAppRateViewController.h"
#include "shell/web/QXWebViewController.h"
#include "shell/webapps/QXAppsSideRequest.h"

#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "shell/QXGamesActionBarView.h"
#include "shell/toolbox/QXAppDelegateToolboxHost.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace shell_test {
namespace {

using namespace std::chrono_literals;

// The web engine starts its own processes on first use: real I/O, awaited with a bound.
constexpr auto kLoadLimit = 30s;

// Makes a PNG of two colour bands, so a test can tell from single pixels which part of the picture
// an icon shows. The bottom band takes the rest after integer halving, so an odd height is covered
// too.
QByteArray png(QSize size, QColor top, QColor bottom)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(top);
    // The temporary painter ends with this statement, before the image is saved.
    QPainter(&image).fillRect(0, size.height() / 2, size.width(), size.height() - size.height() / 2, bottom);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Samples each icon near its top and near its bottom. A picture exactly twice as tall as wide
// loses its lower half: both samples of the 72 x 144 one are blue. At 72 x 140 the rule does not
// apply, so the whole picture is squeezed into the square and the bottom sample is red.
TEST(WebAppIcon, TheTopSquareOfADoubleHeightPictureOrTheWholePicture)
{
    const struct {
        const char* name;
        QByteArray data;
        QColor top;
        QColor bottom;
    } cases[] = {
        // 72 x 144: only the top square (all blue here) shows, stretched to the icon.
        {"72 x 144", png(QSize(72, 144), Qt::blue, Qt::red), Qt::blue, Qt::blue},
        {"square", png(QSize(72, 72), Qt::green, Qt::yellow), Qt::green, Qt::yellow},
        {"not quite double", png(QSize(72, 140), Qt::blue, Qt::red), Qt::blue, Qt::red},
        {"no picture", QByteArray("not a picture"), Qt::transparent, Qt::transparent},
    };
    for (const auto& c : cases) {
        // At scale 2 the icon is 36 points wide and 72 pixels wide. Data that is no picture still
        // gives an icon of that size, fully transparent.
        const ui::Image icon = QXWebAppController::iconWithData(c.data, 2);
        EXPECT_EQ(icon.size(), QSizeF(36, 36)) << c.name;
        // The size in pixels must be right before single pixels are read below.
        ASSERT_EQ(icon.qImage().size(), QSize(72, 72)) << c.name;
        // Row 4 lies in the top band and row 68 in the bottom one; a picture shown whole changes
        // colour at row 36. Comparing rgba() takes alpha in, which the transparent case needs.
        EXPECT_EQ(icon.qImage().pixelColor(36, 4).rgba(), QColor(c.top).rgba()) << c.name;
        EXPECT_EQ(icon.qImage().pixelColor(36, 68).rgba(), QColor(c.bottom).rgba()) << c.name;
    }
}

// The name is what stands before the first slash, so "/x" and the empty string both give an empty
// name. The module address is then checked both ways, joined and split again.
TEST(WebAppNames, TrimToNameAndTheModuleURL)
{
    const struct {
        const char* scheme;
        const char* name;
    } names[] = {{"game/level/3", "game"}, {"quiz", "quiz"}, {"/x", ""}, {"", ""}};
    for (const auto& n : names)
        EXPECT_EQ(QXWebAppController::trimToName(QString::fromUtf8(n.scheme)), QString::fromUtf8(n.name)) << n.scheme;
    // No name at all stays no name and does not turn into an empty string.
    EXPECT_FALSE(QXWebAppController::trimToName(std::optional<QString>()).has_value());

    const QUrl page(QStringLiteral("https://apps.example/quiz?a=1"));
    const QXWebAppController app(nullptr, page, QStringLiteral("quiz"), QStringLiteral("Quiz"), QUrl());
    // The short name, page address and title are joined with " @ ", and partsOfModuleURL() must
    // give back the same three. The address has a query here to show that it passes through
    // unchanged.
    EXPECT_EQ(app.moduleURL(), QStringLiteral("quiz @ https://apps.example/quiz?a=1 @ Quiz"));
    EXPECT_EQ(QXAppsAPI::partsOfModuleURL(app.moduleURL()),
              (QStringList{QStringLiteral("quiz"), page.toString(), QStringLiteral("Quiz")}));
    EXPECT_TRUE(app.moduleActionBarIcon().qImage().isNull() == false) << "a transparent icon until one comes";
}

// The chat screen a web app can be shown from: it takes the badge's touch itself.
class ChatScreen : public ui::ViewController, public QXExtAppPresenter {
public:
    // Presents over the chat itself, without animation.
    void showExtAppViewController(const std::shared_ptr<ui::ViewController>& controller) override
    {
        presentModalViewControllerAnimated(controller, false);
    }
    // Counts the request and closes nothing, so the test using it has to dismiss the screens
    // itself.
    void closeExtAppViewControllerAndGotoRecent() override { ++backToRecent; }
    int backToRecent = 0;
};

// Shows the root screen, serves a page that makes bridge calls and collects what the message
// handler gets. A test calls open(), which waits for the page, and then works through screen(),
// whose pointer comes from the module held in app.
class WebAppScreenTest : public AppsAPITest {
protected:
    void SetUp() override
    {
        AppsAPITest::SetUp();
        shownRoot();
        // The page "most" gets the bridge page below as its answer, and the frame inside it is
        // served from a path of its own.
        server->route(QStringLiteral("GET"), QStringLiteral("/apps/page/most"),
                      peer::WebReply::text(200, kBridgePage, "text/html; charset=utf-8"));
        server->route(QStringLiteral("GET"), QStringLiteral("/apps/frame"),
                      peer::WebReply::text(200, kFramePage, "text/html; charset=utf-8"));
        // The handler belongs to the class, not to one screen, and it captures this fixture.
        // TearDown therefore has to take it away before the fixture is gone.
        QXWebViewController::setMessageHandler([this](const std::shared_ptr<QXWebViewController>& screen, const QUrl& url,
                                                      bool isMainFrame) { messages.push_back({screen, url, isMainFrame}); });
    }
    void TearDown() override
    {
        QXWebViewController::setMessageHandler({});
        // The messages hold their screens by shared pointer, so they are dropped before the module
        // and the base class are taken down.
        messages.clear();
        // A test may already have closed the application; then nobody presents it and there is
        // nothing to dismiss.
        if (app && app->presentingViewController())
            app->presentingViewController()->dismissModalViewControllerAnimated(false);
        app.reset();
        AppsAPITest::TearDown();
    }

    // The module for `page` made and presented over `presenter` (the root screen when none);
    // waits for its page.
    bool open(const QString& page, const QString& scheme, const QString& icon = QString(),
              ui::ViewController* presenter = nullptr)
    {
        // An empty icon path becomes an empty address, so such a module has no icon to fetch.
        app = QXWebAppController::initWithContext(context, server->url(QStringLiteral("/apps/page/") + page), scheme,
                                                  QStringLiteral("Gra"), icon.isEmpty() ? QUrl() : server->url(icon));
        (presenter ? presenter : root.get())->presentModalViewControllerAnimated(app, false);
        ui::TestDriver::layout();
        // A web view that has not started yet is not loading either. The load counts as done when
        // the view exists and is idle, the loading indicator is hidden and the server has seen the
        // request for this page.
        return qxtest::runUntil([&] { return screen()->webView() && !screen()->webView()->isLoading()
                                             && screen()->loadingIndicator()->isHidden()
                                             && !server->requestsForPath(QStringLiteral("/apps/page/") + page).isEmpty(); },
                                kLoadLimit);
    }
    QXWebViewController* screen() const { return app->webViewController().get(); }
    // Turns the callback into a return value by running events until it has come. If it does not
    // come within the limit, the test is marked as failed and an invalid value is returned.
    QVariant evaluate(const QString& script)
    {
        QVariant result;
        bool done = false;
        screen()->webView()->evaluateJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(qxtest::runUntil([&] { return done; }, kLoadLimit)) << script.toStdString();
        return result;
    }
    // Lists titles by button index, the cancel button included, so a position here can be compared
    // with the destructive and cancel indexes. A null sheet gives an empty list.
    QStringList sheetTitles(ui::ActionSheet* sheet) const
    {
        QStringList titles;
        for (qsizetype i = 0; sheet && i < sheet->numberOfButtons(); ++i)
            titles << sheet->buttonTitleAtIndex(i);
        return titles;
    }
    // The count runs from the start of the test, not from the last call: after a rating, the wait
    // for the deletion asks for 2. It also waits until no request is pending on this side.
    bool changesReach(qsizetype count)
    {
        return qxtest::runUntil([&] { return apps->changeCount() >= count && QXAppsSideRequest::pendingCount() == 0; });
    }

    // Makes bridge calls from two places: a link in the page itself, followed when a test clicks
    // it, and a frame that calls on its own. The link's message is percent-encoded JSON,
    // {"method":"welcome"}.
    static inline const QByteArray kBridgePage =
        "<!DOCTYPE html><html><head><title>Most</title></head><body>"
        "<a id=call href=\"qx-webapp-msg://?msg=%7B%22method%22%3A%22welcome%22%7D\">call</a>"
        "<iframe id=frame src=\"/apps/frame\"></iframe></body></html>";
    // Goes to the bridge address as soon as its script runs, so this call comes during loading
    // without a click.
    static inline const QByteArray kFramePage =
        "<!DOCTYPE html><html><body><script>window.location.href='qx-webapp-msg://?msg=frame';</script></body></html>";

    // One call of the message handler, kept with its screen and with whether it came from the page
    // itself or from a frame.
    struct Message {
        std::shared_ptr<QXWebViewController> screen;
        QUrl url;
        bool isMainFrame;
    };
    std::vector<Message> messages;
    std::shared_ptr<QXWebAppController> app;
};

// Follows one page from the request to the screen: the cookie header sent, the bar with the title,
// the web view filling the space below the bar, and the icon, which arrives on its own.
TEST_F(WebAppScreenTest, ThePageComesWithTheCookieUnderTheGamesBarAndTheIconArrives)
{
    // The cookie has to be in place before open(), because the first page request is the one
    // examined.
    setCookieOnAWorker();
    ASSERT_TRUE(open(QStringLiteral("gra"), QStringLiteral("gra"), QStringLiteral("/apps/icons/tall72.png")));
    const auto sent = server->requestsForPath(QStringLiteral("/apps/page/gra"));
    EXPECT_TRUE(sent.first().header("Cookie").contains(peer::AppsService::kCookieName + '=' + apps->authorizationCookieValue()));
    ASSERT_NE(screen()->actionBar(), nullptr);
    EXPECT_EQ(screen()->actionBar()->titleString(), QStringLiteral("Gra"));
    EXPECT_EQ(screen()->actionBar()->frame().height(), QXGamesActionBarView::kHeight);
    // The web view begins where the bar ends and reaches the bottom of the screen, so the two
    // neither overlap nor leave a gap.
    EXPECT_EQ(screen()->webView()->frame().top(), QXGamesActionBarView::kHeight);
    EXPECT_EQ(screen()->webView()->frame().bottom(), screen()->view()->bounds().bottom());
    EXPECT_EQ(evaluate(QStringLiteral("document.title")), QStringLiteral("Demo"));
    // The icon is transparent until its picture comes, so its colour is polled. The pixel lies two
    // rows above the bottom edge: blue there means that the top square was stretched over the
    // whole icon.
    ASSERT_TRUE(qxtest::runUntil([&] {
        const QImage icon = app->moduleActionBarIcon().qImage();
        return icon.pixelColor(icon.width() / 2, icon.height() - 2) == QColor(Qt::blue);
    })) << "the top square of the 72 x 144 icon fills the module's icon";
    EXPECT_EQ(app->moduleActionBarIcon().size(), QSizeF(36, 36));
}

// Opens the page "gra" under the scheme "game/level/3", so the title, the page and the name sent
// to the service all differ. Goes through cancelling, rating and deleting in one run; the
// service's changes add up, with the comment at 0 and the deletion at 1.
TEST_F(WebAppScreenTest, TheActionsMenuRatesAndDeletesTheAppByItsName)
{
    ASSERT_TRUE(open(QStringLiteral("gra"), QStringLiteral("game/level/3")));
    ui::TestDriver::tap(screen()->actionBar()->menuButton());
    ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("Gra"));
    EXPECT_EQ(sheetTitles(sheet), (QStringList{QStringLiteral("Oceń"), QStringLiteral("Zgłoś nadużycie"),
                                               QStringLiteral("Usuń"), QStringLiteral("Anuluj")}));
    // The indexes follow the titles above: "Usuń" is third, so 2, and "Anuluj" is fourth, so 3.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 2);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->actionSheetStyle(), ui::ActionSheetStyle::BlackOpaque);
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Anuluj")));
    EXPECT_EQ(app->presentedViewController(), nullptr) << "\"Anuluj\" does nothing";

    // Rated with three stars: the vote 6 for the application, not its parameters.
    ui::TestDriver::tap(screen()->actionBar()->menuButton());
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Oceń")));
    // The rating screen is presented by the application's own controller, not by the root screen.
    const auto rate = std::dynamic_pointer_cast<QXWebAppRateViewController>(app->presentedViewController());
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->modalTransitionStyle(), ui::ModalTransitionStyle::FlipHorizontal);
    ui::TestDriver::layout();
    ui::TestDriver::tap(rate->starsContainerView(), rate->rateButton(3)->frame().center());
    EXPECT_EQ(rate->rate(), 6);
    rate->sendButtonPressed();
    EXPECT_EQ(app->presentedViewController(), nullptr) << "the screen closes right after sending";
    ASSERT_TRUE(changesReach(1));
    EXPECT_EQ(apps->changes().at(0).kind, QStringLiteral("comment"));
    EXPECT_EQ(apps->changes().at(0).shortName, QStringLiteral("game"));
    EXPECT_EQ(peer::AppsService::formValue(apps->changes().at(0), QStringLiteral("vote")), QStringLiteral("6"));
    // A null QString equals an empty one, so this holds for an empty text field.
    EXPECT_EQ(peer::AppsService::formValue(apps->changes().at(0), QStringLiteral("text")), QString())
        << "nothing typed: the hint is never sent";
    // The service took it: the user is told so, and closes the note.
    ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; }));
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Dziękujemy za ocenę."));
    // The note is closed before the menu is used again.
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonAtIndex(0));

    // Deleting asks first, then deletes "game" and closes the application.
    ui::TestDriver::tap(screen()->actionBar()->menuButton());
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Usuń")));
    // Fetched anew: the first "Usuń" brought up a second sheet, which asks for confirmation.
    sheet = ui::TestDriver::visibleActionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("Na pewno usunąć aplikację?"));
    EXPECT_EQ(sheetTitles(sheet), (QStringList{QStringLiteral("Usuń"), QStringLiteral("Anuluj")}));
    // Both sheets have a button with this title; this press answers the question, and the deletion
    // follows from it.
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Usuń")));
    // The application is gone before the service has answered, so the deletion is waited for only
    // afterwards.
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the application closes at once";
    ASSERT_TRUE(changesReach(2));
    EXPECT_EQ(apps->changes().at(1).kind, QStringLiteral("delete"));
    EXPECT_EQ(apps->changes().at(1).shortName, QStringLiteral("game"));
}

// Three chat notifications exist before the page opens, and the badge still starts at 0. The first
// new one brings the full count, 3 + 1 = 4, and the next makes it 5.
TEST_F(WebAppScreenTest, TheBadgeCountsChatNotificationsThatCameWhileItIsUp)
{
    for (int i = 0; i < 3; ++i)
        addNotification(QStringLiteral("qx-chats"));
    ASSERT_TRUE(open(QStringLiteral("gra"), QStringLiteral("gra")));
    QXGamesActionBarView* bar = screen()->actionBar();
    EXPECT_EQ(bar->notificationsCount(), 0);
    addNotification(QStringLiteral("qx-chats"));
    EXPECT_EQ(bar->notificationsCount(), 4) << "the first change shows the full count";
    addNotification(QStringLiteral("qx-chats"));
    EXPECT_EQ(bar->notificationsCount(), 5);
    addNotification(QStringLiteral("qx-life"));
    EXPECT_EQ(bar->notificationsCount(), 5) << "only chats count";

    // The two calls are made by hand to stand for the screen going away and coming back. The next
    // chat notification is the sixth in all, and the badge shows 6.
    screen()->viewDidDisappear(false);
    screen()->viewDidAppear(false);
    addNotification(QStringLiteral("qx-chats"));
    EXPECT_EQ(bar->notificationsCount(), 6) << "after reappearing the full count again";

    // Touched with no chat screen underneath: the application closes and the recent list opens.
    appDelegate->calls.clear();
    screen()->badgeClick();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Checked with ASSERT because last() needs a list that is not empty.
    ASSERT_FALSE(appDelegate->calls.isEmpty());
    // Just the beginning is compared, so whatever follows the scheme in the recorded call does not
    // matter.
    EXPECT_TRUE(appDelegate->calls.last().startsWith(QStringLiteral("qx-recent"))) << appDelegate->calls.join(u' ').toStdString();
}

// Stacks the application over a chat screen over the root screen. The badge must then go to the
// chat screen through its QXExtAppPresenter interface instead of opening the recent list directly.
TEST_F(WebAppScreenTest, OverAChatTheBadgeGoesBackThroughTheChatScreen)
{
    auto chat = std::make_shared<ChatScreen>();
    root->presentModalViewControllerAnimated(chat, false);
    ASSERT_TRUE(open(QStringLiteral("gra"), QStringLiteral("gra"), QString(), chat.get()));
    screen()->badgeClick();
    // The call to the chat screen is put off until events run, so right after the click the count
    // is still 0.
    EXPECT_EQ(chat->backToRecent, 0) << "not while the bar's touch is handled";
    ASSERT_TRUE(qxtest::runUntil([&] { return chat->backToRecent == 1; }));
    // ChatScreen closes nothing, so the stack is taken down by hand from the top. The chat is
    // local to this test and would otherwise be gone before TearDown looks at who presents the
    // application.
    app->dismissModalViewControllerAnimated(false);
    chat->dismissModalViewControllerAnimated(false);
    root->dismissModalViewControllerAnimated(false);
}

// Checks both origins of a bridge call. The frame's call arrives first, during loading, and is
// marked as not from the main frame; the link's call comes after the click and is marked as from
// it. Neither may replace the page.
TEST_F(WebAppScreenTest, BridgeCallsNeverLoadAndReachTheHandlerWithTheirFrame)
{
    ASSERT_TRUE(open(QStringLiteral("most"), QStringLiteral("most")));
    // The frame's call comes as the frame loads.
    ASSERT_TRUE(qxtest::runUntil([&] { return !messages.empty(); }, kLoadLimit));
    EXPECT_EQ(messages.front().url.toString(), QStringLiteral("qx-webapp-msg://?msg=frame"));
    EXPECT_FALSE(messages.front().isMainFrame);

    evaluate(QStringLiteral("document.getElementById('call').click()"));
    ASSERT_TRUE(qxtest::runUntil([&] { return messages.size() == 2; }, kLoadLimit));
    EXPECT_TRUE(messages.back().isMainFrame);
    EXPECT_EQ(messages.back().screen.get(), screen());
    // The fully encoded form is asked for because the default one decodes some of the percent
    // escapes, and the expected text is encoded.
    EXPECT_EQ(messages.back().url.toString(QUrl::FullyEncoded),
              QStringLiteral("qx-webapp-msg://?msg=%7B%22method%22%3A%22welcome%22%7D"));
    // Runs the waiting events first, so that a navigation started by the call would show in the
    // address and title checked next.
    qxtest::drainEvents();
    EXPECT_EQ(screen()->webView()->URL(), server->url(QStringLiteral("/apps/page/most"))) << "the page stays";
    EXPECT_EQ(evaluate(QStringLiteral("document.title")), QStringLiteral("Most"));

    // A reply script runs in the page.
    screen()->evaluateJSinWebView(QStringLiteral("document.title = 'odpowiedź'"));
    // The reply script reports nothing back here, so the title is read again and again until the
    // change appears.
    ASSERT_TRUE(qxtest::runUntil([&] { return evaluate(QStringLiteral("document.title")) == QStringLiteral("odpowiedź"); },
                                 kLoadLimit));
}

} // namespace
// An account page's bar: a forced back button stands again after every finished load, whatever
// the page did to the bar meanwhile.
TEST(WebAccountPageBarTest, AForcedBackButtonComesBackAfterALoad)
{
    // A blank page and a null context are enough: the test calls the load callback itself and
    // needs no server.
    const auto screen = std::make_shared<QXWebViewController>(nullptr, QUrl(QStringLiteral("about:blank")), QStringLiteral("Konto"));
    // Both settings are made before the view is first asked for.
    screen->setNavigationBarVisible(true);
    screen->setForceBackButton(true);
    ASSERT_NE(screen->view(), nullptr);
    ui::NavigationBar* bar = nullptr;
    // Looks for the bar by type among the direct subviews of the screen's view; the pointer stays
    // null if there is none, which the ASSERT below catches.
    for (ui::View* child : screen->view()->subviews())
        if (auto* found = dynamic_cast<ui::NavigationBar*>(child))
            bar = found;
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->topItem());
    // Takes the button away, as a page could do while it is open.
    bar->topItem()->setLeftBarButtonItem(nullptr);
    // Called by hand in place of a real finished load; this step has to put the button back.
    screen->webViewDidFinishLoad(screen->webView());
    ASSERT_TRUE(bar->topItem()->leftBarButtonItem());
    // It must be the screen's own back button inside the bar item, not just some left item.
    EXPECT_EQ(bar->topItem()->leftBarButtonItem()->customView(), screen->backButton());
}

} // namespace shell_test
