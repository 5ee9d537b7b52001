#pragma once

#include "platform/foundation/Observable.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "shell/QXExternalAppPage.h"
#include "shell/QXGamesActionBarRoot.h"
#include "shell/QXGamesBadgeCount.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QXContextMutable;
class QXGamesActionBarView;
class QXSpinnerView;
class QXWebViewControllerDelegate;

namespace ui {
class Button;
class BarButtonItem;
class NavigationBar;
} // namespace ui

// A web page on a screen of its own: a web application's page under the games-style bar (way
// back, title, actions menu, a badge of the chat notifications that came meanwhile), or an
// account page under an optional 44-point bar with a back button. A spinner turns while a page
// loads. The page is asked for with the shared cookies. Navigations to the bridge's scheme
// never load: they go to the message handler with whether the main frame made them.
class QXWebViewController : public ui::ViewController,
                            public ui::WebViewDelegate,
                            public ui::ActionSheetDelegate,
                            public QXExternalAppPage,
                            public QXGamesActionBarRoot {
public:
    static inline const QString kMessageScheme = QStringLiteral("qx-webapp-msg");
    static constexpr int kActionsSheetTag = 1;
    // Who answers a page's bridge calls: the screen, the refused URL and whether the main frame
    // asked for it.
    using MessageHandler = std::function<void(const std::shared_ptr<QXWebViewController>& screen, const QUrl& url,
                                              bool isMainFrame)>;
    static void setMessageHandler(MessageHandler handler);

    // initWithContext:URL:title:rootVC:scheme: (the presenting screen is found when closing).
    QXWebViewController(std::shared_ptr<QXContextMutable> context, QUrl url, QString title, QString scheme = QString());
    ~QXWebViewController() override;

    const QUrl& url() const { return url_; }
    const QString& scheme() const { return scheme_; }
    void setForceBackButton(bool force) { forceBackButton_ = force; }
    void setForceHideRightButton(bool hide) { forceHideRightButton_ = hide; }
    void setNavigationBarVisible(bool visible);
    bool isNavigationBarVisible() const { return navigationBarVisible_; }
    // YES puts the games-style bar over the page (once the view exists, or when it is made).
    void setGamesNavigationBarVisible(bool visible);
    const QString& backButtonTitle() const { return backButtonTitle_; }
    void setBackButtonTitle(const QString& title);
    void setThemeEnabled(bool enabled) { themeEnabled_ = enabled; }
    void setDelegate(std::weak_ptr<QXWebViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    ui::WebView* webView() const { return webView_; }
    ui::Button* backButton() const { return backButton_; }
    QXGamesActionBarView* actionBar() const { return actionBar_; }
    QXSpinnerView* loadingIndicator() const { return loadingIndicator_; }
    const QXGamesBadgeCount& badgeCount() const { return badge_; }
    // close: — leaves the screen and tells the delegate.
    void close();
    // evaluateJSinWebView: runs a bridge reply script in the page.
    void evaluateJSinWebView(const QString& script) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    bool webViewShouldStartLoadWithRequestNavigationTypeMainFrame(ui::WebView*, const net::HttpRequest& request,
                                                                  ui::WebViewNavigationType, bool isMainFrame) override;
    void webViewDidStartLoad(ui::WebView*) override;
    void webViewDidFinishLoad(ui::WebView*) override;
    void webViewDidFailLoadWithError(ui::WebView*, const fnd::Error&) override;

    // The games-style bar.
    void notifyBackButtonPressed() override { close(); }
    // The actions menu: "Oceń", "Zgłoś nadużycie", "Usuń", "Anuluj".
    void notifyFirefoxButtonPressed() override;
    // Back to the chat screen's recent list when a chat screen shows the web app, else closes
    // and opens the recent list.
    void badgeClick() override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;

    // The chat notifications changed: the badge follows.
    void parseNotificationCount(int chatNotifications);

private:
    void layoutBar();
    void layoutGamesBar();
    void layoutPage();
    void observeNotifications();

    std::weak_ptr<QXContextMutable> context_;
    QUrl url_;
    QString scheme_;
    QString backButtonTitle_ = QStringLiteral("Wstecz");
    bool forceBackButton_ = false;
    bool forceHideRightButton_ = false;
    bool navigationBarVisible_ = false;
    bool gamesNavigationBarVisible_ = false;
    bool themeEnabled_ = true;
    std::weak_ptr<QXWebViewControllerDelegate> delegate_;
    // The window may delete the view before the screen goes.
    QPointer<ui::WebView> webView_;
    ui::NavigationBar* navigationBar_ = nullptr;
    ui::Button* backButton_ = nullptr;
    // The bar's item holding the back button (an item deletes its view with it): set again as it is.
    std::shared_ptr<ui::BarButtonItem> backItem_;
    QXGamesActionBarView* actionBar_ = nullptr;
    QXSpinnerView* loadingIndicator_ = nullptr;
    QXGamesBadgeCount badge_;
    fnd::Observation notificationsObservation_;
};
