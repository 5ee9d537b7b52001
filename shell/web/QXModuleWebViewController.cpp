/*
 * Shows a web page in a resizable container with a spinner above it. loadView builds both views
 * and makes the controller the web view's delegate; viewDidLoad then loads either the stored
 * request or a new one built from url_. After that the web view drives the delegate methods: an
 * offered navigation updates url_, a start turns the spinner, and a finish or a failure stops it.
 */
#include "shell/web/QXModuleWebViewController.h"

#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/WebView.h"

QXModuleWebViewController::QXModuleWebViewController(std::shared_ptr<QXContextMutable> context, const QUrl& url,
                                                     const QString&)
    : QXModuleViewController(std::move(context)), url_(url)
{
}

// url_ stays empty with this constructor until the web view offers its first navigation.
QXModuleWebViewController::QXModuleWebViewController(std::shared_ptr<QXContextMutable> context,
                                                     const net::HttpRequest& request, const QString&)
    : QXModuleViewController(std::move(context)), request_(request)
{
}

QXModuleWebViewController::~QXModuleWebViewController() = default;

void QXModuleWebViewController::registerModuleViewControllerReceiver(const QXModuleViewControllerClass& receiver)
{
    // The test is by name, so a subclass's receiver must carry a className of its own to get
    // through to the base registration.
    if (receiver.className == kClassName)
        return;
    QXModuleViewController::registerModuleViewControllerReceiver(receiver);
}

void QXModuleWebViewController::loadView()
{
    auto* container = new ui::View(QRectF(0, 0, kMainViewWidth, kMainViewHeight));
    container->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    container->setAutoresizesSubviews(true);
    webView_ = new ui::WebView(container->bounds());
    webView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // shared_from_this requires that a shared_ptr already owns the controller, so the view must
    // not be loaded before that.
    webView_->setDelegate(std::dynamic_pointer_cast<ui::WebViewDelegate>(shared_from_this()));
    container->addSubview(webView_);
    loadingIndicator_ = new QXSpinnerView();
    loadingIndicator_->setCenter(container->bounds().center());
    loadingIndicator_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin |
                                           ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    container->addSubview(loadingIndicator_);
    setView(container);
}

void QXModuleWebViewController::viewDidLoad()
{
    QXModuleViewController::viewDidLoad();
    // A stored request goes out unaltered; the cookie headers below are added only to a request
    // made from url_.
    if (request_) {
        webView_->loadRequest(*request_);
        return;
    }
    net::HttpRequest request(url_);
    if (const auto cookies = net::CookieStore::sharedHTTPCookieStorage()) {
        for (const auto& [field, value] : net::CookieStore::requestHeaderFieldsWithCookies(cookies->cookiesForURL(url_)))
            request.setValueForHTTPHeaderField(value, field);
    }
    request.setHTTPShouldHandleCookies(true);
    webView_->loadRequest(request);
}

void QXModuleWebViewController::viewDidUnload()
{
    // Both are plain pointers into the view being given up. Clearing them lets a late start,
    // finish or failure callback skip the spinner.
    webView_ = nullptr;
    loadingIndicator_ = nullptr;
    QXModuleViewController::viewDidUnload();
}

bool QXModuleWebViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView*, const net::HttpRequest& request,
                                                                               ui::WebViewNavigationType)
{
    // viewDidLoad builds its request from url_, so without a stored request a view loaded again
    // opens the last address offered, not the first.
    url_ = request.URL();
    return true;
}

void QXModuleWebViewController::webViewDidStartLoad(ui::WebView*)
{
    if (loadingIndicator_)
        loadingIndicator_->start();
}

void QXModuleWebViewController::webViewDidFinishLoad(ui::WebView* webView)
{
    // The links are retargeted before qx.loaded() is called, so links which that call adds keep
    // their own target.
    webView->evaluateJavaScript(kLinksInPlaceScript);
    webView->evaluateJavaScript(kLoadedScript);
    if (loadingIndicator_)
        loadingIndicator_->end();
}

void QXModuleWebViewController::webViewDidFailLoadWithError(ui::WebView*, const fnd::Error&)
{
    // A page that never arrives must not leave the spinner turning.
    if (loadingIndicator_)
        loadingIndicator_->end();
}
