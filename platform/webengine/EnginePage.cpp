#include "platform/webengine/EnginePage.h"

#include "platform/ui/WebEngineBackend.h"

#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace webengine {
namespace {

ui::WebEngineNavigation navigation(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeTyped: return ui::WebEngineNavigation::Typed;
    case QWebEnginePage::NavigationTypeLinkClicked: return ui::WebEngineNavigation::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted: return ui::WebEngineNavigation::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return ui::WebEngineNavigation::BackForward;
    case QWebEnginePage::NavigationTypeReload: return ui::WebEngineNavigation::Reload;
    default: return ui::WebEngineNavigation::Other;
    }
}

ui::WebEngineLoading::ErrorDomain errorDomain(QWebEngineLoadingInfo::ErrorDomain domain)
{
    using D = ui::WebEngineLoading::ErrorDomain;
    switch (domain) {
    case QWebEngineLoadingInfo::NoErrorDomain: return D::None;
    case QWebEngineLoadingInfo::InternalErrorDomain: return D::Internal;
    case QWebEngineLoadingInfo::ConnectionErrorDomain: return D::Connection;
    case QWebEngineLoadingInfo::CertificateErrorDomain: return D::Certificate;
    case QWebEngineLoadingInfo::HttpErrorDomain: return D::Http;
    case QWebEngineLoadingInfo::DnsErrorDomain: return D::Dns;
    default: return D::Other;
    }
}

ui::WebEngineLoading::Status loadingStatus(QWebEngineLoadingInfo::LoadStatus status)
{
    using S = ui::WebEngineLoading::Status;
    switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus: return S::Started;
    case QWebEngineLoadingInfo::LoadSucceededStatus: return S::Succeeded;
    case QWebEngineLoadingInfo::LoadStoppedStatus: return S::Stopped;
    case QWebEngineLoadingInfo::LoadFailedStatus: break;
    }
    return S::Failed;
}

// What the first-frame script says, in the console of its own world, once its document has
// drawn a frame.
constexpr QLatin1String kFirstFrameDrawn("qx:first-frame-drawn");

// The engine tells nobody when a page first draws. A document has drawn a frame once the
// second animation frame after its body appeared comes: the first runs before the frame that
// shows the body, the second only after that frame has gone out. Rendering held back by the
// page (styles still loading) holds the animation frames back with it.
QWebEngineScript firstFrameScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("qx-first-frame"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QStringLiteral(R"JS((function () {
    function drawn() { console.log('%1'); }
    function afterBody() { requestAnimationFrame(function () { requestAnimationFrame(drawn); }); }
    if (document.body) { afterBody(); return; }
    var watcher = new MutationObserver(function () {
        if (!document.body) return;
        watcher.disconnect();
        afterBody();
    });
    watcher.observe(document, { childList: true, subtree: true });
})();)JS")
                             .arg(kFirstFrameDrawn));
    return script;
}

} // namespace

EnginePage::EnginePage(QWebEngineProfile* profile, ui::WebEnginePageClient* client, ui::WebEngineClient* engineClient)
    : QWebEnginePage(profile), client_(client)
{
    scripts().insert(firstFrameScript());
    QObject::connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (!client_)
            return;
        ui::WebEngineLoading loading;
        loading.status = loadingStatus(info.status());
        loading.url = info.url();
        loading.errorDomain = errorDomain(info.errorDomain());
        loading.errorCode = info.errorCode();
        loading.errorString = info.errorString();
        client_->pageLoadingChanged(loading);
    });
    // Decided even once the page's client is gone: the engine waits for every decision.
    QObject::connect(this, &QWebEnginePage::certificateError, this, [engineClient](const QWebEngineCertificateError& error) {
        QWebEngineCertificateError decision = error; // shares the engine's pending decision
        const bool accepted = engineClient
                              && engineClient->acceptCertificateError(
                                  decision.type() == QWebEngineCertificateError::CertificateAuthorityInvalid,
                                  decision.isOverridable(), decision.certificateChain(), decision.url(),
                                  decision.description());
        if (accepted)
            decision.acceptCertificate();
        else
            decision.rejectCertificate();
    });
}

void EnginePage::detach()
{
    client_ = nullptr;
}

void EnginePage::load(const QUrl& url, bool post, const QList<std::pair<QByteArray, QByteArray>>& headers,
                      const QByteArray& body)
{
    QWebEngineHttpRequest request(url, post ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
    for (const auto& [name, value] : headers)
        request.setHeader(name, value);
    if (!body.isEmpty())
        request.setPostData(body);
    QWebEnginePage::load(request);
}

void EnginePage::stop()
{
    triggerAction(QWebEnginePage::Stop);
}

bool EnginePage::canGoBack() const
{
    return history()->canGoBack();
}

void EnginePage::goBack()
{
    history()->back();
}

void EnginePage::runJavaScript(const QString& script, std::function<void(const QVariant&)> done)
{
    QWebEnginePage::runJavaScript(script, [done = std::move(done)](const QVariant& result) {
        if (done)
            done(result);
    });
}

QWidget* EnginePage::makeNativeView(QWidget* parent)
{
    // A window of its own, frameless, kept over `parent`'s window: the engine draws through GL,
    // and a window that holds a GL-drawn widget has all its repaints composed through GL.
    auto* view = new QWebEngineView;
    view->setParent(parent, Qt::Tool | Qt::FramelessWindowHint);
    view->setPage(this);
    return view;
}

bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    return client_ ? client_->pageShouldNavigate(url, navigation(type), isMainFrame) : false;
}

void EnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                          const QString& sourceID)
{
    if (message != kFirstFrameDrawn) {
        QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
        return;
    }
    if (client_)
        client_->pageDrewFirstFrame();
}

} // namespace webengine
