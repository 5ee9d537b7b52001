/*
 * Opens what the user picks in the toolbox: a module through its caller, a link outside the
 * application, a web application as a screen of its own. Web applications known only by scheme are
 * first looked up through the apps API, and the answer ends in the same show method as those with
 * an address. Closing the toolbox puts the module bar's last selection back, which may itself show
 * a web application. The host is held weakly and asked anew in each operation. The apps API exists
 * only after an access token has arrived with a context, so code using it checks for null.
 */
#include "shell/toolbox/QXAppDelegateToolbox.h"

#include "shell/QXBaseModuleController.h"
#include "shell/QXCaller.h"
#include "shell/QXRootViewController.h"
#include "shell/toolbox/QXToolboxViewController.h"
#include "shell/webapps/QXAppsAPI.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataManager.h"
#include "accounts/catalog/QXModuleModel.h"
#include "accounts/catalog/QXModulesArrayModel.h"
#include "accounts/catalog/QXPackageModel.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

#include <QScopeGuard>

QXAppDelegateToolbox::QXAppDelegateToolbox(std::weak_ptr<QXAppDelegateToolboxHost> host) : host_(std::move(host)) {}

QXAppDelegateToolbox::~QXAppDelegateToolbox()
{
    // The root screen is given the toolbox too, so it may outlive this object.
    if (toolbox_)
        toolbox_->setDelegate({});
}

void QXAppDelegateToolbox::profileDidReceiveAccessToken(const std::shared_ptr<QXContextMutable>& context)
{
    // The previous API object goes even when no context follows, so the old account's requests are
    // not carried on.
    resetAppsAPI();
    if (!context)
        return;
    appsAPI_ = QXAppsAPI::initWithContext(context);
    appsAPI_->setDelegate(weak_from_this());
    appsAPI_->fetchAuthorizationCookie();
    // A reload that failed earlier left the mark pending; a new token starts afresh.
    if (const auto profile = context->profile(); profile && profile->model())
        profile->model()->setAttributeValueForName(QStringLiteral("NO"), QXAppsAPI::kExtAppsListReloadPendingKey);
    appsAPI_->reloadMyApps();
}

void QXAppDelegateToolbox::resetAppsAPI()
{
    if (appsAPI_) {
        // The delegate is cleared before cancelling, so that the cancellation is not reported back
        // here.
        appsAPI_->setDelegate({});
        appsAPI_->cancelActualRequest();
    }
    appsAPI_.reset();
}

// ---- Toolbox ----

void QXAppDelegateToolbox::showToolbox()
{
    const auto host = host_.lock();
    const auto root = host ? host->rootScreen() : nullptr;
    if (!root)
        return;
    // The toolbox takes over the module it covers. This must come before forgetShownModule, after
    // which currentModule can find that module only through the toolbox.
    toolbox_ = QXToolboxViewController::initWithModuleController(host->shownModule());
    toolbox_->setDelegate(weak_from_this());
    root->showModule(toolbox_);
    host->forgetShownModule();
}

void QXAppDelegateToolbox::launchCorvasi()
{
    const auto host = host_.lock();
    const auto context = host ? host->currentContext() : nullptr;
    const auto rootData = context ? context->rootDataManager() : nullptr;
    const auto modules = rootData ? rootData->modules() : nullptr;
    const auto radio = modules ? modules->moduleForScheme(kRadioScheme) : nullptr;
    if (!radio)
        return;
    // Goes the way of a tap on the radio's toolbox entry, so an application that is not installed
    // leads to the same alerts.
    selectEntry(QXToolboxEntry::fromModule(radio));
}

std::shared_ptr<QXBaseModuleController> QXAppDelegateToolbox::currentModule() const
{
    const auto host = host_.lock();
    std::shared_ptr<QXBaseModuleController> shown = host ? host->shownModule() : nullptr;
    // While the toolbox is up the host has forgotten its module, and the toolbox still has it.
    if (!shown && toolbox_)
        shown = toolbox_->moduleController();
    return shown;
}

QString QXAppDelegateToolbox::shownWebAppURL() const
{
    const auto shown = currentModule();
    const auto parts = shown ? QXAppsAPI::partsOfModuleURL(shown->moduleURL()) : std::nullopt;
    // Part 1 of a web application's module URL is its address. The result is empty when no web
    // application is shown, so selectEntry checks that an entry has an address before comparing;
    // two empty texts would otherwise count as a match.
    return parts && parts->size() >= 2 ? parts->at(1) : QString();
}

void QXAppDelegateToolbox::hideToolbox()
{
    if (toolbox_)
        toolbox_->hideToolbox();
}

void QXAppDelegateToolbox::toolboxViewControllerDidSelectModule(QXToolboxViewController*, const QXToolboxEntry& entry)
{
    selectEntry(entry);
}

void QXAppDelegateToolbox::selectEntry(const QXToolboxEntry& entry)
{
    // A lookup still running for an earlier tap could otherwise open its application after this
    // newer choice.
    if (appsAPI_)
        appsAPI_->cancelActualRequest();
    switch (entry.type) {
    case QXModuleModel::TypeModule: {
        const auto shown = currentModule();
        const auto caller = QXCaller::callerWithScheme(entry.scheme);
        // A bare name such as "qx-contacts" parses as a URL with an empty scheme, so an entry
        // without a scheme must not be compared: it would match.
        if (shown && !entry.scheme.isEmpty() && QUrl(shown->moduleURL()).scheme() == entry.scheme) {
            if (caller)
                caller->index();
            hideToolbox();
            return;
        }
        // Reached only when the module is not the one shown already. An entry that is not
        // installed goes on to the store question, or to the "Już wkrótce" alert when its package
        // has no store identifier.
        if (entry.installed) {
            if (caller)
                caller->restore();
            return;
        }
        const auto package = entry.module ? entry.module->package() : nullptr;
        const QString storeId = package ? package->appstoreID().toString() : QString();
        if (!storeId.isEmpty()) {
            // Kept until the alert is answered; alertViewClickedButtonAtIndex takes it from here.
            appStoreLink_ = appStoreTemplate_.arg(storeId);
            auto* alert = new ui::AlertView(
                QString(),
                fnd::localizedString(QStringLiteral("Aplikacja %@ nie jest zainstalowana na Twoim telefonie. Czy chesz ją pobrać?"))
                    .replace(QStringLiteral("%@"), entry.name),
                weak_from_this(), fnd::localizedString(QStringLiteral("Później")),
                {fnd::localizedString(QStringLiteral("Pobierz"))});
            alert->setTag(kAppNotInstalledAlertTag);
            alert->show();
            return;
        }
        auto* alert = new ui::AlertView(fnd::localizedString(QStringLiteral("Już wkrótce")),
                                        fnd::localizedString(QStringLiteral("Funkcjonalność aktualnie nie jest dostępna.")),
                                        {}, fnd::localizedString(QStringLiteral("Wróć")), {});
        alert->show();
        hideToolbox();
        return;
    }
    case QXModuleModel::TypeWebApp:
        // A module URL carries the scheme, address and title but no icon, so restoreLastSelection
        // takes the icon from this field.
        lastSelectedModuleIconURL_ = entry.iconURL;
        if (!entry.contentURL.isEmpty() && shownWebAppURL() == entry.contentURL.toString())
            hideToolbox();
        else
            showWebAppForURLSchemeTitleIconAnimated(entry.contentURL, entry.scheme, entry.name, entry.iconURL, true);
        return;
    case QXModuleModel::TypeLink:
        openOutside(entry.contentURL);
        return;
    case QXModuleModel::TypeWebAppByScheme:
        lastSelectedModuleIconURL_ = entry.iconURL;
        if (!entry.contentURL.isEmpty() && shownWebAppURL() == entry.contentURL.toString())
            hideToolbox();
        else if (appsAPI_)
            appsAPI_->getInfoForAppWithParameters(entry.scheme, QString());
        return;
    default:
        return;
    }
}

void QXAppDelegateToolbox::toolboxViewControllerWillClose(QXToolboxViewController*)
{
    if (const auto host = host_.lock())
        if (const auto root = host->rootScreen())
            root->setNavigationBarVisible(true);
    if (appsAPI_)
        appsAPI_->cancelActualRequest();
}

void QXAppDelegateToolbox::toolboxViewControllerDidClose(QXToolboxViewController* toolbox)
{
    // Only the toolbox held now is removed: a late call from an earlier one, or a null, leaves the
    // current one in place. The selection is put back in each case.
    if (toolbox && toolbox_.get() == toolbox)
        removeToolbox();
    restoreLastSelection();
}

void QXAppDelegateToolbox::removeToolbox()
{
    // Moving empties toolbox_ before the view is taken down, while the local pointer keeps the
    // toolbox alive until its delegate is cleared.
    const auto closing = std::move(toolbox_);
    if (!closing)
        return;
    if (closing->isViewLoaded())
        closing->view()->removeFromSuperview();
    closing->setDelegate({});
}

void QXAppDelegateToolbox::restoreLastSelection()
{
    const auto host = host_.lock();
    const auto root = host ? host->rootScreen() : nullptr;
    if (!root)
        return;
    const QString last = root->lastSelectedURL();
    // Showing a web application normally ends by calling this method again; the raised mark stops
    // that loop. The guard lowers it on both ways out.
    restoring_ = true;
    const auto done = qScopeGuard([this] { restoring_ = false; });
    // The parts are scheme, address and title, in that order. A URL with fewer is not a web
    // application's and goes to the caller of its scheme below.
    if (const auto parts = QXAppsAPI::partsOfModuleURL(last); parts && parts->size() >= 3) {
        showWebAppForURLSchemeTitleIconAnimated(QUrl(parts->at(1)), parts->at(0), parts->at(2), lastSelectedModuleIconURL_,
                                                false);
        return;
    }
    // The module bar keeps bare schemes ("qx-contacts"), which a URL would read as a path.
    if (const auto caller = QXCaller::callerWithScheme(last.section(u':', 0, 0)))
        caller->restore();
}

// ---- Web applications and links ----

void QXAppDelegateToolbox::showWebAppForURLSchemeTitleIconAnimated(const QUrl& url, const QString& scheme,
                                                                   const QString& title, const QUrl& icon, bool animated)
{
    const auto host = host_.lock();
    if (!host)
        return;
    // Web applications run pages of their own: only over a verified connection.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return;
    // An application already shown at this address stays as it is, and only the login screen is
    // dismissed.
    if (const auto shown = host->shownModule(); shown && shownWebAppURL() == url.toString()) {
        host->dismissLoginViewController();
        return;
    }
    removeExtAppController();
    const auto context = host->currentContext();
    // Over a chat the application is one of the chat's own screens: the module the chat was
    // opened from stays beneath it, and the chat's back still leads there.
    if (const auto modal = host->modalModule()) {
        // The chat is both the maker's last argument and the one that shows the screen. Returning
        // here skips the closing steps below, so the toolbox and the module bar's selection stay
        // untouched. A modal module with any other screen on top goes on to the root screen.
        const auto top = modal->topViewController();
        if (const auto chat = std::dynamic_pointer_cast<QXExtAppPresenter>(top)) {
            if (webAppMaker_)
                if (auto app = webAppMaker_(context, url, scheme, title, icon, top)) {
                    extAppWebViewController_ = app;
                    chat->showExtAppViewController(app);
                }
            return;
        }
    }
    host->removeViewControllerAnimated(animated);
    const auto root = host->rootScreen();
    if (webAppMaker_ && root)
        if (auto app = webAppMaker_(context, url, scheme, title, icon, nullptr)) {
            extAppWebViewController_ = app;
            root->presentModalViewControllerAnimated(app, false);
        }
    // Putting the module bar's selection back may show this web application again: the
    // closing steps run once.
    if (restoring_)
        return;
    // The local copy keeps the toolbox alive through the closing steps, which empty toolbox_.
    const auto toolbox = toolbox_;
    if (toolbox)
        toolbox->hideToolbox();
    // Both calls also run without a toolbox and then get null: the module bar is made visible, a
    // running lookup is cancelled and the last selection is put back.
    toolboxViewControllerWillClose(toolbox.get());
    toolboxViewControllerDidClose(toolbox.get());
}

void QXAppDelegateToolbox::removeExtAppController()
{
    const auto app = extAppWebViewController();
    // Acts only while the web application still exists and has a screen presented over it.
    if (app && app->presentedViewController())
        app->dismissModalViewControllerAnimated(false);
}

bool QXAppDelegateToolbox::openURLStringInApp(const QString& text)
{
    // The marker is looked for without regard to case. Text that has it is never opened outside:
    // it is either looked up or refused with false.
    if (text.toLower().contains(QXAppsAPI::webAppMarker().toLower())) {
        const QVariantMap parts = QXAppsAPI::partsOfAppURL(text);
        if (!appsAPI_)
            return false;
        // Asked first: a request it replaces takes its own spinner away.
        appsAPI_->getInfoForAppWithParameters(parts.value(QStringLiteral("appName")).toString(),
                                              parts.value(QStringLiteral("appParams")).toString());
        // An action of 0 after the call counts as no request under way: the text is reported as
        // not handled and no spinner is put up, since no answer would take it down.
        if (appsAPI_->appsAPIAction() == 0)
            return false;
        if (const auto host = host_.lock()) {
            host->showSpinnerViewWithTextInFullScreen(QString(), false);
            // Remembers that the spinner was put up here, so that appInfoRequestDidEnd hides no
            // spinner shown by others.
            spinnerShown_ = true;
        }
        return true;
    }
    const QUrl url(text);
    return url.isValid() && !text.isEmpty() && openOutside(url);
}

void QXAppDelegateToolbox::appInfoRequestDidEnd(const QString&)
{
    // The tapped icon waited for this answer, whatever it is.
    if (toolbox_)
        toolbox_->endWaitingForWebApp();
    if (spinnerShown_)
        if (const auto host = host_.lock())
            host->hideSpinnerView();
    spinnerShown_ = false;
}

void QXAppDelegateToolbox::appInfoReceivedSuccessfullyForAppRequest(const QVariantMap& answer, const QString& appRequest)
{
    // The waiting icon and the spinner go first, before either the application or the alert
    // appears.
    appInfoRequestDidEnd(appRequest);
    appInfo_ = answer.value(QStringLiteral("result")).toMap().value(QStringLiteral("app")).toMap();
    const QString address = appInfo_.value(QStringLiteral("url")).toString();
    // Spaces are escaped before parsing: "my app" becomes "my%20app".
    const QUrl url(QString(address).replace(u' ', QStringLiteral("%20")));
    // The show method makes the same test but returns silently; testing here as well lets the user
    // see an alert.
    if (!address.isEmpty() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()) {
        showWebAppForURLSchemeTitleIconAnimated(url, appRequest, appInfo_.value(QStringLiteral("title")).toString(),
                                                QUrl(appInfo_.value(QStringLiteral("icon")).toString()), true);
        return;
    }
    (new ui::AlertView(QString(), fnd::localizedString(QStringLiteral("Adres jest nieprawidłowy.")), {},
                       fnd::localizedString(QStringLiteral("OK")), {}))
        ->show();
}

bool QXAppDelegateToolbox::openOutside(const QUrl& url)
{
    // The application's opener lets only web pages and mail through.
    return ui::Application::allowedURLSchemes().contains(url.scheme().toLower())
        && ui::Application::sharedApplication().openURL(url);
}

// ---- Full-screen ad ----

void QXAppDelegateToolbox::showBigAd(const std::shared_ptr<void>& bigAd)
{
    const auto host = host_.lock();
    const auto screen = bigAdMaker_ && host ? bigAdMaker_(bigAd) : nullptr;
    if (!screen)
        return;
    // The ad goes on the frontmost screen known here: what the modal module presents, else that
    // module, else what the shown module presents, else the root screen.
    std::shared_ptr<ui::ViewController> presenting;
    if (const auto modal = host->modalModule())
        presenting = modal->presentedViewController() ? modal->presentedViewController() : modal;
    else if (const auto shown = host->shownModule(); shown && shown->presentedViewController())
        presenting = shown->presentedViewController();
    else
        presenting = host->rootScreen();
    // Never over an alert: the ad is dropped.
    if (!presenting || !ui::AlertView::visibleAlertViews().empty())
        return;
    presenting->presentModalViewControllerAnimated(screen, true);
}

void QXAppDelegateToolbox::bigAdPrelandingViewControllerShouldDismiss(ui::ViewController* adScreen)
{
    // The ad may have been presented on any of the screens showBigAd chooses from, so its own
    // presenter is asked to close it.
    if (adScreen && adScreen->presentingViewController())
        adScreen->presentingViewController()->dismissModalViewControllerAnimated(true);
}

void QXAppDelegateToolbox::bigAdPrelandingViewControllerDidOpenAd(ui::ViewController* adScreen)
{
    if (adScreen && adScreen->presentingViewController())
        adScreen->presentingViewController()->dismissModalViewControllerAnimated(false);
}

void QXAppDelegateToolbox::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    if (alert->tag() != kAppNotInstalledAlertTag)
        return;
    // The link is taken out whichever button was pressed, so it cannot serve a later alert. Index
    // 1 is "Pobierz"; "Później" only drops the link.
    const QString link = std::exchange(appStoreLink_, QString());
    if (index == 1)
        openOutside(QUrl(link));
}
