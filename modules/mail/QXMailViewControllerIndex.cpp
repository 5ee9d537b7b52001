/*
 * Shows the configured server's web mail and signs the profile in when the shared cookie store has
 * nothing for that address. The constructor settles mailAddress_ once, and an empty value there
 * makes loadPage do nothing. viewDidLoad and updateTheme both load through loadPage, which picks
 * between a request with stored cookies and a form post. The pages the web view then asks to open
 * are checked against the same mailAddress_.
 */
#include "modules/mail/QXMailViewControllerIndex.h"

#include "modules/mail/QXMailPage.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/StringTable.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/WebView.h"

#include <QDebug>

namespace {

QString configuredMailServer(const std::shared_ptr<QXContextMutable>& context)
{
    const auto configurator = context ? context->configurator() : nullptr;
    return configurator ? configurator->mailServer() : QString();
}

} // namespace

// The context is copied rather than moved: argument evaluation order is unspecified, so a move
// could empty it before configuredMailServer reads it.
QXMailViewControllerIndex::QXMailViewControllerIndex(std::shared_ptr<QXContextMutable> context)
    : QXMailViewControllerIndex(context, configuredMailServer(context))
{
}

QXMailViewControllerIndex::QXMailViewControllerIndex(std::shared_ptr<QXContextMutable> context, const QString& mailServer)
    : QXModuleWebViewController(std::move(context), QUrl())
{
    const QUrl address(mailServer);
    if (mailServer.isEmpty() || !qxmail::isUsableAddress(address)) {
        if (!mailServer.isEmpty())
            qWarning() << "Mail: the configured address is not https; nothing is sent to it";
        (new ui::AlertView(fnd::localizedString(QStringLiteral("Poczta jest niedostępna")),
                           fnd::localizedString(QStringLiteral("Przeloguj się i spóbuj ponownie.")), {},
                           QStringLiteral("OK"), {}))
            ->show();
        // mailAddress_ stays empty here, which is how loadPage later knows that there is nothing
        // to load.
        return;
    }
    mailAddress_ = address;
}

void QXMailViewControllerIndex::setupNavigationItem()
{
    QXModuleWebViewController::setupNavigationItem();
    navigationItem()->setTitle(fnd::localizedString(QStringLiteral("Poczta")));
}

void QXMailViewControllerIndex::loadView()
{
    QXModuleWebViewController::loadView();
    if (const auto theme = QXAppDelegateServices::sharedThemeManager())
        webView()->setBackgroundColor(theme->colorNamed(QStringLiteral("kQXThemeWebViewLoadingBackgroundColor")));
    webView()->setOpaque(false);
}

void QXMailViewControllerIndex::viewDidLoad()
{
    // The base's plain GET is replaced by the sign-in or cookie load below.
    QXModuleViewController::viewDidLoad();
    loadPage();
}

void QXMailViewControllerIndex::loadPage()
{
    if (!webView() || mailAddress_.isEmpty())
        return;
    // Kept in a field so that pageAddress() can report which themed address was last requested.
    pageAddress_ = qxmail::pageURL(mailAddress_, activeTheme());
    net::HttpRequest request(pageAddress_);
    request.setHTTPShouldHandleCookies(true);
    const auto store = net::CookieStore::sharedHTTPCookieStorage();
    const auto cookies = store ? store->cookiesForURL(mailAddress_) : QList<QNetworkCookie>();
    // One stored cookie is enough to choose the plain request. The number and password go into a
    // body only when the store is null or has no cookie for the mail address.
    if (!cookies.isEmpty()) {
        for (const auto& [field, value] : net::CookieStore::requestHeaderFieldsWithCookies(cookies))
            request.setValueForHTTPHeaderField(value, field);
    } else {
        request.setHTTPMethod(QStringLiteral("POST"));
        // signInBody percent-encodes its values for this content type, so the two have to change
        // together.
        request.setValueForHTTPHeaderField(QStringLiteral("application/x-www-form-urlencoded"),
                                           QStringLiteral("Content-Type"));
        request.setHTTPBody(qxmail::signInBody(signInNumber(), signInPassword()));
    }
    webView()->loadRequest(request);
}

void QXMailViewControllerIndex::updateTheme()
{
    // The theme is part of the page address, so a change needs a new request. Before the view is
    // loaded nothing is requested, since viewDidLoad will read the theme of that moment.
    if (isViewLoaded())
        loadPage();
    QXModuleWebViewController::updateTheme();
}

void QXMailViewControllerIndex::back()
{
    if (webView() && webView()->canGoBack())
        webView()->goBack();
}

bool QXMailViewControllerIndex::webViewShouldStartLoadWithRequestNavigationType(ui::WebView* webView,
                                                                              const net::HttpRequest& request,
                                                                              ui::WebViewNavigationType type)
{
    // An accepted address still goes to the base class, whose answer is the final one.
    if (qxmail::opensInMailView(mailAddress_, request.URL()))
        return QXModuleWebViewController::webViewShouldStartLoadWithRequestNavigationType(webView, request, type);
    // Followed links leave for the desktop; what a page loads by itself elsewhere is dropped.
    if (type == ui::WebViewNavigationType::LinkClicked)
        ui::Application::sharedApplication().openURL(request.URL());
    return false;
}

QString QXMailViewControllerIndex::signInNumber() const
{
    // Without a context or a profile the number is an empty string rather than an error;
    // signInPassword behaves the same way.
    const auto& profileContext = context();
    return profileContext && profileContext->profile() ? profileContext->profile()->qxId() : QString();
}

QString QXMailViewControllerIndex::signInPassword() const
{
    const auto& profileContext = context();
    return profileContext && profileContext->profile() ? profileContext->profile()->qxPassword() : QString();
}

int QXMailViewControllerIndex::activeTheme() const
{
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    // With no theme manager the default theme applies, so pageURL still gets a value it knows.
    return theme ? theme->activeTheme() : QXThemeManager::kDefaultTheme;
}
