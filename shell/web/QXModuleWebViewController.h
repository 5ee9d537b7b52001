#pragma once

#include "shell/QXModuleViewController.h"

#include "platform/net/HttpRequest.h"
#include "platform/ui/WebViewDelegate.h"

#include <QUrl>

#include <optional>

class QXSpinnerView;

namespace ui {
class WebView;
}

// A module screen showing a web page: a request kept from initialisation, or a GET of an
// address carrying the shared cookies. A spinner turns while a page loads; every finished page
// has its links opened in place and is told it was loaded ("qx.loaded()" when it defines qx).
// Never registered itself; its subclasses are.
class QXModuleWebViewController : public QXModuleViewController, public ui::WebViewDelegate {
public:
    static inline const QString kClassName = QStringLiteral("QXModuleWebViewController");
    static inline const QString kLinksInPlaceScript = QStringLiteral(
        "(function(){var links=document.getElementsByTagName('a');"
        "for(var i=0;i<links.length;i++){links[i].setAttribute('target','_self');}})();");
    static inline const QString kLoadedScript = QStringLiteral("(function(){if((qx != undefined)){qx.loaded();};})();");

    // initWithContext:URL:title: and initWithContext:request:title: (the title is not kept).
    QXModuleWebViewController(std::shared_ptr<QXContextMutable> context, const QUrl& url, const QString& title = QString());
    QXModuleWebViewController(std::shared_ptr<QXContextMutable> context, const net::HttpRequest& request,
                              const QString& title = QString());
    ~QXModuleWebViewController() override;
    QString className() const override { return kClassName; }
    static void registerModuleViewControllerReceiver(const QXModuleViewControllerClass& receiver);

    // The address last offered to the page.
    const QUrl& url() const { return url_; }
    const std::optional<net::HttpRequest>& request() const { return request_; }
    ui::WebView* webView() const { return webView_; }
    QXSpinnerView* loadingIndicator() const { return loadingIndicator_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView*, const net::HttpRequest& request,
                                                         ui::WebViewNavigationType) override;
    void webViewDidStartLoad(ui::WebView*) override;
    void webViewDidFinishLoad(ui::WebView* webView) override;
    void webViewDidFailLoadWithError(ui::WebView*, const fnd::Error&) override;

private:
    QUrl url_;
    std::optional<net::HttpRequest> request_;
    ui::WebView* webView_ = nullptr;
    QXSpinnerView* loadingIndicator_ = nullptr;
};
