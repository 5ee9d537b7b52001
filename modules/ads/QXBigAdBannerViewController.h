#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

#include <memory>

class QXBigAd;
class QXBigAdBannerViewController;
class QXCustomNavigationBar;

namespace ui {
class Button;
class ImageView;
class ScrollView;
} // namespace ui

// What the login ad's screen asks of the application delegate.
class QXBigAdBannerViewControllerDelegate {
public:
    virtual ~QXBigAdBannerViewControllerDelegate() = default;
    // The user closed the ad: the screen goes, animated.
    virtual void bigAdPrelandingViewControllerShouldDismiss(QXBigAdBannerViewController*) {}
    // The ad was opened: the screen goes at once.
    virtual void bigAdPrelandingViewControllerDidOpenAd(QXBigAdBannerViewController*) {}
};

// The modal screen of the login ad: the picture of the present orientation under a bar titled
// "Reklama"; a tap on the picture opens the landing page.
class QXBigAdBannerViewController : public ui::ViewController {
public:
    static constexpr qreal kBarHeight = 40;

    explicit QXBigAdBannerViewController(std::shared_ptr<QXBigAd> bigAd);
    ~QXBigAdBannerViewController() override;

    std::weak_ptr<QXBigAdBannerViewControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QXBigAdBannerViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<QXBigAd>& bigAd() const { return bigAd_; }
    ui::ScrollView* contentView() const { return contentView_; }
    QXCustomNavigationBar* navigationBar() const { return navigationBar_; }
    ui::ImageView* portraitImageView() const { return portraitImageView_; }
    ui::ImageView* landscapeImageView() const { return landscapeImageView_; }
    ui::Button* prelandingButton() const { return prelandingButton_; }
    ui::Button* backButton() const { return backButton_; }
    ui::Button* closeButton() const { return closeButton_; }
    bool shouldOpenChat() const { return shouldOpenChat_; }

    // Whether the device's present orientation has a picture (never face up or down).
    bool isEnabledContentForCurrentOrientation() const;

    void loadView() override;
    void loadNavigationBar();
    void loadPortraitPrelandingView();
    void loadLandscapePrelandingView();
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    void willAnimateRotationToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void prelandingPressed();
    void closePressed();
    // A top-up link is kept for the chat that opens once the screen is gone.
    bool handleIfDOVOSchemaURL(const QString& url);

private:
    ui::ImageView* makeImageView(const ui::Image& image);

    std::weak_ptr<QXBigAdBannerViewControllerDelegate> delegate_;
    std::shared_ptr<QXBigAd> bigAd_;
    ui::ScrollView* contentView_ = nullptr;
    QXCustomNavigationBar* navigationBar_ = nullptr;
    ui::Image portraitPrelanding_;
    ui::Image landscapePrelanding_;
    ui::ImageView* portraitImageView_ = nullptr;
    ui::ImageView* landscapeImageView_ = nullptr;
    ui::Button* prelandingButton_ = nullptr;
    ui::Button* backButton_ = nullptr;
    ui::Button* closeButton_ = nullptr;
    bool shouldOpenChat_ = false;
    qint64 uin_ = 0;
    QString message_;
};
