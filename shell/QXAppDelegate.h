#pragma once

#include "accounts/QXConfiguratorManagerDelegate.h"
#include "accounts/QXContextApplication.h"
#include "accounts/QXPreferencesDelegate.h"
#include "accounts/QXProfileDelegate.h"
#include "accounts/login/QXLoginViewControllerDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "shell/QXAppDelegateModules.h"
#include "shell/QXAppVersion.h"
#include "shell/QXRootViewControllerAppDelegate.h"
#include "shell/QXWebViewControllerDelegate.h"

#include "QXBundleVersion.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QXAppDelegateNeighbours;
class QXAppDelegateToolbox;
class QXAppDelegateToolboxHostAdapter;
class QXAppsAPI;
class QXAvatarManagerInterface;
class QXBaseModuleController;
class QXBridgeCall;
class QXConfiguratorManager;
class QXContextManager;
class QXContextMutable;
class QXLoginViewController;
class QXModuleController;
class QXProfile;
class QXProfileManager;
class QXRootDataManager;
class QXRootViewController;
class QXSpinnerView;

namespace net {
class HttpConnection;
} // namespace net

namespace ui {
class AlertView;
class ViewController;
class Window;
} // namespace ui

// User-defaults keys of the application delegate.
inline const QString kQXPushNotificationsQuestionDisplayed = QStringLiteral("QXPushNotificationsQuestionDisplayed");
inline const QString kQXPushNotificationsInfoDisplayed = QStringLiteral("QXPushNotificationsInfoDisplayed");
inline const QString kQXPushNotificationsEnabled = QStringLiteral("QXPushNotificationsEnabled");
inline const QString kQXVersionDotRevisionHistory = QStringLiteral("QXVersionDotRevisionHistory");
inline const QString kQXIntentionalAppQuit = QStringLiteral("intentionalAppQuit");
// Notifications posted by the application delegate (default centre).
inline const QString QXApplicationDidEnterBackgroundNotification = QStringLiteral("QXApplicationDidEnterBackgroundNotification");
inline const QString QXApplicationWillEnterForegroundNotification = QStringLiteral("QXApplicationWillEnterForegroundNotification");
inline const QString kProfileDidLogoutNotification = QStringLiteral("profileDidLogoutNotification");
inline const QString kProfileDidReceiveAccessTokenNotification = QStringLiteral("profileDidReceiveAccessToken");

// What the application's information file holds on the phone, and the device's answers.
struct QXAppDelegateSettings {
    QString bundleVersion = QStringLiteral(QX_BUNDLE_VERSION);
    QString defaultModuleURL = QStringLiteral("qx-contacts:/index");
    QString bundleIdentifier = QStringLiteral("pl.qx.desktop");
    bool multitasking = true;
    // The service's web address ending the game-not-supported message.
    QString serviceWebAddress = QStringLiteral("https://qx.pl");
};

// The application's delegate: starts the application, follows its moves between active,
// inactive, background and termination (keeping the IM connection for a while in the
// background), opens modules by URL (the one door), takes every outside entry ("qx" links,
// push payloads, local notifications), keeps the shared services and the counted network
// indicator, checks the version against the configuration, and answers the profile's events
// with its alerts and account pages. There is one per process; everything runs on the main
// thread.
class QXAppDelegate : public ui::ApplicationDelegate,
                      public QXContextApplication,
                      public QXProfileDelegate,
                      public QXPreferencesDelegate,
                      public QXConfiguratorManagerDelegate,
                      public QXRootViewControllerAppDelegate,
                      public QXAppDelegateModules,
                      public QXLoginViewControllerDelegate,
                      public QXWebViewControllerDelegate,
                      public ui::AlertViewDelegate,
                      public std::enable_shared_from_this<QXAppDelegate> {
public:
    // Alert tags.
    enum AlertTag {
        kTagGameNotSupported = 10,
        kTagMinimalVersion = 11,
        kTagRecommendedVersion = 12,
        kTagOutsideApplication = 13,
        kTagConfiguratorError = 15,
        kTagSetStatusConfirm = 16,
        kTagAccountStateBase = 26214,
    };
    // The set-status link a confirmation alert asks about, kept on the alert (its parameters).
    static constexpr const char* kStatusLinkProperty = "qxStatusLink";
    // The time left in the background at which the kept connection is closed.
    static constexpr double kBackgroundTimeReserve = 10.0;
    static constexpr double kAccountStateReminderInterval = 86400.0;
    // The longest the account pages wait for their session token.
    static constexpr double kSessionTokenTimeout = 15.0;
    // Said once when what the user sends or changes cannot be written to this computer.
    static inline const QString kKeptDataNotWrittenTitle = QStringLiteral("Nie można zapisać danych");
    static inline const QString kKeptDataNotWrittenMessage = QStringLiteral(
        "QX nie może teraz zapisać na tym komputerze tego, co wysyłasz i zmieniasz (zwykle brakuje miejsca na dysku). "
        "Zapisze to sam, gdy tylko zapis znów się uda; jeśli zamkniesz QX wcześniej, te zmiany przepadną.");
    // Said when part of it can never be written after all (the promise above does not hold for it).
    static inline const QString kKeptDataNotKeptTitle = QStringLiteral("Nie zapisano zmian");
    static inline const QString kKeptDataNotKeptMessage = QStringLiteral(
        "QX nie zdoła zapisać na tym komputerze części tego, co wysłałeś lub zmieniłeś, i nie będzie już próbować. "
        "Po zamknięciu QX tych zmian nie będzie.");

    using Settings = QXAppDelegateSettings;

    explicit QXAppDelegate(Settings settings = {});
    ~QXAppDelegate() override;
    QXAppDelegate(const QXAppDelegate&) = delete;
    QXAppDelegate& operator=(const QXAppDelegate&) = delete;

    // The process's delegate (the shared application's), null before one is set.
    static std::shared_ptr<QXAppDelegate> sharedAppDelegate();

    // ---- Set up before launch ----
    void setNeighbours(std::shared_ptr<QXAppDelegateNeighbours> neighbours);
    QXAppDelegateNeighbours& neighbours() const { return *neighbours_; }
    // The configuration manager to use instead of a new one (tests, a configured start).
    void setConfiguratorManager(std::shared_ptr<QXConfiguratorManager> manager) { configuratorManger_ = std::move(manager); }
    // What ends the process on a fatal answer (tests record instead).
    void setExitFunction(std::function<void(int)> exit) { exit_ = std::move(exit); }
    // The account page for a URL: a web screen titled `title` whose back button reads
    // `backTitle`, reporting its cancellation to `delegate` when one is given.
    using AccountPageMaker = std::function<std::shared_ptr<ui::ViewController>(
        const std::shared_ptr<QXContextMutable>&, const QUrl&, const QString& title, const QString& backTitle,
        std::weak_ptr<QXWebViewControllerDelegate> delegate)>;
    void setAccountPageMaker(AccountPageMaker maker) { accountPageMaker_ = std::move(maker); }
    const Settings& settings() const { return settings_; }

    // ---- Start-up and state changes ----
    bool applicationDidFinishLaunchingWithOptions(ui::Application* application, const QVariantMap& options) override;
    void applicationDidBecomeActive(ui::Application* application) override;
    void applicationWillResignActive(ui::Application* application) override;
    void applicationWillEnterForeground(ui::Application* application) override;
    void applicationDidEnterBackground(ui::Application* application) override;
    void applicationWillTerminate(ui::Application* application) override;
    void applicationDidReceiveMemoryWarning(ui::Application* application) override;

    ui::Window* window() const { return window_; }
    void setWindow(ui::Window* window) { window_ = window; }
    bool isApplicationActive() const { return applicationActive_; }
    void setApplicationActive(bool active) { applicationActive_ = active; }
    // Only the background may end the kept connection. On the desktop that is a minimised
    // window, whose time is budgeted; a window that merely lost the focus stays in front of the
    // user, a running messenger, however long it is inactive.
    bool isApplicationInBackground() const;
    bool isBackgroundTaskPending() const { return backgroundTaskPending_; }
    void setBackgroundTaskPending(bool pending) { backgroundTaskPending_ = pending; }
    // The delegate's own background task (kept while minimised and signed in) is running.
    bool holdsBackgroundTask() const { return backgroundTask_ != ui::BackgroundTaskInvalid; }
    void setIntentionalAppQuit(bool quit);
    void finalizeProfileProtocolConnection();
    void reactWithGamesOnBackgroundActive();
    int currentGameInPlay() const { return currentGameInPlay_; }

    // ---- Profiles and contexts ----
    std::shared_ptr<QXContext> context() override;
    const std::shared_ptr<QXContextMutable>& currentContext() const { return context_; }
    void setContext(const std::shared_ptr<QXContextMutable>& context);
    std::shared_ptr<QXContextMutable> contextWithProfile(const std::shared_ptr<QXProfile>& profile) override;
    std::shared_ptr<QXContextMutable> contextWithActiveProfile();
    void profileInContextDidAuthorize(const std::shared_ptr<QXContextMutable>& context);
    const std::shared_ptr<QXRootDataManager>& rootDataManager() const { return rootDataManager_; }
    const std::shared_ptr<QXProfileManager>& profileManager() const { return profileManager_; }
    const std::shared_ptr<QXContextManager>& contextManager() const { return contextManager_; }
    const std::shared_ptr<QXConfiguratorManager>& configuratorManager() const { return configuratorManger_; }

    // ---- Shared services ----
    std::shared_ptr<QXThemeManager> themeManager() override;
    // The application's avatar manager (null until the avatar subsystem registers its maker).
    std::shared_ptr<QXAvatarManagerInterface> avatarManager() const;
    ui::Image cachedAvatarForUinSize(const QString& uin, const QSizeF& size) override;
    void setNetworkActivityIndicatorVisible(bool visible) override;
    void showSpinnerViewWithTextInFullScreen(const QString& text, bool fullScreen);
    void hideSpinnerView();
    void updateChatsCleanUpProgressBarTo(double fraction);
    QXSpinnerView* spinnerView() const { return spinnerView_; }
    void setApplicationIconBadgeNumber(ui::Application* application);

    // ---- Versions ----
    QString appVersionDotRevision() const { return version_.dotRevision(); }
    QString appVersion() const { return version_.version(); }
    QString appRevision() const { return version_.revisionText(); }
    bool checkVersions() override;
    void gameIsNotSupported();
    void showQXInITunesStore();
    void configuratorServerError() override;
    bool alertAboutVersionWasDisplayed() const { return alertAboutVersionWasDisplayed_; }

    // ---- Before a connection ----
    void checkDatabaseStateWithClient(const std::shared_ptr<QXClient>& client) override;
    void registerForPushNotificationsWithClient(const std::shared_ptr<QXClient>& client);
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application*, const QByteArray& token) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application*, const fnd::Error& error) override;
    const QString& deviceToken() const { return deviceToken_; }

    // ---- Outside entries ----
    bool applicationOpenURLSourceApplicationAnnotation(ui::Application* application, const QUrl& url, const QString& source,
                                                       const QVariant& annotation) override;
    bool applicationHandleOpenURL(ui::Application* application, const QUrl& url) override;
    void handleOpenChatUrlWithNumberParameters(qint64 number, const QHash<QString, QString>& parameters);
    void handleAddContactUrlWithParameters(const QHash<QString, QString>& parameters);
    void handleSetStatusUrlWithParameters(const QHash<QString, QString>& parameters);
    // The status code a set_status link's parameters ask for; none for a word the client does not
    // know (such a link is refused, never reported as a change).
    std::optional<qint32> statusCodeOfLink(const QHash<QString, QString>& parameters) const;
    void applicationDidReceiveRemoteNotification(ui::Application*, const QVariantMap& payload) override;
    bool handleRemoteNotification(const QVariantMap& payload);
    void applicationDidReceiveLocalNotification(ui::Application*, std::shared_ptr<ui::LocalNotification> notification) override;

    // ---- Modules ----
    void showModuleForURLAnimated(const QUrl& url, bool animated) override;
    void showModuleForDefaultURL() { showModuleForDefaultURLAnimated(false); }
    void showModuleForDefaultURLAnimated(bool animated);
    void setModuleControllerAnimatedModally(const std::shared_ptr<QXModuleController>& module, bool animated, bool modally);
    void removeViewControllerAnimated(bool animated);
    void removeModalModuleController(const std::shared_ptr<QXModuleController>& module);
    const std::shared_ptr<QXModuleController>& moduleController() const { return moduleController_; }
    const std::shared_ptr<QXModuleController>& modalModuleController() const { return modalModuleController_; }
    void rootDataWillSave(const fnd::Notification& notification);

    // ---- Login screen ----
    void showLoginView() override;
    void showLoginViewAnimated(bool animated);
    void dismissLoginViewController();
    const std::shared_ptr<QXLoginViewController>& loginViewController() const { return loginViewController_; }
    void loginViewControllerDidLoginWithProfile(QXLoginViewController* controller,
                                                const std::shared_ptr<QXProfile>& profile) override;
    void loginViewControllerDidDeleteProfile(QXLoginViewController* controller, const std::shared_ptr<QXProfile>& profile) override;
    // The signed-in profile's context and screens in place of the login screen (with the URL
    // whose opening asked for the login, when one did).
    void takeInSignedInProfile(const QVariant& modalState, const std::shared_ptr<QXProfile>& profile);

    // ---- Root screen ----
    const std::shared_ptr<ui::ViewController>& rootViewController() const { return rootViewController_; }

    // ---- Toolbox, web applications, links inside, the full-screen ad ----
    // What the toolbox, web applications and the full-screen ad do (made on first use; the
    // application gives it the web-app and ad screens' makers).
    const std::shared_ptr<QXAppDelegateToolbox>& toolbox();
    void showToolbox() override;
    void launchCorvasi() override;
    void showWebAppForURLSchemeTitleIconAnimated(const QUrl& url, const QString& scheme, const QString& title,
                                                 const QUrl& icon, bool animated);
    void showWebAppForURLAnimated(const QUrl& url, bool animated);
    void removeExtAppController();
    bool openURLInApp(const QUrl& url);
    bool openURLStringInApp(const QString& text);
    void showBigAd(const std::shared_ptr<void>& bigAd) override;
    // The web-apps client of the signed-in profile (none before its token or after sign-out).
    std::shared_ptr<QXAppsAPI> appsAPI() const;
    // The server asked for a fresh web-apps list of the context.
    void reloadExternalAppsList(const std::shared_ptr<QXContextMutable>& context);
    // The toolbox now holds the shown module.
    void forgetModuleController() { moduleController_.reset(); }

    // ---- Web-page bridge (QXAppDelegate+Bridge.cpp) ----
    // Each call goes its way (checks, questions, requests) as a QXBridgeCall of its own and is
    // answered through it: what the user confirmed for one call never runs another.
    void respondForMessageFromExternalApplicationToWebViewController(const QString& message, const std::optional<QString>& app,
                                                                     const std::shared_ptr<ui::ViewController>& screen);
    // Runs the call's method and answers it (the picker and the notifications service answer
    // a notifyPrompt later).
    void takeActionWithMessageFromExternalApp(const std::shared_ptr<QXBridgeCall>& call);
    // The last call received, and the screen it came from.
    const QVariantMap& extAppJSONRPC() const { return extAppJSONRPC_; }
    // The screen of the last call while it is open: a closed web screen goes with its page.
    std::shared_ptr<ui::ViewController> extAppWebViewController() const { return extAppWebViewController_.lock(); }
    const std::optional<QString>& extAppsClientID() const { return extAppsClientID_; }

    // ---- Profile events ----
    void profileDidLogin(QXProfile& profile) override;
    void profileDidRegister(QXProfile&) override {}
    void profileWillSwitchToUnavailable(QXProfile& profile) override;
    void profileDidSwitchToUnavailable(QXProfile& profile) override;
    void profileWillLogout(QXProfile& profile) override;
    void profileDidLogout(QXProfile& profile) override;
    void profileLogoutFail(QXProfile& profile) override;
    void finishBegunLogout();
    void profileDidReceiveAccessToken(QXProfile& profile) override;
    void profileDidReceiveAccountSettingForKey(const QString& setting, const QString& key) override;
    bool forceNoPN() const override { return forceNoPN_; }
    void setForceNoPN(bool force) override { forceNoPN_ = force; }
    bool isLogoutSuccessfull() const override { return isLogoutSuccessfull_; }
    void setIsLogoutSuccessfull(bool successful) override { isLogoutSuccessfull_ = successful; }
    void setForceChangePreferences(bool force) override { preferencesChangedForced_ = force; }

    // ---- Preferences ----
    void requestPreferencesSync() override;
    void preferencesChanged(const fnd::Notification& notification);

    // ---- Account pages ----
    void startMigration();
    void startEditProfile() override;
    bool removeMigrationController();
    void webViewControllerDidCancel(QXWebViewController* controller) override;
    const std::shared_ptr<ui::ViewController>& migrationViewController() const { return migrationViewController_; }
    int migrationStep() const { return migrationStep_; }
    ui::AlertView* migrationAlertView() const { return migrationAlertView_; }

    // ---- Alerts ----
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;

protected:
    // The root screen's side of the door (the root screen; tests may put a plain screen there).
    virtual std::shared_ptr<ui::ViewController> makeRootViewController(const std::shared_ptr<QXContextMutable>& context);
    virtual void rootSetContext(const std::shared_ptr<QXContextMutable>& context);
    virtual void rootShowModuleModally(const std::shared_ptr<QXModuleController>& module, bool modally, bool animated);
    virtual void rootSetMenuButtonDisabled(bool disabled);
    virtual void rootStartChosenLogout();
    void rootPresent(const std::shared_ptr<ui::ViewController>& screen, bool animated);
    void rootDismiss(bool animated);

private:
    class BackgroundWorker;
    class SessionTokenRequest;

    std::shared_ptr<QXProfile> currentProfile() const;
    bool animatedForOutsideURL() const;
    void observeAuthorization();
    void authorizationChanged();
    void showPushChangeNotice();
    void recordVersionHistory();
    void saveStores();
    void startBackgroundWorker();
    void backgroundWorkerTick();
    void endBackgroundTask();
    void logoutAndShowLoginViewAfterDelay();
    void showUnknownStatusLinkAlert();
    ui::AlertView* showAlert(const QString& title, const QString& message, const QString& cancel,
                             const QStringList& others, int tag, bool withDelegate = true);
    void setStatusFromURL(qint32 code, bool hasDescriptionParameter, const QString& description, bool codeGiven);
    void requestSessionTokenThen(std::function<void(const QString& token)> done);
    // The session token asked for is no longer wanted: its answer calls nothing.
    void cancelSessionTokenRequest();
    void openAccountPage(const QUrl& url, const QString& backTitle, bool withDelegate);
    void openAccountPageWithSessionToken(bool completion);
    void stopObservingPreferences();
    void scheduleAfter(double seconds, std::function<void()> task);

    Settings settings_;
    QXAppVersion version_;
    std::shared_ptr<QXAppDelegateNeighbours> neighbours_;
    std::function<void(int)> exit_;
    AccountPageMaker accountPageMaker_;

    ui::Window* window_ = nullptr;
    std::shared_ptr<ui::ViewController> rootViewController_;
    std::shared_ptr<QXModuleController> moduleController_;
    std::shared_ptr<QXModuleController> modalModuleController_;
    std::shared_ptr<QXLoginViewController> loginViewController_;

    std::shared_ptr<QXRootDataManager> rootDataManager_;
    std::shared_ptr<QXProfileManager> profileManager_;
    std::shared_ptr<QXContextManager> contextManager_;
    std::shared_ptr<QXConfiguratorManager> configuratorManger_;
    std::shared_ptr<QXContextMutable> context_;
    std::shared_ptr<QXThemeManager> themeManager_;
    QXSpinnerView* spinnerView_ = nullptr;
    std::unique_ptr<ui::Window> spinnerViewWindow_;

    bool applicationActive_ = false;
    bool backgroundTaskPending_ = false;
    bool alertAboutVersionWasDisplayed_ = false;
    int currentGameInPlay_ = 0;
    ui::AlertView* migrationAlertView_ = nullptr;
    std::shared_ptr<QXClient> clientThatWillConnect_;
    QString deviceToken_;
    bool forceNoPN_ = false;
    bool isLogoutSuccessfull_ = false;
    // The profile whose begun logout waits for its spinner to be drawn; the end of the
    // application finishes it.
    std::weak_ptr<QXProfile> profileLoggingOut_;
    bool preferencesChangedForced_ = false;
    std::shared_ptr<ui::ViewController> migrationViewController_;
    int migrationStep_ = 0;
    std::shared_ptr<QXAppDelegateToolboxHostAdapter> toolboxHost_;
    std::shared_ptr<QXAppDelegateToolbox> toolbox_;
    QVariantMap extAppJSONRPC_;
    std::weak_ptr<ui::ViewController> extAppWebViewController_;
    std::optional<QString> extAppsClientID_;

    ui::BackgroundTaskIdentifier backgroundTask_ = ui::BackgroundTaskInvalid;
    fnd::Clock::TaskId backgroundWorkerTask_ = 0;
    std::shared_ptr<SessionTokenRequest> sessionTokenRequest_;

    fnd::Observation authorizedObservation_;
    fnd::ObserverRegistration rootDataWillSaveObservation_;
    fnd::ObserverRegistration preferencesObservation_;
    fnd::ObserverRegistration keptDataObservation_;
    fnd::ObserverRegistration keptDataLostObservation_;
    // Guards the delayed tasks: they do nothing once the delegate is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
