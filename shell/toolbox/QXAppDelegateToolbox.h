#pragma once

#include "shell/toolbox/QXAppDelegateToolboxHost.h"
#include "shell/toolbox/QXToolboxEntry.h"
#include "shell/toolbox/QXToolboxViewControllerDelegate.h"
#include "shell/webapps/QXAppsAPIDelegate.h"

#include "platform/ui/AlertView.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QXAppsAPI;
class QXToolboxViewController;

// The application delegate's part in the toolbox: opening it, what a chosen entry opens (a
// module, an outside application or its store page, a web application, a link), putting the
// module bar's selection back when it closes, web applications shown for other parts and
// links opened inside, and the full-screen ad. Held by the application delegate, which answers
// the host's questions; main thread only.
class QXAppDelegateToolbox : public QXToolboxViewControllerDelegate,
                             public QXAppsAPIDelegate,
                             public ui::AlertViewDelegate,
                             public std::enable_shared_from_this<QXAppDelegateToolbox> {
public:
    static constexpr int kAppNotInstalledAlertTag = 13;
    static inline const QString kRadioScheme = QStringLiteral("qxcorvasi-radio");

    // Makes the web-app screen: context, URL, scheme, title, icon URL, the chat screen that
    // shows it (none over the root screen).
    using WebAppMaker = std::function<std::shared_ptr<ui::ViewController>(
        const std::shared_ptr<QXContextMutable>&, const QUrl& url, const QString& scheme, const QString& title,
        const QUrl& icon, const std::shared_ptr<ui::ViewController>& chatScreen)>;
    // The full-screen ad's screen for an ad, none when the ad has nothing for the present
    // orientation (the ads subsystem's maker).
    using BigAdScreenMaker = std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<void>& bigAd)>;

    explicit QXAppDelegateToolbox(std::weak_ptr<QXAppDelegateToolboxHost> host);
    ~QXAppDelegateToolbox() override;

    void setWebAppMaker(WebAppMaker maker) { webAppMaker_ = std::move(maker); }
    void setBigAdScreenMaker(BigAdScreenMaker maker) { bigAdMaker_ = std::move(maker); }
    // The store page of an outside application: "%1" is its store identifier (a setting).
    void setAppStoreLinkTemplate(QString linkTemplate) { appStoreTemplate_ = std::move(linkTemplate); }

    // The profile's access token arrived: a new web-apps client for the context, its
    // authorisation cookie fetched on a worker, and the list reloaded.
    void profileDidReceiveAccessToken(const std::shared_ptr<QXContextMutable>& context);
    // The profile signed out: no client.
    void resetAppsAPI();
    const std::shared_ptr<QXAppsAPI>& appsAPI() const { return appsAPI_; }

    // ---- Toolbox ----
    void showToolbox();
    void launchCorvasi();
    const std::shared_ptr<QXToolboxViewController>& toolboxViewController() const { return toolbox_; }
    void toolboxViewControllerDidSelectModule(QXToolboxViewController* toolbox, const QXToolboxEntry& entry) override;
    void toolboxViewControllerWillClose(QXToolboxViewController* toolbox) override;
    void toolboxViewControllerDidClose(QXToolboxViewController* toolbox) override;
    // The entry as if chosen in the toolbox (without one open, for the radio).
    void selectEntry(const QXToolboxEntry& entry);
    // The toolbox's view leaves the screen and the toolbox is released at once, without its
    // closing steps (the delegate puts another module in its place).
    void removeToolbox();

    // ---- Web applications and links ----
    void showWebAppForURLSchemeTitleIconAnimated(const QUrl& url, const QString& scheme, const QString& title,
                                                 const QUrl& icon, bool animated);
    void showWebAppForURLAnimated(const QUrl& url, bool animated) { showWebAppForURLSchemeTitleIconAnimated(url, {}, {}, {}, animated); }
    void removeExtAppController();
    // The web application shown, while its presenter holds it: a closed one goes with its page.
    std::shared_ptr<ui::ViewController> extAppWebViewController() const { return extAppWebViewController_.lock(); }
    bool openURLInApp(const QUrl& url) { return openURLStringInApp(url.toString()); }
    // True when the link went somewhere: a web app's information was asked for, or the system
    // opened it.
    bool openURLStringInApp(const QString& text);
    void appInfoReceivedSuccessfullyForAppRequest(const QVariantMap& answer, const QString& appRequest) override;
    void appInfoRequestDidEnd(const QString& appRequest) override;
    const QVariantMap& appInfo() const { return appInfo_; }
    const QString& appStoreLink() const { return appStoreLink_; }
    const QUrl& lastSelectedModuleIconURL() const { return lastSelectedModuleIconURL_; }

    // ---- Full-screen ad ----
    void showBigAd(const std::shared_ptr<void>& bigAd);
    void bigAdPrelandingViewControllerShouldDismiss(ui::ViewController* adScreen);
    void bigAdPrelandingViewControllerDidOpenAd(ui::ViewController* adScreen);

    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;

private:
    // The module the user sees, else the one the open toolbox was raised over.
    std::shared_ptr<QXBaseModuleController> currentModule() const;
    // The shown module's web-app URL when it is a web application.
    QString shownWebAppURL() const;
    void hideToolbox();
    void restoreLastSelection();
    // Only web pages reach the desktop. True when the system opened it.
    static bool openOutside(const QUrl& url);

    std::weak_ptr<QXAppDelegateToolboxHost> host_;
    WebAppMaker webAppMaker_;
    BigAdScreenMaker bigAdMaker_;
    QString appStoreTemplate_ = QStringLiteral("https://apps.qx.pl/app/id%1");
    std::shared_ptr<QXAppsAPI> appsAPI_;
    std::shared_ptr<QXToolboxViewController> toolbox_;
    std::weak_ptr<ui::ViewController> extAppWebViewController_;
    QVariantMap appInfo_;
    QString appStoreLink_;
    QUrl lastSelectedModuleIconURL_;
    bool spinnerShown_ = false;
    bool restoring_ = false;
};
