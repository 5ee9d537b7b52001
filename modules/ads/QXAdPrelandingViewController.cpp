/*
 * Builds and runs a full-size picture panel with one button under the pictures and a small close
 * button above them. Pictures and orientation may be set before or after loadView: the setters
 * store the value, and loadView applies what is already there. Both the tap on the picture and the
 * close button end in close, which asks the delegate to take the panel away.
 */
#include "modules/ads/QXAdPrelandingViewController.h"

#include "modules/ads/QXAdEnvironment.h"
#include "modules/ads/QXAdManagerImpl.h"
#include "modules/ads/QXAdViewImpl.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "shell/QXAppDelegate.h"

QXAdPrelandingViewController::QXAdPrelandingViewController(const QVariantMap& params, const QUrl& url)
    : params_(params), url_(url)
{
}

QXAdPrelandingViewController::~QXAdPrelandingViewController() = default;

// The order of addSubview is the order on the screen: the tap button lowest, the two pictures over
// it, and the close button last so that no picture covers it.
void QXAdPrelandingViewController::loadView()
{
    auto* root = new ui::View(ui::Screen::mainScreen().bounds());
    root->setBackgroundColor(ui::Color::blackColor());
    root->setExclusiveTouch(true);
    prelandingButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    prelandingButton_->setFrame(root->bounds());
    prelandingButton_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    prelandingButton_->addTargetActionForControlEvents(
        ui::Target(), [this](ui::Control*, ui::Event*) { prelandingClicked(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(prelandingButton_);
    // Goes through the addresses of the two members, so both picture views are made and set up by
    // the same steps.
    for (ui::ImageView** imageView : {&portraitImageView_, &landscapeImageView_}) {
        *imageView = new ui::ImageView(root->bounds());
        (*imageView)->setContentMode(ui::ContentMode::TopLeft);
        (*imageView)->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
        // The picture is looked at; the button under it takes the tap.
        (*imageView)->setUserInteractionEnabled(false);
        root->addSubview(*imageView);
    }
    portraitImageView_->setImage(portraitPrelanding_);
    landscapeImageView_->setImage(landscapePrelanding_);
    adCloseButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // On a root 320 wide the button starts at 293 and ends at 318, which leaves 2 at the right and
    // 2 at the top. The flexible left and bottom margins keep it in that corner when the root
    // changes size.
    adCloseButton_->setFrame(QRectF(root->bounds().width() - 27, 2, 25, 25));
    adCloseButton_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleBottomMargin);
    adCloseButton_->setImageForState(ui::Image::imageNamed(kCloseImageName), ui::ControlStateFlag::Normal);
    adCloseButton_->setShowsTouchWhenHighlighted(true);
    // Starts invisible; viewDidAppear fades it in.
    adCloseButton_->setAlpha(0);
    adCloseButton_->addTargetActionForControlEvents(
        ui::Target(), [this](ui::Control*, ui::Event*) { close(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(adCloseButton_);
    setView(root);
    showImageOfOrientation();
}

// Only replaces the picture; which of the two views is visible is decided in
// showImageOfOrientation.
void QXAdPrelandingViewController::setPortraitPrelanding(const ui::Image& image)
{
    portraitPrelanding_ = image;
    if (portraitImageView_)
        portraitImageView_->setImage(image);
}

void QXAdPrelandingViewController::setLandscapePrelanding(const ui::Image& image)
{
    landscapePrelanding_ = image;
    if (landscapeImageView_)
        landscapeImageView_->setImage(image);
}

void QXAdPrelandingViewController::setCurrentOrientation(ui::InterfaceOrientation orientation)
{
    orientation_ = orientation;
    showImageOfOrientation();
}

void QXAdPrelandingViewController::showImageOfOrientation()
{
    // Both picture views are made together in loadView, so testing one tells whether the view
    // exists.
    if (!portraitImageView_)
        return;
    // Any orientation that is not one of the two portrait ones counts as landscape. When the
    // matching picture is missing, nothing changes and the views stay as they were.
    const bool portrait = orientation_ == ui::InterfaceOrientation::Portrait
        || orientation_ == ui::InterfaceOrientation::PortraitUpsideDown;
    if (portrait && portraitPrelanding_) {
        portraitImageView_->setHidden(false);
        landscapeImageView_->setHidden(true);
    } else if (!portrait && landscapePrelanding_) {
        portraitImageView_->setHidden(true);
        landscapeImageView_->setHidden(false);
    }
}

void QXAdPrelandingViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // The animation block holds the button weakly, so it does nothing if the button is gone by the
    // time it runs.
    QPointer<ui::Button> button(adCloseButton_);
    ui::View::animateWithDurationAnimations(0.2, [button] {
        if (button)
            button->setAlpha(1);
    });
}

void QXAdPrelandingViewController::close()
{
    if (delegate_)
        delegate_->hideAdPrelanding();
    // A disabled close button cannot ask the delegate a second time while the panel is going away.
    if (adCloseButton_)
        adCloseButton_->setEnabled(false);
}

void QXAdPrelandingViewController::prelandingClicked()
{
    // The manager gets the link first, since a top-up link opens a chat; other links go to
    // openLanding. The panel closes in both cases.
    const bool taken = QXAdManagerImpl::defaultAdManager()->handleIfDOVOSchemaURL(url_.toString());
    if (!taken)
        QXAdEnvironment::openLanding(url_);
    close();
}

bool QXAdPrelandingViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}
