// The web module screen against the loopback HTTPS fixture: the shared cookies go with its
// page, its spinner follows the load, and a finished page gets both of its scripts.
#include "shell/web/QXModuleWebViewController.h"

#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/net/CookieStore.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"
#include "shell/toolbox/QXToolboxMainView.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QNetworkCookie>
#include <QWidget>

namespace {

using namespace std::chrono_literals;

// The web engine starts its own processes on first use: real I/O, awaited with a bound.
constexpr auto kLoadLimit = 30s;

// Counts the ends of page loads, good or failed alike, so that a test can wait for either by
// turning the event loop.
class WebScreen : public QXModuleWebViewController {
public:
    using QXModuleWebViewController::QXModuleWebViewController;
    void webViewDidFinishLoad(ui::WebView* webView) override
    {
        // The base handles the end first, so once the count has risen the screen has already done
        // its own part and can be checked.
        QXModuleWebViewController::webViewDidFinishLoad(webView);
        ++ended;
    }
    void webViewDidFailLoadWithError(ui::WebView* webView, const fnd::Error& error) override
    {
        QXModuleWebViewController::webViewDidFailLoadWithError(webView, error);
        ++ended;
    }
    // Stays above zero after the first load, so a wait on it suits one load per screen.
    int ended = 0;
};

// Gives each test a fresh cookie store, a loopback server and one screen. The store and the extra
// CA files are process-wide settings, so SetUp puts them in place before a page loads and TearDown
// takes them back.
class WebScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        // The fixture shares ownership of the store, so a test can add cookies to the very store
        // the screen draws on.
        cookies_ = std::make_shared<net::CookieStore>();
        net::CookieStore::setSharedHTTPCookieStorage(cookies_);
        server_ = peer::WebServiceFixture::https();
        // Both routes answer with the same page, so the script checks hold for a GET and a POST
        // alike.
        server_->route(QStringLiteral("GET"), QStringLiteral("/app"), peer::WebReply::text(200, kPage, "text/html; charset=utf-8"));
        server_->route(QStringLiteral("POST"), QStringLiteral("/form"), peer::WebReply::text(200, kPage, "text/html; charset=utf-8"));
    }
    void TearDown() override
    {
        // The screen goes first, while the cookie store and the CA files it was loaded with are
        // still set.
        screen_.reset();
        net::CookieStore::setSharedHTTPCookieStorage(nullptr);
        net::trust::setExtraCAFiles({});
    }

    // Loads the screen's view (which starts its page) and waits for the page to end.
    bool show(std::shared_ptr<WebScreen> screen)
    {
        screen_ = std::move(screen);
        screen_->view();
        // True means that the load ended, not that it succeeded: the test of a failed page relies
        // on this too.
        return qxtest::runUntil([&] { return screen_->ended > 0; }, kLoadLimit);
    }

    // Makes the callback's answer a plain return value by turning the event loop until it comes.
    // Past the limit the test is marked failed but goes on, with an invalid QVariant as the
    // result.
    QVariant evaluate(const QString& script)
    {
        QVariant result;
        bool done = false;
        screen_->webView()->evaluateJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(qxtest::runUntil([&] { return done; }, kLoadLimit)) << script.toStdString();
        return result;
    }

    // The page's own qx.loaded counts its calls: the first finds no count and makes it 0 + 1 = 1.
    // One link starts with target _blank and the other with none, so a change of target shows on
    // both.
    static inline const QByteArray kPage =
        "<!DOCTYPE html><html><head><title>Aplikacja</title>"
        "<script>var qx = {loaded: function() { window.loadedCalls = (window.loadedCalls || 0) + 1; }};</script>"
        "</head><body><a id=out href=/elsewhere target=_blank>dalej</a><a id=plain href=/x>x</a></body></html>";

    std::shared_ptr<net::CookieStore> cookies_;
    std::unique_ptr<peer::WebServiceFixture> server_;
    std::shared_ptr<WebScreen> screen_;
};

TEST_F(WebScreenTest, APageGetsTheSharedCookiesAndBothScripts)
{
    // The cookie must be in the store before the screen is made, as show() sends the request.
    cookies_->setCookiesForURL({QNetworkCookie("sesja", "abc")}, server_->url(QStringLiteral("/")));
    const QUrl address = server_->url(QStringLiteral("/app"));
    ASSERT_TRUE(show(std::make_shared<WebScreen>(nullptr, address, QStringLiteral("Aplikacja"))));

    // An ASSERT, because at(0) below needs a request to be there.
    ASSERT_EQ(server_->requestsForPath(QStringLiteral("/app")).size(), 1);
    EXPECT_EQ(server_->requestsForPath(QStringLiteral("/app")).at(0).header("Cookie"), QByteArray("sesja=abc"));
    EXPECT_EQ(screen_->url(), address);
    EXPECT_TRUE(screen_->loadingIndicator()->isHidden());
    EXPECT_EQ(evaluate(QStringLiteral("document.getElementById('out').target")), QStringLiteral("_self"));
    EXPECT_EQ(evaluate(QStringLiteral("document.getElementById('plain').target")), QStringLiteral("_self"));
    // Exactly 1: a script that never ran leaves the value undefined, which toInt() reads as 0, and
    // a second run would make it 2.
    EXPECT_EQ(evaluate(QStringLiteral("window.loadedCalls")).toInt(), 1);
}

TEST_F(WebScreenTest, AKeptRequestIsSentAsItIs)
{
    net::HttpRequest request(server_->url(QStringLiteral("/form")));
    request.setHTTPMethod(QStringLiteral("POST"));
    request.setHTTPBody(QByteArray("login=ala&haslo=ma+kota"));
    // The value comes first and the field name second.
    request.setValueForHTTPHeaderField(QStringLiteral("application/x-www-form-urlencoded"), QStringLiteral("Content-Type"));
    ASSERT_TRUE(show(std::make_shared<WebScreen>(nullptr, request)));

    const auto sent = server_->requestsForPath(QStringLiteral("/form"));
    ASSERT_EQ(sent.size(), 1);
    // The body is compared byte for byte, so the & and the + must arrive without being encoded
    // again.
    EXPECT_EQ(sent.at(0).body, QByteArray("login=ala&haslo=ma+kota"));
    EXPECT_EQ(screen_->url(), server_->url(QStringLiteral("/form")));
    EXPECT_EQ(evaluate(QStringLiteral("window.loadedCalls")).toInt(), 1);
}

TEST_F(WebScreenTest, AFailedPageStopsTheSpinner)
{
    // Nothing listens on the fixture's port once it is gone.
    const QUrl gone = server_->url(QStringLiteral("/app"));
    // The address was taken beforehand, since server_ is null from here on.
    server_.reset();
    ASSERT_TRUE(show(std::make_shared<WebScreen>(nullptr, gone)));
    EXPECT_TRUE(screen_->loadingIndicator()->isHidden());
}

// The toolbox opens above every module, a web page included: the page, a native view over the
// screen, stays hidden while the toolbox is up and comes back when it goes.
TEST_F(WebScreenTest, TheToolboxOpensAboveAPage)
{
    // Declared before the window, so the host is destroyed after it.
    ui::WindowHost host;
    host.show();
    ui::Window window;
    window.makeKeyAndVisible();
    ASSERT_TRUE(show(std::make_shared<WebScreen>(nullptr, server_->url(QStringLiteral("/app")), QStringLiteral("Aplikacja"))));
    window.addSubview(screen_->view());
    qxtest::drainEvents();
    QList<QWidget*> natives;
    for (QWidget* child : host.viewport()->findChildren<QWidget*>())
        if (child->inherits("QWebEngineView")) // known by name: the engine is a plugin of the web view
            natives.append(child);
    // With exactly one web view found, first() below can only be this screen's page.
    ASSERT_EQ(natives.size(), 1);
    QWidget* page = natives.first();
    EXPECT_FALSE(page->isHidden());

    auto* toolbox = new QXToolboxMainView(window.bounds(), nullptr, {}, 0);
    window.addSubview(toolbox);
    // The result is not used: the check that follows reports a timeout with its own message.
    qxtest::runUntil([&] { return page->isHidden(); }, 5s);
    EXPECT_TRUE(page->isHidden()) << "the toolbox is above the page";

    delete toolbox;
    qxtest::runUntil([&] { return !page->isHidden(); }, 5s);
    EXPECT_FALSE(page->isHidden()) << "the page is back once the toolbox went";
    // The screen outlives this test's window, as the fixture holds it until TearDown, so its view
    // leaves the window first.
    screen_->view()->removeFromSuperview();
}

} // namespace
