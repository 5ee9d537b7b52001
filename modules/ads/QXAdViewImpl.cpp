/*
 * Drives a banner from an ad description to timed showings. setAdvertismentData starts four image
 * loads, their results come back through the handler callbacks to updateImages, and once a banner
 * picture is loaded startTimers begins the cycle of delay, show and interval. One timer serves all
 * waits: stop saves the time left, and start resumes at the step kept in lastTimerStartMethod_ or
 * asks the manager for a new description. A failed load or a dismissal replaces the cycle with an
 * hour's wait, marked by waitingForReload_. reset ends the session, and pictures are then ignored
 * until a start.
 */
#include "modules/ads/QXAdViewImpl.h"

#include "modules/ads/QXAdEnvironment.h"
#include "modules/ads/QXAdManagerImpl.h"
#include "modules/ads/QXAdPrelandingViewController.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"
#include "shell/QXAppDelegate.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleMainView.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

const QString kViewDelayKey = QStringLiteral("delay");
const QString kViewShowKey = QStringLiteral("show");
const QString kViewIntervalKey = QStringLiteral("interval");
const QString kViewRepeatKey = QStringLiteral("repeat");

// The description the manager holds is the same one the banner shows when only its count of
// showings left differs.
bool sameDescription(QVariantMap a, QVariantMap b)
{
    // The maps are passed by value, so removing the key leaves the caller's maps alone. Two
    // descriptions that differ just in "repeat", say 3 and 2, count as the same; an empty one
    // matches nothing, so a banner without a description is not shown again.
    a.remove(kViewRepeatKey);
    b.remove(kViewRepeatKey);
    return !a.isEmpty() && a == b;
}

} // namespace

QXAdViewImpl::QXAdViewImpl(const QVariantMap& params, int location, ui::InterfaceOrientation orientation,
                           QXModuleController* moduleController)
    : QXAdView(QRectF(), location)
{
    const auto manager = QXAdManagerImpl::defaultAdManager();
    // Paired with removeObject in the destructor, so the manager does not keep a pointer to a
    // deleted banner.
    manager->addObject(this);
    moduleController_ = moduleController;
    std::shared_ptr<QXContextMutable> context;
    if (moduleController) {
        // The weak pointer tells whether the controller still lives; moduleController() returns
        // the raw pointer only while it does.
        moduleControllerAlive_ = moduleController->weak_from_this();
        context = moduleController->context();
    } else if (QXAdEnvironment::current().context) {
        context = QXAdEnvironment::current().context();
    }
    // Without a context or a profile the id stays 0, and the manager is asked with that.
    if (context)
        if (const auto profile = context->profile())
            qxId_ = profile->qxId().toLongLong();
    params_ = params;
    setBackgroundColor(ui::Color::clearColor());
    imageView_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    imageView_->setFrame(bounds());
    imageView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(imageView_);
    imageView_->addTargetActionForControlEvents(
        ui::Target(this), [this](ui::Control* sender, ui::Event* event) { touchedDownWithEvent(sender, event); },
        ui::ControlEvent::TouchDown);
    imageView_->addTargetActionForControlEvents(
        ui::Target(this), [this](ui::Control* sender, ui::Event* event) { draggedInsideOrOutsideWithEvent(sender, event); },
        ui::ControlEvents(ui::ControlEvent::TouchDragInside) | ui::ControlEvent::TouchDragOutside);
    imageView_->addTargetActionForControlEvents(
        ui::Target(this), [this](ui::Control* sender, ui::Event* event) { touchedUpInsideWithEvent(sender, event); },
        ui::ControlEvents(ui::ControlEvent::TouchUpInside) | ui::ControlEvent::TouchUpOutside);
    // The base version is called by name because this class's own override reads the image
    // handlers, which are not created until further down.
    QXAdView::setInterfaceOrientation(orientation);
    // This writes the location into params_, so it has to come before params_ is handed to the
    // manager below.
    setLocation(location);
    portraitWidth_ = params_.value(QXAdManagerImpl::kPortraitWidthKey).toDouble();
    landscapeWidth_ = params_.value(QXAdManagerImpl::kLandscapeWidthKey).toDouble();
    // The order is fixed by the accessors in the header: portrait banner, portrait pre-landing,
    // landscape banner, landscape pre-landing.
    handlers_[0] = std::make_unique<QXAdViewImageHandler>(1, this, portraitWidth_);
    handlers_[1] = std::make_unique<QXAdViewImageHandler>(1, this, portraitWidth_);
    handlers_[2] = std::make_unique<QXAdViewImageHandler>(4, this, landscapeWidth_);
    handlers_[3] = std::make_unique<QXAdViewImageHandler>(4, this, landscapeWidth_);
    // Needs the handlers and the image view in place, since a description that is already held
    // starts the image loads at once.
    setAdvertismentData(manager->advertismentDataForParamsAndQXIdAndViewForceReload(params_, qxId_, this, false));
    stopped_ = false;
    setShowed(false);
    QPointer<QXAdViewImpl> self(this);
    fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
    // A rotation goes through updateImages, which reads the status bar orientation afresh, so the
    // notification's content is not needed.
    orientationObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr,
                                   [self](const fnd::Notification&) {
                                       if (self)
                                           self->updateImages();
                                   }));
}

// Everything that could call back is cut off before the members go: the rotation observer, the
// manager, the image handlers, the timer and the panel. The handlers are detached since a load may
// still be running.
QXAdViewImpl::~QXAdViewImpl()
{
    orientationObservation_.reset();
    if (const auto manager = QXAdManagerImpl::defaultAdManager())
        manager->removeObject(this);
    for (auto& handler : handlers_)
        handler->detach();
    clearTimer();
    if (prelandingViewCtrl_)
        prelandingViewCtrl_->setDelegate(nullptr);
}

// ---- Orientation and size ----

bool QXAdViewImpl::isPortrait(ui::InterfaceOrientation orientation) const
{
    return orientation == ui::InterfaceOrientation::Portrait || orientation == ui::InterfaceOrientation::PortraitUpsideDown;
}

QXAdViewImageHandler& QXAdViewImpl::bannerHandlerFor(ui::InterfaceOrientation orientation)
{
    return isPortrait(orientation) ? portraitBanner() : landscapeBanner();
}

QXAdViewImageHandler& QXAdViewImpl::prelandingHandlerFor(ui::InterfaceOrientation orientation)
{
    return isPortrait(orientation) ? portraitPrelanding() : landscapePrelanding();
}

// Swaps in the picture for the orientation and takes its size; with no picture the old size is
// kept. An open panel follows only if its picture for this orientation is loaded, otherwise it
// slides away.
void QXAdViewImpl::setInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    QXAdView::setInterfaceOrientation(orientation);
    const ui::Image image = bannerHandlerFor(orientation).image();
    imageView_->setBackgroundImageForState(image, ui::ControlStateFlag::Normal);
    if (image)
        setSize(image.size());
    if (!prelandingViewCtrl_)
        return;
    QXAdViewImageHandler& prelanding = prelandingHandlerFor(orientation);
    if (prelanding.state() != QXAdViewImageHandler::Loaded) {
        hideAdPrelanding();
        return;
    }
    // The picture is handed over before the switch, as it may have loaded after the panel was
    // created.
    if (isPortrait(orientation))
        prelandingViewCtrl_->setPortraitPrelanding(prelanding.image());
    else
        prelandingViewCtrl_->setLandscapePrelanding(prelanding.image());
    prelandingViewCtrl_->setCurrentOrientation(orientation);
}

void QXAdViewImpl::setSize(const QSizeF& size)
{
    QRectF frame = this->frame();
    // A top banner's place depends on whether it is shown: 50 points tall, it sits at y = 0 when
    // shown and at y = -50 when hidden. For a bottom banner just the size changes here and its
    // origin is left alone.
    if (location() == kLocationTop)
        frame = QRectF(QPointF(frame.left(), isShowed() ? 0 : -size.height()), size);
    else
        frame.setSize(size);
    setFrame(frame);
    if (closeButton_) {
        const QSizeF closeSize = closeButton_->frame().size();
        // Keeps the button in the top right corner: a 25 point button on a 320 point banner goes
        // to x = 295.
        closeButton_->setFrame(QRectF(QPointF(size.width() - closeSize.width(), 0), closeSize));
    }
}

void QXAdViewImpl::setAdContainer(ui::View* container)
{
    QXAdView::setAdContainer(container);
}

void QXAdViewImpl::setLocation(int location)
{
    // The free margin is on the side away from the banner's edge, so it stays at that edge when
    // the container is resized. The location also becomes part of params_, which the manager is
    // asked with.
    if (location == kLocationTop) {
        setAutoresizingMask(FlexibleBottomMargin);
        params_.insert(QXAdManagerImpl::kLocationKey, QXAdManagerImpl::kChatsLocation);
    } else if (location == kLocationBottom) {
        setAutoresizingMask(FlexibleTopMargin);
        params_.insert(QXAdManagerImpl::kLocationKey, QXAdManagerImpl::kContactsLocation);
    }
}

// ---- Screen life ----

void QXAdViewImpl::continueDisplay()
{
    paused_ = false;
    // After a reset there is no step to resume, so start asks the manager for a new description.
    if (isResetState_) {
        start();
        return;
    }
    // The hour after a failure or a dismissal runs on while the screen comes and goes.
    if (waitingForReload_)
        return;
    startTimers();
}

void QXAdViewImpl::pauseDisplay()
{
    paused_ = true;
    // The hour's timer is left running here; cancelling it would leave nothing to end the wait, as
    // continueDisplay returns early in that state.
    if (waitingForReload_) {
        setShowed(false);
        askDelegateToHide();
        return;
    }
    clearTimer();
    // A running cycle loses its saved time, so continueDisplay begins again with the full delay.
    // One that was already stopped keeps the time that stop saved.
    if (!stopped_) {
        lastTimerTimeInterval_ = 0;
        setShowed(false);
        askDelegateToHide();
    }
}

// Example: a show wait of 30 seconds stopped after 12 saves 18, and the next start waits those 18
// before hiding the banner. The time must be read before clearTimer, as the test depends on the
// timer.
void QXAdViewImpl::stop()
{
    // A second stop keeps the time the first one saved.
    if (timer_)
        lastTimerTimeInterval_ = timeLeft();
    clearTimer();
    stopped_ = true;
}

void QXAdViewImpl::start()
{
    // A cycle that was not stopped is left alone, so a stray call cannot restart its wait.
    if (!stopped_)
        return;
    waitingForReload_ = false;
    stopped_ = false;
    // Only pictures of the session a reset ended are refused; the description this start asks
    // for is the new session's, and its pictures must bring the banner in.
    isResetState_ = false;
    switch (lastTimerStartMethod_) {
    case TimerStep::StartTimers:
        startTimers();
        break;
    case TimerStep::StartShowTimer:
        startShowTimer();
        break;
    case TimerStep::StartIntervalTimer:
        startIntervalTimer();
        break;
    case TimerStep::None:
        // The returned map is not used here; a new description enters through setAdvertismentData,
        // for instance from reloadAdvertismentDataForParamsHash.
        QXAdManagerImpl::defaultAdManager()->advertismentDataForParamsAndQXIdAndViewForceReload(params_, qxId_, this, true);
        break;
    }
}

void QXAdViewImpl::keyboardWillShow()
{
    if (!isShowed())
        return;
    // Records that the keyboard hid the banner, so keyboardWillHide undoes that and nothing else.
    // isShowed stays true meanwhile, which is what lets the banner return.
    hiddenByKeyboard_ = true;
    setHidden(true);
    stop();
}

void QXAdViewImpl::keyboardWillHide()
{
    if (!isShowed() || !hiddenByKeyboard_)
        return;
    hiddenByKeyboard_ = false;
    setHidden(false);
    start();
}

// ---- The description and images ----

void QXAdViewImpl::reloadAdvertismentDataForParamsHash(quint32 hash)
{
    // The hash tells whether the news concerns this banner's parameters; others are ignored.
    if (hash != QXAdManagerImpl::paramsHash(params_))
        return;
    setAdvertismentData(QXAdManagerImpl::defaultAdManager()->advertismentDataForParamsAndQXIdAndViewForceReload(params_, qxId_, this, false));
}

// Walks nested maps one key at a time: "banners.portrait" looks up "banners", then "portrait"
// inside it. A missing key, a level that is not a map, or an end value that is not a non-empty
// string gives an empty URL.
QUrl QXAdViewImpl::URLWithAdvertismentDataKeyPath(const QString& keyPath) const
{
    QVariant value = advertismentData();
    for (const QString& key : keyPath.split(QLatin1Char('.'))) {
        if (value.typeId() != QMetaType::QVariantMap)
            return QUrl();
        value = value.toMap().value(key);
    }
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return QUrl();
    const QUrl url(value.toString());
    return url.isValid() ? url : QUrl();
}

void QXAdViewImpl::setAdvertismentData(const QVariantMap& data)
{
    // An equal description changes nothing, so the running wait and the loaded pictures survive a
    // repeated delivery.
    if (data == advertismentData())
        return;
    clearTimer();
    QXAdView::setAdvertismentData(data);
    if (!data.isEmpty()) {
        if (data.value(QStringLiteral("close")).toBool()) {
            // The button of an earlier description is deleted first, so that two do not lie on top
            // of each other.
            delete closeButton_;
            closeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
            const ui::Image closeImage = ui::Image::imageNamed(kCloseImageName);
            closeButton_->setImageForState(closeImage, ui::ControlStateFlag::Normal);
            // Without the picture the button is still 25 by 25 points and can be pressed. While
            // the banner has no width yet its x is -25, until setSize puts it in the corner.
            const QSizeF closeSize = closeImage ? closeImage.size() : QSizeF(25, 25);
            closeButton_->setFrame(QRectF(QPointF(frame().width() - closeSize.width(), 0), closeSize));
            closeButton_->setAutoresizingMask(FlexibleLeftMargin | FlexibleBottomMargin);
            closeButton_->addTargetActionForControlEvents(
                ui::Target(this), [this](ui::Control*, ui::Event*) { closeButtonPressed(); }, ui::ControlEvent::TouchUpInside);
            addSubview(closeButton_);
        }
        // All four are marked before the first load starts, because a handler may report at once,
        // for example for an empty URL. With an old Failed left on the other banner, updateImages
        // would take both as failed too early.
        for (auto& handler : handlers_)
            handler->setState(QXAdViewImageHandler::Loading);
        portraitBanner().setImageWithURL(URLWithAdvertismentDataKeyPath(QStringLiteral("banners.portrait")));
        portraitPrelanding().setImageWithURL(URLWithAdvertismentDataKeyPath(QStringLiteral("prelanding.portrait")));
        landscapeBanner().setImageWithURL(URLWithAdvertismentDataKeyPath(QStringLiteral("banners.landscape")));
        landscapePrelanding().setImageWithURL(URLWithAdvertismentDataKeyPath(QStringLiteral("prelanding.landscape")));
    } else {
        portraitBanner().setState(QXAdViewImageHandler::Failed);
        landscapeBanner().setState(QXAdViewImageHandler::Failed);
        for (auto& handler : handlers_)
            handler->setImage(ui::Image());
    }
}

void QXAdViewImpl::imageHandlerDidChangeImage(QXAdViewImageHandler* handler)
{
    // After a reset, late pictures belong to the ended session and must not bring the banner back.
    if (isResetState_)
        return;
    // A picture of the wrong width counts as a failure, the same as none.
    handler->setState(handler->hasExpectedWidth(handler->image()) ? QXAdViewImageHandler::Loaded : QXAdViewImageHandler::Failed);
    updateImages();
}

void QXAdViewImpl::imageFailedToLoadForHandler(QXAdViewImageHandler* handler)
{
    // The state is written after the image is cleared, so that Failed stands whatever the change
    // callback has set in between.
    handler->setImage(ui::Image());
    handler->setState(QXAdViewImageHandler::Failed);
}

// One loaded banner picture, portrait or landscape, is enough to go on. If one has failed and the
// other is still loading, nothing happens yet; when both have failed the description is dropped
// and the hour's wait begins.
void QXAdViewImpl::updateImages()
{
    const bool portraitLoaded = portraitBanner().state() == QXAdViewImageHandler::Loaded;
    const bool landscapeLoaded = landscapeBanner().state() == QXAdViewImageHandler::Loaded;
    if (!portraitLoaded && !landscapeLoaded) {
        if (portraitBanner().state() == QXAdViewImageHandler::Failed && landscapeBanner().state() == QXAdViewImageHandler::Failed) {
            // Leaving the Failed state first keeps a nested call from handling the same failure
            // again.
            portraitBanner().setState(QXAdViewImageHandler::Loading);
            landscapeBanner().setState(QXAdViewImageHandler::Loading);
            setAdvertismentData(QVariantMap());
            // Clearing the description may lead back here through the handlers and start the hour
            // already; the flag keeps it from being started twice.
            if (!waitingForReload_)
                stopAndDelayNextRequest();
        }
        return;
    }
    setInterfaceOrientation(ui::Application::sharedApplication().statusBarOrientation());
    // Shown, and its display counted, only on a screen the user sees.
    if (superview() && !timer_ && !paused_)
        startTimers();
}

void QXAdViewImpl::stopAndDelayNextRequest()
{
    // stopped_ has to be set or the start at the end of the hour would return at once. The saved
    // time is zeroed so that the next step gets its full length and not the rest of an old wait.
    waitingForReload_ = true;
    stopped_ = true;
    lastTimerTimeInterval_ = 0;
    clearTimer();
    QPointer<QXAdViewImpl> self(this);
    timerSeconds_ = kDelayAfterFailureSeconds;
    timerStartedAt_ = fnd::Clock::shared()->monotonic();
    timer_ = fnd::Timer::scheduled(fnd::seconds(kDelayAfterFailureSeconds), false, {}, [self](fnd::Timer&) {
        if (!self)
            return;
        // The fired timer is dropped before start, which may set up a new one in the same place.
        self->timer_.reset();
        self->start();
    });
}

void QXAdViewImpl::hideAndDelayAd()
{
    setShowed(false);
    askDelegateToHide();
    stopAndDelayNextRequest();
}

void QXAdViewImpl::closeButtonPressed()
{
    hideAndDelayAd();
}

// Both flags are set before the description is emptied: clearing the pictures calls the handlers'
// delegate, and without isResetState_ that would look like a failed load and start the hour.
// stopped_ is set at the end so that a later start is accepted.
void QXAdViewImpl::reset()
{
    clearTimer();
    lastTimerStartMethod_ = TimerStep::None;
    lastTimerTimeInterval_ = 0;
    waitingForReload_ = true;
    isResetState_ = true;
    setShowed(false);
    askDelegateToHide();
    removePrelanding();
    setAdvertismentData(QVariantMap());
    stopped_ = true;
}

void QXAdViewImpl::updateCounterAtURL(const QUrl& url)
{
    if (url.isValid() && !url.isEmpty())
        QXModuleMainView::updateCounterAtUrl(url.toString());
}

// Off the screen the wait is cancelled and its time left is not saved. On being added, a banner
// with both pictures and no wait takes the description the manager holds; an equal one changes
// nothing.
void QXAdViewImpl::didMoveToSuperview()
{
    QXAdView::didMoveToSuperview();
    setInterfaceOrientation(interfaceOrientation());
    if (!superview()) {
        clearTimer();
        return;
    }
    if (!timer_ && portraitBanner().state() == QXAdViewImageHandler::Loaded
        && landscapeBanner().state() == QXAdViewImageHandler::Loaded)
        setAdvertismentData(QXAdManagerImpl::defaultAdManager()->advertismentDataForParamsAndQXIdAndViewForceReload(params_, qxId_, this, false));
}

// ---- The cycle ----

double QXAdViewImpl::descriptionSeconds(const QString& key) const
{
    // A missing or non-numeric value counts as 0 seconds, and a negative one is raised to 0.
    return std::max(0.0, advertismentData().value(key).toDouble());
}

void QXAdViewImpl::clearTimer()
{
    if (timer_)
        timer_->invalidate();
    timer_.reset();
}

// Example: a 30 second wait begun at 100 on the monotonic clock has 18 seconds left at 112. Past
// its end the result is 0, which wait takes as nothing saved.
double QXAdViewImpl::timeLeft() const
{
    const double elapsed = std::chrono::duration<double>(fnd::Clock::shared()->monotonic() - timerStartedAt_).count();
    return std::max(0.0, timerSeconds_ - elapsed);
}

// Time saved by stop replaces the given length once and is then cleared, so the following steps
// run in full. With 18 saved, a 30 second step waits 18. Clearing the old timer first keeps a
// single wait running.
void QXAdViewImpl::wait(double seconds, void (QXAdViewImpl::*step)())
{
    if (lastTimerTimeInterval_ > 0) {
        seconds = lastTimerTimeInterval_;
        lastTimerTimeInterval_ = 0;
    }
    clearTimer();
    timerSeconds_ = seconds;
    timerStartedAt_ = fnd::Clock::shared()->monotonic();
    QPointer<QXAdViewImpl> self(this);
    timer_ = fnd::Timer::scheduled(fnd::seconds(seconds), false, {}, [self, step](fnd::Timer&) {
        if (self)
            (self.data()->*step)();
    });
}

void QXAdViewImpl::startTimers()
{
    isResetState_ = false;
    // While stopped the recorded step is kept, so that start returns to the interrupted step and
    // not to the delay.
    if (!stopped_)
        lastTimerStartMethod_ = TimerStep::StartTimers;
    // With no time saved and no "delay" in the description there is nothing to wait for, so the
    // manager is asked for a fresh one. During the hour's wait no such request is made.
    if (lastTimerTimeInterval_ <= 0 && (advertismentData().isEmpty() || !advertismentData().contains(kViewDelayKey))
        && !waitingForReload_) {
        QXAdManagerImpl::defaultAdManager()->advertismentDataForParamsAndQXIdAndViewForceReload(params_, qxId_, this, true);
        return;
    }
    wait(descriptionSeconds(kViewDelayKey), &QXAdViewImpl::delayIntervalAction);
}

void QXAdViewImpl::delayIntervalAction()
{
    timer_.reset();
    // startTimers does not refuse a stopped banner, so a wait can end while stopped_ is set; the
    // step then does nothing.
    if (stopped_)
        return;
    // Set before the delegate is asked, so a setSize during its call places a top banner at y = 0.
    setShowed(true);
    const QVariantMap shown = advertismentData();
    askDelegateToShow();
    QXAdManagerImpl::defaultAdManager()->didDisplayAdWithParams(params_);
    startShowTimer();
}

void QXAdViewImpl::startShowTimer()
{
    // Recorded before the wait, so a stop in the middle comes back to the show step and not to a
    // new delay.
    lastTimerStartMethod_ = TimerStep::StartShowTimer;
    wait(descriptionSeconds(kViewShowKey), &QXAdViewImpl::showIntervalAction);
}

void QXAdViewImpl::showIntervalAction()
{
    timer_.reset();
    if (stopped_)
        return;
    setShowed(false);
    askDelegateToHide();
    startIntervalTimer();
}

void QXAdViewImpl::startIntervalTimer()
{
    lastTimerStartMethod_ = TimerStep::StartIntervalTimer;
    wait(descriptionSeconds(kViewIntervalKey), &QXAdViewImpl::intervalIntervalAction);
}

// Ends one round. With delay 5, show 30 and interval 60 the banner is up from second 5 to 35 and,
// if the manager still holds the same description, again from 95 to 125: later rounds skip the
// delay. Otherwise the old description is dropped.
void QXAdViewImpl::intervalIntervalAction()
{
    timer_.reset();
    if (stopped_)
        return;
    // No step is left to resume from here, so a start after this point asks the manager for a new
    // description.
    lastTimerStartMethod_ = TimerStep::None;
    const QVariantMap held = QXAdManagerImpl::defaultAdManager()->advertismentDataForParamsAndQXIdAndViewForceReload(params_, qxId_, this, false);
    if (sameDescription(held, advertismentData())) {
        delayIntervalAction();
        return;
    }
    setAdvertismentData(QVariantMap());
}

void QXAdViewImpl::askDelegateToShow()
{
    // The delegate is held weakly; if it is gone, the request is dropped and the cycle goes on.
    if (const auto delegate = this->delegate().lock())
        delegate->adViewShouldShow(this);
}

void QXAdViewImpl::askDelegateToHide()
{
    if (const auto delegate = this->delegate().lock())
        delegate->adViewShouldHide(this);
}
