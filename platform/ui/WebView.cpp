#include "platform/ui/WebView.h"

#include "platform/ui/Application.h"

#include "platform/foundation/Log.h"
#include "platform/net/URLError.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebViewEngine.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace ui {

// The engine's page, asking its web view about every navigation.
class WebViewPage : public QWebEnginePage {
public:
    WebViewPage(QWebEngineProfile* profile, WebView* owner) : QWebEnginePage(profile), owner_(owner) {}
    void detach() { owner_ = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return owner_ ? owner_->shouldStartLoad(url, int(type), isMainFrame) : false;
    }

private:
    WebView* owner_;
};

namespace {

WebViewNavigationType navigationType(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked: return WebViewNavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted: return WebViewNavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return WebViewNavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload: return WebViewNavigationType::Reload;
    default: return WebViewNavigationType::Other;
    }
}

int urlErrorCode(const QWebEngineLoadingInfo& info)
{
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return net::URLErrorServerCertificateUntrusted;
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return net::URLErrorCannotFindHost;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        switch (info.errorCode()) {
        case -7: return net::URLErrorTimedOut;                     // timed out
        case -100: case -101: return net::URLErrorNetworkConnectionLost; // closed, reset
        case -106: return net::URLErrorNotConnectedToInternet;     // no network
        case -501: return net::URLErrorServerCertificateUntrusted; // insecure answer
        default: return net::URLErrorCannotConnectToHost;
        }
    case QWebEngineLoadingInfo::HttpErrorDomain:
        return net::URLErrorBadServerResponse;
    case QWebEngineLoadingInfo::InternalErrorDomain:
        return info.errorCode() == -3 ? net::URLErrorCancelled : net::URLErrorUnknown; // -3: aborted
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

WebView::WebView(const QRectF& frame) : View(frame)
{
    WebViewEngine& engine = WebViewEngine::shared();
    page_ = std::make_unique<WebViewPage>(engine.profile(), this);
    QObject::connect(page_.get(), &QWebEnginePage::loadingChanged, this,
                     [this](const QWebEngineLoadingInfo& info) { loadingChanged(info); });
    QObject::connect(page_.get(), &QWebEnginePage::certificateError, this, &WebViewEngine::decideCertificateError);
    if (QGraphicsScene* scene = Screen::mainScreen().scene())
        sceneChanged_ = QObject::connect(scene, &QGraphicsScene::changed, this, [this] { placeNativeView(); });
}

WebView::~WebView()
{
    // The page may still report a load while it goes; nobody is left to hear it.
    QObject::disconnect(sceneChanged_);
    QObject::disconnect(page_.get(), nullptr, this, nullptr);
    page_->detach();
    delete native_.data();
    page_.reset();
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
    QWebEngineHttpRequest load(request.URL(), method == QLatin1String("POST") ? QWebEngineHttpRequest::Post
                                                                               : QWebEngineHttpRequest::Get);
    for (const auto& [name, value] : request.allHTTPHeaderFields()) {
        if (request.HTTPShouldHandleCookies() && name.compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0)
            continue;
        load.setHeader(name.toUtf8(), value.toUtf8());
    }
    if (request.HTTPBody())
        load.setPostData(*request.HTTPBody());
    WebViewEngine::shared().syncCookiesToPages();
    requestPending_ = true;
    page_->load(load);
}

QUrl WebView::URL() const
{
    return page_->url();
}

void WebView::stopLoading()
{
    page_->triggerAction(QWebEnginePage::Stop);
}

bool WebView::canGoBack() const
{
    return page_->history()->canGoBack();
}

void WebView::goBack()
{
    if (!canGoBack())
        return;
    WebViewEngine::shared().syncCookiesToPages();
    page_->history()->back();
}

void WebView::evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> completion)
{
    QPointer<QObject> alive(this);
    page_->runJavaScript(script, [alive, completion = std::move(completion)](const QVariant& result) {
        if (alive && completion)
            completion(result);
    });
}

bool WebView::shouldStartLoad(const QUrl& url, int engineType, bool isMainFrame)
{
    const auto type = QWebEnginePage::NavigationType(engineType);
    net::HttpRequest request(url);
    // The load asked for in code is offered with everything it carries.
    if (requestPending_ && isMainFrame && type == QWebEnginePage::NavigationTypeTyped) {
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

void WebView::loadingChanged(const QWebEngineLoadingInfo& info)
{
    // A refused navigation still starts and stops in the engine; the delegate hears nothing of it.
    if (!refusedURL_.isEmpty() && info.url() == refusedURL_) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            refusedURL_.clear();
        return;
    }
    const auto delegate = delegate_.lock();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        loading_ = true;
        if (delegate)
            delegate->webViewDidStartLoad(this);
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        loading_ = false;
        if (delegate)
            delegate->webViewDidFinishLoad(this);
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        loading_ = false;
        if (delegate)
            delegate->webViewDidFailLoadWithError(
                this, loadError(net::URLErrorCancelled, info.url(), QStringLiteral("cancelled"), info.errorCode()));
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        loading_ = false;
        if (delegate)
            delegate->webViewDidFailLoadWithError(this,
                                                  loadError(urlErrorCode(info), info.url(), info.errorString(), info.errorCode()));
        break;
    }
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
    QGraphicsScene* screen = layer()->scene();
    const QList<QGraphicsView*> hosts = screen ? screen->views() : QList<QGraphicsView*>();
    if (hosts.isEmpty()) {
        if (native_)
            native_->hide();
        return;
    }
    QGraphicsView* host = hosts.first();
    if (!native_) {
        native_ = new QWebEngineView(host->viewport());
        native_->setPage(page_.get());
    }
    if (native_->parentWidget() != host->viewport())
        native_->setParent(host->viewport());
    const QRectF scene = layer()->mapRectToScene(bounds());
    const QPoint topLeft = host->mapFromScene(scene.topLeft());
    const QPoint bottomRight = host->mapFromScene(scene.bottomRight());
    const QRect place(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
    if (native_->geometry() != place)
        native_->setGeometry(place);
    const bool shown = window() && layer()->isVisible() && layer()->effectiveOpacity() > 0 && !place.isEmpty()
                       && !Application::sharedApplication().areNativeViewsCovered();
    native_->setVisible(shown);
}

} // namespace ui
