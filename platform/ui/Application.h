#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Touch.h"

#include <QPointF>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class ApplicationDelegate;
class Event;
class LocalNotification;
class NotificationPresenter;
class View;
class Window;

// Notification names and launch-option keys, as the system names them.
inline const QString ApplicationDidFinishLaunchingNotification = QStringLiteral("UIApplicationDidFinishLaunchingNotification");
inline const QString ApplicationWillResignActiveNotification = QStringLiteral("UIApplicationWillResignActiveNotification");
inline const QString ApplicationDidBecomeActiveNotification = QStringLiteral("UIApplicationDidBecomeActiveNotification");
inline const QString ApplicationDidEnterBackgroundNotification = QStringLiteral("UIApplicationDidEnterBackgroundNotification");
inline const QString ApplicationWillEnterForegroundNotification = QStringLiteral("UIApplicationWillEnterForegroundNotification");
inline const QString ApplicationWillTerminateNotification = QStringLiteral("UIApplicationWillTerminateNotification");
inline const QString ApplicationDidReceiveMemoryWarningNotification = QStringLiteral("UIApplicationDidReceiveMemoryWarningNotification");
inline const QString ApplicationDidChangeStatusBarOrientationNotification = QStringLiteral("UIApplicationDidChangeStatusBarOrientationNotification");
inline const QString ApplicationLaunchOptionsURLKey = QStringLiteral("UIApplicationLaunchOptionsURLKey");
inline const QString ApplicationLaunchOptionsSourceApplicationKey = QStringLiteral("UIApplicationLaunchOptionsSourceApplicationKey");
inline const QString ApplicationLaunchOptionsRemoteNotificationKey = QStringLiteral("UIApplicationLaunchOptionsRemoteNotificationKey");
inline const QString ApplicationLaunchOptionsLocalNotificationKey = QStringLiteral("UIApplicationLaunchOptionsLocalNotificationKey");
inline const QString ApplicationStatusBarOrientationUserInfoKey = QStringLiteral("UIApplicationStatusBarOrientationUserInfoKey");

enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
enum class StatusBarStyle { Default, BlackTranslucent, BlackOpaque };
enum class StatusBarAnimation { None, Fade, Slide };

using BackgroundTaskIdentifier = quint64;
inline constexpr BackgroundTaskIdentifier BackgroundTaskInvalid = 0;

// The running application: its delegate and lifecycle, windows, touch delivery, URL opening,
// the counted network-activity indicator, the icon badge, local notifications and background
// tasks. On the desktop, focus changes of the host window stand for the phone's
// active/inactive moves and minimising for the background.
//
// Observable keys: "applicationIconBadgeNumber", "networkActivityIndicatorVisible",
// "applicationState".
class Application : public Responder, public fnd::Observable {
public:
    enum class State { Active, Inactive, Background };

    // One finger as the host (or a test) reports it: an id stable from down to up, the phase
    // and the point in screen coordinates.
    struct TouchInput {
        int id = 0;
        Touch::Phase phase = Touch::Phase::Began;
        QPointF point;
    };

    static Application& sharedApplication();
    static constexpr qreal statusBarHeight() { return 20; }

    std::weak_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    State applicationState() const { return state_; }
    Window* keyWindow() const;
    std::vector<Window*> windows() const;

    // Lifecycle, driven by the desktop host (and by tests). What the window's focus and state
    // ask while the launch is still being carried out (a wait for the keychain inside it runs
    // the event loop, and the window manager activates the window as it maps) is held until
    // the launch has ended: the delegate hears of no activation, background or termination
    // of an application it has not finished launching. The launch ends active; a background
    // or an end asked meanwhile follows it.
    void launchWithOptions(const QVariantMap& options);
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    void receiveMemoryWarning();

    // Background tasks: in the background the application has a time budget (600 s by
    // default, a setting); when it runs out the tasks' expiration handlers are called.
    BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    double backgroundTimeRemaining() const; // the largest double while not in the background
    void setBackgroundTimeBudget(double seconds) { backgroundBudget_ = seconds; }

    // URLs: http, https and mailto go to the desktop; other schemes are refused. The opener is
    // replaceable (tests record instead of launching a browser).
    bool openURL(const QUrl& url);
    bool canOpenURL(const QUrl& url) const;
    void setURLOpener(std::function<bool(const QUrl&)> opener) { urlOpener_ = std::move(opener); }
    // Starts the desktop's own program for `url` in the user's environment; true when one started.
    // The opener when none is set, and what an installed opener calls to reach the desktop.
    static bool openURLOnDesktop(const QUrl& url);
    static QStringList allowedURLSchemes();

    // Counted: each true must be matched by a false; visible while the count is above zero.
    bool isNetworkActivityIndicatorVisible() const { return networkActivityCount_ > 0; }
    void setNetworkActivityIndicatorVisible(bool visible);

    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int badge);

    // Local notifications.
    void scheduleLocalNotification(std::shared_ptr<LocalNotification> notification);
    void presentLocalNotificationNow(std::shared_ptr<LocalNotification> notification);
    void cancelLocalNotification(const std::shared_ptr<LocalNotification>& notification);
    void cancelAllLocalNotifications();
    std::vector<std::shared_ptr<LocalNotification>> scheduledLocalNotifications() const;
    void setNotificationPresenter(std::shared_ptr<NotificationPresenter> presenter);

    // Remote notifications do not exist on the desktop: registration fails (reported to the
    // delegate on the next turn of the event loop).
    void registerForRemoteNotificationTypes(int types);

    // Status bar.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    void setStatusBarHiddenWithAnimation(bool hidden, StatusBarAnimation) { statusBarHidden_ = hidden; }
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyleAnimated(StatusBarStyle style, bool) { statusBarStyle_ = style; }
    InterfaceOrientation statusBarOrientation() const { return orientation_; }
    void setStatusBarOrientationAnimated(InterfaceOrientation orientation, bool animated);
    QRectF statusBarFrame() const;

    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

    // While ignoring, new touches are dropped (nested: each begin needs an end).
    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents() { ignoring_ = std::max(0, ignoring_ - 1); }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

    // Native views laid over the screen (web pages) stay hidden while a screen that opens above
    // every module is up (nested: each begin needs an end). "nativeViewsCovered" is observable.
    void beginCoveringNativeViews();
    void endCoveringNativeViews();
    bool areNativeViewsCovered() const { return coveringNativeViews_ > 0; }

    // Touch delivery: the host (or a test) reports fingers; the application makes the touches,
    // finds their windows and views and has the windows deliver them.
    void sendTouches(const std::vector<TouchInput>& inputs);
    void sendEvent(Event* event);
    // Ends every touch in progress as cancelled (the host lost the pointer).
    void cancelAllTouches();
    // The pointer of a desktop host (a mouse over the window, no button down) moved to a point
    // in screen coordinates, or left the window. Presses and drags count as pointer activity
    // where they happen.
    void pointerMovedTo(const QPointF& screenPoint);
    void pointerLeft();
    // Seconds since the pointer last moved or pressed, on the shared clock, when it is over
    // `view` now (the view hit at its point is `view` or one inside it); none when it is
    // elsewhere or gone. What a screen asks before it moves what the user may be aiming at.
    std::optional<double> secondsSincePointerActivityOverView(const View* view) const;
    // A press belongs, up to its release, to what was under it. When that view stops showing
    // what was pressed (a table row taken for another row), the presses that began on `root`
    // or inside it end there: those views hear touchesCancelled and never the release, and the
    // recognisers of views inside it give the touches up. Recognisers of the views around it
    // (a scroll view's pan) keep following the finger.
    void cancelTouchesInView(View* root);

    QVariant valueForKey(const QString& key) const override;

private:
    Application();
    void setState(State state);
    void fireLocalNotification(const std::shared_ptr<LocalNotification>& notification);
    void expireBackgroundTasks();
    std::shared_ptr<ApplicationDelegate> lockedDelegate() const { return delegate_.lock(); }

    std::weak_ptr<ApplicationDelegate> delegate_;
    State state_ = State::Inactive;
    bool launched_ = false;
    bool terminated_ = false;
    // Inside launchWithOptions, and what was asked meanwhile.
    bool launching_ = false;
    bool heldBackground_ = false;
    bool heldTermination_ = false;
    int networkActivityCount_ = 0;
    int badge_ = 0;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    bool idleTimerDisabled_ = false;
    int ignoring_ = 0;
    int coveringNativeViews_ = 0;
    std::function<bool(const QUrl&)> urlOpener_;

    double backgroundBudget_ = 600;
    fnd::Duration backgroundStart_{0};
    std::shared_ptr<fnd::Clock> backgroundClock_;
    fnd::Clock::TaskId expiryTask_ = 0;
    BackgroundTaskIdentifier nextTaskId_ = 1;
    std::map<BackgroundTaskIdentifier, std::function<void()>> backgroundTasks_;

    struct Scheduled {
        std::shared_ptr<LocalNotification> notification;
        std::shared_ptr<fnd::Clock> clock;
        fnd::Clock::TaskId task = 0;
    };
    std::vector<Scheduled> scheduled_;
    std::shared_ptr<NotificationPresenter> presenter_;

    std::map<int, std::unique_ptr<Touch>> touches_;
    std::optional<QPointF> pointerPoint_; // screen coordinates; none while outside the window
    fnd::Duration pointerActivityTime_{0};
    std::weak_ptr<fnd::Clock> pointerClock_; // the clock pointerActivityTime_ was read on
    double lastTapTime_ = -1;
    std::weak_ptr<fnd::Clock> tapClock_; // the clock lastTapTime_ was read on
    QPointF lastTapPoint_;
    int lastTapCount_ = 0;
};

} // namespace ui
