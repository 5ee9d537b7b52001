/*
 * Holds the application-wide state and turns outside happenings into delegate calls, posted
 * notifications and observable key changes. Lifecycle calls move state_ between Active, Inactive
 * and Background, and the delegate hears of a step before its notification is posted. Requests to
 * enter the background or to terminate that come during the launch are held and replayed at its
 * end. Touch inputs become Touch objects in sendTouches and reach their windows through sendEvent,
 * which also keeps the pointer's last place up to date. Local notifications wait on the shared
 * clock until fireLocalNotification passes them to the delegate or to the presenter.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AimedPress.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalNotification.h"
#include "platform/ui/NotificationPresenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SignificantTimeChangeMonitor.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QLineF>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <limits>
#include <utility>

namespace ui {

namespace {

const QString kBadgeKey = QStringLiteral("applicationIconBadgeNumber");
const QString kNativeViewsCoveredKey = QStringLiteral("nativeViewsCovered");
const QString kActivityKey = QStringLiteral("networkActivityIndicatorVisible");
const QString kStateKey = QStringLiteral("applicationState");

double secondsOf(fnd::Duration d)
{
    return std::chrono::duration<double>(d).count();
}

void post(const QString& name, const void* object, QVariantMap info = {})
{
    fnd::NotificationCenter::defaultCenter().post(name, object, std::move(info));
}

} // namespace

Application& Application::sharedApplication()
{
    static Application application;
    return application;
}

Application::Application() = default;

Window* Application::keyWindow() const
{
    return Window::keyWindow();
}

std::vector<Window*> Application::windows() const
{
    return Screen::mainScreen().windows();
}

// Covers nest and are counted. Observers hear of the step from 0 to 1; a second begin just makes
// the count 2, and then two ends are needed to uncover.
void Application::beginCoveringNativeViews()
{
    if (coveringNativeViews_ > 0) {
        ++coveringNativeViews_;
        return;
    }
    willChangeValueForKey(kNativeViewsCoveredKey);
    ++coveringNativeViews_;
    didChangeValueForKey(kNativeViewsCoveredKey);
}

void Application::endCoveringNativeViews()
{
    // Going from 1 to 0 is the one step that is announced. From 2 the count falls silently to 1,
    // and an unmatched call at 0 leaves it at 0.
    if (coveringNativeViews_ != 1) {
        coveringNativeViews_ = std::max(0, coveringNativeViews_ - 1);
        return;
    }
    willChangeValueForKey(kNativeViewsCoveredKey);
    coveringNativeViews_ = 0;
    didChangeValueForKey(kNativeViewsCoveredKey);
}

QVariant Application::valueForKey(const QString& key) const
{
    if (key == kBadgeKey)
        return badge_;
    if (key == kNativeViewsCoveredKey)
        return areNativeViewsCovered();
    if (key == kActivityKey)
        return isNetworkActivityIndicatorVisible();
    if (key == kStateKey)
        return int(state_);
    return fnd::Observable::valueForKey(key);
}

// Informs the observers of the key and nobody else. Delegate calls and posted notifications stay
// with the callers, because Inactive is reached both by resigning and by returning from the
// background, and these are reported differently.
void Application::setState(State state)
{
    if (state == state_)
        return;
    changeValueForKey(kStateKey, state_, state);
}

// Lifecycle ------------------------------------------------------------------------------------

void Application::launchWithOptions(const QVariantMap& options)
{
    if (launched_)
        return;
    launched_ = true;
    // While this is set, resignActive does nothing and enterBackground and terminate merely note
    // the request, so the launch is not interrupted halfway by another lifecycle step.
    launching_ = true;
    if (auto d = lockedDelegate())
        d->applicationDidFinishLaunchingWithOptions(this, options);
    post(ApplicationDidFinishLaunchingNotification, this, options);
    SignificantTimeChangeMonitor::shared().start();
    // Must be cleared before becomeActive, which would otherwise take the launching branch and
    // return without activating.
    launching_ = false;
    becomeActive();
    // The held requests run after the activation, background first and termination last. exchange
    // clears each flag before its request is carried out.
    if (std::exchange(heldBackground_, false))
        enterBackground();
    if (std::exchange(heldTermination_, false))
        terminate();
}

void Application::resignActive()
{
    if (state_ != State::Active || launching_)
        return;
    // The state changes before the delegate is told, so a handler that reads it already finds
    // Inactive.
    setState(State::Inactive);
    if (auto d = lockedDelegate())
        d->applicationWillResignActive(this);
    post(ApplicationWillResignActiveNotification, this);
}

void Application::becomeActive()
{
    if (state_ == State::Active || terminated_)
        return;
    if (launching_) {
        // The launch ends active.
        heldBackground_ = false;
        return;
    }
    // From the background the way leads through enterForeground, which sets Inactive and calls
    // back here; that second call then passes this branch and activates.
    if (state_ == State::Background) {
        enterForeground();
        return;
    }
    setState(State::Active);
    if (auto d = lockedDelegate())
        d->applicationDidBecomeActive(this);
    post(ApplicationDidBecomeActiveNotification, this);
}

void Application::enterBackground()
{
    if (state_ == State::Background || terminated_)
        return;
    if (launching_) {
        heldBackground_ = true;
        return;
    }
    // An active application passes through Inactive first, so the delegate hears that it resigns
    // before it hears of the background. If it is already inactive, this call does nothing.
    resignActive();
    setState(State::Background);
    // The clock is kept because the start time and the task id belong to it: the remaining time
    // and the cancelling must use the same clock even if the shared one is replaced meanwhile. All
    // this is set up before the delegate is called, so backgroundTimeRemaining already works in
    // its handler.
    backgroundClock_ = fnd::Clock::shared();
    backgroundStart_ = backgroundClock_->monotonic();
    expiryTask_ = backgroundClock_->schedule(fnd::seconds(backgroundBudget_), [this] {
        // The task has run, so its id is forgotten before the handlers start; a later return to
        // the foreground then has nothing to cancel.
        expiryTask_ = 0;
        expireBackgroundTasks();
    });
    if (auto d = lockedDelegate())
        d->applicationDidEnterBackground(this);
    post(ApplicationDidEnterBackgroundNotification, this);
}

void Application::enterForeground()
{
    // During the launch, coming to the foreground just takes back a background request that was
    // held.
    if (launching_) {
        heldBackground_ = false;
        return;
    }
    if (state_ != State::Background || terminated_)
        return;
    // Without this the expiration handlers would run later although the application is in front
    // again.
    if (expiryTask_ && backgroundClock_)
        backgroundClock_->cancel(expiryTask_);
    expiryTask_ = 0;
    backgroundClock_.reset();
    setState(State::Inactive);
    if (auto d = lockedDelegate())
        d->applicationWillEnterForeground(this);
    post(ApplicationWillEnterForegroundNotification, this);
    becomeActive();
}

void Application::terminate()
{
    if (terminated_)
        return;
    if (launching_) {
        heldTermination_ = true;
        return;
    }
    if (auto d = lockedDelegate())
        d->applicationWillTerminate(this);
    post(ApplicationWillTerminateNotification, this);
    // Set after the delegate and the observers were told. From here on becomeActive,
    // enterBackground and enterForeground return at once.
    terminated_ = true;
}

void Application::receiveMemoryWarning()
{
    Image::clearCache();
    if (auto d = lockedDelegate())
        d->applicationDidReceiveMemoryWarning(this);
    post(ApplicationDidReceiveMemoryWarningNotification, this);
    ViewController::sendMemoryWarningToAll();
}

// Background tasks -----------------------------------------------------------------------------

BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler)
{
    // The handler may be empty; such a task is still registered, and expiry passes over it.
    const BackgroundTaskIdentifier id = nextTaskId_++;
    backgroundTasks_.emplace(id, std::move(handler));
    return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier)
{
    // Erasing an unknown or already ended identifier does nothing.
    backgroundTasks_.erase(identifier);
}

double Application::backgroundTimeRemaining() const
{
    // Outside the background there is no limit, expressed as the largest double. Inside, with a
    // budget of 100 seconds, 30 elapsed seconds leave 70 and 130 leave 0, not -30.
    if (state_ != State::Background || !backgroundClock_)
        return std::numeric_limits<double>::max();
    const double elapsed = secondsOf(backgroundClock_->monotonic() - backgroundStart_);
    return std::max(0.0, backgroundBudget_ - elapsed);
}

void Application::expireBackgroundTasks()
{
    // The handlers are copied first because a handler may call endBackgroundTask, which erases
    // from the map this loop walks. A task stays registered after its handler has run, until it is
    // ended.
    std::vector<std::function<void()>> handlers;
    for (const auto& [id, handler] : backgroundTasks_)
        if (handler)
            handlers.push_back(handler);
    for (auto& handler : handlers)
        handler();
}

// URLs and indicators ----------------------------------------------------------------------------

QStringList Application::allowedURLSchemes()
{
    return {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
}

bool Application::canOpenURL(const QUrl& url) const
{
    // The scheme is compared in lower case against the short list above, so a file link or a
    // custom scheme is refused.
    return url.isValid() && allowedURLSchemes().contains(url.scheme().toLower());
}

bool Application::openURL(const QUrl& url)
{
    if (!canOpenURL(url)) {
        qCInfo(lcQXUI) << "refusing to open a URL of scheme" << url.scheme();
        return false;
    }
    // An installed opener takes the place of the desktop's, but it sees a URL only after the
    // scheme check.
    if (urlOpener_)
        return urlOpener_(url);
    return openURLOnDesktop(url);
}

bool Application::openURLOnDesktop(const QUrl& url)
{
    // The desktop's opener starts the user's browser or mail program.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        qCWarning(lcQXUI) << "no xdg-open: a link cannot be opened outside the client";
        return false;
    }
    // The URL travels as a single argument, fully encoded and without a shell in between. The
    // detached program outlives this object, and the result says whether it was started, not
    // whether the page opened.
    QProcess launcher;
    launcher.setProgram(opener);
    launcher.setArguments({url.toString(QUrl::FullyEncoded)});
    launcher.setStandardOutputFile(QProcess::nullDevice());
    launcher.setStandardErrorFile(QProcess::nullDevice());
    return launcher.startDetached();
}

// Counts its users: true takes the indicator, false releases it. With two overlapping users the
// count goes 1, 2, 1, 0, and observers hear of the first and the last step. A release at 0 is
// logged and leaves the count at 0.
void Application::setNetworkActivityIndicatorVisible(bool visible)
{
    const int count = visible ? networkActivityCount_ + 1 : std::max(0, networkActivityCount_ - 1);
    if (!visible && networkActivityCount_ == 0)
        qCWarning(lcQXUI) << "network activity indicator released more often than taken";
    const bool changes = (count > 0) != (networkActivityCount_ > 0);
    if (changes)
        willChangeValueForKey(kActivityKey);
    networkActivityCount_ = count;
    if (changes)
        didChangeValueForKey(kActivityKey);
}

void Application::setApplicationIconBadgeNumber(int badge)
{
    if (badge == badge_)
        return;
    changeValueForKey(kBadgeKey, badge_, badge);
}

void Application::setStatusBarOrientationAnimated(InterfaceOrientation orientation, bool)
{
    if (orientation == orientation_)
        return;
    // Observers get the old orientation in the user info, and can read the new one from the
    // application because it is stored before the post.
    const InterfaceOrientation old = orientation_;
    orientation_ = orientation;
    post(ApplicationDidChangeStatusBarOrientationNotification, this,
         {{ApplicationStatusBarOrientationUserInfoKey, int(old)}});
}

QRectF Application::statusBarFrame() const
{
    return statusBarHidden_ ? QRectF() : QRectF(0, 0, 320, statusBarHeight());
}

// Notifications ----------------------------------------------------------------------------------

void Application::setNotificationPresenter(std::shared_ptr<NotificationPresenter> presenter)
{
    presenter_ = std::move(presenter);
}

void Application::scheduleLocalNotification(std::shared_ptr<LocalNotification> notification)
{
    if (!notification)
        return;
    auto clock = fnd::Clock::shared();
    const QDateTime fire = notification->fireDate();
    // A missing or invalid date counts as 0 and is presented at once, as is a past one. A date two
    // seconds ahead gives 2000 and is scheduled; one three seconds back gives -3000 and is not.
    const qint64 ms = fire.isValid() ? clock->now().msecsTo(fire) : 0;
    if (ms <= 0) {
        presentLocalNotificationNow(std::move(notification));
        return;
    }
    Scheduled entry;
    entry.notification = notification;
    // The task id has meaning only for the clock that issued it, so the entry keeps that clock for
    // cancelling.
    entry.clock = clock;
    // The entry in scheduled_ owns the notification while it waits; the task itself holds just a
    // weak reference and does nothing if the notification is gone.
    std::weak_ptr<LocalNotification> weak = notification;
    entry.task = clock->schedule(std::chrono::milliseconds(ms), [this, weak] {
        if (auto n = weak.lock())
            fireLocalNotification(n);
    });
    scheduled_.push_back(std::move(entry));
}

void Application::presentLocalNotificationNow(std::shared_ptr<LocalNotification> notification)
{
    if (notification)
        fireLocalNotification(notification);
}

void Application::cancelLocalNotification(const std::shared_ptr<LocalNotification>& notification)
{
    // Matches by identity, not by content, and removes the first match. Returning right after the
    // erase matters, since the iterator is no longer valid.
    for (auto it = scheduled_.begin(); it != scheduled_.end(); ++it) {
        if (it->notification == notification) {
            it->clock->cancel(it->task);
            scheduled_.erase(it);
            return;
        }
    }
}

void Application::cancelAllLocalNotifications()
{
    for (auto& entry : scheduled_)
        entry.clock->cancel(entry.task);
    scheduled_.clear();
}

std::vector<std::shared_ptr<LocalNotification>> Application::scheduledLocalNotifications() const
{
    std::vector<std::shared_ptr<LocalNotification>> result;
    for (const auto& entry : scheduled_)
        result.push_back(entry.notification);
    return result;
}

void Application::fireLocalNotification(const std::shared_ptr<LocalNotification>& notification)
{
    // Dropped from the list before delivery, so a handler that asks for the scheduled
    // notifications no longer finds this one. The callers hold their own reference, which keeps it
    // alive past the erase.
    scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(),
                                    [&](const Scheduled& s) { return s.notification == notification; }),
                     scheduled_.end());
    // An active application gets the notification straight through its delegate, with no badge
    // change and nothing shown on the desktop.
    if (state_ == State::Active) {
        if (auto d = lockedDelegate())
            d->applicationDidReceiveLocalNotification(this, notification);
        return;
    }
    // Zero means that the notification leaves the badge as it is, not that it clears it.
    if (notification->applicationIconBadgeNumber() != 0)
        setApplicationIconBadgeNumber(notification->applicationIconBadgeNumber());
    // The desktop presenter is made on first need, so one installed earlier is used instead.
    if (!presenter_)
        presenter_ = makeDesktopNotificationPresenter();
    // The notification lives as long as the desktop shows it.
    presenter_->presentNotification(*notification, [this, n = notification] {
        // Opening the notification brings the application to the front; the delegate hears
        // of it before the application becomes active.
        if (state_ == State::Background) {
            // These are the steps of enterForeground without its final becomeActive. Calling that
            // method here would activate the application before the delegate received the
            // notification.
            if (expiryTask_ && backgroundClock_)
                backgroundClock_->cancel(expiryTask_);
            expiryTask_ = 0;
            setState(State::Inactive);
            if (auto d = lockedDelegate())
                d->applicationWillEnterForeground(this);
            post(ApplicationWillEnterForegroundNotification, this);
        }
        if (auto d = lockedDelegate())
            d->applicationDidReceiveLocalNotification(this, n);
        becomeActive();
    });
}

void Application::registerForRemoteNotificationTypes(int)
{
    // Registration always ends in this failure. With a Qt application the report goes through the
    // main dispatch; without one it is made directly, before the method returns.
    auto report = [this] {
        if (auto d = lockedDelegate())
            d->applicationDidFailToRegisterForRemoteNotificationsWithError(
                this, fnd::Error(QStringLiteral("NSCocoaErrorDomain"), 3010,
                                 QStringLiteral("remote notifications are not supported on this device")));
    };
    if (QCoreApplication::instance())
        fnd::dispatchMain(report);
    else
        report();
}

// Touches --------------------------------------------------------------------------------------

void Application::sendTouches(const std::vector<TouchInput>& inputs)
{
    Screen& screen = Screen::mainScreen();
    // Hit testing below relies on the views' frames, so pending layout is done first.
    screen.layoutWindowsIfNeeded();
    const auto clock = fnd::Clock::shared();
    if (tapClock_.lock() != clock) {
        // Times of another clock (a test's) say nothing about this one's.
        tapClock_ = clock;
        // A negative time means that there is no earlier tap to count on from.
        lastTapTime_ = -1;
    }
    const double now = secondsOf(clock->monotonic());
    Event event;
    event.timestamp_ = now;
    std::vector<Touch*> changed;
    for (const TouchInput& input : inputs) {
        if (input.phase == Touch::Phase::Began) {
            // A second Began for a finger that is already down is ignored. When a Began is turned
            // away here or below, no Touch is stored, so the later moves and the release of that
            // finger find no entry and are dropped.
            if (isIgnoringInteractionEvents() || touches_.count(input.id))
                continue;
            Window* window = screen.windowForTouchAtPoint(input.point);
            if (!window)
                continue;
            const QPointF point = window->convertPointFromScreen(input.point);
            View* view = window->hitTestWithEvent(point, &event);
            if (!AimedPress::lands(view, input.point)) {
                // What has just come or moved there by itself is not what the finger was
                // aimed at: the touch goes nowhere, up to its release.
                pointerMovedTo(input.point);
                continue;
            }
            AimedPress::noteInputIn(window, view);
            auto touch = std::make_unique<Touch>();
            touch->id_ = input.id;
            touch->phase_ = Touch::Phase::Began;
            touch->window_ = window;
            touch->screenPoint_ = input.point;
            touch->point_ = point;
            touch->previous_ = touch->point_;
            touch->timestamp_ = now;
            touch->view_ = view;
            // Measured from the end of the last touch to the start of this one. After a release at
            // 10.00 s, a touch at 10.30 s and 10 points away gets tap count 2, while one at 10.40
            // s starts again at 1.
            const bool repeat = lastTapTime_ >= 0 && now - lastTapTime_ <= 0.35
                                && QLineF(lastTapPoint_, input.point).length() < 20;
            touch->tapCount_ = repeat ? lastTapCount_ + 1 : 1;
            // Walks from the touched view up through its superviews, so the innermost recognizers
            // come first. The list is put together once, at the start of the touch; a recognizer
            // that is disabled or declined by its delegate now is not asked again when the finger
            // moves.
            for (View* v = view; v; v = v->superview()) {
                for (const auto& recognizer : v->gestureRecognizers()) {
                    if (!recognizer->isEnabled())
                        continue;
                    if (auto d = recognizer->delegate().lock(); d && !d->gestureRecognizerShouldReceiveTouch(recognizer.get(), touch.get()))
                        continue;
                    touch->recognizers_.push_back(recognizer);
                }
            }
            // The raw pointer stays valid after the move below, which hands over ownership without
            // moving the Touch itself.
            changed.push_back(touch.get());
            touches_[input.id] = std::move(touch);
            pointerMovedTo(input.point);
            continue;
        }
        auto it = touches_.find(input.id);
        if (it == touches_.end())
            continue;
        Touch* touch = it->second.get();
        // Must come before the new point is computed, or the distance moved would be lost.
        touch->previous_ = touch->point_;
        touch->screenPoint_ = input.point;
        if (touch->window_)
            touch->point_ = touch->window_->convertPointFromScreen(input.point);
        touch->phase_ = input.phase;
        touch->timestamp_ = now;
        // A cancellation comes from the system rather than from the pointer, so it does not count
        // as pointer activity.
        if (input.phase != Touch::Phase::Cancelled)
            pointerMovedTo(input.point);
        // A cancelled touch leaves the last tap alone, so it cannot become the first half of a
        // double tap.
        if (input.phase == Touch::Phase::Ended) {
            lastTapTime_ = now;
            lastTapPoint_ = input.point;
            lastTapCount_ = touch->tapCount_;
        }
        changed.push_back(touch);
    }
    if (changed.empty())
        return;
    event.touches_ = changed;
    // The scope needs a name to last until the end of the function, so that the delivery below
    // runs inside it.
    const UserInput::Scope input;
    sendEvent(&event);
    // Finished touches are removed after the delivery, because the event and its receivers work
    // with raw pointers to them.
    for (Touch* touch : changed)
        if (touch->phase_ == Touch::Phase::Ended || touch->phase_ == Touch::Phase::Cancelled)
            touches_.erase(touch->id_);
}

void Application::sendEvent(Event* event)
{
    // Gathers each window once, so two fingers in the same window bring it the event a single
    // time. The guarded pointers matter because a handler in one window may destroy another before
    // its turn.
    std::vector<QPointer<Window>> windows;
    for (Touch* touch : event->allTouches()) {
        QPointer<Window> window(touch->window());
        if (window && std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.push_back(window);
    }
    for (const auto& window : windows)
        if (window)
            window->sendEvent(event);
}

// Takes the running touches away from root and the views below it. Recognizers attached outside
// keep theirs, so a container around root can go on following the finger; the Touch itself stays
// registered for that.
void Application::cancelTouchesInView(View* root)
{
    if (!root)
        return;
    const auto inside = [root](const View* view) { return view && (view == root || view->isDescendantOfView(root)); };
    for (auto& [id, touch] : touches_) {
        if (!inside(touch->view()))
            continue;
        auto& recognizers = touch->recognizers_;
        for (auto it = recognizers.begin(); it != recognizers.end();) {
            const auto recognizer = it->lock();
            // Just a living recognizer outside root is kept. One inside is removed and told to
            // abandon the touch, and one that no longer exists is removed silently.
            if (recognizer && !inside(recognizer->view())) {
                ++it;
                continue;
            }
            it = recognizers.erase(it);
            if (recognizer)
                recognizer->abandonTouch(touch.get());
        }
        if (!touch->deliveredToView_)
            continue;
        // Cleared before the call, so a further cancel of the same touch does not reach the view
        // twice. The event is built here and given directly to the view, since going through the
        // window would also reach the recognizers that keep the touch.
        touch->deliveredToView_ = false;
        Event event;
        event.timestamp_ = touch->timestamp_;
        event.touches_ = {touch.get()};
        QPointer<View> view(touch->view());
        if (view)
            view->touchesCancelledWithEvent(TouchSet{touch.get()}, &event);
    }
}

void Application::cancelAllTouches()
{
    // The inputs are collected first because sendTouches erases cancelled touches from the map.
    // They take the usual delivery path, at the last known point of each finger.
    std::vector<TouchInput> inputs;
    for (const auto& [id, touch] : touches_)
        inputs.push_back(TouchInput{id, Touch::Phase::Cancelled, touch->screenPoint_});
    sendTouches(inputs);
}

// The pointer ------------------------------------------------------------------------------------

void Application::pointerMovedTo(const QPointF& screenPoint)
{
    // The clock is remembered with the time, so a later reading can tell whether the two may be
    // subtracted.
    const auto clock = fnd::Clock::shared();
    pointerClock_ = clock;
    pointerActivityTime_ = clock->monotonic();
    pointerPoint_ = screenPoint;
}

void Application::pointerLeft()
{
    // Without a place, secondsSincePointerActivityOverView gives no value until the pointer moves
    // or touches again.
    pointerPoint_.reset();
}

std::optional<double> Application::secondsSincePointerActivityOverView(const View* view) const
{
    const auto clock = fnd::Clock::shared();
    // A time read on another clock (a test's) says nothing about this one.
    if (!view || !pointerPoint_ || pointerClock_.lock() != clock)
        return std::nullopt;
    // The place is tested against the windows and views as they stand now. A view that slid under
    // a resting pointer therefore counts as being under it, while the time still runs from the
    // pointer's own last activity. If another window lies on top there, the result is empty.
    Window* window = Screen::mainScreen().windowForTouchAtPoint(*pointerPoint_);
    if (!window || view->window() != window)
        return std::nullopt;
    const View* hit = window->hitTestWithEvent(window->convertPointFromScreen(*pointerPoint_), nullptr);
    if (!hit || !hit->isDescendantOfView(view))
        return std::nullopt;
    return secondsOf(clock->monotonic() - pointerActivityTime_);
}

} // namespace ui
