#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/View.h"

#include <QVariantMap>

#include <functional>
#include <memory>

class QXAdView;
class QXModuleController;

// Told when the ad wants its banner shown or hidden.
class QXAdViewDelegate {
public:
    virtual ~QXAdViewDelegate() = default;
    virtual void adViewShouldShow(QXAdView*) {}
    virtual void adViewShouldHide(QXAdView*) {}
};

// A banner ad at the top or bottom edge of a module screen. The module screens place, show and
// hide it; the ads subsystem derives the real ad (its data, images and timers) from this and
// registers a maker. This base holds the values the screens read and does nothing on its own.
class QXAdView : public ui::View {
public:
    static constexpr int kLocationTop = 1;
    static constexpr int kLocationBottom = 2;
    static inline const QString kHiddenKey = QStringLiteral("hidden");

    QXAdView(const QRectF& frame, int location);

    // Announced as "hidden" (a banner the keyboard hides keeps its place): the screen under it
    // hears of it as of a move.
    void setHidden(bool hidden) override;

    int location() const { return location_; }
    bool isShowed() const { return showed_; }
    void setShowed(bool showed) { showed_ = showed; }
    // The ad's data; "hit" is the address that counts one display.
    const QVariantMap& advertismentData() const { return advertismentData_; }
    void setAdvertismentData(QVariantMap data) { advertismentData_ = std::move(data); }
    ui::View* adContainer() const { return adContainer_; }
    virtual void setAdContainer(ui::View* container) { adContainer_ = container; }
    ui::InterfaceOrientation interfaceOrientation() const { return orientation_; }
    virtual void setInterfaceOrientation(ui::InterfaceOrientation orientation) { orientation_ = orientation; }
    std::weak_ptr<QXAdViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QXAdViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The screen showing the ad appeared, and will disappear.
    virtual void continueDisplay() { start(); }
    virtual void pauseDisplay() { stop(); }
    virtual void updateImages() {}
    virtual void reset() {}
    virtual void stop() {}
    virtual void start() {}

    // Makes the ad of a screen: parameters {"portraitWidth", "landscapeWidth"}, location,
    // orientation, the screen's module. The maker's view is handed to the screen's view.
    using Maker = std::function<QXAdView*(const QVariantMap& params, int location, ui::InterfaceOrientation orientation,
                                          QXModuleController* moduleController)>;
    static void setMaker(Maker maker);
    // Null without a maker.
    static QXAdView* make(const QVariantMap& params, int location, ui::InterfaceOrientation orientation,
                          QXModuleController* moduleController);

private:
    int location_;
    bool showed_ = false;
    QVariantMap advertismentData_;
    ui::View* adContainer_ = nullptr;
    ui::InterfaceOrientation orientation_ = ui::InterfaceOrientation::Portrait;
    std::weak_ptr<QXAdViewDelegate> delegate_;
};

// The shared ad manager as the module bases see it: every ad it holds is stopped while a
// module's own activity overlay is up and started again afterwards.
class QXAdManager {
public:
    virtual ~QXAdManager() = default;
    virtual void stopAllAds() = 0;
    virtual void startAllAds() = 0;

    static void setDefaultAdManager(std::shared_ptr<QXAdManager> manager);
    // Null until the ads subsystem sets one.
    static std::shared_ptr<QXAdManager> defaultAdManager();
};
