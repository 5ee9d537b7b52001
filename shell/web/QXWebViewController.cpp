#include "shell/web/QXWebViewController.h"

#include "Framework/QXFramework/QXCategories/UIButton+QXExtension.h"
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "shell/QXWebViewControllerDelegate.h"

namespace {
constexpr qreal kBarHeight = 44;
} // namespace

QXWebViewController::QXWebViewController(std::shared_ptr<QXContextMutable> context, QUrl url, QString title, QString scheme)
    : context_(context), url_(std::move(url)), scheme_(std::move(scheme))
{
    setTitle(title);
}

QXWebViewController::~QXWebViewController()
{
    if (webView_)
        webView_->setDelegate({});
}

void QXWebViewController::setNavigationBarVisible(bool visible)
{
    navigationBarVisible_ = visible;
    if (isViewLoaded())
        layoutBar();
}

void QXWebViewController::setBackButtonTitle(const QString& title)
{
    backButtonTitle_ = title;
    if (backButton_)
        backButton_->setTitleForState(title, ui::ControlStateFlag::Normal);
}

void QXWebViewController::loadView()
{
    auto* view = new ui::View(ui::Screen::mainScreen().bounds());
    view->setBackgroundColor(ui::Color::whiteColor());
    setView(view);
    webView_ = new ui::WebView(view->bounds());
    webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(
        std::static_pointer_cast<QXWebViewController>(shared_from_this())));
    view->addSubview(webView_);
    loadingIndicator_ = new QXSpinnerView(QXSpinnerView::defaultFrame());
    loadingIndicator_->setHidden(true);
    view->addSubview(loadingIndicator_);
    layoutBar();
}

void QXWebViewController::layoutBar()
{
    const QRectF bounds = view()->bounds();
    if (navigationBarVisible_ && !navigationBar_) {
        navigationBar_ = new ui::NavigationBar(QRectF(0, 0, bounds.width(), kBarHeight));
        navigationBar_->setBarStyle(ui::BarStyle::Black);
        auto item = std::make_shared<ui::NavigationItem>(title());
        backButton_ = qxBarButtonWithTitleAndCrook(backButtonTitle_, 2);
        std::weak_ptr<QXWebViewController> weak = std::static_pointer_cast<QXWebViewController>(shared_from_this());
        backButton_->addTargetActionForControlEvents(
            ui::Target(weak),
            [weak](ui::Control*, ui::Event*) {
                if (auto self = weak.lock())
                    self->close();
            },
            ui::ControlEvent::TouchUpInside);
        if (forceBackButton_)
            item->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(backButton_));
        navigationBar_->pushNavigationItemAnimated(item, false);
        view()->addSubview(navigationBar_);
    } else if (!navigationBarVisible_ && navigationBar_) {
        navigationBar_->removeFromSuperview();
        delete navigationBar_;
        navigationBar_ = nullptr;
        backButton_ = nullptr;
    }
    const qreal top = navigationBar_ ? kBarHeight : 0;
    webView_->setFrame(QRectF(0, top, bounds.width(), bounds.height() - top));
    loadingIndicator_->setCenter(webView_->frame().center());
}

void QXWebViewController::viewDidLoad()
{
    net::HttpRequest request(url_);
    request.setHTTPShouldHandleCookies(true);
    webView_->loadRequest(request);
}

void QXWebViewController::close()
{
    if (ui::ViewController* presenting = presentingViewController())
        presenting->dismissModalViewControllerAnimated(true);
    else if (ui::ViewController* parent = parentViewController())
        parent->dismissModalViewControllerAnimated(true);
    if (auto delegate = delegate_.lock())
        delegate->webViewControllerDidCancel(this);
}

void QXWebViewController::webViewDidStartLoad(ui::WebView*)
{
    loadingIndicator_->setHidden(false);
    loadingIndicator_->start();
}

void QXWebViewController::webViewDidFinishLoad(ui::WebView*)
{
    loadingIndicator_->end();
    loadingIndicator_->setHidden(true);
}

void QXWebViewController::webViewDidFailLoadWithError(ui::WebView*, const fnd::Error&)
{
    loadingIndicator_->end();
    loadingIndicator_->setHidden(true);
}
