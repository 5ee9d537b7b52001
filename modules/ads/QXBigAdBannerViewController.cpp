/*
 * Shows a loaded login ad full screen: a bar with back and close buttons above a scrolling area
 * that holds one image view for each orientation, with one of them hidden. Appearing counts a
 * display and tells the ad; a tap counts a click, opens the landing address or keeps a chat link
 * for later, and then tells the delegate. The delegate is expected to take the screen away, and a
 * kept chat link is acted on when the view has disappeared.
 */
#include "modules/ads/QXBigAdBannerViewController.h"

#include "modules/ads/QXAdEnvironment.h"
#include "modules/ads/QXAdManagerImpl.h"
#include "modules/ads/QXBigAd.h"

#include "Framework/QXFramework/QXCategories/UIButton+QXExtension.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "modules/chats/QXChatsCaller.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "shell/QXAppDelegate.h"

#include <QPointer>

#include <algorithm>

namespace {

bool isLandscape(ui::DeviceOrientation orientation)
{
    return orientation == ui::DeviceOrientation::LandscapeLeft || orientation == ui::DeviceOrientation::LandscapeRight;
}

} // namespace

// The screen takes its own images here, so a later reset() of the loader does not blank it.
// Pictures that arrive after construction are not picked up.
QXBigAdBannerViewController::QXBigAdBannerViewController(std::shared_ptr<QXBigAd> bigAd) : bigAd_(std::move(bigAd))
{
    if (bigAd_) {
        portraitPrelanding_ = bigAd_->portraitBanner();
        landscapePrelanding_ = bigAd_->landscapeBanner();
    }
}

QXBigAdBannerViewController::~QXBigAdBannerViewController() = default;

bool QXBigAdBannerViewController::isEnabledContentForCurrentOrientation() const
{
    const ui::DeviceOrientation orientation = ui::Device::currentDevice().orientation();
    if (isLandscape(orientation))
        return !landscapePrelanding_.isNull();
    if (orientation == ui::DeviceOrientation::Portrait)
        return !portraitPrelanding_.isNull();
    // Upside down, flat and unknown positions have no picture, whatever was loaded.
    return false;
}

// The order matters: the bar needs view() to be set, and makeImageView() uses both the scroll view
// and the button. The image views are added after the button and so lie above it.
void QXBigAdBannerViewController::loadView()
{
    auto* root = new ui::View(ui::Screen::mainScreen().bounds());
    root->setBackgroundColor(ui::Color::blackColor());
    setView(root);
    loadNavigationBar();
    // The area under the bar: a 320 x 480 screen leaves 320 x 440, starting at y = 40.
    const QRectF rest(0, kBarHeight, root->bounds().width(), root->bounds().height() - kBarHeight);
    contentView_ = new ui::ScrollView(rest);
    contentView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    root->addSubview(contentView_);
    prelandingButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    prelandingButton_->setFrame(contentView_->bounds());
    prelandingButton_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // The handler holds a bare `this`, so the button must not outlive the controller; the same
    // goes for the bar's two buttons.
    prelandingButton_->addTargetActionForControlEvents(
        ui::Target(), [this](ui::Control*, ui::Event*) { prelandingPressed(); }, ui::ControlEvent::TouchUpInside);
    contentView_->addSubview(prelandingButton_);
    loadPortraitPrelandingView();
    loadLandscapePrelandingView();
    // A device lying flat is not landscape, so the portrait view is the one shown then.
    const bool landscape = isLandscape(ui::Device::currentDevice().orientation());
    landscapeImageView_->setHidden(!landscape);
    portraitImageView_->setHidden(landscape);
}

// Called from loadView() once the root view is set, since the bar takes its width from it. Back
// and close lead to the same handler.
void QXBigAdBannerViewController::loadNavigationBar()
{
    navigationBar_ = new QXCustomNavigationBar(QRectF(0, 0, view()->bounds().width(), kBarHeight));
    navigationBar_->setAutoresizingMask(ui::View::FlexibleWidth);
    navigationBar_->setBackgroundColor(ui::Color::colorWithRedGreenBlueAlpha(48 / 255.0, 51 / 255.0, 58 / 255.0, 1));
    backButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    backButton_->setFrame(QRectF(0, 0, 40, 40));
    backButton_->setImageForState(ui::Image::imageNamed(QStringLiteral("back")), ui::ControlStateFlag::Normal);
    backButton_->setImageForState(ui::Image::imageNamed(QStringLiteral("back_hover")), ui::ControlStateFlag::Highlighted);
    backButton_->addTargetActionForControlEvents(ui::Target(), [this](ui::Control*, ui::Event*) { closePressed(); },
                                                 ui::ControlEvent::TouchUpInside);
    auto* title = new ui::Label(QRectF(0, 0, 1, kBarHeight));
    title->setText(fnd::localizedString(QStringLiteral("Reklama")));
    title->setTextColor(ui::Color::whiteColor());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setFont(ui::Font::fontWithNameSize(QStringLiteral("SohoGothicPro-Bold"), 16));
    title->setBackgroundColor(ui::Color::clearColor());
    title->setAutoresizingMask(ui::View::FlexibleWidth);
    // The application's bar button, with the room the other bars give it beside its divider
    // and from the edge.
    closeButton_ = qxBarButtonWithTitleAndCrook(fnd::localizedString(QStringLiteral("Zamknij")), 0);
    closeButton_->addTargetActionForControlEvents(ui::Target(), [this](ui::Control*, ui::Event*) { closePressed(); },
                                                  ui::ControlEvent::TouchUpInside);
    const auto gap = [](qreal width) { return new ui::View(QRectF(0, 0, width, 1)); };
    navigationBar_->setComponents({backButton_, QXCustomNavigationBar::defaultSeparatorView(), title,
                                   QXCustomNavigationBar::defaultSeparatorView(), gap(kQXBarButtonGap), closeButton_,
                                   gap(kQXBarButtonGap)});
    view()->addSubview(navigationBar_);
}

// Adds an image view and grows the scrolled content to fit the taller of the two pictures. A
// missing picture still gets a view, which lets loadView() set both hidden states without testing
// for null.
ui::ImageView* QXBigAdBannerViewController::makeImageView(const ui::Image& image)
{
    const QSizeF area = contentView_->bounds().size();
    // At least as tall as the visible area, taller when the picture is. With a 320 x 440 area, a
    // picture 600 high gives 600 and one 300 high gives 440.
    const qreal height = image ? std::max(area.height(), image.size().height()) : area.height();
    auto* imageView = new ui::ImageView(QRectF(0, 0, area.width(), height));
    imageView->setImage(image);
    // The picture is drawn at its own size from the top left corner, not stretched to the view.
    imageView->setContentMode(ui::ContentMode::TopLeft);
    imageView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // The picture is looked at; the button under it takes the tap.
    imageView->setUserInteractionEnabled(false);
    contentView_->addSubview(imageView);
    const QSizeF content = contentView_->contentSize();
    // The larger height is kept across both calls: 600 for the first picture and 440 for the
    // second leave 600.
    contentView_->setContentSize(QSizeF(area.width(), std::max(content.height(), height)));
    // The button follows the whole content, so the part of a tall picture reached by scrolling
    // also takes taps.
    prelandingButton_->setFrame(QRectF(QPointF(0, 0), contentView_->contentSize()));
    return imageView;
}

void QXBigAdBannerViewController::loadPortraitPrelandingView()
{
    portraitImageView_ = makeImageView(portraitPrelanding_);
}

void QXBigAdBannerViewController::loadLandscapePrelandingView()
{
    landscapeImageView_ = makeImageView(landscapePrelanding_);
}

// An orientation is allowed only when its picture exists, which keeps the screen from turning to
// an empty view. The last return answers a value outside the four cases.
bool QXBigAdBannerViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    switch (orientation) {
    case ui::InterfaceOrientation::LandscapeLeft:
    case ui::InterfaceOrientation::LandscapeRight:
        return !landscapePrelanding_.isNull();
    case ui::InterfaceOrientation::Portrait:
        return !portraitPrelanding_.isNull();
    case ui::InterfaceOrientation::PortraitUpsideDown:
        return false;
    }
    return false;
}

void QXBigAdBannerViewController::willAnimateRotationToInterfaceOrientationDuration(ui::InterfaceOrientation orientation,
                                                                                    double duration)
{
    if (!shouldAutorotateToInterfaceOrientation(orientation) || !isViewLoaded())
        return;
    // The animation block may run after the views are gone; a QPointer turns null when its object
    // is destroyed, where a bare pointer would dangle.
    QPointer<ui::ImageView> portrait(portraitImageView_);
    QPointer<ui::ImageView> landscape(landscapeImageView_);
    const bool toPortrait = orientation == ui::InterfaceOrientation::Portrait && !portraitPrelanding_.isNull();
    // Upside down was turned away by the guard above, so anything but portrait is landscape here,
    // and exactly one of the two flags is true.
    const bool toLandscape = orientation != ui::InterfaceOrientation::Portrait && !landscapePrelanding_.isNull();
    ui::View::animateWithDurationAnimations(duration, [portrait, landscape, toPortrait, toLandscape] {
        if (!portrait || !landscape)
            return;
        if (toPortrait) {
            portrait->setHidden(false);
            landscape->setHidden(true);
        } else if (toLandscape) {
            portrait->setHidden(true);
            landscape->setHidden(false);
        }
    });
}

// Runs at each appearance, so a screen that appears again asks for another count; the loader drops
// it while the previous one is still under way.
void QXBigAdBannerViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    if (bigAd_) {
        bigAd_->updateHitCounter();
        bigAd_->didDisplay();
    }
}

// Returns false for any other address and leaves what was kept before untouched.
bool QXBigAdBannerViewController::handleIfDOVOSchemaURL(const QString& url)
{
    const auto link = QXAdManagerImpl::topUpLinkOfURL(url);
    if (!link)
        return false;
    uin_ = link->uid;
    message_ = link->message;
    shouldOpenChat_ = true;
    return true;
}

// The delegate comes last because its answer is to remove the screen: the chat link has to be kept
// by then for viewDidDisappear() to find it.
void QXBigAdBannerViewController::prelandingPressed()
{
    if (bigAd_)
        bigAd_->updateClickCounter();
    const QString landing = bigAd_ ? bigAd_->landingStringURL() : QString();
    if (!handleIfDOVOSchemaURL(landing))
        QXAdEnvironment::openLanding(QUrl(landing));
    if (const auto delegate = delegate_.lock())
        delegate->bigAdPrelandingViewControllerDidOpenAd(this);
}

void QXBigAdBannerViewController::closePressed()
{
    if (const auto delegate = delegate_.lock())
        delegate->bigAdPrelandingViewControllerShouldDismiss(this);
}

void QXBigAdBannerViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    if (!shouldOpenChat_)
        return;
    // Lowered before the chat opens, so one tap opens it at most once even if the view disappears
    // again.
    shouldOpenChat_ = false;
    // Nothing is ever sent for an ad: the message waits in the chat's field.
    if (QXAdEnvironment::current().openChat)
        QXAdEnvironment::current().openChat(uin_, message_, false);
}
