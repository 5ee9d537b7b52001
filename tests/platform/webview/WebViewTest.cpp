// Web pages offscreen against the loopback HTTPS fixture, with its test CA trusted the way the
// application trusts extra CAs: loads, posts, navigation decisions, scripts, history and the
// cookies shared with the HTTP layer.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ToolkitSettings.h"
#include "platform/net/CookieStore.h"
#include "platform/net/TrustStore.h"
#include "platform/net/URLError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewEngine.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/ImageService.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QNetworkCookie>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

using namespace std::chrono_literals;
using ui::WebViewNavigationType;

// The engine starts its own processes and threads on first use: real I/O, awaited with a
// bound.
constexpr auto kLoadLimit = 30s;

struct Recorder : ui::WebViewDelegate {
    struct Offer {
        net::HttpRequest request;
        WebViewNavigationType type;
    };
    std::vector<Offer> offers;
    int started = 0;
    int finished = 0;
    std::vector<fnd::Error> failures;
    std::function<bool(const net::HttpRequest&)> allow;

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView*, const net::HttpRequest& request,
                                                         WebViewNavigationType type) override
    {
        offers.push_back({request, type});
        return !allow || allow(request);
    }
    void webViewDidStartLoad(ui::WebView*) override { ++started; }
    void webViewDidFinishLoad(ui::WebView*) override { ++finished; }
    void webViewDidFailLoadWithError(ui::WebView*, const fnd::Error& error) override { failures.push_back(error); }
    int ended() const { return finished + int(failures.size()); }
};

// The engine's native page widgets among the children of `viewport`; the test knows them only
// by their class name, so that its process maps the engine just as the application does.
QList<QWidget*> nativePages(QWidget* viewport)
{
    QList<QWidget*> pages;
    for (QWidget* child : viewport->findChildren<QWidget*>())
        if (child->inherits("QWebEngineView"))
            pages.append(child);
    return pages;
}

QByteArray page(const QByteArray& title, const QByteArray& body = {})
{
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        cookies_ = std::make_shared<net::CookieStore>();
        net::CookieStore::setSharedHTTPCookieStorage(cookies_);
        server_ = peer::WebServiceFixture::https();
        server_->route(QStringLiteral("GET"), QStringLiteral("/page"),
                       peer::WebReply::text(200, page("Strona", "<a id=next href=/next>dalej</a>"
                                                                "<a id=refused href=/refused>nie</a>"),
                                            "text/html; charset=utf-8"));
        server_->route(QStringLiteral("GET"), QStringLiteral("/next"),
                       peer::WebReply::text(200, page("Dalej"), "text/html; charset=utf-8"));
        server_->route(QStringLiteral("GET"), QStringLiteral("/refused"),
                       peer::WebReply::text(200, page("Refused"), "text/html; charset=utf-8"));
        webView_ = std::make_unique<ui::WebView>(QRectF(0, 0, 320, 416));
        webView_->setDelegate(recorder_);
    }
    void TearDown() override
    {
        webView_.reset();
        net::CookieStore::setSharedHTTPCookieStorage(nullptr);
        net::trust::setExtraCAFiles({});
    }

    // Loads and waits for the load to end; false when it did not end in time.
    bool load(const net::HttpRequest& request)
    {
        const int before = recorder_->ended();
        webView_->loadRequest(request);
        return qxtest::runUntil([&] { return recorder_->ended() > before; }, kLoadLimit);
    }
    bool loadPath(const QString& path) { return load(net::HttpRequest(server_->url(path))); }

    QVariant evaluate(const QString& script)
    {
        QVariant result;
        bool done = false;
        webView_->evaluateJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(qxtest::runUntil([&] { return done; }, kLoadLimit)) << script.toStdString();
        return result;
    }

    // Runs a script that starts a navigation and waits until it ends or is refused.
    bool navigateByScript(const QString& script)
    {
        const size_t offers = recorder_->offers.size();
        const int ended = recorder_->ended();
        const int started = recorder_->started;
        webView_->evaluateJavaScript(script);
        return qxtest::runUntil(
            [&] {
                const bool offered = recorder_->offers.size() > offers;
                const bool refused = offered && recorder_->allow && !recorder_->allow(recorder_->offers.back().request);
                return (offered && refused) || (recorder_->started > started && recorder_->ended() > ended);
            },
            kLoadLimit);
    }

    std::shared_ptr<net::CookieStore> cookies_;
    std::unique_ptr<peer::WebServiceFixture> server_;
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
    std::unique_ptr<ui::WebView> webView_;
};

TEST_F(WebViewTest, LoadsAnHttpsPageWithItsHeaderFieldsAndRunsScripts)
{
    net::HttpRequest request(server_->url(QStringLiteral("/page")));
    request.setValueForHTTPHeaderField(QStringLiteral("sonda"), QStringLiteral("X-Probe"));
    ASSERT_TRUE(load(request));

    ASSERT_TRUE(recorder_->failures.empty()) << recorder_->failures.front().debugDescription().toStdString();
    EXPECT_EQ(recorder_->started, 1);
    EXPECT_EQ(recorder_->finished, 1);
    ASSERT_EQ(recorder_->offers.size(), 1u);
    EXPECT_EQ(recorder_->offers[0].type, WebViewNavigationType::Other);
    EXPECT_EQ(recorder_->offers[0].request.valueForHTTPHeaderField(QStringLiteral("X-Probe")), QStringLiteral("sonda"));
    const auto received = server_->requestsForPath(QStringLiteral("/page"));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].header("X-Probe"), QByteArray("sonda"));
    EXPECT_EQ(webView_->URL(), server_->url(QStringLiteral("/page")));
    EXPECT_FALSE(webView_->isLoading());

    struct Case {
        const char* script;
        QVariant expected;
    };
    const Case cases[] = {
        {"document.title", QStringLiteral("Strona")},
        {"6 * 7", 42},
        {"document.links.length == 2", true},
        {"[1, 'a']", QVariantList{1, QStringLiteral("a")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evaluate(QString::fromUtf8(c.script)), c.expected);
    }
}

TEST_F(WebViewTest, PostsFormsFromCodeAndFromThePage)
{
    server_->route(QStringLiteral("POST"), QStringLiteral("/submit"), [](const peer::WebRequest& request) {
        return peer::WebReply::text(200, page("Wyslano", "<form method=post action=/submit>"
                                                         "<input name=pole value='z formularza'></form>")
                                             + "<!--" + request.body + "-->",
                                    "text/html; charset=utf-8");
    });
    net::HttpRequest request(server_->url(QStringLiteral("/submit")));
    request.setHTTPMethod(QStringLiteral("POST"));
    request.setValueForHTTPHeaderField(QStringLiteral("application/x-www-form-urlencoded"), QStringLiteral("Content-Type"));
    request.setHTTPBody(QByteArray("login=ala&haslo=%C5%BC%26x"));
    ASSERT_TRUE(load(request));
    ASSERT_EQ(recorder_->finished, 1);
    EXPECT_EQ(recorder_->offers.at(0).request.HTTPMethod(), QStringLiteral("POST"));
    EXPECT_EQ(recorder_->offers.at(0).request.HTTPBody(), request.HTTPBody());

    auto received = server_->requestsForPath(QStringLiteral("/submit"));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].method, QStringLiteral("POST"));
    EXPECT_EQ(received[0].body, QByteArray("login=ala&haslo=%C5%BC%26x"));
    EXPECT_EQ(received[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));

    // The page's own form goes to the delegate as a form before it is sent.
    ASSERT_TRUE(navigateByScript(QStringLiteral("document.forms[0].submit()")));
    ASSERT_EQ(recorder_->offers.size(), 2u);
    EXPECT_EQ(recorder_->offers[1].type, WebViewNavigationType::FormSubmitted);
    EXPECT_EQ(recorder_->offers[1].request.URL(), server_->url(QStringLiteral("/submit")));
    received = server_->requestsForPath(QStringLiteral("/submit"));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[1].body, QByteArray("pole=z+formularza"));
}

TEST_F(WebViewTest, RefusedNavigationLoadsNothingAndHistoryGoesBack)
{
    recorder_->allow = [](const net::HttpRequest& request) { return request.URL().path() != QStringLiteral("/refused"); };
    ASSERT_TRUE(loadPath(QStringLiteral("/page")));
    EXPECT_FALSE(webView_->canGoBack());

    ASSERT_TRUE(navigateByScript(QStringLiteral("document.getElementById('refused').click()")));
    EXPECT_EQ(recorder_->offers.back().type, WebViewNavigationType::LinkClicked);
    EXPECT_EQ(recorder_->offers.back().request.URL(), server_->url(QStringLiteral("/refused")));
    // Whatever the engine does with the refused navigation stays inside: no start, no end.
    qxtest::drainEvents();
    EXPECT_EQ(recorder_->started, 1);
    EXPECT_EQ(recorder_->ended(), 1);
    EXPECT_TRUE(server_->requestsForPath(QStringLiteral("/refused")).isEmpty());
    EXPECT_EQ(evaluate(QStringLiteral("document.title")), QStringLiteral("Strona"));

    ASSERT_TRUE(navigateByScript(QStringLiteral("document.getElementById('next').click()")));
    EXPECT_EQ(recorder_->offers.back().type, WebViewNavigationType::LinkClicked);
    EXPECT_EQ(webView_->URL(), server_->url(QStringLiteral("/next")));
    EXPECT_TRUE(webView_->canGoBack());

    const int ended = recorder_->ended();
    webView_->goBack();
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder_->ended() > ended; }, kLoadLimit));
    EXPECT_EQ(recorder_->offers.back().type, WebViewNavigationType::BackForward);
    EXPECT_EQ(webView_->URL(), server_->url(QStringLiteral("/page")));
    EXPECT_EQ(evaluate(QStringLiteral("document.title")), QStringLiteral("Strona"));
    EXPECT_TRUE(recorder_->failures.empty());
}

TEST_F(WebViewTest, CookiesFlowBetweenThePageAndTheSharedStore)
{
    const QUrl base = server_->url(QStringLiteral("/"));
    cookies_->setCookiesForURL({QNetworkCookie("zeSklepu", "1")}, base);
    server_->route(QStringLiteral("GET"), QStringLiteral("/cookie"),
                   peer::WebReply::text(200, page("Ciastko"), "text/html; charset=utf-8").withCookie("zeStrony", "2"));
    ASSERT_TRUE(loadPath(QStringLiteral("/cookie")));
    ASSERT_EQ(recorder_->finished, 1);

    // The store's cookie went with the page's request, and the page can read it.
    EXPECT_EQ(server_->requestsForPath(QStringLiteral("/cookie")).at(0).header("Cookie"), QByteArray("zeSklepu=1"));
    EXPECT_TRUE(evaluate(QStringLiteral("document.cookie")).toString().contains(QStringLiteral("zeSklepu=1")));

    // What the answer and the page's script set reaches the store.
    const auto storeHas = [&](const QByteArray& name, const QByteArray& value) {
        for (const QNetworkCookie& cookie : cookies_->cookiesForURL(base))
            if (cookie.name() == name && cookie.value() == value)
                return true;
        return false;
    };
    evaluate(QStringLiteral("document.cookie = 'zeSkryptu=3; path=/'; 0"));
    EXPECT_TRUE(qxtest::runUntil([&] { return storeHas("zeStrony", "2") && storeHas("zeSkryptu", "3"); }, kLoadLimit));

    // The store's changes reach the page at its next load: a new value and a deletion.
    cookies_->setCookiesForURL({QNetworkCookie("zeSklepu", "4")}, base);
    for (const QNetworkCookie& cookie : cookies_->cookiesForURL(base))
        if (cookie.name() == "zeStrony")
            cookies_->deleteCookie(cookie);
    ASSERT_TRUE(loadPath(QStringLiteral("/cookie")));
    const QByteArray sent = server_->requestsForPath(QStringLiteral("/cookie")).at(1).header("Cookie");
    EXPECT_TRUE(sent.contains("zeSklepu=4")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("zeSkryptu=3")) << sent.toStdString();
    EXPECT_FALSE(sent.contains("zeStrony")) << sent.toStdString();
    EXPECT_TRUE(storeHas("zeSklepu", "4"));
}

TEST_F(WebViewTest, UntrustedServerAndUnsupportedMethodFail)
{
    auto stranger = peer::WebServiceFixture::https(peer::TestCertificateAuthority::untrusted());
    ASSERT_TRUE(load(net::HttpRequest(stranger->url(QStringLiteral("/page")))));
    ASSERT_EQ(recorder_->failures.size(), 1u);
    EXPECT_EQ(recorder_->failures[0].domain, net::URLErrorDomain);
    EXPECT_EQ(recorder_->failures[0].code, net::URLErrorServerCertificateUntrusted);
    EXPECT_EQ(recorder_->finished, 0);
    EXPECT_TRUE(stranger->requests().isEmpty());

    net::HttpRequest put(server_->url(QStringLiteral("/page")));
    put.setHTTPMethod(QStringLiteral("PUT"));
    const int started = recorder_->started;
    webView_->loadRequest(put);
    ASSERT_EQ(recorder_->failures.size(), 2u);
    EXPECT_EQ(recorder_->failures[1].code, net::URLErrorUnsupportedURL);
    EXPECT_EQ(recorder_->started, started);
}

TEST_F(WebViewTest, ServerChainIsCheckedAgainstTheTrustSettingsAndTheHost)
{
    const auto& ca = peer::TestCertificateAuthority::shared();
    const QList<QSslCertificate> chain{ca.serverCertificate(), ca.caCertificate()};
    const QList<QSslCertificate> stranger{peer::TestCertificateAuthority::untrusted().serverCertificate()};
    struct Case {
        QList<QSslCertificate> chain;
        QString host;
        bool trusted;
    };
    const Case cases[] = {
        {chain, QStringLiteral("127.0.0.1"), true},
        {chain, QStringLiteral("localhost"), true},
        {chain, QStringLiteral("[::1]"), true},
        {{ca.serverCertificate()}, QStringLiteral("localhost"), true}, // the CA comes from the trust settings
        {chain, QStringLiteral("127.0.0.2"), false},
        {chain, QStringLiteral("example.com"), false},
        {chain, QString(), false},
        {stranger, QStringLiteral("127.0.0.1"), false},
        {{}, QStringLiteral("127.0.0.1"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        EXPECT_EQ(ui::WebViewEngine::isServerChainTrusted(c.chain, c.host), c.trusted);
    }
    net::trust::setExtraCAFiles({});
    EXPECT_FALSE(ui::WebViewEngine::isServerChainTrusted(chain, QStringLiteral("127.0.0.1")));
}

TEST_F(WebViewTest, LoadsALocalFile)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("strona.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(page("Lokalna"));
    file.close();
    ASSERT_TRUE(load(net::HttpRequest(QUrl::fromLocalFile(file.fileName()))));
    EXPECT_EQ(recorder_->finished, 1);
    EXPECT_EQ(evaluate(QStringLiteral("document.title")), QStringLiteral("Lokalna"));
}

// What a page fetches from the fixture loads over its certificate, whatever the page came from
// and whichever name the fixture is reached by; from a server the trust settings do not name,
// nothing does.
TEST_F(WebViewTest, WhatAPageFetchesLoadsOverTheTrustedCertificate)
{
    const QByteArray png = peer::ImageService::png(8, 6);
    auto other = peer::WebServiceFixture::https();
    auto stranger = peer::WebServiceFixture::https(peer::TestCertificateAuthority::untrusted());
    auto plain = peer::WebServiceFixture::http();
    for (peer::WebServiceFixture* fixture : {server_.get(), other.get(), stranger.get()})
        fixture->route(QStringLiteral("GET"), QStringLiteral("/obrazek.png"), peer::WebReply::text(200, png, "image/png"));
    QUrl byName = other->url(QStringLiteral("/obrazek.png"));
    byName.setHost(QStringLiteral("localhost"));
    struct Case {
        const char* name;
        peer::WebServiceFixture* page;
        QUrl picture;
        int width; // 0: not loaded
    };
    const Case cases[] = {
        {"from the page's own server", server_.get(), server_->url(QStringLiteral("/obrazek.png")), 8},
        {"from another server, by name", server_.get(), byName, 8},
        {"from a plain page", plain.get(), server_->url(QStringLiteral("/obrazek.png")), 8},
        {"from an untrusted server", server_.get(), stranger->url(QStringLiteral("/obrazek.png")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.page->route(QStringLiteral("GET"), QStringLiteral("/obrazki"),
                      peer::WebReply::text(200, page("Obrazki", "<img id=p src=\"" + c.picture.toEncoded() + "\">"),
                                           "text/html; charset=utf-8"));
        ASSERT_TRUE(load(net::HttpRequest(c.page->url(QStringLiteral("/obrazki")))));
        // The load ends once the picture has come or failed.
        EXPECT_EQ(evaluate(QStringLiteral("document.getElementById('p').complete")), true);
        EXPECT_EQ(evaluate(QStringLiteral("document.getElementById('p').naturalWidth")), c.width);
    }
}

// Counts the paints of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(WebViewTest, NativePageSitsOverTheHostAtTheViewsPlace)
{
    ui::View::setAnimationsEnabled(false);
    ui::WindowHost host;
    host.show();
    const WId hostWindow = host.winId();
    ui::Window window;
    window.makeKeyAndVisible();
    auto* container = new ui::View(QRectF(0, 64, 320, 416));
    window.addSubview(container);
    ui::WebView* web = new ui::WebView(QRectF(10, 20, 200, 100));
    container->addSubview(web);
    qxtest::drainEvents();

    const auto natives = nativePages(host.viewport());
    ASSERT_EQ(natives.size(), 1);
    QWidget* native = natives.first();
    // The page is a window of its own: the host's window is neither made again nor drawn
    // through GL for it.
    EXPECT_TRUE(native->isWindow());
    EXPECT_EQ(host.winId(), hostWindow);
    EXPECT_EQ(host.windowHandle()->surfaceType(), QSurface::RasterSurface);
    const qreal scale = ui::Screen::mainScreen().scale();
    const QPoint origin = host.viewport()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(native->geometry(),
              QRect(origin + QPointF(10 * scale, 84 * scale).toPoint(), QSize(200 * scale, 100 * scale)));
    EXPECT_FALSE(native->isHidden());

    container->setFrame(QRectF(0, 0, 320, 416)); // a move of an ancestor follows
    qxtest::runUntil([&] { return native->geometry().top() == origin.y() + qRound(20 * scale); }, 5s);
    EXPECT_EQ(native->geometry().topLeft(), origin + QPointF(10 * scale, 20 * scale).toPoint());
    host.move(host.pos() + QPoint(30, 40)); // and so does a move of the host's window
    const auto followsHost = [&] {
        return native->geometry().topLeft()
               == host.viewport()->mapToGlobal(QPoint(0, 0)) + QPointF(10 * scale, 20 * scale).toPoint();
    };
    qxtest::runUntil([&] { return host.viewport()->mapToGlobal(QPoint(0, 0)) != origin && followsHost(); }, 5s);
    EXPECT_TRUE(followsHost());

    // An ancestor faded out takes the page with it, and back.
    container->setAlpha(0);
    qxtest::runUntil([&] { return native->isHidden(); }, 5s);
    EXPECT_TRUE(native->isHidden());
    container->setAlpha(1);
    qxtest::runUntil([&] { return !native->isHidden(); }, 5s);
    EXPECT_FALSE(native->isHidden());

    web->setHidden(true);
    EXPECT_TRUE(native->isHidden());
    web->setHidden(false);
    container->setHidden(true);
    qxtest::runUntil([&] { return native->isHidden(); }, 5s);
    EXPECT_TRUE(native->isHidden());
    ui::View::setAnimationsEnabled(true);
}

// A screen coming in passes through provisional places as its layout settles within one event:
// the page's window is mapped once, where the layout ends, never moved about while visible (on
// a real display each of those places shows what lay under the window, shifted, and its
// unpainted surface).
TEST_F(WebViewTest, ANewPageIsMappedOnlyWhereItsScreenSettles)
{
    ui::View::setAnimationsEnabled(false);
    ui::WindowHost host;
    host.show();
    ui::Window window;
    window.makeKeyAndVisible();
    qxtest::drainEvents();

    // Every place the page's window takes while it is shown.
    struct Watcher : QObject {
        QList<QRect> shownAt;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const auto type = event->type();
            if ((type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) && watched->inherits("QWebEngineView")) {
                auto* widget = static_cast<QWidget*>(watched);
                if (widget->isVisible())
                    shownAt.append(widget->geometry());
            }
            return false;
        }
    } watcher;
    qApp->installEventFilter(&watcher);
    auto* container = new ui::View(QRectF(0, 120, 320, 460));
    window.addSubview(container);
    auto* web = new ui::WebView(container->bounds());
    container->addSubview(web);
    // The layout of the same event moves and shrinks the screen to its place.
    container->setFrame(QRectF(0, 60, 320, 460));
    container->setFrame(QRectF(0, 100, 320, 380));
    web->setFrame(container->bounds());
    qxtest::drainEvents();
    qApp->removeEventFilter(&watcher);

    const auto natives = nativePages(host.viewport());
    ASSERT_EQ(natives.size(), 1);
    const qreal scale = ui::Screen::mainScreen().scale();
    const QRect settled(host.viewport()->mapToGlobal(QPointF(0, 100 * scale).toPoint()), QSize(320 * scale, 380 * scale));
    EXPECT_EQ(natives.first()->geometry(), settled);
    EXPECT_FALSE(natives.first()->isHidden());
    for (const QRect& place : watcher.shownAt)
        EXPECT_EQ(place, settled) << "the page's window was shown at a place its screen passed through";
    ui::View::setAnimationsEnabled(true);
}

// Whether the page's window is on the screen: its widget may be shown, for the engine to draw
// the page, while its window is kept off it.
bool mapped(const QWidget* native)
{
    return native->windowHandle() && native->windowHandle()->isVisible();
}

// A page whose stylesheet is held back: the engine has its document but draws nothing of it.
peer::WebReply pageWithStalledStyle(const QByteArray& title)
{
    return peer::WebReply::text(
        200, "<!DOCTYPE html><html><head><title>" + title + "</title><link rel=stylesheet href=/styl.css></head>"
             "<body><p>tresc</p></body></html>",
        "text/html; charset=utf-8");
}

peer::WebReply stalledStyle()
{
    peer::WebReply style = peer::WebReply::text(200, "p { color: #333 }", "text/css");
    style.stallAfter = 0;
    style.stallBeforeHead = true;
    return style;
}

// Until a new page has drawn, its window stays off the screen and the client's screen beneath
// shows, not the engine's blank surface; once on the screen it stays there whatever loads.
TEST_F(WebViewTest, APageReachesTheScreenOnceItHasDrawn)
{
    fnd::ScopedManualClock clock;
    ui::View::setAnimationsEnabled(false);
    server_->route(QStringLiteral("GET"), QStringLiteral("/wolna"), pageWithStalledStyle("Wolna"));
    server_->route(QStringLiteral("GET"), QStringLiteral("/styl.css"), stalledStyle());
    ui::WindowHost host;
    host.show();
    ui::Window window;
    window.makeKeyAndVisible();
    window.addSubview(webView_.get());
    webView_->loadRequest(net::HttpRequest(server_->url(QStringLiteral("/wolna"))));
    ASSERT_TRUE(qxtest::runUntil([&] { return server_->stalledAnswers() == 1; }, kLoadLimit));
    qxtest::drainEvents();
    const auto natives = nativePages(host.viewport());
    ASSERT_EQ(natives.size(), 1);
    QWidget* native = natives.first();
    EXPECT_EQ(evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"))
        << "the page held off the screen must still draw";
    EXPECT_FALSE(mapped(native)) << "mapped before the page drew anything";

    server_->releaseStalled();
    EXPECT_TRUE(qxtest::runUntil([&] { return mapped(native); }, kLoadLimit)) << "never mapped once drawn";
    int unmapped = 0;
    QObject::connect(native->windowHandle(), &QWindow::visibleChanged, native, [&](bool visible) { unmapped += !visible; });
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder_->finished == 1; }, kLoadLimit));

    // A later page of the same view is not held back: the window stays where it is.
    server_->route(QStringLiteral("GET"), QStringLiteral("/styl.css"), stalledStyle());
    webView_->loadRequest(net::HttpRequest(server_->url(QStringLiteral("/wolna"))));
    ASSERT_TRUE(qxtest::runUntil([&] { return server_->stalledAnswers() == 1; }, kLoadLimit));
    qxtest::drainEvents();
    EXPECT_TRUE(mapped(native));
    server_->releaseStalled();
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder_->finished == 2; }, kLoadLimit));
    EXPECT_TRUE(mapped(native));
    EXPECT_EQ(unmapped, 0) << "the page left the screen after it was shown";
    native->windowHandle()->disconnect(native);
    webView_->removeFromSuperview();
    ui::View::setAnimationsEnabled(true);
}

// A page that does not draw is not held back for ever, and one that failed shows its error at
// once.
TEST_F(WebViewTest, APageThatDoesNotDrawReachesTheScreenAnyway)
{
    fnd::ScopedManualClock clock;
    ui::View::setAnimationsEnabled(false);
    server_->route(QStringLiteral("GET"), QStringLiteral("/wolna"), pageWithStalledStyle("Wolna"));
    server_->route(QStringLiteral("GET"), QStringLiteral("/styl.css"), stalledStyle());
    auto stranger = peer::WebServiceFixture::https(peer::TestCertificateAuthority::untrusted());
    ui::WindowHost host;
    host.show();
    ui::Window window;
    window.makeKeyAndVisible();
    struct Case {
        const char* name;
        QUrl url;
        fnd::Duration held; // how long the clock runs before the page is on the screen
    };
    const Case cases[] = {
        {"never drawn", server_->url(QStringLiteral("/wolna")), fnd::toDuration(ui::WebView::kFirstFrameLimit)},
        {"failed", stranger->url(QStringLiteral("/page")), fnd::Duration(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorder = std::make_shared<Recorder>();
        auto* web = new ui::WebView(QRectF(0, 64, 320, 300));
        web->setDelegate(recorder);
        window.addSubview(web);
        web->loadRequest(net::HttpRequest(c.url));
        ASSERT_TRUE(qxtest::runUntil([&] { return server_->stalledAnswers() == 1 || !recorder->failures.empty(); },
                                     kLoadLimit));
        qxtest::drainEvents();
        const auto natives = nativePages(host.viewport());
        ASSERT_EQ(natives.size(), 1);
        if (c.held > fnd::Duration(0)) {
            clock->advance(c.held - std::chrono::milliseconds(1));
            qxtest::drainEvents();
            EXPECT_FALSE(mapped(natives.first())) << "mapped before the page drew or its time ran out";
            clock->advance(std::chrono::milliseconds(1));
        }
        qxtest::drainEvents();
        EXPECT_TRUE(mapped(natives.first()));
        delete web;
        server_->releaseStalled();
    }
    ui::View::setAnimationsEnabled(true);
}

// Behind an alert or a sheet, which the native page would hide, the page stays drawn in its
// place as it stood (for the sheet's dimming to darken) instead of leaving its view empty, and
// comes back live as the sheet goes.
TEST_F(WebViewTest, ACoveredPageStaysDrawnInItsPlace)
{
    ui::View::setAnimationsEnabled(false);
    server_->route(QStringLiteral("GET"), QStringLiteral("/czerwona"),
                   peer::WebReply::text(200, "<!DOCTYPE html><html><body style=\"margin:0;background:#d01010\"></body></html>",
                                        "text/html; charset=utf-8"));
    ui::WindowHost host;
    host.show();
    ui::Window window;
    window.makeKeyAndVisible();
    auto* web = new ui::WebView(QRectF(0, 64, 320, 300));
    web->setDelegate(recorder_);
    window.addSubview(web);
    const int before = recorder_->ended();
    web->loadRequest(net::HttpRequest(server_->url(QStringLiteral("/czerwona"))));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder_->ended() > before; }, kLoadLimit));
    const auto natives = nativePages(host.viewport());
    ASSERT_EQ(natives.size(), 1);
    QWidget* native = natives.first();
    const auto red = [](const QImage& image) {
        const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
        return middle.red() > 180 && middle.green() < 60 && middle.blue() < 60;
    };
    ASSERT_TRUE(qxtest::runUntil([&] { return red(native->grab().toImage()) && mapped(native); }, kLoadLimit))
        << "the page is never drawn";
    const auto pageInScreen = [&] {
        ui::TestDriver::layout();
        return ui::TestDriver::renderScreen().copy(QRect(0, 64, 320, 300));
    };
    EXPECT_FALSE(red(pageInScreen())) << "the screen draws the page it is not covered";

    ui::Application::sharedApplication().beginCoveringNativeViews();
    EXPECT_TRUE(native->isHidden());
    EXPECT_TRUE(red(pageInScreen())) << "the covered page leaves its place empty";
    ui::Application::sharedApplication().endCoveringNativeViews();
    qxtest::drainEvents();
    EXPECT_FALSE(native->isHidden());
    EXPECT_FALSE(red(pageInScreen())) << "the picture stays under the live page";
    delete web;
    ui::View::setAnimationsEnabled(true);
}

// A screen left alone is not drawn again, a web view on it or not: a repaint of the window
// follows a change only.
TEST_F(WebViewTest, AnIdleScreenWithAPageIsNotRepainted)
{
    ui::View::setAnimationsEnabled(false);
    ui::WindowHost host;
    host.show();
    ui::Window window;
    window.makeKeyAndVisible();
    auto* label = new ui::View(QRectF(0, 0, 320, 44));
    window.addSubview(label);
    ASSERT_TRUE(loadPath(QStringLiteral("/page")));
    // Shown, then closed while its screen is still held, as a closed web screen may be.
    window.addSubview(webView_.get());
    qxtest::drainEvents();
    webView_->removeFromSuperview();
    qxtest::drainEvents();
    PaintCounter counter;
    host.viewport()->installEventFilter(&counter);
    host.viewport()->repaint();
    const int afterOne = counter.paints;
    for (int i = 0; i < 20; ++i)
        qxtest::drainEvents();
    EXPECT_EQ(counter.paints, afterOne) << "repainted with nothing changed";

    label->setNeedsDisplay(); // a change still shows
    qxtest::runUntil([&] { return counter.paints > afterOne; }, 5s);
    EXPECT_GT(counter.paints, afterOne);
    host.viewport()->removeEventFilter(&counter);
    ui::View::setAnimationsEnabled(true);
}

// The pages' profile, and with it the engine's page processes and memory, lives only while
// a page is open; a page made after that has the shared cookies again.
TEST_F(WebViewTest, TheProfileGoesWithTheLastPageAndComesBackWithTheNext)
{
    ASSERT_TRUE(loadPath(QStringLiteral("/page")));
    auto second = std::make_unique<ui::WebView>(QRectF(0, 0, 320, 416));
    webView_.reset();
    qxtest::drainEvents();
    EXPECT_TRUE(ui::WebViewEngine::shared().holdsProfile()) << "another page is still open";
    second.reset();
    EXPECT_TRUE(ui::WebViewEngine::shared().holdsProfile()) << "released before the event ends";
    qxtest::drainEvents();
    EXPECT_FALSE(ui::WebViewEngine::shared().holdsProfile());

    cookies_->setCookiesForURL({QNetworkCookie("kept", "1")}, server_->url(QStringLiteral("/")));
    webView_ = std::make_unique<ui::WebView>(QRectF(0, 0, 320, 416));
    webView_->setDelegate(recorder_);
    EXPECT_TRUE(ui::WebViewEngine::shared().holdsProfile());
    ASSERT_TRUE(loadPath(QStringLiteral("/page")));
    EXPECT_EQ(recorder_->failures.size(), 0u);
    EXPECT_TRUE(evaluate(QStringLiteral("document.cookie")).toString().contains(QStringLiteral("kept=1")));
}

// A process that shows no page never maps the web engine: the first web view loads it.
TEST(WebEngineLoading, TheFirstWebViewLoadsTheEngine)
{
    if (qxtest::ranInFreshProcess("WebEngineLoading.TheFirstWebViewLoadsTheEngine"))
        return;
    const QString engine = QStringLiteral("libQt6WebEngineCore");
    EXPECT_FALSE(qxtest::isLibraryMapped(engine)) << "the engine is mapped before any web view";
    auto recorder = std::make_shared<Recorder>();
    ui::WebView web(QRectF(0, 0, 320, 416));
    web.setDelegate(recorder);
    EXPECT_TRUE(qxtest::isLibraryMapped(engine));
    web.loadRequest(net::HttpRequest(QUrl(QStringLiteral("data:text/html,<title>T</title>"))));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->ended() > 0; }, kLoadLimit));
    EXPECT_EQ(recorder->finished, 1);
}

// The process keeps the user's home, for what the libraries read there: a page leaves in it
// nothing the engine keeps for the client's profile (no storage, no cache); only the engine's
// certificate database, which every program on the engine shares, may be made there.
TEST(WebEngineHome, APageLeavesTheUsersHomeAsItWas)
{
    if (qxtest::ranInFreshProcess("WebEngineHome.APageLeavesTheUsersHomeAsItWas"))
        return;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString home = folder.filePath(QStringLiteral("home"));
    const QString root = folder.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qunsetenv(name);
    qputenv("QX_EXTRA_CA_FILES", QFile::encodeName(peer::TestCertificateAuthority::shared().caFile()));
    fnd::paths::setDataRoot(root);
    fnd::keepToolkitSettingsInDataRoot();

    auto server = peer::WebServiceFixture::https();
    server->route(QStringLiteral("GET"), QStringLiteral("/page"),
                  peer::WebReply::text(200, page("Strona"), "text/html; charset=utf-8"));
    auto recorder = std::make_shared<Recorder>();
    {
        ui::WebView web(QRectF(0, 0, 320, 416));
        web.setDelegate(recorder);
        web.loadRequest(net::HttpRequest(server->url(QStringLiteral("/page"))));
        ASSERT_TRUE(qxtest::runUntil([&] { return recorder->ended() > 0; }, kLoadLimit));
        EXPECT_EQ(recorder->finished, 1);
    }
    qxtest::drainEvents();
    EXPECT_EQ(QDir::homePath(), home);
    QStringList left;
    QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = QDir(home).relativeFilePath(it.next());
        if (entry != QStringLiteral(".pki") && !entry.startsWith(QStringLiteral(".pki/")))
            left << entry;
    }
    EXPECT_EQ(left, QStringList());
}

} // namespace
