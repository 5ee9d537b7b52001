#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/WebViewDelegate.h"

#include <QString>
#include <QUrl>

#include <memory>

class QXContextMutable;
class QXSpinnerView;
class QXWebViewControllerDelegate;

namespace ui {
class Button;
class NavigationBar;
class WebView;
} // namespace ui

// A web page on a screen of its own (the account pages): an optional 44-point bar with a back
// button, the page below it, and a spinner while a page loads. The page is asked for with the
// shared cookies; the back button closes the screen and tells the delegate.
class QXWebViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    // initWithContext:URL:title:rootVC:scheme: (the presenting screen is found when closing).
    QXWebViewController(std::shared_ptr<QXContextMutable> context, QUrl url, QString title, QString scheme = QString());
    ~QXWebViewController() override;

    const QUrl& url() const { return url_; }
    const QString& scheme() const { return scheme_; }
    void setForceBackButton(bool force) { forceBackButton_ = force; }
    void setForceHideRightButton(bool hide) { forceHideRightButton_ = hide; }
    void setNavigationBarVisible(bool visible);
    bool isNavigationBarVisible() const { return navigationBarVisible_; }
    const QString& backButtonTitle() const { return backButtonTitle_; }
    void setBackButtonTitle(const QString& title);
    void setThemeEnabled(bool enabled) { themeEnabled_ = enabled; }
    void setDelegate(std::weak_ptr<QXWebViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    ui::WebView* webView() const { return webView_; }
    ui::Button* backButton() const { return backButton_; }
    QXSpinnerView* loadingIndicator() const { return loadingIndicator_; }
    // close: — leaves the screen and tells the delegate.
    void close();

    void loadView() override;
    void viewDidLoad() override;

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView*, const net::HttpRequest&, ui::WebViewNavigationType) override
    {
        return true;
    }
    void webViewDidStartLoad(ui::WebView*) override;
    void webViewDidFinishLoad(ui::WebView*) override;
    void webViewDidFailLoadWithError(ui::WebView*, const fnd::Error&) override;

private:
    void layoutBar();

    std::weak_ptr<QXContextMutable> context_;
    QUrl url_;
    QString scheme_;
    QString backButtonTitle_ = QStringLiteral("Wstecz");
    bool forceBackButton_ = false;
    bool forceHideRightButton_ = false;
    bool navigationBarVisible_ = false;
    bool themeEnabled_ = true;
    std::weak_ptr<QXWebViewControllerDelegate> delegate_;
    ui::WebView* webView_ = nullptr;
    ui::NavigationBar* navigationBar_ = nullptr;
    ui::Button* backButton_ = nullptr;
    QXSpinnerView* loadingIndicator_ = nullptr;
};
