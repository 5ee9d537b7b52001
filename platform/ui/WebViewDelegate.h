#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/HttpRequest.h"

namespace ui {

class WebView;

// Why a page is about to load: a link followed, a form sent, a step back or forward in the
// history, a reload, or anything else (a load asked for in code, a script, a redirect).
enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, Other };

// Told of a web view's loads. Every navigation of the page or one of its frames is first
// offered to webViewShouldStartLoadWithRequestNavigationType; a refused one is not loaded and
// reports nothing further. A load that starts ends in exactly one finish or failure (a load
// replaced by another or stopped fails with URLErrorCancelled).
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView*, const net::HttpRequest&,
                                                                 WebViewNavigationType)
    {
        return true;
    }
    // The same question, also telling whether the navigation is the main frame's (false for
    // one of its frames). The web view asks this one; by default it asks the one above.
    virtual bool webViewShouldStartLoadWithRequestNavigationTypeMainFrame(WebView* webView,
                                                                          const net::HttpRequest& request,
                                                                          WebViewNavigationType type, bool /*isMainFrame*/)
    {
        return webViewShouldStartLoadWithRequestNavigationType(webView, request, type);
    }
    virtual void webViewDidStartLoad(WebView*) {}
    virtual void webViewDidFinishLoad(WebView*) {}
    virtual void webViewDidFailLoadWithError(WebView*, const fnd::Error&) {}
};

} // namespace ui
