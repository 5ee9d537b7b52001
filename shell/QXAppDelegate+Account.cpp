/*
 * Carries the account side of the application delegate: version checks, alerts and their answers,
 * the steps around login and logout, preference syncing and the account web pages. Alerts are
 * raised with a tag, and alertViewClickedButtonAtIndex later picks the reaction by that tag and
 * the button. A logout goes from profileWillLogout through a screen draw to finishBegunLogout;
 * profileDidLogout or profileLogoutFail then clears the pending state. An account state setting
 * leads to an alert, from there to a session token request and on to the account page. Delayed
 * work holds the delegate weakly and does nothing once it is gone.
 */
#include "shell/QXAppDelegate.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "accounts/login/QXLoginViewController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpConnectionDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "protocol/QXClient.h"
#include "shell/QXAppDelegateNeighbours.h"
#include "shell/QXSessionTokenAnswer.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"

#include <QVariant>

#include <utility>

namespace {

// Profile model attribute with the time, in seconds since the epoch, at which the reminder for
// account state 2 was last raised.
const QString kConfirmationInterval = QStringLiteral("confirmationInterval");

} // namespace

// ---- Versions ----

bool QXAppDelegate::checkVersions()
{
    // Without a configurator both limits stay 0, so a missing configuration does not lock the user
    // out.
    const auto configurator = configuratorManger_ ? configuratorManger_->currentConfigurator() : nullptr;
    const qint64 revision = version_.revision;
    const qint64 minimal = configurator ? QXAppVersion::revisionValue(configurator->minimalAppRevision()) : 0;
    const qint64 recommended = configurator ? QXAppVersion::revisionValue(configurator->recommendedAppRevision()) : 0;
    // With a minimum of 100 and a recommendation of 120, revision 90 fails here on each check, 110
    // passes with a piece of advice and 120 passes silently.
    if (revision < minimal) {
        showAlert(QStringLiteral("Aktualizacja"), fnd::localizedString(QStringLiteral("Zainstaluj nowszą wersja aplikacji.")),
                  QStringLiteral("Anuluj"), {QStringLiteral("Pobierz")}, kTagMinimalVersion);
        return false;
    }
    // The flag stops the advice from coming back on later checks; the blocking alert above has no
    // such limit.
    if (revision < recommended && !alertAboutVersionWasDisplayed_) {
        showAlert(QStringLiteral("Aktualizacja"), fnd::localizedString(QStringLiteral("Dostępna jest nowsza wersja aplikacji.")),
                  QStringLiteral("Anuluj"), {QStringLiteral("Pobierz")}, kTagRecommendedVersion);
        alertAboutVersionWasDisplayed_ = true;
    }
    return true;
}

void QXAppDelegate::gameIsNotSupported()
{
    const auto configurator = configuratorManger_ ? configuratorManger_->currentConfigurator() : nullptr;
    const qint64 current = configurator ? QXAppVersion::revisionValue(configurator->currentAppRevision()) : 0;
    const QString ending = QStringLiteral(" %1.").arg(settings_.serviceWebAddress);
    // A download is offered when the configurator names a newer revision than the running one.
    // Otherwise the alert has just its cancel button, and the click handler tells the two apart by
    // the button count.
    if (current > version_.revision) {
        showAlert(QString(),
                  fnd::localizedString(QStringLiteral("Twoja wersja komunikatora nie obsługuje tej gry. Zainstaluj nowszą wersję "
                                                      "aplikacji lub skorzystaj z QX na komputrze lub stronie"))
                      + ending,
                  QStringLiteral("Anuluj"), {QStringLiteral("Pobierz")}, kTagGameNotSupported);
    } else {
        showAlert(QString(),
                  fnd::localizedString(QStringLiteral("Twoja wersja komunikatora nie obsługuje tej gry. Skorzystaj z QX na "
                                                      "komputrze lub stronie"))
                      + ending,
                  QStringLiteral("Anuluj"), {}, kTagGameNotSupported);
    }
}

void QXAppDelegate::showQXInITunesStore()
{
    const auto configurator = configuratorManger_ ? configuratorManger_->currentConfigurator() : nullptr;
    // The store address comes from the configurator, so without one the tap does nothing.
    if (configurator)
        ui::Application::sharedApplication().openURL(QUrl(configurator->appAppStoreURL()));
}

void QXAppDelegate::configuratorServerError()
{
    showAlert(QStringLiteral("Błąd połączenia z serwerem"),
              fnd::localizedString(QStringLiteral("Sprawdź datę w urządzeniu i połączenie z Internetem.")), QStringLiteral("OK"), {},
              kTagConfiguratorError);
}

// ---- Alerts ----

void QXAppDelegate::logoutAndShowLoginViewAfterDelay()
{
    // The logout is asked for now and the login view follows 0.1 s later, outside the alert
    // callback that usually leads here. The login view is shown even when there is no current
    // profile.
    if (const auto profile = currentProfile())
        profile->logout();
    std::weak_ptr<QXAppDelegate> weak = shared_from_this();
    scheduleAfter(0.1, [weak] {
        if (auto self = weak.lock())
            self->showLoginView();
    });
}

void QXAppDelegate::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    // Cleared ahead of the switch because its branches return. While this is set,
    // profileDidReceiveAccountSettingForKey ignores settings, so a leftover value would block them
    // after the alert is gone.
    if (alert == migrationAlertView_)
        migrationAlertView_ = nullptr;
    const bool cancel = index == alert->cancelButtonIndex();
    // The tag is what links an answer to the reason for its alert. A new alert whose buttons
    // matter needs its own tag and a case here, or the default drops the answer.
    switch (alert->tag()) {
    case kTagConfiguratorError:
        // The client goes on with its cached or default configuration.
        return;
    case kTagGameNotSupported:
        // Index 1 is the download button, which exists in the two-button variant alone.
        if (alert->numberOfButtons() >= 2 && index == 1)
            showQXInITunesStore();
        return;
    case kTagMinimalVersion:
        // Refusing a required update ends the session: whatever is not the download button logs
        // out.
        if (index == 1)
            showQXInITunesStore();
        else
            logoutAndShowLoginViewAfterDelay();
        return;
    case kTagRecommendedVersion:
        if (index == 1)
            showQXInITunesStore();
        return;
    case kTagOutsideApplication:
        toolbox()->alertViewClickedButtonAtIndex(alert, index);
        return;
    case kTagSetStatusConfirm: {
        if (cancel)
            return;
        // The link's parameters travel with the alert as a property, so the delegate need not
        // remember them until the user agrees.
        handleSetStatusUrlWithParameters(alert->property(kStatusLinkProperty).value<QHash<QString, QString>>());
        return;
    }
    // Account state alerts are tagged with the base plus the state number. State 0 has no way
    // around it: the user either completes the profile or is logged out.
    case kTagAccountStateBase + 0:
        if (cancel)
            logoutAndShowLoginViewAfterDelay();
        else
            startMigration();
        return;
    case kTagAccountStateBase + 2:
        if (!cancel)
            startEditProfile();
        return;
    case kTagAccountStateBase + 4:
    case kTagAccountStateBase + 8:
        // For state 4 the alert has a cancel button and no other, so answering it makes the
        // profile unavailable.
        if (cancel)
            if (const auto profile = currentProfile())
                profile->setStatusCode(QXProfile::kStatusNotAvail);
        return;
    default:
        return;
    }
}

// ---- Before a connection ----

// Stored chats are never deleted before a connection: the flag is kept where it is written,
// and the push registration follows at once.
void QXAppDelegate::checkDatabaseStateWithClient(const std::shared_ptr<QXClient>& client)
{
    setIntentionalAppQuit(true);
    registerForPushNotificationsWithClient(client);
}

// ---- Profile events ----

void QXAppDelegate::profileDidLogin(QXProfile& profile)
{
    neighbours_->loadGameGraphics();
    // shared_from_this needs a profile that a shared_ptr already owns.
    contextWithProfile(profile.shared_from_this());
}

void QXAppDelegate::profileWillSwitchToUnavailable(QXProfile&)
{
    // Unlike profileWillLogout, this finishes at once, with no spinner and no wait for a draw, and
    // it acts on the current profile, not on the one passed in.
    if (const auto profile = currentProfile())
        profile->finalizeLogout();
}

void QXAppDelegate::stopObservingPreferences()
{
    // Both ways out of a session come through here, so that later preference changes no longer
    // reach preferencesChanged and its upload.
    preferencesObservation_.reset();
}

// A lighter teardown than profileDidLogout: the user's settings, the ads, the toolbox's apps and
// the reminder time are left as they are.
void QXAppDelegate::profileDidSwitchToUnavailable(QXProfile&)
{
    stopObservingPreferences();
    neighbours_->ediscLogout(context_);
    migrationViewController_.reset();
    hideSpinnerView();
}

void QXAppDelegate::profileWillLogout(QXProfile& profile)
{
    showSpinnerViewWithTextInFullScreen(fnd::localizedString(QStringLiteral("Trwa wylogowanie...")), true);
    // A repeated request while one is pending shows the spinner again but queues no second finish.
    // A pending profile that has since been destroyed counts as none.
    if (profileLoggingOut_.lock())
        return;
    profileLoggingOut_ = profile.weak_from_this();
    // Finishing holds the main thread for a while (the record saved, the statuses cleared, the
    // open chats removed from the store, the screens torn down): it starts once the spinner
    // is on screen, so the user sees why the client does not answer. The profile that asked
    // is the one finished, whichever is current by then. Nothing waits for the server: what it
    // can still be told, the client tells it by itself.
    std::weak_ptr<QXAppDelegate> weak = shared_from_this();
    std::weak_ptr<QXProfile> asked = profile.weak_from_this();
    ui::Screen::mainScreen().drawThen([weak, asked] {
        const auto self = weak.lock();
        const auto profile = asked.lock();
        // By the time the draw is done the logout may have ended, which resets profileLoggingOut_,
        // or another profile may be the one logging out. In both cases this late callback must not
        // finish anything.
        if (!self || !profile || self->profileLoggingOut_.lock() != profile)
            return;
        self->finishBegunLogout();
    });
}

void QXAppDelegate::finishBegunLogout()
{
    // The local pointer keeps the profile alive through finalizeLogout. The member is emptied
    // first, so calls made from inside it find no logout pending, and calling this method again
    // does nothing.
    const auto profile = profileLoggingOut_.lock();
    profileLoggingOut_.reset();
    if (profile)
        profile->finalizeLogout();
}

void QXAppDelegate::profileDidLogout(QXProfile& profile)
{
    // However the logout ended, none is under way any more, nor a session token asked for
    // with the ended session's token.
    profileLoggingOut_.reset();
    cancelSessionTokenRequest();
    fnd::NotificationCenter::defaultCenter().post(kProfileDidLogoutNotification);
    stopObservingPreferences();
    // Comes after stopObservingPreferences: a change notification raised by the reset would
    // otherwise reach preferencesChanged, which writes settings to the server.
    QXPreferences::sharedPreferences()->resetSettingsForUser();
    neighbours_->resetAds();
    // The member is tested directly, as a logout can happen with no toolbox present.
    if (toolbox_)
        toolbox_->resetAppsAPI();
    neighbours_->ediscLogout(context_);
    migrationViewController_.reset();
    // An empty value reads back as "never reminded", so the next session's state 2 is not held
    // back by a reminder from this one.
    if (profile.model())
        profile.model()->setAttributeValueForName(QVariant(), kConfirmationInterval);
    hideSpinnerView();
}

void QXAppDelegate::profileLogoutFail(QXProfile&)
{
    // With the pending mark left set, the next attempt would stop in profileWillLogout right after
    // showing the spinner.
    profileLoggingOut_.reset();
    hideSpinnerView();
    showAlert(QStringLiteral("Błąd wylogowania"),
              fnd::localizedString(QStringLiteral("Upewnij się, że jesteś połączony z Internetem, następnie spróbuj ponownie.")),
              QStringLiteral("OK"), {}, 0);
    rootSetMenuButtonDisabled(false);
}

void QXAppDelegate::profileDidReceiveAccessToken(QXProfile&)
{
    std::weak_ptr<QXAppDelegate> weak = shared_from_this();
    // The preference work is handed to the main queue; the calls after this block must not count
    // on it being done.
    fnd::dispatchMain([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->requestPreferencesSync();
        // The registration is kept in a member so that stopObservingPreferences can end it at
        // logout.
        self->preferencesObservation_ = fnd::ObserverRegistration(
            fnd::NotificationCenter::defaultCenter(),
            fnd::NotificationCenter::defaultCenter().addObserver(kQXNotificationPreferencesChanged, nullptr,
                                                                 [weak](const fnd::Notification& notification) {
                                                                     if (auto self = weak.lock())
                                                                         self->preferencesChanged(notification);
                                                                 }));
        // Runs after the observer is registered, so that a change notification coming out of this
        // handling is heard and uploaded. Clearing the flag makes it happen once for each time it
        // is set.
        if (self->preferencesChangedForced_) {
            QXPreferences::sharedPreferences()->handleUserDefaultsDidChangeNotification(nullptr);
            self->preferencesChangedForced_ = false;
        }
    });
    toolbox()->profileDidReceiveAccessToken(context_);
    neighbours_->exportToOnlineArchive(context_);
    reactWithGamesOnBackgroundActive();
    fnd::NotificationCenter::defaultCenter().post(kProfileDidReceiveAccessTokenNotification);
}

void QXAppDelegate::profileDidReceiveAccountSettingForKey(const QString& setting, const QString& key)
{
    // Settings that arrive without a logged-in profile, or while an account alert is unanswered,
    // are dropped and not kept for later.
    const auto profile = currentProfile();
    if (!profile || !profile->isLogged() || migrationAlertView_)
        return;
    // The value is not looked at: receiving this key is enough to fetch the preferences again.
    if (key == QLatin1String("aol_enabled")) {
        requestPreferencesSync();
        return;
    }
    if (key != QLatin1String("state"))
        return;
    bool ok = false;
    const int state = setting.trimmed().toInt(&ok);
    // toInt also returns 0 on failure, so without this check unreadable text would pass for state
    // 0 and ask the user to complete the profile. " 2 " is trimmed and read as 2.
    if (!ok)
        return;
    QString title;
    QString message;
    QString cancel;
    QStringList others;
    // States 0 and 2 are skipped while an account page is held; 4 and 8 are shown regardless. A
    // state added here also needs its case in alertViewClickedButtonAtIndex, which receives it as
    // part of the tag.
    switch (state) {
    case 0:
        if (migrationViewController_)
            return;
        title = QStringLiteral("Witamy w nowym QX");
        message = QStringLiteral("Aby rozpocząć korzystanie z aplikacji należy uzupełnić dane profilu.");
        cancel = QStringLiteral("Anuluj");
        others = {QStringLiteral("OK")};
        break;
    case 2: {
        if (migrationViewController_ || !profile->model())
            return;
        // A stored time that is no number ("NaN") counts as never, as an unreadable one does.
        const double last =
            qxCheckedNumber<double>(profile->model()->attributeValueForName(kConfirmationInterval).toString()).value_or(0);
        // Dividing by 1000.0 keeps the fraction: 1500 ms become 1.5 s, the unit of the stored
        // time.
        const double now = double(fnd::Clock::shared()->now().toMSecsSinceEpoch()) / 1000.0;
        // If the interval were 600 and the stored time 1000, a state received at 1600 would stay
        // silent and one at 1601 would remind. A clock set back behind the stored time also stays
        // silent, as the difference is negative.
        if (now - last <= kAccountStateReminderInterval)
            return;
        // Stored before the alert is shown, so the interval runs from the reminder whatever the
        // answer. "%f" writes 1600.5 as 1600.500000; QString::number with its default six
        // significant digits would round a present-day time far too coarsely.
        profile->model()->setAttributeValueForName(QString::asprintf("%f", now), kConfirmationInterval);
        message = QStringLiteral("Twoje konto nie zostało potwierdzone. Możesz je aktywować przez E-mail lub SMS.");
        cancel = QStringLiteral("Później");
        others = {QStringLiteral("Zmień dane")};
        break;
    }
    case 4:
        message = QStringLiteral("Twoje konto zostało zablokowane.");
        cancel = QStringLiteral("OK");
        break;
    case 8:
        message = QStringLiteral("Twoje konto zostało zamrożone ze względu na brak potwierdzenia.");
        cancel = QStringLiteral("Anuluj");
        others = {QStringLiteral("Zmień dane")};
        break;
    default:
        return;
    }
    showAlert(title, fnd::localizedString(message), cancel, others, kTagAccountStateBase + state);
    const auto visible = ui::AlertView::visibleAlertViews();
    // The alert just raised is taken to be the last visible one. Holding it blocks further
    // settings until it is answered; with no visible alert the member stays null and nothing is
    // blocked.
    migrationAlertView_ = visible.empty() ? nullptr : visible.back();
}

// ---- Preferences ----

void QXAppDelegate::requestPreferencesSync()
{
    // The download half of the sync, with preferencesChanged as the upload half. Without a current
    // profile there is no user to read for.
    if (const auto profile = currentProfile())
        QXPreferences::sharedPreferences()->readSettingsForUserFromServerInContext(profile->qxId(), context_);
}

void QXAppDelegate::preferencesChanged(const fnd::Notification& notification)
{
    const auto preferences = QXPreferences::sharedPreferences();
    if (const auto profile = currentProfile())
        preferences->writeSettingsForUserToServerInContext(profile->qxId(), context_);
    // The upload above happens for each notification, the theme switch just when the night mode
    // key is listed. A notification without the list gives an empty one and leaves the theme
    // alone.
    const QStringList modified = notification.userInfo.value(kQXAppSettingsModifiedSettingsKey).toStringList();
    if (modified.contains(kQXNightModeThemeKey))
        themeManager()->setActiveTheme(preferences->isNightModeEnabled() ? 1 : 0);
}

// ---- Account pages ----

// The session token is asked for without blocking, over https only, and given up after a
// bounded wait; a late answer is dropped.
class QXAppDelegate::SessionTokenRequest : public net::HttpConnectionDelegate {
public:
    // Non-empty while an answer is still owed. Ending the request empties it, which is what limits
    // the callback to one call.
    std::function<void(const QString&)> done;
    std::shared_ptr<net::HttpConnection> connection;
    QByteArray body;
    // 0 means that no timeout is scheduled.
    fnd::Clock::TaskId timeout = 0;

    // The timer and the connection are stopped before the callback runs, so the callback may start
    // a new request. A second finish finds nothing to call.
    void finish(const QString& token)
    {
        if (auto callback = cancel())
            callback(token);
    }
    // Stops the request; what it was to call is handed back (empty once finished).
    std::function<void(const QString&)> cancel()
    {
        // Emptied before the connection is cancelled, so that an event set off by the cancelling
        // cannot run the callback.
        auto callback = std::exchange(done, nullptr);
        if (timeout)
            fnd::Clock::shared()->cancel(timeout);
        timeout = 0;
        if (connection)
            connection->cancel();
        return callback;
    }
    void connectionDidReceiveData(net::HttpConnection&, const QByteArray& chunk) override
    {
        // The size is tested before the append: at 65,535 bytes a chunk is still added whole, at
        // 65,536 it is dropped. The body can thus pass 64 KiB by less than one chunk.
        if (body.size() < 64 * 1024)
            body += chunk;
    }
    void connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse& response) override
    {
        status = response.statusCode();
    }
    void connectionDidFinishLoading(net::HttpConnection&) override
    {
        // Integer division accepts 200 to 299, for example 204 / 100 = 2. With another status, or
        // with 0 because no response came, the body is not read and the token is empty.
        finish(status / 100 == 2 ? QXSessionTokenAnswer::tokenFromAnswer(body) : QString());
    }
    void connectionDidFailWithError(net::HttpConnection&, const fnd::Error&) override { finish(QString()); }

private:
    int status = 0;
};

void QXAppDelegate::cancelSessionTokenRequest()
{
    // The callback that cancel() hands back is dropped on purpose of this call: whoever asked for
    // the token hears nothing, unlike with finish().
    if (const auto request = std::exchange(sessionTokenRequest_, nullptr))
        request->cancel();
}

// Calls done with the token, or with an empty string when the request cannot be made, fails, is
// refused or times out. One request is held at a time; a new one silently drops the one before.
void QXAppDelegate::requestSessionTokenThen(std::function<void(const QString& token)> done)
{
    const auto profile = currentProfile();
    const auto configurator = context_ ? context_->configurator() : nullptr;
    // A missing configurator or profile gives an empty address, whose scheme is not https, so the
    // check below catches it.
    const QUrl url(configurator && profile ? configurator->authcenterSessionTokenURLWithUser(profile->qxId()) : QString());
    cancelSessionTokenRequest();
    if (url.scheme() != QLatin1String("https") || !profile || profile->accessToken().isEmpty()) {
        // Even this early failure is reported through the main queue, so the caller has one way of
        // getting its answer.
        fnd::dispatchMain([done = std::move(done)] { done(QString()); });
        return;
    }
    auto request = std::make_shared<SessionTokenRequest>();
    request->done = std::move(done);
    // The member keeps the request alive, since the timeout below holds it weakly. It stays set
    // after the request ends, until the next request or a logout replaces or clears it.
    sessionTokenRequest_ = request;
    net::HttpRequest http = qxPostRequestWithURL(url);
    // The same limit goes to the connection and to the clock task below. Whichever ends the
    // request first empties done, so the other has no effect.
    http.setTimeoutInterval(kSessionTokenTimeout);
    http.setValueForHTTPHeaderField(QStringLiteral("IMToken %1").arg(profile->accessToken()), QStringLiteral("Authorization"));
    std::weak_ptr<SessionTokenRequest> weak = request;
    request->timeout = fnd::Clock::shared()->schedule(fnd::seconds(kSessionTokenTimeout), [weak] {
        if (auto pending = weak.lock()) {
            // This task has already fired, so its id is cleared before finish() would try to
            // cancel it.
            pending->timeout = 0;
            pending->finish(QString());
        }
    });
    // Created last, when the callback and the timeout are in place for the events it delivers.
    request->connection = net::HttpConnection::connectionWithRequestDelegate(http, request);
}

void QXAppDelegate::openAccountPage(const QUrl& url, const QString& backTitle, bool withDelegate)
{
    if (!accountPageMaker_ || !rootViewController_)
        return;
    // An empty delegate leaves the page with nobody to report to. The completion page gets this
    // object, because cancelling that page has to log the user out through
    // webViewControllerDidCancel.
    std::weak_ptr<QXWebViewControllerDelegate> delegate;
    if (withDelegate)
        delegate = std::static_pointer_cast<QXWebViewControllerDelegate>(shared_from_this());
    migrationViewController_ = accountPageMaker_(context_, url, fnd::localizedString(QStringLiteral("Mój profil")),
                                                 fnd::localizedString(backTitle), delegate);
    // The maker may return null. Nothing is presented then, and the null member tells the other
    // methods that no page is open.
    if (migrationViewController_)
        rootPresent(migrationViewController_, true);
}

// Both account pages are opened with a fresh session token; the completion page cannot do
// without one (the profile is logged out), the edit page opens without.
void QXAppDelegate::openAccountPageWithSessionToken(bool completion)
{
    std::weak_ptr<QXAppDelegate> weak = shared_from_this();
    requestSessionTokenThen([weak, completion](const QString& token) {
        auto self = weak.lock();
        if (!self)
            return;
        // Profile and configurator are looked up again, as the session may have changed while the
        // token was on its way.
        const auto profile = self->currentProfile();
        const auto configurator = self->context_ ? self->context_->configurator() : nullptr;
        if (!profile || !configurator || (completion && token.isEmpty())) {
            // A completion that cannot go on ends at the login screen, while an edit is given up
            // quietly.
            if (completion)
                self->logoutAndShowLoginViewAfterDelay();
            return;
        }
        const QString url = completion ? configurator->migrationURLWithTokenAndUser(token, profile->qxId())
                                       : configurator->editProfileURLWithTokenAndUser(token, profile->qxId());
        self->openAccountPage(QUrl(url), completion ? QStringLiteral("Anuluj") : QStringLiteral("Zamknij"), completion);
    });
}

void QXAppDelegate::startMigration()
{
    // Step 0 stands for a completion page, 1 for one that removeMigrationController has closed, 2
    // for an edit page. It is set before the page opens because the closing code decides by it.
    migrationStep_ = 0;
    openAccountPageWithSessionToken(true);
}

void QXAppDelegate::startEditProfile()
{
    // Any value but 0 lets removeMigrationController close the page without logging the user out.
    migrationStep_ = 2;
    openAccountPageWithSessionToken(false);
}

// Closes the account page, if one is held, and returns whether there was one. Closing a completion
// page this way counts as cancelling it.
bool QXAppDelegate::removeMigrationController()
{
    if (!migrationViewController_)
        return false;
    // The local pointer keeps the page alive during the dismissal, while the emptied member
    // already shows that no page is open.
    const auto page = std::move(migrationViewController_);
    migrationViewController_.reset();
    if (ui::ViewController* presenting = page->presentingViewController())
        presenting->dismissModalViewControllerAnimated(false);
    if (migrationStep_ == 0) {
        migrationStep_ = 1;
        webViewControllerDidCancel(nullptr);
    }
    return true;
}

void QXAppDelegate::webViewControllerDidCancel(QXWebViewController*)
{
    // Both delays count from now, so the login view comes one second after the logout call,
    // whatever came of it. The argument is not used, which lets removeMigrationController pass
    // null.
    std::weak_ptr<QXAppDelegate> weak = shared_from_this();
    scheduleAfter(1.0, [weak] {
        if (auto self = weak.lock())
            if (const auto profile = self->currentProfile())
                profile->logout();
    });
    scheduleAfter(2.0, [weak] {
        if (auto self = weak.lock())
            self->showLoginView();
    });
    // Released at once instead of with the timers, so removeMigrationController finds nothing to
    // close in the meantime.
    migrationViewController_.reset();
}
