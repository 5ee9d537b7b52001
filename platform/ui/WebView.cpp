#include "platform/ui/WebView.h"

#include "platform/ui/Application.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/URLError.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebViewEngine.h"
#include "platform/ui/WindowingPlatform.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

WebViewNavigationType navigationType(WebEngineNavigation type)
{
    switch (type) {
    case WebEngineNavigation::LinkClicked: return WebViewNavigationType::LinkClicked;
    case WebEngineNavigation::FormSubmitted: return WebViewNavigationType::FormSubmitted;
    case WebEngineNavigation::BackForward: return WebViewNavigationType::BackForward;
    case WebEngineNavigation::Reload: return WebViewNavigationType::Reload;
    default: return WebViewNavigationType::Other;
    }
}

int urlErrorCode(const WebEngineLoading& info)
{
    switch (info.errorDomain) {
    case WebEngineLoading::ErrorDomain::Certificate:
        return net::URLErrorServerCertificateUntrusted;
    case WebEngineLoading::ErrorDomain::Dns:
        return net::URLErrorCannotFindHost;
    case WebEngineLoading::ErrorDomain::Connection:
        switch (info.errorCode) {
        case -7: return net::URLErrorTimedOut;                     // timed out
        case -100: case -101: return net::URLErrorNetworkConnectionLost; // closed, reset
        case -106: return net::URLErrorNotConnectedToInternet;     // no network
        case -501: return net::URLErrorServerCertificateUntrusted; // insecure answer
        default: return net::URLErrorCannotConnectToHost;
        }
    case WebEngineLoading::ErrorDomain::Http:
        return net::URLErrorBadServerResponse;
    case WebEngineLoading::ErrorDomain::Internal:
        return info.errorCode == -3 ? net::URLErrorCancelled : net::URLErrorUnknown; // -3: aborted
    default:
        return net::URLErrorUnknown;
    }
}

fnd::Error loadError(int code, const QUrl& url, const QString& description, int engineCode = 0)
{
    return fnd::Error(net::URLErrorDomain, code, description,
                      {{QStringLiteral("NSErrorFailingURLStringKey"), url.toString()},
                       {QStringLiteral("WebEngineErrorCode"), engineCode}});
}

} // namespace

WebView::WebView(const QRectF& frame) : View(frame), page_(WebViewEngine::shared().makePage(this))
{
    // Not the scene's "changed" signal: a scene whose signal is connected sends every repaint
    // of every item through it, a repaint of the whole window each time.
    layer()->setPlacementObserver([this] { placeNativeView(); });
    QPointer<WebView> self(this);
    coveredObservation_ = Application::sharedApplication().observe(QStringLiteral("nativeViewsCovered"), {},
                                                                   [self](const fnd::KeyValueChange&) {
                                                                       if (self)
                                                                           self->placeNativeView();
                                                                   });
}

WebView::~WebView()
{
    // The page may still report a load while it goes; nobody is left to hear it.
    layer()->setPlacementObserver({});
    if (page_)
        page_->detach();
    delete native_.data();
    if (page_)
        WebViewEngine::shared().pageEnded(std::move(page_));
}

void WebView::loadRequest(const net::HttpRequest& request)
{
    request_ = request;
    const QString method = request.HTTPMethod().toUpper();
    if (method != QLatin1String("GET") && method != QLatin1String("POST")) {
        qCWarning(lcQXUI) << "web view cannot load with method" << request.HTTPMethod();
        if (auto delegate = delegate_.lock())
            delegate->webViewDidFailLoadWithError(
                this, loadError(net::URLErrorUnsupportedURL, request.URL(), QStringLiteral("unsupported method")));
        return;
    }
    if (!page_) {
        if (auto delegate = delegate_.lock())
            delegate->webViewDidFailLoadWithError(
                this, loadError(net::URLErrorUnknown, request.URL(), QStringLiteral("no web engine")));
        return;
    }
    QList<std::pair<QByteArray, QByteArray>> headers;
    for (const auto& [name, value] : request.allHTTPHeaderFields()) {
        if (request.HTTPShouldHandleCookies() && name.compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0)
            continue;
        headers.append({name.toUtf8(), value.toUtf8()});
    }
    WebViewEngine::shared().syncCookiesToPages();
    requestPending_ = true;
    page_->load(request.URL(), method == QLatin1String("POST"), headers, request.HTTPBody().value_or(QByteArray()));
}

QUrl WebView::URL() const
{
    return page_ ? page_->url() : QUrl();
}

void WebView::stopLoading()
{
    if (page_)
        page_->stop();
}

bool WebView::canGoBack() const
{
    return page_ && page_->canGoBack();
}

void WebView::goBack()
{
    if (!canGoBack())
        return;
    WebViewEngine::shared().syncCookiesToPages();
    page_->goBack();
}

void WebView::evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> completion)
{
    if (!page_)
        return;
    QPointer<QObject> alive(this);
    page_->runJavaScript(script, [alive, completion = std::move(completion)](const QVariant& result) {
        if (alive && completion)
            completion(result);
    });
}

bool WebView::pageShouldNavigate(const QUrl& url, WebEngineNavigation type, bool isMainFrame)
{
    net::HttpRequest request(url);
    // The load asked for in code is offered with everything it carries.
    if (requestPending_ && isMainFrame && type == WebEngineNavigation::Typed) {
        request = request_;
        requestPending_ = false;
    }
    const auto delegate = delegate_.lock();
    const bool allowed = !delegate
                         || delegate->webViewShouldStartLoadWithRequestNavigationTypeMainFrame(this, request, navigationType(type),
                                                                                               isMainFrame);
    if (!allowed && isMainFrame)
        refusedURL_ = url;
    return allowed;
}

void WebView::pageLoadingChanged(const WebEngineLoading& info)
{
    using Status = WebEngineLoading::Status;
    // A refused navigation still starts and stops in the engine; the delegate hears nothing of it.
    if (!refusedURL_.isEmpty() && info.url == refusedURL_) {
        if (info.status != Status::Started)
            refusedURL_.clear();
        return;
    }
    const auto delegate = delegate_.lock();
    switch (info.status) {
    case Status::Started:
        loading_ = true;
        if (delegate)
            delegate->webViewDidStartLoad(this);
        break;
    case Status::Succeeded:
        loading_ = false;
        if (delegate)
            delegate->webViewDidFinishLoad(this);
        break;
    case Status::Stopped:
        loading_ = false;
        if (delegate)
            delegate->webViewDidFailLoadWithError(
                this, loadError(net::URLErrorCancelled, info.url, QStringLiteral("cancelled"), info.errorCode));
        break;
    case Status::Failed:
        loading_ = false;
        // The engine's error page is what there is to see; nothing better is coming.
        revealPage();
        if (delegate)
            delegate->webViewDidFailLoadWithError(this, loadError(urlErrorCode(info), info.url, info.errorString, info.errorCode));
        break;
    }
}

void WebView::pageDrewFirstFrame()
{
    revealPage();
}

void WebView::revealPage()
{
    if (pageRevealed_)
        return;
    pageRevealed_ = true;
    firstFrameLimit_.reset();
    placeNativeView();
}

void WebView::setFrame(const QRectF& frame)
{
    View::setFrame(frame);
    placeNativeView();
}

void WebView::setHidden(bool hidden)
{
    View::setHidden(hidden);
    placeNativeView();
}

void WebView::didMoveToWindow()
{
    View::didMoveToWindow();
    placeNativeView();
}

void WebView::layoutSubviews()
{
    View::layoutSubviews();
    placeNativeView();
}

void WebView::placeNativeView()
{
    applyNativePlacement(false);
}

void WebView::applyNativePlacement(bool settled)
{
    QGraphicsScene* screen = layer()->scene();
    const QList<QGraphicsView*> hosts = screen ? screen->views() : QList<QGraphicsView*>();
    if (hosts.isEmpty() || !page_) {
        if (native_)
            native_->hide();
        return;
    }
    QGraphicsView* host = hosts.first();
    // Where the client cannot place windows (Wayland), the page is drawn inside the host's
    // window: it stays over its view, and the window is composed through GL while it is there.
    const bool ownWindow = clientPlacesWindows();
    if (!native_) {
        native_ = page_->makeNativeView(host->viewport());
        // Shown, so that the page is visible to the engine and draws, but not mapped: until its
        // first frame the window would show the engine's blank surface over the screen. A page
        // drawn inside the host's window has no window of its own to keep off it.
        native_->setAttribute(Qt::WA_DontShowOnScreen, ownWindow && !pageRevealed_);
        if (!ownWindow)
            native_->setParent(host->viewport(), Qt::Widget);
        host->window()->installEventFilter(this);
    }
    if (native_->parentWidget() != host->viewport()) {
        if (native_->parentWidget())
            native_->parentWidget()->window()->removeEventFilter(this);
        native_->setParent(host->viewport(), native_->windowFlags());
        host->window()->installEventFilter(this);
    }
    // A window of its own is laid over the host in screen coordinates, a child in the viewport's.
    const QRectF scene = layer()->mapRectToScene(bounds());
    const QPoint topLeft = host->mapFromScene(scene.topLeft());
    const QPoint bottomRight = host->mapFromScene(scene.bottomRight());
    const QRect place(ownWindow ? host->viewport()->mapToGlobal(topLeft) : topLeft,
                      QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
    const QWidget* hostWindow = host->window();
    const bool placed = window() && layer()->isVisible() && layer()->effectiveOpacity() > 0 && !place.isEmpty()
                        && hostWindow->isVisible() && !hostWindow->isMinimized();
    const bool covered = Application::sharedApplication().areNativeViewsCovered();
    if (!placed || covered) {
        if (placed && native_->isVisible() && !native_->testAttribute(Qt::WA_DontShowOnScreen)) {
            coveredPicture_ = native_->grab();
            setNeedsDisplay();
        }
        native_->hide();
        return;
    }
    // A screen coming in passes through several places while its layout settles within one
    // event; a native window shown or moved at each of them is mapped where the page does not
    // belong, showing what lay under it shifted and its unpainted surface. It goes to the place
    // the layout settled on, once, when the event is done.
    if (!settled) {
        if (placementScheduled_)
            return;
        placementScheduled_ = true;
        QPointer<WebView> self(this);
        fnd::dispatchMain([self] {
            if (!self)
                return;
            Screen::mainScreen().layoutWindowsIfNeeded();
            if (!self)
                return;
            self->placementScheduled_ = false;
            self->applyNativePlacement(true);
        });
        return;
    }
    if (native_->geometry() != place)
        native_->setGeometry(place);
    if (native_->testAttribute(Qt::WA_DontShowOnScreen)) {
        if (pageRevealed_) {
            // A widget maps its window only as it is shown. Shown anew, the page is composed for
            // the window before its first frame; the window shown alone first shows the engine's
            // bare surface for a frame.
            native_->hide();
            native_->setAttribute(Qt::WA_DontShowOnScreen, false);
        } else if (!firstFrameLimit_) {
            firstFrameLimit_ = fnd::Timer::scheduled(fnd::toDuration(kFirstFrameLimit), false, {},
                                                     [this](fnd::Timer&) { revealPage(); });
        }
    }
    native_->show();
    // The picture of a covered page stays in its place until the live page is back over it.
    if (!coveredPicture_.isNull()) {
        coveredPicture_ = QPixmap();
        setNeedsDisplay();
    }
}

void WebView::drawRect(const QRectF& rect)
{
    View::drawRect(rect);
    if (coveredPicture_.isNull())
        return;
    if (QPainter* painter = graphicsGetCurrentContext())
        painter->drawPixmap(bounds(), coveredPicture_, QRectF(coveredPicture_.rect()));
}

bool WebView::eventFilter(QObject* watched, QEvent* event)
{
    // The host window moved, was shown, hidden or minimised: the page's window follows it.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        placeNativeView();
        break;
    default:
        break;
    }
    return View::eventFilter(watched, event);
}

} // namespace ui
