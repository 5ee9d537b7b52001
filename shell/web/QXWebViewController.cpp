/*
 * Runs a web page on its own screen, with optional bars above it, a spinner while it loads and a
 * channel for calls from the page. loadView builds the views and viewDidLoad sends the first
 * request; after that the web view's delegate methods drive the spinner and divert bridge
 * navigations to one message handler shared by the screens. The bar flags may be set before or
 * after the view exists, and the layout methods bring the views in line with them. A shared_ptr
 * must own the screen before its view loads, because loadView uses shared_from_this.
 */
#include "shell/web/QXWebViewController.h"

#include "Framework/QXFramework/QXCategories/UIButton+QXExtension.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXNotificationRecords.h"
#include "accounts/settings/ToskSettingsChrome.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewEngine.h"
#include "shell/QXActionBarView.h"
#include "shell/QXCaller.h"
#include "shell/QXGamesActionBarView.h"
#include "shell/QXWebViewControllerDelegate.h"
#include "shell/toolbox/QXAppDelegateToolboxHost.h"

namespace {

constexpr qreal kBarHeight = 44;
const QString kRecentScheme = QStringLiteral("qx-recent");
const QString kTitleFont = QStringLiteral("SohoGothicPro-Bold");

// The engine must know the bridge's scheme before its first page, else a page's call would go
// to the system's handler of unknown schemes.
const bool kMessageSchemeKnown = ui::WebViewEngine::registerSchemeBeforeFirstPage(QByteArrayLiteral("qx-webapp-msg"));

// Holds the one handler for all screens. Being a function's static, it is created on first use and
// so is ready even if setMessageHandler is called during static initialisation.
QXWebViewController::MessageHandler& messageHandler()
{
    static QXWebViewController::MessageHandler handler;
    return handler;
}

// The chat screen a web app was presented from, when it was: it takes the user to the recent
// list itself.
QXExtAppPresenter* chatScreenBelow(ui::ViewController* presenting)
{
    if (!presenting)
        return nullptr;
    // For a navigation controller only the top screen is looked at; if that is no chat screen, the
    // controller itself is still tried below.
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(presenting))
        if (const auto top = navigation->topViewController())
            if (auto* chat = dynamic_cast<QXExtAppPresenter*>(top.get()))
                return chat;
    return dynamic_cast<QXExtAppPresenter*>(presenting);
}

} // namespace

// Replaces the previous handler for screens already open as well as new ones. With an empty
// handler, bridge calls are still refused as navigations but reach nobody.
void QXWebViewController::setMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

QXWebViewController::QXWebViewController(std::shared_ptr<QXContextMutable> context, QUrl url, QString title, QString scheme)
    : context_(context), url_(std::move(url)), scheme_(std::move(scheme))
{
    Q_UNUSED(kMessageSchemeKnown);
    setTitle(title);
}

QXWebViewController::~QXWebViewController()
{
    notificationsObservation_ = {};
    if (webView_)
        webView_->setDelegate({});
}

// Before the view is loaded only the flag is stored, and loadView builds the bar from it.
void QXWebViewController::setNavigationBarVisible(bool visible)
{
    navigationBarVisible_ = visible;
    if (isViewLoaded())
        layoutBar();
}

void QXWebViewController::setGamesNavigationBarVisible(bool visible)
{
    gamesNavigationBarVisible_ = visible;
    if (isViewLoaded())
        layoutGamesBar();
}

// The title is kept even without a button, since layoutBar reads it when it builds the bar later.
void QXWebViewController::setBackButtonTitle(const QString& title)
{
    backButtonTitle_ = title;
    if (backButton_)
        backButton_->setTitleForState(title, ui::ControlStateFlag::Normal);
}

void QXWebViewController::loadView()
{
    auto* view = new ui::View(ui::Screen::mainScreen().bounds());
    // What stands in the page's place while the page is held off the screen until it has drawn.
    view->setBackgroundColor(toskSettingsThemeColor(kQXThemeWebViewLoadingBackgroundColor, ui::Color::whiteColor()));
    view->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    setView(view);
    webView_ = new ui::WebView(view->bounds());
    webView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // The inner cast goes down to this class first, because only from here can the pointer be
    // converted to the separate WebViewDelegate base.
    webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(
        std::static_pointer_cast<QXWebViewController>(shared_from_this())));
    view->addSubview(webView_);
    loadingIndicator_ = new QXSpinnerView(QXSpinnerView::defaultFrame());
    loadingIndicator_->setHidden(true);
    loadingIndicator_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin |
                                           ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    view->addSubview(loadingIndicator_);
    // The bars come after the web view and the spinner because both layout calls end in
    // layoutPage, which places those two.
    layoutBar();
    layoutGamesBar();
    observeNotifications();
}

void QXWebViewController::observeNotifications()
{
    const auto context = context_.lock();
    const auto records = context ? context->notificationRecords() : nullptr;
    if (!records)
        return;
    const std::weak_ptr<QXWebViewController> weak = std::static_pointer_cast<QXWebViewController>(shared_from_this());
    // The screen stores this observation, so the callback holds the screen weakly; a strong
    // pointer could make the two keep each other alive.
    notificationsObservation_ = records->observeNotifications([weak](const auto& notifications) {
        if (const auto screen = weak.lock())
            screen->parseNotificationCount(QXActionBarView::badgeCountOfNotifications(notifications));
    });
}

// The count goes through badge_ even when there is no games bar, so that layoutGamesBar can show
// the current number when the bar is made later.
void QXWebViewController::parseNotificationCount(int chatNotifications)
{
    const int shown = badge_.parseCount(chatNotifications);
    if (actionBar_)
        actionBar_->setNotificationCount(shown);
}

// Builds or removes the bar only when the flag and the existing bar disagree, so a repeated call
// merely lays out the page again.
void QXWebViewController::layoutBar()
{
    const QRectF bounds = view()->bounds();
    if (navigationBarVisible_ && !navigationBar_) {
        navigationBar_ = new ui::NavigationBar(QRectF(0, 0, bounds.width(), kBarHeight));
        navigationBar_->setBarStyle(ui::BarStyle::Black);
        navigationBar_->setAutoresizingMask(ui::View::FlexibleWidth);
        auto item = std::make_shared<ui::NavigationItem>(title());
        auto* titleLabel = new QXPaddedLabel();
        titleLabel->setText(title());
        titleLabel->setTextColor(ui::Color::whiteColor());
        titleLabel->setFont(ui::Font::fontWithNameSize(kTitleFont, 16));
        titleLabel->setTextAlignment(ui::TextAlignment::Center);
        titleLabel->setBackgroundColor(ui::Color::clearColor());
        titleLabel->setShadowColor(ui::Color::blackColor());
        titleLabel->setShadowOffset(QSizeF(0, 1));
        titleLabel->sizeToFit();
        titleLabel->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
        item->setTitleView(titleLabel);
        // The button is made even when it is not forced onto the bar. backItem_ then keeps it, and
        // webViewDidFinishLoad can put it up if setForceBackButton is called later.
        backButton_ = qxBarButtonWithTitleAndCrook(backButtonTitle_, 2);
        std::weak_ptr<QXWebViewController> weak = std::static_pointer_cast<QXWebViewController>(shared_from_this());
        // The button belongs to this screen through backItem_, so the action holds the screen
        // weakly to avoid a cycle. The locked pointer keeps the screen alive while close runs.
        backButton_->addTargetActionForControlEvents(
            ui::Target(weak),
            [weak](ui::Control*, ui::Event*) {
                if (auto self = weak.lock())
                    self->close();
            },
            ui::ControlEvent::TouchUpInside);
        backItem_ = std::make_shared<ui::BarButtonItem>(backButton_);
        if (forceBackButton_)
            item->setLeftBarButtonItem(backItem_);
        navigationBar_->pushNavigationItemAnimated(item, false);
        view()->addSubview(navigationBar_);
    } else if (!navigationBarVisible_ && navigationBar_) {
        navigationBar_->removeFromSuperview();
        delete navigationBar_;
        navigationBar_ = nullptr;
        // The button goes with its item, so this pointer is cleared along with it; otherwise
        // setBackButtonTitle would write to a deleted button.
        backButton_ = nullptr;
        backItem_.reset();
    }
    layoutPage();
}

void QXWebViewController::layoutGamesBar()
{
    const QRectF bounds = view()->bounds();
    if (gamesNavigationBarVisible_ && !actionBar_) {
        actionBar_ = new QXGamesActionBarView(std::static_pointer_cast<QXWebViewController>(shared_from_this()));
        actionBar_->setTitleFont(ui::Font::fontWithNameSize(kTitleFont, 16));
        actionBar_->setAutoresizingMask(ui::View::FlexibleWidth);
        actionBar_->setTitleString(title());
        actionBar_->setFrame(QRectF(0, 0, bounds.width(), QXGamesActionBarView::kHeight));
        actionBar_->saveSize();
        view()->insertSubviewAtIndex(actionBar_, 0);
        view()->bringSubviewToFront(actionBar_);
        actionBar_->layoutSubviews();
        actionBar_->setNotificationCount(badge_.displayed());
    } else if (!gamesNavigationBarVisible_ && actionBar_) {
        actionBar_->removeFromSuperview();
        delete actionBar_;
        actionBar_ = nullptr;
    }
    layoutPage();
}

void QXWebViewController::layoutPage()
{
    if (!webView_)
        return;
    const QRectF bounds = view()->bounds();
    // With only the navigation bar in a 320 by 480 view, top is 44, the page gets 320 by 436 and
    // the spinner is centred at (160, 262).
    const qreal top = (navigationBar_ ? kBarHeight : 0) + (actionBar_ ? QXGamesActionBarView::kHeight : 0);
    webView_->setFrame(QRectF(0, top, bounds.width(), bounds.height() - top));
    loadingIndicator_->setCenter(webView_->frame().center());
}

void QXWebViewController::viewDidLoad()
{
    net::HttpRequest request(url_);
    request.setHTTPShouldHandleCookies(true);
    // A web application's page always comes from its server, never from a cache.
    request.setValueForHTTPHeaderField(QStringLiteral("no-cache"), QStringLiteral("Cache-Control"));
    request.setValueForHTTPHeaderField(QStringLiteral("no-cache"), QStringLiteral("Pragma"));
    webView_->loadRequest(request);
}

void QXWebViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    badge_.reset();
}

bool QXWebViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

void QXWebViewController::close()
{
    if (webView_)
        webView_->stopLoading();
    // Dismissing may release the last outside reference to this screen, so it holds itself until
    // the delegate has been told.
    const auto keep = shared_from_this();
    if (ui::ViewController* parent = parentViewController())
        parent->dismissModalViewControllerAnimated(true);
    else if (ui::ViewController* presenting = presentingViewController())
        presenting->dismissModalViewControllerAnimated(true);
    if (auto delegate = delegate_.lock())
        delegate->webViewControllerDidCancel(this);
}

void QXWebViewController::evaluateJSinWebView(const QString& script)
{
    if (webView_)
        webView_->evaluateJavaScript(script);
}

bool QXWebViewController::webViewShouldStartLoadWithRequestNavigationTypeMainFrame(ui::WebView*,
                                                                                 const net::HttpRequest& request,
                                                                                 ui::WebViewNavigationType, bool isMainFrame)
{
    if (request.URL().scheme().compare(kMessageScheme, Qt::CaseInsensitive) != 0)
        return true;
    // The frame flag is only passed on; whether a frame's call counts is left to the handler.
    if (const MessageHandler& handler = messageHandler())
        handler(std::static_pointer_cast<QXWebViewController>(shared_from_this()), request.URL(), isMainFrame);
    // Refused whether or not a handler ran: the address carries a message and is not a page to
    // load.
    return false;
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
    // A page may have replaced the bar's left button while it loaded: a forced back button
    // comes back.
    if (forceBackButton_ && navigationBar_ && backItem_) {
        if (const auto item = navigationBar_->topItem(); item && item->leftBarButtonItem() != backItem_)
            item->setLeftBarButtonItem(backItem_);
    }
}

void QXWebViewController::webViewDidFailLoadWithError(ui::WebView*, const fnd::Error&)
{
    loadingIndicator_->end();
    loadingIndicator_->setHidden(true);
}

void QXWebViewController::notifyFirefoxButtonPressed()
{
    auto* sheet = new ui::ActionSheet(title(), std::static_pointer_cast<QXWebViewController>(shared_from_this()), QString(),
                                      QString(),
                                      {fnd::localizedString(QStringLiteral("Oceń")),
                                       fnd::localizedString(QStringLiteral("Zgłoś nadużycie"))});
    // addButtonWithTitle returns the new button's index. After the two titles above these are 2
    // for deleting and 3 for cancelling, and actionSheetClickedButtonAtIndex relies on this order.
    sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle(fnd::localizedString(QStringLiteral("Usuń"))));
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(fnd::localizedString(QStringLiteral("Anuluj"))));
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
    sheet->setTag(kActionsSheetTag);
    sheet->showInView(view());
}

void QXWebViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    if (!sheet || sheet->tag() != kActionsSheetTag)
        return;
    const auto delegate = delegate_.lock();
    if (!delegate)
        return;
    // Index 3, the cancel button, falls to the default and does nothing, as does an index that
    // matches no button.
    switch (index) {
    case 0: delegate->showRateView(); break;
    case 1: delegate->showAbuseView(); break;
    case 2: delegate->deleteApp(); break;
    default: break;
    }
}

void QXWebViewController::badgeClick()
{
    // When the screen sits in a navigation controller, that controller is what was presented, so
    // its presenter is asked for rather than the screen's own.
    ui::ViewController* module = navigationController();
    ui::ViewController* presenting = module ? module->presentingViewController() : presentingViewController();
    if (chatScreenBelow(presenting)) {
        // The chat screen dismisses this screen: not while the bar's touch is being handled.
        std::weak_ptr<ui::ViewController> below = presenting->shared_from_this();
        // The chat screen is looked up again when the block runs, as by then the presenting
        // controller may be gone or show another top screen. A raw pointer kept from the check
        // above could dangle.
        fnd::dispatchMain([below] {
            if (const auto screen = below.lock())
                if (QXExtAppPresenter* chat = chatScreenBelow(screen.get()))
                    chat->closeExtAppViewControllerAndGotoRecent();
        });
        return;
    }
    // close may release the last reference to this screen, so nothing after it uses the members.
    // Without a caller for the scheme, the tap just closes the screen.
    close();
    if (const auto caller = QXCaller::callerWithScheme(kRecentScheme))
        caller->index();
}
