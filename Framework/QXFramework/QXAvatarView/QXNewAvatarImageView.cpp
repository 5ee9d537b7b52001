/*
 * Keeps the picture in a child image view that clips it to rounded corners, while this view's own
 * layer carries the shadow. The image is also stored here, so it survives a change of image view.
 * The spinner lies above the picture; showing and hiding it trade the alpha of the one against the
 * other. A theme notification leads only to a new shadow colour.
 */
#include "Framework/QXFramework/QXAvatarView/QXNewAvatarImageView.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"

#include <QPointer>

QXNewAvatarImageView::QXNewAvatarImageView(const QRectF& frame) : ui::View(frame)
{
    auto* imageView = new ui::ImageView(bounds());
    imageView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    setAvatarImageView(imageView);
    setClipsToBounds(false);
    // The callback holds a guarded pointer, so a notification that comes after the view is
    // destroyed does nothing.
    QPointer<QXNewAvatarImageView> self(this);
    themeObserver_.observe(themeManager(), [self] {
        if (self)
            self->updateTheme();
    });
}

QXNewAvatarImageView::~QXNewAvatarImageView() = default;

std::shared_ptr<QXThemeManager> QXNewAvatarImageView::themeManager() const
{
    return QXAppDelegateServices::sharedThemeManager();
}

void QXNewAvatarImageView::setAvatarImageView(ui::ImageView* imageView)
{
    // Without this return, passing the current image view would delete it and then add the dead
    // pointer again.
    if (imageView == avatarImageView_)
        return;
    if (avatarImageView_) {
        avatarImageView_->removeFromSuperview();
        delete avatarImageView_;
    }
    avatarImageView_ = imageView;
    // Null is accepted: the old image view goes, avatarImage_ stays, and the next image view
    // receives it.
    if (avatarImageView_) {
        if (spinner_)
            insertSubviewBelowSubview(avatarImageView_, spinner_);
        else
            addSubview(avatarImageView_);
        avatarImageView_->setImage(avatarImage_);
    }
}

void QXNewAvatarImageView::setAvatarImage(const ui::Image& image)
{
    avatarImage_ = image;
    if (avatarImageView_)
        avatarImageView_->setImage(image);
}

void QXNewAvatarImageView::setRoundedCornerRadius(qreal radius)
{
    roundedCornerRadius_ = radius;
    if (avatarImageView_) {
        avatarImageView_->layer()->setCornerRadius(radius);
        avatarImageView_->layer()->setMasksToBounds(true);
    }
    layer()->setCornerRadius(radius);
    // Masking this layer would cut off the shadow, which falls outside its bounds.
    layer()->setMasksToBounds(false);
}

void QXNewAvatarImageView::setShouldDisplayShadow(bool display)
{
    shouldDisplayShadow_ = display;
    // The flag is recorded only: callers ask for and against a shadow on the same avatar, and
    // the shadow follows the rounded outline either way.
    updateTheme();
    // A radius of 0 gives no blur: the shadow is a sharp copy of the outline, moved by one point.
    layer()->setShadowRadius(0);
    layer()->setShadowOpacity(1);
    layer()->setShadowOffset(QSizeF(0, 1));
    setNeedsDisplay();
}

void QXNewAvatarImageView::updateTheme()
{
    // Without a theme manager the layer keeps the shadow colour it has.
    if (const std::shared_ptr<QXThemeManager> manager = themeManager())
        layer()->setShadowColor(manager->colorNamed(kQXThemeAvatarShadowColor));
}

ui::ActivityIndicatorView* QXNewAvatarImageView::spinner()
{
    if (!spinner_) {
        spinner_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
        addSubview(spinner_);
    }
    if (avatarImageView_) {
        // Centring can land on half points: a 20-point spinner in a 45-point picture would start
        // at 12.5. The rounding puts the frame on whole points.
        spinner_->setCenter(avatarImageView_->center());
        spinner_->setFrame(ui::rectIntegral(spinner_->frame()));
    }
    return spinner_;
}

bool QXNewAvatarImageView::isSpinnerVisible() const
{
    // Tests the pointer instead of calling spinner(), so that asking does not create one.
    return spinner_ && spinner_->isAnimating();
}

void QXNewAvatarImageView::showSpinnerAnimated(bool animated)
{
    ui::ActivityIndicatorView* indicator = spinner();
    // Only a spinner at rest starts from alpha 0; a second call while it turns must not make it
    // blink.
    if (!indicator->isAnimating())
        indicator->setAlpha(0);
    indicator->startAnimating();
    auto change = [this, indicator] {
        indicator->setAlpha(1);
        if (avatarImageView_)
            avatarImageView_->setAlpha(0.1);
    };
    if (animated)
        ui::View::animateWithDurationDelayOptionsAnimationsCompletion(kSpinnerFadeDuration, 0, {}, change, nullptr);
    else
        change();
}

void QXNewAvatarImageView::hideSpinnerAnimated(bool animated)
{
    ui::ActivityIndicatorView* indicator = spinner();
    auto change = [this, indicator] {
        indicator->setAlpha(0);
        if (avatarImageView_)
            avatarImageView_->setAlpha(1);
    };
    if (!animated) {
        change();
        indicator->stopAnimating();
        return;
    }
    // The spinner keeps turning until the fade is over. The guard covers its destruction before
    // then.
    QPointer<ui::ActivityIndicatorView> guarded(indicator);
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(kSpinnerFadeDuration, 0, {}, change, [guarded](bool) {
        if (guarded)
            guarded->stopAnimating();
    });
}
