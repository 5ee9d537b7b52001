/*
 * Slides a strip of buttons in and out over a row by changing its transform while its frame stays
 * put. Each move records the target in state_ first, and the callbacks that run when an animation
 * stops check state_ before they act, so a move overtaken by a newer one has no late effect.
 * Moving in or out also fades the buttons and the hint view in opposite directions. A new frame
 * replays the current state without animation. Taps travel from a button's tag to the stored
 * action while the target is alive.
 */
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuView.h"

#include "Framework/QXFramework/QXAvatarView/QXImageControllerInterface.h"
#include "Framework/QXFramework/QXCategories/UIImage+Extras.h"
#include "Framework/QXFramework/QXTableViewCell/QXSwipeMenuLayout.h"
#include "resources/QXResources.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <QPointer>

#include <cmath>

namespace {

// Prefers the shared image controller's version and computes the darkened image directly when
// there is no controller. The factor 0.5 halves the colour values.
ui::Image swipeMenuPressedImage(const ui::Image& image)
{
    if (auto controller = QXImageControllerInterface::sharedImageController())
        return controller->imageByMultiblyingWithRGB(image, 0.5f);
    return imageByMultiblyingWithRGB(image, 0.5f);
}

} // namespace

QXTableViewSwipeMenuView::QXTableViewSwipeMenuView(const QRectF& frame, ui::Target buttonsTarget,
                                                   ButtonsAction buttonsAction)
    : ui::View(frame), buttonsTarget_(std::move(buttonsTarget)), buttonsAction_(std::move(buttonsAction))
{
    ui::View::setMultipleTouchEnabled(false);
    setExclusiveTouch(true);
    setClipsToBounds(true);
    qxInitResources();
    setBackgroundFiller(ui::Image::imageNamed(QStringLiteral("swipe_background.png")));
    // The menu has no superview yet, so this first shift uses its own width; the owner repeats the
    // call after adding it.
    moveOutAnimated(false);
}

QXTableViewSwipeMenuView::~QXTableViewSwipeMenuView()
{
    // A hint view that is not shown (no filler) is not in the tree, so it is deleted here.
    if (hintView_ && !hintView_->superview())
        delete hintView_;
}

void QXTableViewSwipeMenuView::setButtonsWithImages(const std::vector<ui::Image>& images)
{
    // The menu deletes its buttons itself, so pointers obtained earlier from buttons() are
    // dangling after this call.
    for (ui::Button* button : buttons_) {
        button->removeFromSuperview();
        delete button;
    }
    buttons_.clear();
    int index = 0;
    for (const ui::Image& image : images) {
        auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(QRectF(QPointF(0, 0), image.size()));
        // The tag is the button's position in the list and is what buttonTapped passes on as the
        // index.
        button->setTag(index++);
        // A new button stays transparent until showButtonsAnimated raises its alpha as the menu
        // moves in.
        button->setAlpha(0);
        button->setImageForState(image, ui::ControlStateFlag::Normal);
        button->setImageForState(swipeMenuPressedImage(image), ui::ControlStateFlag::Highlighted);
        QPointer<QXTableViewSwipeMenuView> self(this);
        button->addTargetActionForControlEvents(
            ui::Target(this),
            [self](ui::Control* sender, ui::Event*) {
                if (self)
                    self->buttonTapped(static_cast<ui::Button*>(sender));
            },
            ui::ControlEvent::TouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
    setNeedsLayout();
}

void QXTableViewSwipeMenuView::setButtonAtIndexEnabled(qsizetype index, bool enabled)
{
    // The test for negative values comes first because the cast to size_t would turn -1 into a
    // huge index.
    if (index >= 0 && index < qsizetype(buttons_.size()))
        buttons_[size_t(index)]->setEnabled(enabled);
}

bool QXTableViewSwipeMenuView::isButtonAtIndexEnabled(qsizetype index) const
{
    return index >= 0 && index < qsizetype(buttons_.size()) && buttons_[size_t(index)]->isEnabled();
}

void QXTableViewSwipeMenuView::setHintView(ui::View* hintView)
{
    // Without this return, setting the same view again would delete it and then keep the dangling
    // pointer.
    if (hintView == hintView_)
        return;
    if (hintView_) {
        hintView_->removeFromSuperview();
        delete hintView_;
    }
    hintView_ = hintView;
    // The hint goes directly above the filler, which keeps it below the buttons. With no filler it
    // stays out of the view tree, and the destructor then deletes it.
    if (hintView_ && backgroundFiller_)
        insertSubviewAboveSubview(hintView_, backgroundFiller_);
    setNeedsLayout();
}

void QXTableViewSwipeMenuView::setBackgroundFiller(const ui::Image& image)
{
    if (backgroundFiller_) {
        backgroundFiller_->removeFromSuperview();
        delete backgroundFiller_;
        backgroundFiller_ = nullptr;
    }
    if (image.isNull())
        return;
    // Only the part just below the top cap stretches in height. An image 44 points high gets a top
    // cap of 42, which leaves its last points for the stretched row and the bottom edge.
    const ui::Image stretchable =
        image.stretchableImageWithLeftCapWidthTopCapHeight(0, std::floor(image.size().height()) - 2);
    backgroundFiller_ = new ui::ImageView(stretchable);
    const QRectF natural = backgroundFiller_->frame();
    backgroundFiller_->setFrame(QRectF(natural.x(), natural.y(), frame().width(), natural.height()));
    backgroundFiller_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    addSubview(backgroundFiller_);
    // The filler can be replaced after buttons were added, so it is sent behind them each time.
    sendSubviewToBack(backgroundFiller_);
}

qreal QXTableViewSwipeMenuView::hostWidth() const
{
    // The distance that takes the menu fully out is the cell's width, which can differ from the
    // menu's own.
    return superview() ? superview()->bounds().width() : bounds().width();
}

// Opens an animation context and leaves it open: the caller makes its changes and must then call
// commitAnimations.
void QXTableViewSwipeMenuView::beginMenuAnimation(double duration, ui::AnimationCurve curve)
{
    ui::View::beginAnimationsContext(QString(), nullptr);
    ui::View::setAnimationCurve(curve);
    ui::View::setAnimationDuration(duration);
    ui::View::setAnimationDelegate(ui::Target(this));
}

// An animation that moved the menu out hides it when it stops, unless the menu was sent
// elsewhere meanwhile (a swipe on an open row moves its menu out and at once in again).
void QXTableViewSwipeMenuView::hideWhenStillOut()
{
    if (state_ == MovedOut)
        setHidden(true);
}

void QXTableViewSwipeMenuView::moveOutAnimated(bool animated)
{
    if (animated) {
        beginMenuAnimation(kDefaultDuration, ui::AnimationCurve::Linear);
        QPointer<QXTableViewSwipeMenuView> self(this);
        ui::View::setAnimationDidStopSelector([self](const QString&, bool, void*) {
            if (self)
                self->hideWhenStillOut();
        });
    }
    state_ = MovedOut;
    // Without animation the menu is hidden at once; otherwise hiding waits for the stop callback,
    // or the slide would not be seen.
    if (!animated)
        setHidden(true);
    setTransform(QTransform::fromTranslate(hostWidth(), 0));
    // When animated, this opens and commits a context of its own inside the one still open here,
    // so the begin and commit calls stay paired.
    hideButtonsAnimated(animated);
    if (animated)
        ui::View::commitAnimations();
}

// The second half of moving in: from 20 points right back to rest, overshooting once.
void QXTableViewSwipeMenuView::settle()
{
    // If the menu was sent out during the first half, pulling it back to rest would undo that
    // move.
    if (state_ != MovedIn)
        return;
    beginMenuAnimation(0.1, ui::AnimationCurve::Linear);
    ui::View::setAnimationRepeatAutoreverses(true);
    // With autoreverse one repeat is a stroke there and back, so 1.5 repeats run from 20 to 0,
    // back to 20 and again to 0. The half repeat makes the motion end at the rest position, after
    // three strokes of 0.1 seconds.
    ui::View::setAnimationRepeatCount(1.5);
    setTransform(QTransform());
    ui::View::commitAnimations();
}

void QXTableViewSwipeMenuView::moveInAnimated(bool animated)
{
    // Set before anything else so that a slide out which is still finishing finds the menu moved
    // in and does not hide it.
    state_ = MovedIn;
    if (animated) {
        beginMenuAnimation(kDefaultDuration, ui::AnimationCurve::Linear);
        QPointer<QXTableViewSwipeMenuView> self(this);
        ui::View::setAnimationDidStopSelector([self](const QString&, bool, void*) {
            if (self)
                self->settle();
        });
        // The first half stops 20 points short of rest; settle covers the remainder once this
        // animation has stopped.
        setTransform(QTransform::fromTranslate(20, 0));
        ui::View::commitAnimations();
    } else {
        setTransform(QTransform());
    }
    showButtonsAnimated(animated);
    setHidden(false);
}

void QXTableViewSwipeMenuView::moveHintInAnimated(bool animated)
{
    if (!hintView_)
        return;
    if (animated)
        beginMenuAnimation(0.1, ui::AnimationCurve::EaseIn);
    // In a cell 320 points wide the shift is 280, which leaves the menu's first 40 points visible
    // at the right edge.
    setTransform(QTransform::fromTranslate(hostWidth() - kHintWidth, 0));
    setHidden(false);
    state_ = HintShown;
    if (animated)
        ui::View::commitAnimations();
}

void QXTableViewSwipeMenuView::moveHintOutAnimated(bool animated)
{
    // A menu without a hint view is left as it is, even when open. With one, an open menu goes out
    // too, since the state is not checked.
    if (!hintView_)
        return;
    state_ = MovedOut;
    if (animated) {
        beginMenuAnimation(0.1, ui::AnimationCurve::EaseOut);
        QPointer<QXTableViewSwipeMenuView> self(this);
        ui::View::setAnimationDidStopSelector([self](const QString&, bool, void*) {
            if (self)
                self->hideWhenStillOut();
        });
    } else {
        setHidden(true);
    }
    setTransform(QTransform::fromTranslate(hostWidth(), 0));
    if (animated)
        ui::View::commitAnimations();
}

void QXTableViewSwipeMenuView::hideButtonsAnimated(bool animated)
{
    if (animated) {
        ui::View::beginAnimationsContext(QString(), nullptr);
        ui::View::setAnimationDuration(kDefaultDuration);
    }
    for (ui::Button* button : buttons_)
        button->setAlpha(0);
    // The hint is made opaque again while the menu is out, so that it can be seen the next time
    // moveHintInAnimated runs.
    if (hintView_)
        hintView_->setAlpha(1);
    if (animated)
        ui::View::commitAnimations();
}

void QXTableViewSwipeMenuView::showButtonsAnimated(bool animated)
{
    // With no buttons there is nothing to stagger, and the step below would divide by zero, so
    // this branch serves that case as well as the unanimated one.
    if (!animated || buttons_.empty()) {
        if (animated)
            ui::View::beginAnimationsContext(QString(), nullptr);
        if (hintView_)
            hintView_->setAlpha(0);
        for (ui::Button* button : buttons_) {
            button->setAlpha(1);
            button->setTransform(QTransform());
            button->setHighlighted(false);
        }
        if (animated)
            ui::View::commitAnimations();
        return;
    }
    // The buttons grow in one after another, left to right.
    const double step = 0.3 / double(buttons_.size());
    // Set outside any animation so that the buttons jump to a tenth of their size and the growth
    // starts from there.
    for (ui::Button* button : buttons_)
        button->setTransform(QTransform::fromScale(0.1, 0.1));
    ui::View::beginAnimationsContext(QString(), nullptr);
    ui::View::setAnimationDuration(step);
    if (hintView_)
        hintView_->setAlpha(0);
    ui::View::commitAnimations();
    for (size_t i = 0; i < buttons_.size(); ++i) {
        ui::View::beginAnimationsContext(QString(), nullptr);
        ui::View::setAnimationDuration(step);
        // The delay of 0.2 seconds lets the slide finish first. Three buttons give a step of 0.1
        // and start at 0.2, 0.3 and 0.4 seconds; whatever their number, the last one is done at
        // 0.5.
        ui::View::setAnimationDelay(0.2 + double(i) * step);
        buttons_[i]->setAlpha(1);
        buttons_[i]->setTransform(QTransform());
        buttons_[i]->setHighlighted(false);
        ui::View::commitAnimations();
    }
}

void QXTableViewSwipeMenuView::buttonTapped(ui::Button* button)
{
    // The target is checked at the moment of the tap, because the menu does not keep it alive.
    if (button && buttonsAction_ && buttonsTarget_.isAlive())
        buttonsAction_(button->tag());
}

void QXTableViewSwipeMenuView::setFrame(const QRectF& frame)
{
    // A view's frame is only meaningful under the identity transform, so the shift is removed
    // first and put back by the move that matches the state.
    setTransform(QTransform());
    ui::View::setFrame(frame);
    switch (state_) {
    case MovedIn:
        moveInAnimated(false);
        break;
    case HintShown:
        moveHintInAnimated(false);
        break;
    default:
        moveOutAnimated(false);
        break;
    }
}

void QXTableViewSwipeMenuView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const QSizeF f = bounds().size();
    if (!qxLayoutSwipeMenuButtons(buttons_, f.width(), f.height()))
        return;
    if (hintView_) {
        const QRectF hint = hintView_->frame();
        // Centred in the 40 visible points and lowered by 5. A hint of 20 by 20 in a row 44 high
        // lands at x 10 and y 17.
        hintView_->setFrame(QRectF((kHintWidth - hint.width()) / 2, std::floor((f.height() - hint.height()) / 2 + 5),
                                   hint.width(), hint.height()));
    }
}
