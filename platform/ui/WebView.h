#pragma once

#include "platform/foundation/Observable.h"
#include "platform/foundation/Timer.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/View.h"
#include "platform/ui/WebEnginePage.h"
#include "platform/ui/WebViewDelegate.h"

#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>

class QWidget;

namespace ui {

// A web page in the view's place. The page is a native web-engine window laid over the
// window host at the view's rectangle (shown while the view is visible in a window and the
// host is shown); a window of its own, because the engine composes its pages with GL and a
// window holding one is drawn through GL from then on, every repaint of every screen; only
// under Wayland, where the compositor alone places windows, it is a child of the host's window
// (ui::clientPlacesWindows). It follows its view's place, visibility and opacity. Its window
// reaches the screen only once the page has drawn its first frame (what lies beneath shows
// meanwhile, never the engine's blank surface), its first load has failed, or
// kFirstFrameLimit has passed; from then on it shows as placed, whatever loads. Without
// a host (offscreen tests) the page loads and runs all the same, only unseen. Pages share
// the cookies of net::CookieStore both ways and trust servers as net::trust says, never less.
// Without the web engine (its plugin missing) every load fails at once with URLErrorUnknown.
class WebView : public View, private WebEnginePageClient {
public:
    // How long a shown page may keep its window off the screen waiting for its first frame:
    // a page that never tells it (scripts off, a stalled server) is not held blank for longer.
    static constexpr std::chrono::milliseconds kFirstFrameLimit{1500};

    explicit WebView(const QRectF& frame = QRectF());
    ~WebView() override;

    // Held weakly; a gone delegate allows every load and hears nothing.
    std::weak_ptr<WebViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Loads the request: its URL (http, https or a local file), its method (GET or POST), its
    // header fields and body. The delegate is asked first, with WebViewNavigationType::Other.
    // The page sends the shared cookies itself, so a "Cookie" field of a request that lets
    // the system handle cookies is left out. Another method fails the load at once with
    // URLErrorUnsupportedURL, before anything starts.
    void loadRequest(const net::HttpRequest& request);
    // The last request given to loadRequest.
    const net::HttpRequest& request() const { return request_; }
    // The address of the page shown (or being loaded).
    QUrl URL() const;
    bool isLoading() const { return loading_; }

    // Stops the load in progress, if any (it ends as cancelled).
    void stopLoading();
    bool canGoBack() const;
    void goBack();

    // Runs `script` in the page's own world; `completion` gets its result (numbers, text,
    // booleans, arrays and plain objects as QVariant; an invalid QVariant for anything else),
    // later, on the main thread, and never once the view is gone.
    void evaluateJavaScript(const QString& script, std::function<void(const QVariant& result)> completion = {});

    void setFrame(const QRectF& frame) override;
    void setHidden(bool hidden) override;
    void didMoveToWindow() override;
    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pageShouldNavigate(const QUrl& url, WebEngineNavigation type, bool isMainFrame) override;
    void pageLoadingChanged(const WebEngineLoading& loading) override;
    void pageDrewFirstFrame() override;
    // Lets the page's window onto the screen, at its next placement.
    void revealPage();
    // Puts the native widget over the host at the view's place, or hides it.
    void placeNativeView();
    // Hides the native widget at once; shows or moves it only once `settled`.
    void applyNativePlacement(bool settled);

    std::unique_ptr<WebEnginePage> page_; // null without the engine
    // Made once a window host shows the screen; a window owned by the host's viewport, so it
    // goes with the host too.
    QPointer<QWidget> native_;
    // The page as it stood when a screen above every module covered it: drawn in the view's
    // place meanwhile, under that screen's dimming, where the native page itself must go.
    QPixmap coveredPicture_;
    std::weak_ptr<WebViewDelegate> delegate_;
    net::HttpRequest request_;
    bool requestPending_ = false; // loadRequest's navigation not yet offered to the delegate
    QUrl refusedURL_;            // the start and stop of a refused navigation are not reported
    bool loading_ = false;
    bool placementScheduled_ = false; // a showing or move waits for the event's layout
    // The page has drawn its first frame (or will not be waited for): its window may be mapped.
    bool pageRevealed_ = false;
    std::shared_ptr<fnd::Timer> firstFrameLimit_; // runs while a shown page waits to be mapped
    fnd::Observation coveredObservation_; // a screen above every module hides the page
};

} // namespace ui
