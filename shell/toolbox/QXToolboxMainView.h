#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <memory>
#include <vector>

class QXBaseModuleController;
class QXToolboxModuleView;
class QXToolboxView;

namespace ui {
class ActivityIndicatorView;
class Control;
class ImageView;
class NavigationBar;
}

class QXToolboxMainViewDelegate {
public:
    virtual ~QXToolboxMainViewDelegate() = default;
    virtual void toolboxMainViewToolboxDidShow(class QXToolboxMainView*) {}
    virtual void toolboxMainViewDidHide(class QXToolboxMainView*) {}
};

// The toolbox's screen: the module that was shown, under the first line of icons (in the
// module bar's place), the further icons, a separator and the web-apps section with its
// spinner; it slides down from under the first line the first time it is laid out.
class QXToolboxMainView : public ui::ScrollView {
public:
    static inline const QString kWillEnterForegroundNotification =
        QStringLiteral("QXApplicationWillEnterForegroundNotification");
    // The first row starts at the top edge: any higher and the scroll view cuts its icons.
    static constexpr qreal kFirstLineOffset = 0;
    static constexpr double kSlideDuration = 0.25;

    // initWithFrame:moduleController:moduleButtons:appsNum: — the last `appsNum` buttons are
    // the web applications'. The view takes the buttons.
    QXToolboxMainView(const QRectF& frame, std::shared_ptr<QXBaseModuleController> moduleController,
                      std::vector<QXToolboxModuleView*> buttons, int appsNum);
    ~QXToolboxMainView() override;

    void setDelegate(std::weak_ptr<QXToolboxMainViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // Whether the web-apps section may show its icons (the list is loaded and the profile is
    // logged in); asked at every layout pass.
    void setWebAppsReady(std::function<bool()> ready) { webAppsReady_ = std::move(ready); }

    void reloadWithModuleButtons(std::vector<QXToolboxModuleView*> buttons, int appsNum);
    void showToolboxAnimated(bool animated);
    void hideAnimated(bool animated);
    void layoutSubviews() override;

    bool isToolboxHidden() const { return toolboxHidden_; }
    QXToolboxView* appsView() const { return appsView_; }
    QXToolboxView* toolboxView() const { return toolboxView_; }
    QXToolboxView* toolboxFirstLineView() const { return firstLineView_; }
    ui::NavigationBar* navigationBar() const { return navigationBar_; }
    ui::Control* backgroundControl() const { return shade_; }
    ui::ActivityIndicatorView* appsLoadingIndicator() const { return appsIndicator_; }
    ui::View* bottomFillView() const { return fillView_; }
    ui::ImageView* separatorView() const { return separator_; }
    const std::vector<QXToolboxModuleView*>& toolboxButtons() const { return toolboxButtons_; }
    const std::vector<QXToolboxModuleView*>& appButtons() const { return appButtons_; }

private:
    // One move of the sections, animated (ignoring taps meanwhile) or at once; `ended` after it.
    void runMove(bool animated, ui::AnimationOptions curve, const std::function<void()>& change,
                 std::function<void()> ended);
    void setButtons(std::vector<QXToolboxModuleView*> buttons, int appsNum);
    void deleteLooseButtons();
    // Views that slide as one: the sections below the first line.
    std::vector<ui::View*> slidingViews() const;

    std::shared_ptr<QXBaseModuleController> moduleController_;
    std::weak_ptr<QXToolboxMainViewDelegate> delegate_;
    std::function<bool()> webAppsReady_;
    ui::Control* shade_ = nullptr;
    ui::NavigationBar* navigationBar_ = nullptr;
    QXToolboxView* toolboxView_ = nullptr;
    ui::ImageView* separator_ = nullptr;
    QXToolboxView* appsView_ = nullptr;
    ui::View* fillView_ = nullptr;
    QXToolboxView* firstLineView_ = nullptr;
    ui::ActivityIndicatorView* appsIndicator_ = nullptr;
    std::vector<QXToolboxModuleView*> toolboxButtons_;
    std::vector<QXToolboxModuleView*> appButtons_;
    bool toolboxHidden_ = false;
    // Moves still ignoring taps: a view removed mid-move never hears its animation end, so it
    // ends the ignoring it began when it goes.
    int movesIgnoring_ = 0;
    bool firstShow_ = true;
    fnd::NotificationCenter::Token foregroundObservation_ = 0;
};
