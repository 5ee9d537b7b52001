/*
 * Moves the client between active, inactive, background and closed, saving its stores and closing
 * the connection on the way. Going to the background saves first; with multitasking on and a
 * client logged in, a background task then keeps the connection while a one-second worker watches
 * the time left. backgroundTaskPending_ is the gate: while it is set,
 * finalizeProfileProtocolConnection does nothing, so it must be lowered before a close that is
 * meant to happen. currentGameInPlay_ carries a game's scene number across the background.
 */
#include "shell/QXAppDelegate.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "accounts/QXStatusCodes.h"
#include "platform/ui/AlertView.h"
#include "protocol/QXClient.h"
#include "shell/QXAppDelegateNeighbours.h"

// On the desktop: the window's focus is active/inactive; minimising is the background, whose
// time budget is the application's setting; closing the window terminates.

bool QXAppDelegate::isApplicationInBackground() const
{
    return ui::Application::sharedApplication().applicationState() == ui::Application::State::Background;
}

void QXAppDelegate::applicationDidBecomeActive(ui::Application*)
{
    const auto profile = currentProfile();
    if (profile)
        profile->stopAutoAwayStatusToggle();
    // Raised before the authorisation step is run again, so whatever that step reaches already
    // sees the application as active.
    applicationActive_ = true;
    if (profile && profile->isAuthorized())
        profileInContextDidAuthorize(context_);
    if (profile && profile->isLogged())
        reactWithGamesOnBackgroundActive();
}

void QXAppDelegate::reactWithGamesOnBackgroundActive()
{
    // Scene numbers under 10 are not resumed. A scene of 12 is run again and the field goes back
    // to 0, so the next activation does not restart it.
    if (currentGameInPlay_ < 10)
        return;
    neighbours_->resumeGameDirector();
    neighbours_->runGameScene(currentGameInPlay_);
    currentGameInPlay_ = 0;
}

void QXAppDelegate::applicationWillResignActive(ui::Application*)
{
    if (const auto profile = currentProfile())
        profile->startAutoAwayStatusToggle();
    applicationActive_ = false;
    // The field is cleared before the alert is dismissed, so code reached from the dismissal no
    // longer finds it.
    if (ui::AlertView* alert = migrationAlertView_) {
        migrationAlertView_ = nullptr;
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), true);
    }
    if (currentGameInPlay_ >= 10)
        neighbours_->pauseGameDirector();
}

void QXAppDelegate::applicationWillEnterForeground(ui::Application* application)
{
    if (rootDataManager_)
        rootDataManager_->loadFromKeyChain();
    if (profileManager_)
        profileManager_->reloadData();
    checkVersions();
    // Posted after the stores are read again, so observers find the reloaded data.
    fnd::NotificationCenter::defaultCenter().post(QXApplicationWillEnterForegroundNotification, application);
    if (currentGameInPlay_ >= 10)
        neighbours_->startGameAnimation();
}

void QXAppDelegate::saveStores()
{
    if (rootDataManager_)
        rootDataManager_->save();
    if (profileManager_)
        profileManager_->save();
}

void QXAppDelegate::applicationDidEnterBackground(ui::Application* application)
{
    setApplicationIconBadgeNumber(application);
    saveStores();
    // Zero means no game. Scene 12 is kept before the game quits; on return its animation starts
    // on entering the foreground and the scene runs on becoming active. Scene 7 would be kept too,
    // but the checks against 10 pass over it.
    if (const int scene = neighbours_->currentGameScene()) {
        neighbours_->stopGameAnimation();
        currentGameInPlay_ = scene;
        neighbours_->quitGame();
    }
    neighbours_->saveImageBlacklist();
    fnd::NotificationCenter::defaultCenter().post(QXApplicationDidEnterBackgroundNotification, application);
    if (!settings_.multitasking)
        return;
    const auto profile = currentProfile();
    const auto client = context_ ? context_->client() : nullptr;
    // A task still held from an earlier visit to the background is kept, not doubled. With no
    // logged-in client and no task held, the flag stays down and the call at the end of this
    // method closes the connection at once.
    if (client && client->isLoggedIn() && backgroundTask_ == ui::BackgroundTaskInvalid) {
        backgroundTaskPending_ = true;
        std::weak_ptr<QXAppDelegate> weak = shared_from_this();
        backgroundTask_ = ui::Application::sharedApplication().beginBackgroundTaskWithExpirationHandler([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // Lowered first, or the close below would return without doing anything.
            self->backgroundTaskPending_ = false;
            if (self->isApplicationInBackground())
                self->finalizeProfileProtocolConnection();
            self->endBackgroundTask();
        });
        startBackgroundWorker();
    }
    finalizeProfileProtocolConnection();
}

// The worker checks once a second on the clock (no thread sleeps): it ends when the
// application is active again, or when the time left in the background is down to the reserve.
void QXAppDelegate::startBackgroundWorker()
{
    // Cancelling a tick still waiting keeps a single chain of ticks. The first new tick runs at
    // once, not after a second.
    if (backgroundWorkerTask_)
        fnd::Clock::shared()->cancel(backgroundWorkerTask_);
    backgroundWorkerTask_ = 0;
    backgroundWorkerTick();
}

void QXAppDelegate::backgroundWorkerTick()
{
    // This tick has fired, so its id is no longer one to cancel.
    backgroundWorkerTask_ = 0;
    if (backgroundTask_ == ui::BackgroundTaskInvalid)
        return;
    const bool timeUp = ui::Application::sharedApplication().backgroundTimeRemaining() <= kBackgroundTimeReserve;
    if (!timeUp && isApplicationInBackground()) {
        std::weak_ptr<QXAppDelegate> weak = shared_from_this();
        backgroundWorkerTask_ = fnd::Clock::shared()->schedule(fnd::seconds(1.0), [weak] {
            if (auto self = weak.lock())
                self->backgroundWorkerTick();
        });
        return;
    }
    // Reached with the time down to the reserve or with the application out of the background. In
    // the second case the connection stays open and just the task is given back.
    setIntentionalAppQuit(false);
    backgroundTaskPending_ = false;
    if (isApplicationInBackground())
        finalizeProfileProtocolConnection();
    endBackgroundTask();
}

void QXAppDelegate::endBackgroundTask()
{
    if (backgroundWorkerTask_) {
        fnd::Clock::shared()->cancel(backgroundWorkerTask_);
        backgroundWorkerTask_ = 0;
    }
    if (backgroundTask_ != ui::BackgroundTaskInvalid) {
        // The id is copied and the field cleared before the system call, so a repeated call finds
        // nothing to end.
        const auto task = backgroundTask_;
        backgroundTask_ = ui::BackgroundTaskInvalid;
        ui::Application::sharedApplication().endBackgroundTask(task);
    }
}

void QXAppDelegate::finalizeProfileProtocolConnection()
{
    if (backgroundTaskPending_)
        return;
    const auto profile = currentProfile();
    // A profile already at not available, whatever its description, has no connection to close
    // here.
    if (!profile || QXStatusCodeWithoutDescription(profile->statusCode()) == QXProfile::kStatusNotAvail)
        return;
    // Buffering is asked for while the connection is still up; the second logout follows the
    // disconnect.
    neighbours_->bufferContactStatusChanges(context_);
    profile->disconnect();
    neighbours_->ediscLogout(context_);
}

void QXAppDelegate::applicationWillTerminate(ui::Application* application)
{
    if (ui::AlertView* alert = migrationAlertView_) {
        migrationAlertView_ = nullptr;
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    }
    // A sign-out the user has asked for is not left half done: the next start would find the
    // account still signed in.
    rootStartChosenLogout();
    finishBegunLogout();
    // Closing the desktop window ends the client whatever its state: the stores are saved and
    // the connection is closed, as a phone without multitasking does.
    setApplicationIconBadgeNumber(application);
    // Saved after the sign-out above, so the stores hold its outcome.
    saveStores();
    setIntentionalAppQuit(false);
    // Closing the window does not wait for the background time: without this line a task still
    // pending would make the last call below skip the disconnect.
    backgroundTaskPending_ = false;
    endBackgroundTask();
    finalizeProfileProtocolConnection();
}

void QXAppDelegate::applicationDidReceiveMemoryWarning(ui::Application*)
{
    neighbours_->clearPreviewMemoryCache();
}
