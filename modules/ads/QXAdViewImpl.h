#pragma once

#include "modules/ads/QXAdViewImageHandler.h"
#include "shell/QXAdView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>

class QXAdPrelandingViewController;
class QXModuleController;

namespace ui {
class ViewController;
class Button;
class Control;
class Event;
} // namespace ui

// The banner of a module screen (chat screen at the top, contact list at the bottom): it takes
// its ad description from the ad manager, loads its four images and runs its cycle of waits
// (delay, show, interval) on the shared clock; touches count clicks and open the landing page
// or pull out the pre-landing panel. Main thread only.
class QXAdViewImpl : public QXAdView, public QXAdViewImageHandlerDelegate {
public:
    enum class TimerStep { None, StartTimers, StartShowTimer, StartIntervalTimer };
    static constexpr double kDelayAfterFailureSeconds = 3600;
    static constexpr qreal kMaxSnapBackDistance = 120;
    static inline const QString kCloseImageName = QStringLiteral("qx_ad_close");

    QXAdViewImpl(const QVariantMap& params, int location, ui::InterfaceOrientation orientation,
                 QXModuleController* moduleController);
    ~QXAdViewImpl() override;

    const QVariantMap& params() const { return params_; }
    qint64 qxId() const { return qxId_; }
    QXModuleController* moduleController() const { return moduleControllerAlive_.expired() ? nullptr : moduleController_; }
    ui::Button* imageView() const { return imageView_; }
    ui::Button* closeButton() const { return closeButton_; }
    QXAdViewImageHandler& portraitBanner() { return *handlers_[0]; }
    QXAdViewImageHandler& portraitPrelanding() { return *handlers_[1]; }
    QXAdViewImageHandler& landscapeBanner() { return *handlers_[2]; }
    QXAdViewImageHandler& landscapePrelanding() { return *handlers_[3]; }
    QXAdPrelandingViewController* prelandingViewCtrl() const { return prelandingViewCtrl_.get(); }
    bool isStopped() const { return stopped_; }
    bool isWaitingForReload() const { return waitingForReload_; }
    bool isResetState() const { return isResetState_; }
    bool hasTimer() const { return timer_ != nullptr; }
    TimerStep lastTimerStartMethod() const { return lastTimerStartMethod_; }
    qreal portraitWidth() const { return portraitWidth_; }
    qreal landscapeWidth() const { return landscapeWidth_; }

    // ---- Screen life ----
    void continueDisplay() override;
    void pauseDisplay() override;
    void start() override;
    void stop() override;
    void keyboardWillShow();
    void keyboardWillHide();
    void setInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    void setSize(const QSizeF& size);
    void setAdContainer(ui::View* container) override;
    void setLocation(int location);

    // ---- The description and images ----
    void reloadAdvertismentDataForParamsHash(quint32 hash);
    void setAdvertismentData(const QVariantMap& data);
    void updateImages() override;
    void imageFailedToLoadForHandler(QXAdViewImageHandler* handler) override;
    void stopAndDelayNextRequest();
    void hideAndDelayAd();
    void closeButtonPressed();
    void reset() override;
    // A GET of the URL, the answer not read; nothing for none.
    static void updateCounterAtURL(const QUrl& url);
    // The URL of a text of the description ("landing", "click", "banners.portrait"…).
    QUrl URLWithAdvertismentDataKeyPath(const QString& keyPath) const;

    // ---- The cycle ----
    void startTimers();
    void delayIntervalAction();
    void startShowTimer();
    void showIntervalAction();
    void startIntervalTimer();
    void intervalIntervalAction();

    // ---- Touches and the pre-landing panel ----
    void touchedDownWithEvent(ui::Control* sender, ui::Event* event);
    void draggedInsideOrOutsideWithEvent(ui::Control* sender, ui::Event* event);
    void touchedUpInsideWithEvent(ui::Control* sender, ui::Event* event);
    ui::View* hitTestWithEvent(const QPointF& point, ui::Event* event) override;
    void hideAdPrelanding();
    void adPrelandingShowed();
    void adPrelandingNotShowed();
    void adPrelandingDidHide();
    bool showInSafari() const { return showInSafari_; }

    void didMoveToSuperview() override;

private:
    void imageHandlerDidChangeImage(QXAdViewImageHandler* handler) override;
    bool isPortrait(ui::InterfaceOrientation orientation) const;
    QXAdViewImageHandler& bannerHandlerFor(ui::InterfaceOrientation orientation);
    QXAdViewImageHandler& prelandingHandlerFor(ui::InterfaceOrientation orientation);
    double descriptionSeconds(const QString& key) const;
    // Starts the one timer: after `seconds` the step runs.
    void wait(double seconds, void (QXAdViewImpl::*step)());
    void clearTimer();
    double timeLeft() const;
    void askDelegateToShow();
    void askDelegateToHide();
    void removePrelanding();
    QRectF prelandingWaitingFrame() const;
    void openLanding();

    QVariantMap params_;
    qint64 qxId_ = 0;
    QXModuleController* moduleController_ = nullptr;
    std::weak_ptr<ui::ViewController> moduleControllerAlive_;
    ui::Button* imageView_ = nullptr;
    ui::Button* closeButton_ = nullptr;
    std::unique_ptr<QXAdViewImageHandler> handlers_[4];
    std::shared_ptr<QXAdPrelandingViewController> prelandingViewCtrl_;
    std::shared_ptr<fnd::Timer> timer_;
    fnd::Duration timerStartedAt_{0};
    double timerSeconds_ = 0;
    TimerStep lastTimerStartMethod_ = TimerStep::None;
    double lastTimerTimeInterval_ = 0;
    bool stopped_ = false;
    bool waitingForReload_ = false;
    // The screen is covered (another screen over it): pictures that arrive meanwhile wait for it.
    bool paused_ = false;
    bool isResetState_ = false;
    bool showInSafari_ = false;
    bool hiddenByKeyboard_ = false;
    QPointF touchDragStartCenter_;
    qreal portraitWidth_ = 0;
    qreal landscapeWidth_ = 0;
    fnd::ObserverRegistration orientationObservation_;
};
