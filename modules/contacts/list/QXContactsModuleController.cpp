/*
 * Builds the strip shown in the status bar area when the module becomes active, and routes what is
 * tapped in it. The strip holds the user's own status view and an arrow with a button over it.
 * Taps on the arrow or the status view end in showMyStatus and taps on the status icon in
 * statusIconTapped; both call functions installed through setMakers. The avatar button opens the
 * picture picker, whose answers come back to this controller. Rotation and header events are
 * passed to the contact list, but only while it is the top view controller.
 */
#include "modules/contacts/list/QXContactsModuleController.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "modules/contacts/list/QXContactsViewControllerIndex.h"
#include "modules/contacts/list/QXStatusView.h"

#include "shell/QXModuleHost.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowViewWithState.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <QPointer>

#include <cmath>

namespace {

// One set shared by all controllers and created on first use. Each function in it may be empty, so
// callers test it before calling.
QXContactsModuleController::Makers& makers()
{
    static QXContactsModuleController::Makers installed;
    return installed;
}

} // namespace

// Replaces the whole set: a function left empty in the new one is gone even if it was installed
// before.
void QXContactsModuleController::setMakers(Makers installed)
{
    makers() = std::move(installed);
}

QXContactsModuleController::QXContactsModuleController(std::shared_ptr<QXContextMutable> context)
    : QXModuleController(std::move(context))
{
}

QXContactsModuleController::~QXContactsModuleController() = default;

// The literal is the key looked up in the string table, so changing it here loses its
// translations.
QString QXContactsModuleController::moduleActionBarTitle() const
{
    return fnd::localizedString(QStringLiteral("Kontakty"));
}

// The order matters: the strip has to exist before its subviews, and both arrow views before
// placeArrow. shared_from_this also needs the controller to be held by a shared_ptr already, so
// this could not move into the constructor.
void QXContactsModuleController::moduleActivated()
{
    QXModuleController::moduleActivated();
    auto* bar = new QXShadowViewWithState(QRectF(0, 0, 360, 44));
    bar->setBackgroundColor(ui::Color::colorWithRedGreenBlueAlpha(223 / 255.0, 223 / 255.0, 223 / 255.0, 1));
    viewBar_ = bar;
    setStatusBarAutohide(false);
    setStatusBarView(bar);
    if (const auto root = rootViewController())
        root->setBackButtonVisible(false);

    QRectF statusFrame = bar->bounds();
    // Leaves the right end free for the arrow: of 360 points the status view takes 310, and the
    // fallback arrow button starts at 315.
    statusFrame.setWidth(statusFrame.width() - 50);
    titleView_ = new QXStatusView(statusFrame, context() ? context()->profile() : nullptr);
    titleView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    titleView_->setDelegate(std::dynamic_pointer_cast<QXStatusViewDelegate>(shared_from_this()));
    titleView_->setAvatarSize(30);
    titleView_->setShouldEnableAvatarButton(true);
    titleView_->setShouldTruncateStatusDescription(true);
    titleView_->setShouldEnableStatusViewTouch(true);
    // The tap actions hold the strip weakly and do nothing once it is gone.
    QPointer<ui::View> guard(bar);
    titleView_->setStatusIconTappedAction([this, guard] {
        if (guard)
            statusIconTapped();
    });
    bar->addSubview(titleView_);

    const auto manager = QXAppDelegateServices::sharedThemeManager();
    statusBarArrowImageView_ = new ui::ImageView(manager ? manager->imageNamed(kQXThemeArrowImage) : ui::Image());
    statusBarArrowImageView_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleTopMargin
                                                  | ui::View::FlexibleBottomMargin);
    bar->addSubview(statusBarArrowImageView_);
    arrowButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The same resizing mask keeps the button over its picture, at the right edge, when the strip
    // changes width.
    arrowButton_->setAutoresizingMask(statusBarArrowImageView_->autoresizingMask());
    arrowButton_->addTargetActionForControlEvents(ui::Target(bar), [this, guard](ui::Control*, ui::Event*) {
        if (guard)
            showMyStatus();
    }, ui::ControlEvent::TouchUpInside);
    bar->addSubview(arrowButton_);
    placeArrow();

    // Without a root screen to take it, the strip stays the module's.
    if (!bar->superview())
        ownedBar_.reset(bar);
    else
        ownedBar_.reset();
}

// Runs again after a theme change, as the new picture may have another size. An arrow of 12 by 20
// in a strip of 360 by 44 lands at x 343 and y 12; with no picture the button covers the last 45
// points at full height. Only the picture view is checked, so the button must have been made along
// with it.
void QXContactsModuleController::placeArrow()
{
    if (!viewBar_ || !statusBarArrowImageView_)
        return;
    statusBarArrowImageView_->sizeToFit();
    const QSizeF arrow = statusBarArrowImageView_->frame().size();
    const QRectF strip = viewBar_->bounds();
    const QRectF frame(std::round(strip.width() - arrow.width() - 5), std::round((strip.height() - arrow.height()) * 0.5),
                       std::round(arrow.width()), std::round(arrow.height()));
    statusBarArrowImageView_->setFrame(frame);
    // Wide enough to hit even while the theme has no arrow picture.
    arrowButton_->setFrame(frame.isEmpty() ? QRectF(strip.width() - 45, 0, 45, strip.height()) : frame);
}

// Another screen may be on top of the list; the cast then gives null and only the base class hears
// of the rotation.
void QXContactsModuleController::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration)
{
    QXModuleController::willRotateToInterfaceOrientationDuration(orientation, duration);
    if (const auto list = std::dynamic_pointer_cast<QXContactsViewControllerIndex>(topQXViewController()))
        list->willRotateToInterfaceOrientationDuration(orientation, duration);
}

void QXContactsModuleController::headerWillExpand()
{
    if (const auto list = std::dynamic_pointer_cast<QXContactsViewControllerIndex>(topQXViewController()))
        list->headerWillExpand();
}

// With another screen on top the answer is a definite false, not an empty optional.
std::optional<bool> QXContactsModuleController::shouldIgnoreHeaderTap()
{
    if (const auto list = std::dynamic_pointer_cast<QXContactsViewControllerIndex>(topQXViewController()))
        return list->shouldIgnoreHeaderTap();
    return false;
}

void QXContactsModuleController::showMyStatus()
{
    if (makers().showMyStatus)
        makers().showMyStatus(*this);
}

void QXContactsModuleController::statusIconTapped()
{
    if (makers().showStatusSheet)
        makers().showStatusSheet(*this);
}

void QXContactsModuleController::statusViewTapped(QXStatusView*)
{
    showMyStatus();
}

// Passes itself as the picker's delegate, so the choice arrives in picturePickerPickedImage or
// picturePickerRemoveImage. Nothing opens when there is no picker.
void QXContactsModuleController::statusViewAvatarButtonPressed(QXStatusView*, ui::Button*)
{
    const auto picker = picturePicker();
    if (!picker)
        return;
    picker->presentAvatarChoiceInViewWithViewControllerForModalWithDelegate(
        view(), nullptr, std::dynamic_pointer_cast<QXPicturePickerDelegate>(shared_from_this()));
}

// The picture goes to the avatar manager only; the strip's own picture is not touched here.
void QXContactsModuleController::picturePickerPickedImage(QXPicturePicker*, const ui::Image& image)
{
    if (const auto avatars = QXAvatarManagerInterface::shared())
        avatars->uploadAvatar(image);
}

void QXContactsModuleController::picturePickerRemoveImage(QXPicturePicker*)
{
    if (titleView_)
        titleView_->setAvatarImage(ui::Image());
}

// A theme change can come before the view is loaded or the strip is built; only the base class
// handles it then. Without a theme manager the arrow keeps its present picture.
void QXContactsModuleController::updateTheme()
{
    QXModuleController::updateTheme();
    if (!isViewLoaded() || !viewBar_)
        return;
    if (titleView_)
        titleView_->updateTheme();
    if (const auto manager = QXAppDelegateServices::sharedThemeManager())
        statusBarArrowImageView_->setImage(manager->imageNamed(kQXThemeArrowImage));
    placeArrow();
}

// The scheme comes from the caller object: a scheme of "abc" opens "abc:/index/test".
void QXContactsCaller::openTestURL()
{
    openURL(QUrl(QStringLiteral("%1:/index/test").arg(scheme())));
}

// Registers the module's controller and, separately, the list screen that the forwarding methods
// above look for on top.
void registerContactsModule()
{
    QXModuleController::registerModuleController<QXContactsModuleController>();
    QXModuleViewController::registerModuleViewController<QXContactsViewControllerIndex>();
}
