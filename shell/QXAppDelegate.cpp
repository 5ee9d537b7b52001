/*
 * Starts the application and holds what its parts share: the configuration manager, the stores,
 * the current profile's context, the theme, the spinner window, the alerts and the root screen.
 * Launch builds these in order of need, with the stores before the profile manager and the context
 * before the root screen made from it. Later, setContext() moves the sign-in observation, the root
 * screen and the avatar manager over to a new context together. When the current profile loses its
 * authorization, the login screen comes up. Observers hold the delegate weakly, so a shared_ptr
 * must own it before launch.
 */
#include "shell/QXAppDelegate.h"

#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXNotificationRecords.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataManager.h"
#include "accounts/login/QXLoginViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WriteRetry.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/QXAppDelegateNeighbours.h"
#include "shell/QXModuleController.h"
#include "shell/QXRootViewController.h"

namespace {

fnd::UserDefaults& defaults()
{
    return *fnd::UserDefaults::standardUserDefaults();
}

} // namespace

// neighbours_ starts with a default object because neighbours() dereferences it without a check.
// Whatever needs shared_from_this() waits for launch, as no shared_ptr owns the delegate yet while
// it is being constructed.
QXAppDelegate::QXAppDelegate(Settings settings)
    : settings_(std::move(settings))
    , version_(QXAppVersion::fromBundleVersion(settings_.bundleVersion))
    , neighbours_(std::make_shared<QXAppDelegateNeighbours>())
    , exit_([](int status) { std::exit(status); })
{
}

QXAppDelegate::~QXAppDelegate()
{
    // The context is shared and can outlive the delegate, so the entry under this key is taken out
    // of it here.
    if (context_)
        context_->fromContextsForModulesRemoveObjectForKey(QXModuleController::kQXModuleStayedAlive);
    authorizedObservation_ = {};
    // An id of 0 means that no worker is scheduled and there is nothing to cancel.
    if (backgroundWorkerTask_)
        fnd::Clock::shared()->cancel(backgroundWorkerTask_);
}

std::shared_ptr<QXAppDelegate> QXAppDelegate::sharedAppDelegate()
{
    // The result is also null when the delegate has been destroyed or is of another type, so
    // callers must check it.
    return std::dynamic_pointer_cast<QXAppDelegate>(ui::Application::sharedApplication().delegate().lock());
}

void QXAppDelegate::setNeighbours(std::shared_ptr<QXAppDelegateNeighbours> neighbours)
{
    // Null puts default neighbours back, which keeps the pointer valid for neighbours().
    neighbours_ = neighbours ? std::move(neighbours) : std::make_shared<QXAppDelegateNeighbours>();
}

void QXAppDelegate::scheduleAfter(double seconds, std::function<void()> task)
{
    // The clock keeps only a weak hold on lifetime_. That member is declared last and so destroyed
    // first, after which lock() fails and the task is skipped, so a task may use the delegate
    // without a check of its own. Other objects a task captures are not covered by this.
    std::weak_ptr<int> alive = lifetime_;
    fnd::Clock::shared()->schedule(fnd::seconds(seconds), [alive, task = std::move(task)] {
        if (alive.lock())
            task();
    });
}

// ---- Start-up ----

bool QXAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application* application, const QVariantMap& options)
{
    qCInfo(lcQX).noquote() << QStringLiteral("Version.revision: %1").arg(appVersionDotRevision());
    qCInfo(lcQX).noquote() << QStringLiteral(" ");
    // Theme 1 is for night mode and theme 0 for the rest. It is chosen before the root screen is
    // built further down.
    themeManager()->setActiveTheme(QXPreferences::sharedPreferences()->isNightModeEnabled() ? 1 : 0);
    QXPreferences::sharedPreferences()->setDelegate(std::static_pointer_cast<QXPreferencesDelegate>(shared_from_this()));
    QXContextMutable::setApplication(std::static_pointer_cast<QXContextApplication>(shared_from_this()));

    // A manager handed in through setConfiguratorManager() before launch is kept.
    if (!configuratorManger_)
        configuratorManger_ = std::make_shared<QXConfiguratorManager>();
    configuratorManger_->setDelegate(std::static_pointer_cast<QXConfiguratorManagerDelegate>(shared_from_this()));
    // The result is dropped, as the call is made for its effect. The delegate is set first so that
    // it is in place for whatever the manager reports.
    configuratorManger_->currentConfigurator();

    std::weak_ptr<QXAppDelegate> weak = shared_from_this();
    // Whichever write finds that nothing can be kept, the user hears of it once; and of what
    // can never be written after all.
    const auto tell = [weak](const QString& notification, const QString& title, const QString& message) {
        // Title and message are captured by value because the observer runs long after the
        // arguments are gone. The registration has to be stored in a member, since the observer
        // lasts only as long as it does.
        return fnd::ObserverRegistration(
            fnd::NotificationCenter::defaultCenter(),
            fnd::NotificationCenter::defaultCenter().addObserver(notification, nullptr, [weak, title, message](const fnd::Notification&) {
                if (auto self = weak.lock())
                    self->showAlert(title, fnd::localizedString(message), QStringLiteral("OK"), {}, 0, false);
            }));
    };
    keptDataObservation_ = tell(fnd::KeptDataNotWrittenNotification, kKeptDataNotWrittenTitle, kKeptDataNotWrittenMessage);
    keptDataLostObservation_ = tell(fnd::KeptDataNotKeptNotification, kKeptDataNotKeptTitle, kKeptDataNotKeptMessage);

    // On a first run the change notice is marked as already displayed, as a new user has no
    // earlier behaviour to compare with. Later runs leave that flag alone. This must come before
    // showPushChangeNotice(), which reads it.
    if (QXRootDataManager::isApplicationRunningForFirstTime()) {
        defaults().setBoolForKey(false, kQXPushNotificationsQuestionDisplayed);
        defaults().setBoolForKey(true, kQXPushNotificationsInfoDisplayed);
    } else {
        defaults().setBoolForKey(true, kQXPushNotificationsQuestionDisplayed);
    }
    showPushChangeNotice();
    recordVersionHistory();

    // The order matters from here: the profile manager is built on the stores, and
    // contextWithActiveProfile() needs the profile manager, the context manager and the
    // configuration manager to exist already.
    rootDataManager_ = std::make_shared<QXRootDataManager>();
    // Naming the manager as the sender limits this observer to the saves of this one store.
    rootDataWillSaveObservation_ = fnd::ObserverRegistration(
        fnd::NotificationCenter::defaultCenter(),
        fnd::NotificationCenter::defaultCenter().addObserver(QXRootDataManagerWillSaveNotification, rootDataManager_.get(),
                                                             [weak](const fnd::Notification& notification) {
                                                                 if (auto self = weak.lock())
                                                                     self->rootDataWillSave(notification);
                                                             }));
    profileManager_ = QXProfileManager::initWithRootDataManager(rootDataManager_);
    contextManager_ = QXContextManager::init();
    // The root screen does not exist yet, so setContext() skips it; it receives the context when
    // it is made below.
    setContext(contextWithActiveProfile());

    if (window_)
        window_->makeKeyAndVisible();
    alertAboutVersionWasDisplayed_ = false;
    backgroundTaskPending_ = false;
    checkVersions();

    rootViewController_ = makeRootViewController(context_);
    if (window_)
        window_->setRootViewController(rootViewController_);

    // Cookies from an earlier run are dropped before the steps below can open a module or a link.
    if (auto cookies = net::CookieStore::sharedHTTPCookieStorage())
        cookies->deleteAllCookies();

    // A launch link is tried first, then a push payload, and the default module opens only if
    // neither was handled. A handled entry ends the launch at once, so the steps after it do not
    // run.
    const QUrl launchURL = options.value(ui::ApplicationLaunchOptionsURLKey).toUrl();
    if (launchURL.isValid() && !launchURL.isEmpty() && applicationHandleOpenURL(application, launchURL))
        return false;
    const QVariantMap payload = options.value(ui::ApplicationLaunchOptionsRemoteNotificationKey).toMap();
    if (!payload.isEmpty() && handleRemoteNotification(payload))
        return false;
    showModuleForDefaultURL();
    // Whatever the default module is, a client nobody is signed in to starts at the login screen.
    if (const auto profile = currentProfile(); profile && !profile->isAuthorized())
        showLoginViewAnimated(false);
    if (window_)
        window_->setBackgroundColor(ui::Color::blackColor());
    // The result is false on every path, so it does not tell whether a link or payload was
    // handled.
    return false;
}

void QXAppDelegate::showPushChangeNotice()
{
    // With push turned off the flag stays unset, so the notice can still appear on a later launch
    // once push is on.
    if (defaults().boolForKey(kQXPushNotificationsInfoDisplayed) || !defaults().boolForKey(kQXPushNotificationsEnabled))
        return;
    showAlert(QString(),
              fnd::localizedString(QStringLiteral(
                  "Dla Twojej wygody zmieniliśmy sposób działania powiadomień Push. Teraz będziesz je dostawać wyłącznie w "
                  "przypadku nieodebranych wiadomości.")),
              fnd::localizedString(QStringLiteral("OK")), {}, 0, false);
    // Setting the flag here is what limits the notice to one showing.
    defaults().setBoolForKey(true, kQXPushNotificationsInfoDisplayed);
}

void QXAppDelegate::recordVersionHistory()
{
    const QString current = appVersionDotRevision();
    const QVariant stored = defaults().objectForKey(kQXVersionDotRevisionHistory);
    // A missing history is told apart from an empty one, which takes the other branch. The list
    // keeps each version once, in order of first launch: with [A] stored, launching B gives [A, B]
    // and marks the quit as intentional, and going back to A changes nothing.
    if (!stored.isValid()) {
        defaults().setObjectForKey(QStringList{current}, kQXVersionDotRevisionHistory);
        setIntentionalAppQuit(true);
    } else {
        QStringList history = defaults().stringArrayForKey(kQXVersionDotRevisionHistory);
        if (!history.contains(current)) {
            history << current;
            defaults().setObjectForKey(history, kQXVersionDotRevisionHistory);
            setIntentionalAppQuit(true);
        }
    }
    defaults().synchronize();
}

void QXAppDelegate::setIntentionalAppQuit(bool quit)
{
    // The flag is synchronized at once instead of waiting for a later write, as the process may
    // end soon after.
    defaults().setBoolForKey(quit, kQXIntentionalAppQuit);
    defaults().synchronize();
}

// ---- Contexts ----

std::shared_ptr<QXContext> QXAppDelegate::context()
{
    return context_;
}

std::shared_ptr<QXProfile> QXAppDelegate::currentProfile() const
{
    // Null when there is no context or the context has no profile, so callers check the result.
    return context_ ? context_->profile() : nullptr;
}

void QXAppDelegate::setContext(const std::shared_ptr<QXContextMutable>& context)
{
    // Setting the same context again is a no-op, which spares the root screen and the avatar
    // manager a needless reset.
    if (context == context_)
        return;
    // The old observation ends before the context changes. Otherwise a change in the former
    // profile would reach authorizationChanged(), which looks only at the current one.
    authorizedObservation_ = {};
    context_ = context;
    observeAuthorization();
    if (rootViewController_)
        rootSetContext(context_);
    // A null context is passed to the root screen but not to the avatar manager.
    if (const auto avatars = avatarManager(); avatars && context_)
        avatars->setContext(context_);
}

void QXAppDelegate::observeAuthorization()
{
    const auto profile = currentProfile();
    // With nothing to observe, the observation stays empty, as setContext() left it.
    if (!profile || !profile->model())
        return;
    // shared_from_this() throws if no shared_ptr owns the delegate, so a context with a profile
    // must not be set before then.
    std::weak_ptr<QXAppDelegate> weak = shared_from_this();
    authorizedObservation_ = profile->model()->observe(QStringLiteral("authorized"), {}, [weak](const fnd::KeyValueChange&) {
        if (auto self = weak.lock())
            self->authorizationChanged();
    });
}

void QXAppDelegate::authorizationChanged()
{
    // The state is read afresh from the profile, not from the change. Only a loss of authorization
    // leads to the login screen; becoming authorized does nothing here.
    const auto profile = currentProfile();
    if (profile && !profile->isAuthorized())
        showLoginViewAnimated(true);
}

std::shared_ptr<QXContextMutable> QXAppDelegate::contextWithProfile(const std::shared_ptr<QXProfile>& profile)
{
    // Before launch has made the context manager there is no context to give, so callers must
    // accept null.
    if (!profile || !contextManager_)
        return nullptr;
    auto context = contextManager_->contextWithProfile(profile);
    // A context without a root data manager is taken as new and gets the shared managers. One that
    // has them already is returned untouched, so repeated calls are harmless to it.
    if (context && !context->rootDataManager()) {
        context->setRootDataManager(rootDataManager_);
        context->setConfiguratorManager(configuratorManger_);
    }
    return context;
}

std::shared_ptr<QXContextMutable> QXAppDelegate::contextWithActiveProfile()
{
    return profileManager_ ? contextWithProfile(profileManager_->activeProfile()) : nullptr;
}

void QXAppDelegate::profileInContextDidAuthorize(const std::shared_ptr<QXContextMutable>& context)
{
    // The status code is restored on the profile of the context passed in, which need not be the
    // current one.
    if (context && context->profile())
        context->profile()->restoreStatusCode();
}

// ---- Shared services ----

std::shared_ptr<QXThemeManager> QXAppDelegate::themeManager()
{
    // Made on first use, which lets launch set the theme before anything else is built.
    if (!themeManager_)
        themeManager_ = std::make_shared<QXThemeManager>();
    return themeManager_;
}

std::shared_ptr<QXAvatarManagerInterface> QXAppDelegate::avatarManager() const
{
    return QXAvatarManagerInterface::shared();
}

ui::Image QXAppDelegate::cachedAvatarForUinSize(const QString& uin, const QSizeF& size)
{
    const auto avatars = avatarManager();
    // Without an avatar manager the caller gets an empty image.
    return avatars ? avatars->cachedAvatarForUinSize(uin, size) : ui::Image();
}

void QXAppDelegate::setNetworkActivityIndicatorVisible(bool visible)
{
    // The application's counter never goes below zero: an extra "off" is dropped there.
    ui::Application& application = ui::Application::sharedApplication();
    // Each "on" needs an "off" of its own: after two "on" calls the first "off" leaves the
    // indicator showing, the second hides it and a third is not passed on.
    if (visible || application.isNetworkActivityIndicatorVisible())
        application.setNetworkActivityIndicatorVisible(visible);
}

void QXAppDelegate::showSpinnerViewWithTextInFullScreen(const QString& text, bool fullScreen)
{
    const QRectF bounds = window_ ? window_->bounds() : ui::Screen::mainScreen().bounds();
    // The window and its spinner are made once. Calling again while they are up only changes the
    // frame, corners and text, so one hideSpinnerView() is enough however many times it was shown.
    if (!spinnerViewWindow_) {
        spinnerViewWindow_ = std::make_unique<ui::Window>(bounds);
        spinnerViewWindow_->setWindowLevel(1000);
        spinnerView_ = new QXSpinnerView(QRectF(), text);
        spinnerView_->setShouldRotateOnRotationNotifications(true);
        spinnerViewWindow_->addSubview(spinnerView_);
    }
    const QSizeF size = fullScreen ? bounds.size() : QSizeF(160, 160);
    // The frame is centred by stepping back half its size from the middle. In bounds of 320 by 480
    // the centre is (160, 240), so the 160 by 160 box starts at (80, 160); in full screen the
    // frame equals the bounds.
    spinnerView_->setFrame(QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size));
    spinnerView_->setCornerRadius(fullScreen ? 0 : 15);
    spinnerView_->setText(text);
    spinnerViewWindow_->makeKeyAndVisible();
    spinnerView_->start();
}

void QXAppDelegate::hideSpinnerView()
{
    if (!spinnerViewWindow_)
        return;
    // The spinner is stopped while its window still exists. The raw pointer is cleared along with
    // the window, so that a late progress update finds null and not a destroyed view.
    spinnerView_->end();
    spinnerView_ = nullptr;
    spinnerViewWindow_.reset();
    // Showing the spinner made its window the key one, so that role goes back to the main window.
    if (window_)
        window_->makeKeyWindow();
}

void QXAppDelegate::updateChatsCleanUpProgressBarTo(double fraction)
{
    // Progress that arrives while no spinner is up is dropped.
    if (spinnerView_)
        spinnerView_->setProgress(float(fraction));
}

void QXAppDelegate::setApplicationIconBadgeNumber(ui::Application* application)
{
    if (!application)
        return;
    // With no context, or while the login screen is up, there are no records to count and the
    // badge is set to 0.
    const auto records = context_ && !loginViewController_ ? context_->notificationRecords() : nullptr;
    application->setApplicationIconBadgeNumber(records ? records->countForAppInstalledModules() : 0);
}

ui::AlertView* QXAppDelegate::showAlert(const QString& title, const QString& message, const QString& cancel,
                                        const QStringList& others, int tag, bool withDelegate)
{
    // Without a delegate this stays empty and button presses are not reported here, which suits
    // alerts that only inform.
    std::weak_ptr<ui::AlertViewDelegate> delegate;
    if (withDelegate)
        delegate = std::static_pointer_cast<ui::AlertViewDelegate>(shared_from_this());
    QStringList localized;
    for (const QString& other : others)
        localized << fnd::localizedString(other);
    // The title and the buttons are localized here but the message is shown as given, so callers
    // pass it already localized.
    auto* alert = new ui::AlertView(title.isEmpty() ? QString() : fnd::localizedString(title), message, delegate,
                                    fnd::localizedString(cancel), localized);
    // The tag is set before the alert is shown, so it is in place by the time a button can be
    // pressed.
    alert->setTag(tag);
    alert->show();
    return alert;
}

// ---- Root screen ----

std::shared_ptr<ui::ViewController> QXAppDelegate::makeRootViewController(const std::shared_ptr<QXContextMutable>& context)
{
    return QXRootViewController::initWithContext(context);
}

void QXAppDelegate::rootSetContext(const std::shared_ptr<QXContextMutable>& context)
{
    // The cast gives null when there is no root screen or when an overridden
    // makeRootViewController() supplied a plain one, and the call then does nothing. The three
    // root calls below work the same way.
    if (auto* root = dynamic_cast<QXRootViewController*>(rootViewController_.get()))
        root->setContext(context);
}

// The last argument, animated, is unnamed and ignored here; an override may use it.
void QXAppDelegate::rootShowModuleModally(const std::shared_ptr<QXModuleController>& module, bool modally, bool)
{
    if (auto* root = dynamic_cast<QXRootViewController*>(rootViewController_.get()))
        root->showModuleModally(module, modally);
}

void QXAppDelegate::rootSetMenuButtonDisabled(bool disabled)
{
    if (auto* root = dynamic_cast<QXRootViewController*>(rootViewController_.get()))
        root->setFireFoxButtonDisabled(disabled);
}

void QXAppDelegate::rootStartChosenLogout()
{
    if (auto* root = dynamic_cast<QXRootViewController*>(rootViewController_.get()))
        root->startChosenLogout();
}

void QXAppDelegate::rootPresent(const std::shared_ptr<ui::ViewController>& screen, bool animated)
{
    if (!rootViewController_ || !screen)
        return;
    // A screen already presented keeps its place; the new one goes over the topmost.
    ui::ViewController* top = rootViewController_.get();
    // If the root presents A and A presents B, the loop stops at B and the new screen is presented
    // from there.
    while (top->modalViewController())
        top = top->modalViewController().get();
    top->presentModalViewControllerAnimated(screen, animated);
}

void QXAppDelegate::rootDismiss(bool animated)
{
    // The dismissal is asked of the root screen, not of the topmost one that rootPresent() looks
    // for. With nothing presented, it does nothing.
    if (rootViewController_ && rootViewController_->modalViewController())
        rootViewController_->dismissModalViewControllerAnimated(animated);
}
