// The mail screen against the loopback mail pages: sign-in by form or by cookie, the theme
// query, what leaves the mail view, and an address that may not carry the password.
#include "modules/mail/QXMailModuleController.h"
#include "modules/mail/QXMailPage.h"
#include "modules/mail/QXMailViewControllerIndex.h"

#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/net/CookieStore.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "tests/peer/DemoMail.h"
#include "tests/peer/MailService.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ViewOutline.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace {

using namespace std::chrono_literals;

// The web engine starts its own processes on first use: real I/O, awaited with a bound.
constexpr auto kLoadLimit = 30s;

// Given both to the service and to the screen, so that the two agree on the account.
const QString kNumber = QStringLiteral("1000001");
// Everything a form body must escape: separators, a plus, a blank and Polish letters.
const QString kPassword = QStringLiteral("Zażółć&gęślą=jaźń +1%");

// The screen under test, with the account and the theme supplied by the test. Both load callbacks
// run the base class first and count afterwards, so a wait that sees the new count also finds the
// base class done with that load.
class MailScreen : public QXMailViewControllerIndex {
public:
    MailScreen(const QString& address, int theme) : QXMailViewControllerIndex(nullptr, address), theme(theme) {}
    void webViewDidFinishLoad(ui::WebView* webView) override
    {
        QXMailViewControllerIndex::webViewDidFinishLoad(webView);
        ++ended;
    }
    void webViewDidFailLoadWithError(ui::WebView* webView, const fnd::Error& error) override
    {
        QXMailViewControllerIndex::webViewDidFailLoadWithError(webView, error);
        ++ended;
    }
    // Counts loads that ended either way, so a failed page ends the wait at once and the test's
    // own expectations tell the difference.
    int ended = 0;
    // Open to change on a living screen: activeTheme() gives whatever it holds at the time of
    // asking.
    int theme;

protected:
    QString signInNumber() const override { return kNumber; }
    QString signInPassword() const override { return kPassword; }
    int activeTheme() const override { return theme; }
};

// Gives each test its own https mail service, an empty cookie store and a list of addresses sent
// to the desktop. The trust setting, the store and the opener are shared by the whole process, so
// TearDown puts each of them back.
class MailScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        cookies_ = std::make_shared<net::CookieStore>();
        // A new store for each test: a cookie left from an earlier one would sign in without the
        // form and upset the counts.
        net::CookieStore::setSharedHTTPCookieStorage(cookies_);
        server_ = peer::WebServiceFixture::https();
        mail_ = std::make_unique<peer::MailService>(*server_, kNumber, kPassword);
        // Stands in for the desktop: the address is noted and reported as opened, and no browser
        // starts.
        ui::Application::sharedApplication().setURLOpener([this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        // The screen goes first, while the opener, the store and the service it may still use are
        // in place.
        screen_.reset();
        // The opener holds a pointer to this fixture, so it must not outlive the test.
        ui::Application::sharedApplication().setURLOpener({});
        for (auto* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        net::CookieStore::setSharedHTTPCookieStorage(nullptr);
        net::trust::setExtraCAFiles({});
    }

    // Worked out on each call, so after a restart of the service it gives the new port.
    QString address() const { return server_->url(peer::MailService::kPath).toString(); }

    // Opens a new mail screen (as each opening of the module does) and waits for its page.
    bool open(int theme = 0)
    {
        // A new screen counts from zero, so waiting for one page is right for the second opening
        // too.
        screen_ = std::make_shared<MailScreen>(address(), theme);
        screen_->view();
        return waitForPages(1);
    }
    bool waitForPages(int pages)
    {
        // The count runs over the screen's whole life: after open() has seen page 1, a reload is
        // awaited with 2, not 1.
        return qxtest::runUntil([&] { return screen_->ended >= pages; }, kLoadLimit);
    }
    // The engine tells the shared store of the page's cookies on its own path, which may come
    // after the page's load ended; the next opening decides between the form and the cookie by
    // the store.
    bool waitForSignInCookie()
    {
        // Any cookie that would be sent to the mail address is enough; its name is not looked at.
        return qxtest::runUntil([&] { return !cookies_->cookiesForURL(QUrl(address())).isEmpty(); }, kLoadLimit);
    }

    QVariant evaluate(const QString& script)
    {
        QVariant result;
        bool done = false;
        // The value comes back through a callback, so the event loop has to run until it arrives.
        // On a timeout the expectation fails with the script's text, and the caller goes on with
        // an empty value.
        screen_->webView()->evaluateJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(qxtest::runUntil([&] { return done; }, kLoadLimit)) << script.toStdString();
        return result;
    }

    std::shared_ptr<net::CookieStore> cookies_;
    // Declared before the mail service, which is built on it, so that it is destroyed after it.
    std::unique_ptr<peer::WebServiceFixture> server_;
    std::unique_ptr<peer::MailService> mail_;
    std::shared_ptr<MailScreen> screen_;
    std::vector<QUrl> opened_;
};

// Theme 0 asks for light and 1 for dark, while an unknown 7 leaves the address as it was. Other
// parameters stay in front, and a theme already in the address is replaced, not doubled.
TEST(MailPageTest, ThemeQueryKeepsTheAddressQuery)
{
    const struct {
        const char* address;
        int theme;
        const char* page;
    } cases[] = {
        {"https://poczta.example/m", 0, "https://poczta.example/m?theme=light"},
        {"https://poczta.example/m", 1, "https://poczta.example/m?theme=dark"},
        {"https://poczta.example/m", 7, "https://poczta.example/m"},
        {"https://poczta.example/m?lang=pl", 1, "https://poczta.example/m?lang=pl&theme=dark"},
        {"https://poczta.example/m?theme=dark", 0, "https://poczta.example/m?theme=light"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qxmail::pageURL(QUrl(QString::fromUtf8(c.address)), c.theme), QUrl(QString::fromUtf8(c.page)))
            << c.address << " theme " << c.theme;
}

// Scheme, host and port must all match: without :8443 the same host is outside, as the port is
// then the default 443. The case of the host does not matter, and about:blank is let in although
// it has no host.
TEST(MailPageTest, OnlyHttpsPagesOfTheMailHostStayInside)
{
    const QUrl mail(QStringLiteral("https://poczta.example:8443/m"));
    const struct {
        const char* page;
        bool inside;
    } cases[] = {
        {"https://poczta.example:8443/m?folder=2", true},
        {"https://POCZTA.example:8443/inne", true},
        {"about:blank", true},
        {"http://poczta.example:8443/m", false},
        {"https://poczta.example/m", false},
        {"https://evil.example:8443/m", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qxmail::opensInMailView(mail, QUrl(QString::fromUtf8(c.page))), c.inside) << c.page;
    // With a mail address that is not https, even that very page is outside.
    EXPECT_FALSE(qxmail::opensInMailView(QUrl(QStringLiteral("http://poczta.example/m")),
                                         QUrl(QStringLiteral("http://poczta.example/m"))));
}

TEST_F(MailScreenTest, TheFormSignsInOnceThenTheCookieUntilSignOut)
{
    ASSERT_TRUE(open());
    // The password arrived whole: the service accepted it and set its cookie.
    EXPECT_EQ(mail_->formPosts(), 1);
    // The service counts over all openings of a test, so the numbers below grow from 1 to 2 to 3.
    EXPECT_EQ(mail_->signedInPages(), 1);
    EXPECT_EQ(evaluate(QStringLiteral("document.title")), QStringLiteral("Odebrane"));
    EXPECT_TRUE(screen_->loadingIndicator()->isHidden());
    ASSERT_TRUE(waitForSignInCookie());
    // The first request is already the form, so no page was fetched before it to find out whether
    // one is needed.
    const auto post = server_->requestsForPath(peer::MailService::kPath).at(0);
    EXPECT_EQ(post.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));

    // The next opening carries the cookie and posts no form.
    ASSERT_TRUE(open());
    EXPECT_EQ(mail_->formPosts(), 1);
    EXPECT_EQ(mail_->signedInPages(), 2);
    EXPECT_EQ(server_->requestsForPath(peer::MailService::kPath).last().method, QStringLiteral("GET"));

    // Signing out forgets the mail cookies: the form again.
    cookies_->deleteCookiesForURL(QUrl(address()));
    ASSERT_TRUE(open());
    EXPECT_EQ(mail_->formPosts(), 2);
    EXPECT_EQ(mail_->signedInPages(), 3);
}

// The demo's mail after a restart (new port, same account): the cookie the client kept still
// signs in, as a deployment's session outlives a restart of the client.
TEST_F(MailScreenTest, AKeptCookieSignsInToANewRunOfTheService)
{
    ASSERT_TRUE(open());
    ASSERT_EQ(mail_->formPosts(), 1);
    ASSERT_TRUE(waitForSignInCookie());
    // The order matters: the screen leaves before the service it talks to, and the mail service
    // before the server it was built on, which the next assignment destroys.
    screen_.reset();
    mail_.reset();
    server_ = peer::WebServiceFixture::https();
    mail_ = std::make_unique<peer::MailService>(*server_, kNumber, kPassword);
    // Cookies belong to a host and not to a port, so the one from the old run is sent to the new
    // address as well.
    ASSERT_TRUE(open());
    // The counters are those of the new service object: zero means that this run saw no form at
    // all.
    EXPECT_EQ(mail_->formPosts(), 0);
    EXPECT_EQ(mail_->signedInPages(), 1);
    EXPECT_EQ(evaluate(QStringLiteral("document.title")), QStringLiteral("Odebrane"));
}

// The demo's own inbox: the client's "loaded" call finds the page's script object (no script
// error), the page is laid out for the phone's width and follows the theme asked for.
TEST_F(MailScreenTest, TheDemoInboxHearsItIsShownAndFitsThePhone)
{
    mail_->setInboxPage([](const QString& theme) { return peer::DemoMail::inboxPage(theme, {}); });
    const struct {
        int theme;
        const char* background;
    } cases[] = {{0, "rgb(238, 240, 243)"}, {1, "rgb(22, 22, 24)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        // The second round may sign in by the form or by the cookie, as nothing waits for the
        // cookie here; the checks below hold for both.
        ASSERT_TRUE(open(c.theme));
        EXPECT_EQ(evaluate(QStringLiteral("document.title")), QStringLiteral("Odebrane"));
        // The typeof test makes a page without the object answer false instead of raising a script
        // error.
        EXPECT_EQ(evaluate(QStringLiteral("typeof qx === 'object' && qx.shown")), QVariant(true));
        EXPECT_EQ(evaluate(QStringLiteral("document.querySelector('meta[name=viewport]').content")),
                  QStringLiteral("width=320, initial-scale=1"));
        // A computed colour is spelled as rgb with blanks however the style sheet writes it, so
        // the strings can be compared exactly.
        EXPECT_EQ(evaluate(QStringLiteral("getComputedStyle(document.body).backgroundColor")),
                  QString::fromLatin1(c.background));
        EXPECT_EQ(evaluate(QStringLiteral("document.querySelectorAll('.row').length")).toInt(), 4);
    }
}

TEST_F(MailScreenTest, TheNightThemeAsksForTheDarkPageAndASwitchReloads)
{
    ASSERT_TRUE(open(1));
    // Comparing the whole list also shows that the page was asked for only once.
    EXPECT_EQ(mail_->themes(), QStringList{QStringLiteral("dark")});
    EXPECT_TRUE(screen_->pageAddress().toString().endsWith(QStringLiteral("?theme=dark")));

    // Setting the field reloads nothing by itself; updateTheme() makes the screen look at it.
    screen_->theme = 0;
    screen_->updateTheme();
    ASSERT_TRUE(waitForPages(2));
    EXPECT_EQ(mail_->themes().last(), QStringLiteral("light"));
    EXPECT_EQ(mail_->signedInPages(), 2);
}

TEST_F(MailScreenTest, LinksToAnotherHostOrToHttpLeaveForTheDesktop)
{
    ASSERT_TRUE(open());
    // Taken before the clicks, to show at the end that neither of them brought another request to
    // the mail page.
    const auto pages = server_->requestsForPath(peer::MailService::kPath).size();
    for (const QString& id : {QStringLiteral("foreign"), QStringLiteral("plain")}) {
        // The closing "true" gives the script a plain value to return, as click() has none.
        evaluate(QStringLiteral("document.getElementById('%1').click(); true").arg(id));
    }
    // The addresses reach the opener after the scripts have returned, so both are awaited before
    // the list is read.
    ASSERT_TRUE(qxtest::runUntil([&] { return opened_.size() >= 2; }, kLoadLimit));
    EXPECT_EQ(opened_.at(0), QUrl(QStringLiteral("https://example.invalid/")));
    EXPECT_EQ(opened_.at(1).scheme(), QStringLiteral("http"));
    EXPECT_EQ(evaluate(QStringLiteral("document.title")), QStringLiteral("Odebrane"));
    EXPECT_EQ(server_->requestsForPath(peer::MailService::kPath).size(), pages);
}

TEST_F(MailScreenTest, AnAddressThatCannotCarryThePasswordIsRefused)
{
    // An empty address and a plain http one. The screen is built by hand, since open() would use
    // the service's address and wait for a page that is not going to load.
    for (const QString& bad : {QString(), QStringLiteral("http://127.0.0.1:1/mail")}) {
        auto screen = std::make_shared<MailScreen>(bad, 0);
        screen->view();
        const auto alerts = ui::AlertView::visibleAlertViews();
        // Stops the test here, because back() on an empty list is undefined.
        ASSERT_FALSE(alerts.empty()) << bad.toStdString();
        EXPECT_EQ(alerts.back()->title(), QStringLiteral("Poczta jest niedostępna"));
        EXPECT_TRUE(screen->webView()->request().URL().isEmpty());
        // Closed within the round, so that the first address's alert cannot pass for the second's.
        alerts.back()->dismissWithClickedButtonIndexAnimated(0, false);
    }
    // Nothing was sent to the real service in place of the refused addresses.
    EXPECT_TRUE(server_->requests().isEmpty());
}

TEST_F(MailScreenTest, ViewOutline)
{
    ASSERT_TRUE(open());
    // The outline depends on the size, so the frame is fixed and laid out before it is compared.
    screen_->view()->setFrame(QRectF(0, 0, 320, 411));
    ui::TestDriver::layout();
    qxtest::expectViewOutline(screen_->view(), QStringLiteral("mail"));
}

TEST(MailModuleTest, AnswersTheRootScreen)
{
    QXMailModuleController::registerModule();
    const auto module = QXModuleController::initWithContext<QXMailModuleController>(nullptr);
    EXPECT_EQ(module->moduleURL(), QStringLiteral("qx-mail://"));
    EXPECT_EQ(module->moduleActionBarTitle(), QStringLiteral("Poczta"));
    EXPECT_TRUE(module->moduleActionBarIcon().isNull());
    EXPECT_FALSE(QXMailModuleController::shouldStayAlive());
}

} // namespace
