// The header of the root screen: layout, collapsing and expanding, the status strip and the
// roll-away animations.
#include "shell/QXRootViewController.h"

#include "shell/QXActionBarView.h"
#include "shell/QXNavigationBarView.h"
#include "shell/QXRootViewControllerChild.h"

#include "Framework/QXFramework/QXNavigationBar/QXViewWithState.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

bool isPortraitOrientation(ui::InterfaceOrientation orientation)
{
    return orientation == ui::InterfaceOrientation::Portrait || orientation == ui::InterfaceOrientation::PortraitUpsideDown;
}

bool isLandscapeOrientation(ui::InterfaceOrientation orientation)
{
    return orientation == ui::InterfaceOrientation::LandscapeLeft || orientation == ui::InterfaceOrientation::LandscapeRight;
}

// Maps the number of a keyboard animation curve to the toolkit's curve; 0 and any unknown number
// become ease-in-ease-out.
ui::AnimationCurve curveOfKeyboardAnimation(int curve)
{
    switch (curve) {
    case 1:
        return ui::AnimationCurve::EaseIn;
    case 2:
        return ui::AnimationCurve::EaseOut;
    case 3:
        return ui::AnimationCurve::Linear;
    default:
        return ui::AnimationCurve::EaseInOut;
    }
}

// moveTop shifts the whole rectangle and keeps its height, then setHeight moves only the bottom
// edge, so the two values do not disturb each other. Left edge and width stay as they are.
void placeTopAndHeight(ui::View* view, qreal top, qreal height)
{
    QRectF frame = view->frame();
    frame.moveTop(top);
    frame.setHeight(height);
    view->setFrame(frame);
}

// A view with state does its own move, by one method for rolling up and another for going back;
// any other view just has its frame moved, and the direction makes no difference to it.
void rollHeaderViewTo(ui::View* view, qreal y, bool up)
{
    if (auto* withState = dynamic_cast<QXViewWithState*>(view)) {
        if (up)
            withState->rollUpView(y);
        else
            withState->moveView(y);
        return;
    }
    QRectF frame = view->frame();
    frame.moveTop(y);
    view->setFrame(frame);
}

} // namespace

// Gives the root area for the current status bar orientation, and also stores that orientation in
// interfaceOrientation_. Devices other than phones get fixed sizes below a 20-point status bar: 20
// + 748 = 768 in landscape, 20 + 1004 = 1024 in portrait.
QRectF QXRootViewController::orientedFrame()
{
    auto& application = ui::Application::sharedApplication();
    interfaceOrientation_ = application.statusBarOrientation();
    if (ui::Device::currentDevice().userInterfaceIdiom() != ui::UserInterfaceIdiom::Phone)
        return isLandscapeOrientation(interfaceOrientation_) ? QRectF(0, 20, 1024, 748) : QRectF(0, 20, 768, 1004);
    const QRectF applicationFrame = ui::Screen::mainScreen().applicationFrame();
    const QRectF statusBar = application.statusBarFrame();
    if (isPortraitOrientation(interfaceOrientation_))
        return QRectF(0, statusBar.height(), applicationFrame.width(), applicationFrame.height());
    // In landscape the screen's frames are still given in portrait axes, so width and height are
    // swapped: an application frame of 300 x 480 with a status bar 20 wide gives (0, 20, 480,
    // 300).
    if (isLandscapeOrientation(interfaceOrientation_))
        return QRectF(0, statusBar.width(), applicationFrame.height(), applicationFrame.width());
    // An orientation that is neither portrait nor landscape gives an empty frame.
    return QRectF();
}

// When the view is not loaded yet, layoutNeeded_ stays set, so the request is kept for a later
// pass.
void QXRootViewController::layout(bool force)
{
    if (!layoutNeeded_ || !isViewLoaded())
        return;
    const QRectF frame = orientedFrame();
    layoutInSize(frame.width(), frame.height(), force);
}

// Stacks action bar, module bar, strip and content from the top down. Were kBarHeight 44, with the
// module bar shown and a strip 20 high in a height of 460, the content would start at 44 + 44 + 20
// = 108 and be 352 high.
void QXRootViewController::layoutInSize(qreal width, qreal height, bool force)
{
    if (!layoutNeeded_)
        return;
    // Cleared before any frame changes: setting frames can start another layout pass of the root
    // view, which then ends at the check above.
    layoutNeeded_ = false;

    actionBar_->setFrame(QRectF(0, 0, width, kBarHeight));
    actionBar_->saveSize();

    // The module bar is left alone when it already sits right below the action bar, unless the
    // caller forces it.
    if (force || navigationBar_->frame().topLeft() != QPointF(0, kBarHeight)) {
        navigationBar_->setIconsSelectedIcons(icons_, selectedIcons_);
        navigationBar_->setFrame(QRectF(0, isHidden_ ? 0 : kBarHeight, width, kBarHeight));
        // Saved after the frame is set, because rollHeader brings the bar back to the saved
        // position.
        navigationBar_->saveSize();
    }

    // The module bar takes room only when it is both switched on and not rolled away.
    const qreal offset = navigationBarVisible_ && !isHidden_ ? kBarHeight : 0;
    qreal contentTop = kBarHeight + offset;
    qreal contentHeight = height - kBarHeight - offset;
    if (statusBarView_) {
        const qreal stripHeight = statusBarView_->frame().height();
        if (statusBarAutohide_ && isHidden_) {
            // Tucked under the action bar: the content does not make room for it.
            statusBarView_->setFrame(QRectF(0, kBarHeight - stripHeight, width, stripHeight));
        } else {
            statusBarView_->setFrame(QRectF(0, kBarHeight + offset, width, stripHeight));
            if (auto* withState = dynamic_cast<QXViewWithState*>(statusBarView_))
                withState->saveSize();
            contentTop += stripHeight;
            contentHeight -= stripHeight;
        }
    }
    contentView_->setFrame(QRectF(0, contentTop, width, contentHeight));
    contentView_->setClipsToBounds(true);
    contentView_->setAutoresizesSubviews(true);
    // The content goes behind the header views, so that they stay visible where the two overlap
    // during a roll.
    view()->sendSubviewToBack(contentView_);
}

// Switches the module bar on or off for good, unlike the collapsing below, and lays out again only
// on a real change. Before the bar exists the flag is just remembered.
void QXRootViewController::setNavigationBarVisible(bool visible)
{
    const bool changed = visible != navigationBarVisible_;
    navigationBarVisible_ = visible;
    if (navigationBar_)
        navigationBar_->setHidden(!visible);
    if (changed) {
        layoutNeeded_ = true;
        layout(false);
    }
}

// Slides the header to the wanted state and gives the content the rest of the height. The flags,
// the action bar and the child are brought up to date in the completion, so the child hears
// headerDidExpand or headerDidCollapse after the move. Unanimated calls take the same path with a
// duration of 0.
void QXRootViewController::setNavigationBarVisibleAndStatusBarVisibleAnimated(bool showBar, bool showStatus, bool animated)
{
    if (!isViewLoaded())
        return;
    const std::weak_ptr<QXRootViewController> weak = self();
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        animated ? kHeaderAnimationDuration : 0, 0,
        ui::AnimationOption::LayoutSubviews | ui::AnimationOption::AllowUserInteraction
            | ui::AnimationOption::BeginFromCurrentState,
        [&] {
            QRectF bar = navigationBar_->frame();
            // Hidden, the bar's bottom edge lands exactly on the bottom edge of the action bar,
            // which covers it.
            bar.moveTop(showBar ? kBarHeight : kBarHeight - bar.height());
            navigationBar_->setFrame(bar);
            qreal top = bar.bottom();
            if (statusBarView_) {
                QRectF strip = statusBarView_->frame();
                // A shown strip hangs below the module bar; a hidden one is pulled up by its own
                // height, so its bottom meets the bar's.
                strip.moveTop(bar.bottom() - (showStatus ? 0 : strip.height()));
                statusBarView_->setFrame(strip);
                // The content starts below whichever of the two reaches lower.
                top = std::max(top, strip.bottom());
            }
            placeTopAndHeight(contentView_, top, view()->bounds().height() - top);
            isHidden_ = !showBar;
        },
        [weak, showBar](bool) {
            // The controller may be gone when the animation ends, so it is held weakly until then.
            const auto self = weak.lock();
            if (!self)
                return;
            self->setTheNavigationBarVisible(showBar);
            self->reloadActionBar();
            self->actionBar_->setPulldownIndicatorVisible(!showBar);
            if (QXRootViewControllerChild* child = self->activeChild_) {
                if (showBar)
                    child->headerDidExpand();
                else
                    child->headerDidCollapse();
            }
        });
}

// The child may take the click by answering true; no answer counts as false, and the header is
// toggled.
void QXRootViewController::actionBarClicked()
{
    if (activeChild_ && activeChild_->actionBarClicked().value_or(false))
        return;
    toggleHeaderVisibilty();
}

void QXRootViewController::toggleHeaderVisibilty()
{
    if (activeChild_ && activeChild_->shouldIgnoreHeaderTap().value_or(false))
        return;
    // A child that wants the strip toggled loses it together with the module bar on collapsing;
    // otherwise the strip stays. Expanding always shows both.
    const bool toggleStatus = activeChild_ ? activeChild_->shouldToggleStatusBar().value_or(false) : false;
    if (theNavigationBarVisible_) {
        if (activeChild_)
            activeChild_->headerWillCollapse();
        setNavigationBarVisibleAndStatusBarVisibleAnimated(false, !toggleStatus, true);
    } else {
        if (activeChild_)
            activeChild_->headerWillExpand();
        setNavigationBarVisibleAndStatusBarVisibleAnimated(true, true, true);
    }
}

// With the header open the action bar shows the application icon and no title; collapsed, it
// stands in for the hidden module bar with the child's title and icon and the badge button.
void QXRootViewController::reloadActionBar()
{
    if (!actionBar_)
        return;
    if (theNavigationBarVisible_) {
        actionBar_->setTitleString(QString());
        actionBar_->setIconOffset(0);
        actionBar_->setTitleIcon(applicationIcon_);
        actionBar_->setBadgeButtonVisible(false);
        actionBar_->setNeedsLayout();
        actionBar_->layoutIfNeeded();
        actionBar_->setPulldownIndicatorVisible(false);
        return;
    }
    actionBar_->setBadgeButtonVisible(true);
    actionBar_->setTitleString(activeChild_ ? activeChild_->moduleActionBarTitle() : QString());
    actionBar_->setIconOffset(0);
    ui::Image icon = activeChild_ ? activeChild_->moduleActionBarIcon() : ui::Image();
    // A child without an icon of its own gets the selected icon of the active module; the range
    // check covers no active module and an icon list that is too short.
    if (!icon && activeModuleIndex_ >= 0 && activeModuleIndex_ < int(selectedIcons_.size()))
        icon = selectedIcons_[std::size_t(activeModuleIndex_)];
    actionBar_->setTitleIcon(icon);
    actionBar_->setNeedsLayout();
    actionBar_->layoutIfNeeded();
}

void QXRootViewController::setStatusBarView(ui::View* view)
{
    if (blockStatusBarSet_)
        return;
    if (statusBarView_) {
        statusBarView_->removeFromSuperview();
        // Only a strip that the controller owns is deleted; one handed in from outside is merely
        // taken off the screen.
        if (ownsStatusBarView_)
            delete statusBarView_;
    }
    statusBarView_ = view;
    ownsStatusBarView_ = false;
    if (statusBarView_ && isViewLoaded()) {
        statusBarView_->setAutoresizingMask(statusBarView_->autoresizingMask() | ui::View::FlexibleWidth);
        ui::View* root = this->view();
        // The index is capped at the number of subviews: with 8 of them the strip goes in at 8,
        // the end. The action bar is then brought forward again, since the strip has to slide
        // beneath it.
        root->insertSubviewAtIndex(statusBarView_, std::min<qsizetype>(50, qsizetype(root->subviews().size())));
        if (actionBar_)
            root->bringSubviewToFront(actionBar_);
    }
    layoutNeeded_ = true;
    layout(false);
}

void QXRootViewController::cancelAllAnimations()
{
    if (!isViewLoaded())
        return;
    auto& animator = ui::Animator::shared();
    animator.removeAllAnimations(view());
    // The strip is optional, so the list may hold a null, which the loop skips.
    for (ui::View* header : {static_cast<ui::View*>(actionBar_), static_cast<ui::View*>(navigationBar_), statusBarView_}) {
        if (header)
            animator.removeAllAnimations(header);
    }
}

void QXRootViewController::hideMenuAndStatusBar()
{
    if (isHidden_ || !activeChild_ || !isViewLoaded())
        return;
    actionBar_->setTitleString(activeChild_->moduleActionBarTitle());
    actionBar_->setIconOffset(0);
    ui::Image icon = activeChild_->moduleActionBarIcon();
    if (!icon && activeModuleIndex_ >= 0 && activeModuleIndex_ < int(selectedIcons_.size()))
        icon = selectedIcons_[std::size_t(activeModuleIndex_)];
    actionBar_->setTitleIcon(icon);
    actionBar_->setPulldownIndicatorVisible(true);
    // Running animations are removed before the roll starts, so that they do not compete with it
    // over the same frames.
    cancelAllAnimations();
    rollHeader(true);
    isHidden_ = true;
}

void QXRootViewController::showMenuAndStatusBar()
{
    if (!isHidden_ || !navigationBarVisible_ || shouldIgnoreShowMenuAndStatusBarCall_ || !isViewLoaded())
        return;
    actionBar_->setTitleString(QString());
    actionBar_->setIconOffset(0);
    actionBar_->setTitleIcon(applicationIcon_);
    actionBar_->setPulldownIndicatorVisible(false);
    cancelAllAnimations();
    rollHeader(false);
    // Cleared only after rollHeader, which reads it to choose the keyboard's duration and curve.
    animationFromNotification_ = false;
    isHidden_ = false;
}

// Moves the header up under the action bar or back to its saved places, resizing the content to
// match. A roll started by a keyboard notification borrows the keyboard's timing, so that both
// move together.
void QXRootViewController::rollHeader(bool up)
{
    const double duration = animationFromNotification_ ? keyboardAnimationDuration_ : kHeaderAnimationDuration;
    ui::AnimationOptions options = ui::AnimationOption::AllowUserInteraction;
    if (!up)
        options |= ui::AnimationOption::LayoutSubviews;
    if (animationFromNotification_) {
        switch (curveOfKeyboardAnimation(keyboardAnimationCurve_)) {
        case ui::AnimationCurve::EaseIn:
            options |= ui::AnimationOption::CurveEaseIn;
            break;
        case ui::AnimationCurve::EaseOut:
            options |= ui::AnimationOption::CurveEaseOut;
            break;
        case ui::AnimationCurve::Linear:
            options |= ui::AnimationOption::CurveLinear;
            break;
        // Adds no option: this curve is the default.
        case ui::AnimationCurve::EaseInOut:
            break;
        }
    }
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        duration, 0, options,
        [&] {
            // Rolled up, the module bar and the strip sit under the action bar; rolled back,
            // at the places they were laid out at.
            const qreal barHeight = navigationBar_->frame().height();
            const auto* barState = static_cast<QXViewWithState*>(navigationBar_);
            rollHeaderViewTo(navigationBar_, up ? kBarHeight - barHeight : barState->originalSize().y(), up);
            qreal top = navigationBar_->frame().bottom();
            if (statusBarView_) {
                const qreal stripHeight = statusBarView_->frame().height();
                const auto* stripState = dynamic_cast<QXViewWithState*>(statusBarView_);
                // A strip that keeps no saved position goes back directly below the module bar.
                const qreal back = stripState ? stripState->originalSize().y() : top;
                rollHeaderViewTo(statusBarView_, up ? kBarHeight - stripHeight : back, up);
                top = std::max(top, statusBarView_->frame().bottom());
            }
            if (up)
                top = kBarHeight;
            const QRectF content = contentView_->frame();
            // The content's bottom edge stays put: what the top gains, the height loses. Rolling
            // up from a top of 108 to 44 gives dy = -64, so a height of 352 becomes 416, and the
            // child is told (-64, 64) before the frame changes.
            const qreal dy = top - content.top();
            if (activeChild_)
                activeChild_->viewWillMoveVerticallyAndResizeBy(dy, -dy);
            placeTopAndHeight(contentView_, top, content.height() - dy);
        },
        nullptr);
}
