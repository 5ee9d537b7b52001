/*
 * Filters the calls that web pages make and passes the accepted ones to the application delegate.
 * install registers handleMessage with the web screens; a call then has to pass the frame and
 * origin check and parse as a message before the delegate gets it, together with the screen's own
 * scheme.
 */
#include "shell/web/QXWebPageBridge.h"

#include "platform/foundation/Log.h"
#include "platform/ui/WebView.h"
#include "shell/QXAppDelegate.h"
#include "shell/web/QXWebViewController.h"
#include "shell/webapps/QXExternalAppCall.h"

void QXWebPageBridge::install()
{
    QXWebViewController::setMessageHandler(&QXWebPageBridge::handleMessage);
}

bool QXWebPageBridge::isSameOrigin(const QUrl& page, const QUrl& own)
{
    if (!page.isValid() || !own.isValid() || page.host().isEmpty())
        return false;
    // A port left out counts as the scheme's default, so https without a port equals https with
    // port 443, while http on 8080 differs from plain http.
    const auto defaultPort = [](const QUrl& url) { return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ? 80 : 443; };
    return page.scheme().compare(own.scheme(), Qt::CaseInsensitive) == 0
        && page.host().compare(own.host(), Qt::CaseInsensitive) == 0
        && page.port(defaultPort(page)) == own.port(defaultPort(own));
}

void QXWebPageBridge::handleMessage(const std::shared_ptr<QXWebViewController>& screen, const QUrl& url, bool isMainFrame)
{
    if (!screen)
        return;
    // With no web view left the page address is invalid, so isSameOrigin refuses the call.
    const QUrl page = screen->webView() ? screen->webView()->URL() : QUrl();
    if (!isMainFrame || !isSameOrigin(page, screen->url())) {
        qCWarning(lcQXUI) << "web page's call dropped: made by" << (isMainFrame ? "a page of" : "a frame within")
                          << page.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString()
                          << "on the screen of" << screen->url().host();
        return;
    }
    const auto message = QXExternalAppCall::messageFromURLText(QString::fromUtf8(url.toEncoded()));
    if (!message)
        return;
    if (const auto application = QXAppDelegate::sharedAppDelegate())
        application->respondForMessageFromExternalApplicationToWebViewController(*message, screen->scheme(), screen);
}
