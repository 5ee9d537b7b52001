/*
 * Scrolls by moving the view's bounds origin. Drags, wheel moves, animations and code all end in
 * setContentOffset, which tells the delegate through contentOffsetDidChange. A drag runs through
 * handlePan, and on release settle picks a resting place and glides there. Glides and animated
 * offset changes share the single id in scrollAnimation_, so the old one is stopped before a new
 * one is stored. Zooming scales the view the delegate names and resizes the content to match.
 * Delegate calls may destroy the view, which is why a QPointer is checked after several of them.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/Animator.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"

#include <QPointer>

#include <cmath>
#include <utility>

namespace ui {

namespace {
constexpr double kScrollAnimationDuration = 0.3;
constexpr double kGlideDuration = 0.4;
constexpr double kGlideFactor = 0.35;   // seconds of the release velocity the glide covers
constexpr qreal kPageFlickVelocity = 200; // points a second that turn the page
} // namespace

// Starts a drag only along an axis the content can scroll in (so that sideways swipes over a
// vertical list reach the list's rows and recognisers), and only while scrolling is enabled.
class ScrollView::PanDelegate : public GestureRecognizerDelegate {
public:
    explicit PanDelegate(ScrollView* owner) : owner_(owner) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer) override
    {
        // Refuses the pinch as well as the pan, since setScrollEnabled switches off only the pan
        // recogniser itself.
        if (!owner_ || !owner_->scrollEnabled_)
            return false;
        if (recognizer == owner_->pinch_.get())
            return owner_->zoomingView() && owner_->maximumZoomScale_ > owner_->minimumZoomScale_;
        // The larger part of the movement decides the axis, and a tie counts as vertical. A drag
        // of (30, 10) over content that only scrolls vertically is refused here, so it stays free
        // for others.
        const QPointF t = owner_->pan_->translationInView(owner_);
        const bool horizontal = std::abs(t.x()) > std::abs(t.y());
        return horizontal ? owner_->canScrollHorizontally() : owner_->canScrollVertically();
    }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer* a, GestureRecognizer* b) override
    {
        // The pair is tested in both orders because either recogniser may be the one asking. Only
        // this pan and this pinch may run together; other pairs get no.
        return owner_ && ((a == owner_->pan_.get() && b == owner_->pinch_.get()) || (a == owner_->pinch_.get() && b == owner_->pan_.get()));
    }
    ScrollView* owner_;
};

ScrollView::ScrollView(const QRectF& frame) : View(frame)
{
    setClipsToBounds(true);
    panDelegate_ = std::make_shared<PanDelegate>(this);
    QPointer<ScrollView> self(this);
    // The recognisers are shared pointers that callers can obtain and keep, so they can outlive
    // the view. The callbacks therefore hold a QPointer and do nothing once the view is gone.
    pan_ = std::make_shared<PanGestureRecognizer>(Target(this), [self](GestureRecognizer*) {
        if (self)
            self->handlePan();
    });
    pan_->setDelegate(panDelegate_);
    pinch_ = std::make_shared<PinchGestureRecognizer>(Target(this), [self](GestureRecognizer*) {
        if (self)
            self->handlePinch();
    });
    pinch_->setDelegate(panDelegate_);
    addGestureRecognizer(pan_);
    addGestureRecognizer(pinch_);
}

ScrollView::~ScrollView()
{
    // The delegate is shared too and may live on after the view; with a null owner_ it answers no
    // to every question instead of reaching into a destroyed object.
    panDelegate_->owner_ = nullptr;
    stopScrollAnimation();
}

void ScrollView::setContentSize(const QSizeF& size)
{
    if (size == contentSize_)
        return;
    contentSize_ = size;
    setNeedsLayout();
    keepOffsetWithinContent();
}

void ScrollView::setContentInset(const EdgeInsets& insets)
{
    if (insets == contentInset_)
        return;
    // An inset that grows makes room (a spinner's, a banner's) without moving what is shown;
    // one that shrinks must not leave the offset in room that is gone.
    const EdgeInsets before = std::exchange(contentInset_, insets);
    setNeedsLayout();
    // With the offset at 0, growing the top inset from 0 to 60 only lowers the minimum to -60, so
    // nothing moves. Shrinking it back to 0 while the offset is -60 raises the minimum again, and
    // the offset is pulled to 0.
    if (insets.top < before.top || insets.bottom < before.bottom || insets.left < before.left || insets.right < before.right)
        keepOffsetWithinContent();
}

void ScrollView::setFrame(const QRectF& frame)
{
    const QSizeF before = bounds().size();
    View::setFrame(frame);
    if (bounds().size() != before)
        keepOffsetWithinContent();
}

void ScrollView::setBounds(const QRectF& bounds)
{
    const QSizeF before = this->bounds().size();
    View::setBounds(bounds);
    // Only a change of size clamps the offset. setContentOffset comes through here with the size
    // unchanged, which is what lets a drag pull past the edge, and what keeps
    // keepOffsetWithinContent from calling itself again. A direct call that only moves the origin
    // does not tell the delegate.
    if (bounds.size() != before)
        keepOffsetWithinContent();
}

void ScrollView::keepOffsetWithinContent()
{
    // Clamping under a finger would undo the pull past the edge; settle picks a target within the
    // range on release.
    if (tracking_ || dragging_)
        return;
    const QPointF offset = contentOffset();
    const QPointF within = clampedOffset(offset);
    if (within == offset)
        return;
    // A glide or an animation aimed past the new end would carry the offset out again.
    stopScrollAnimation();
    decelerating_ = false;
    setContentOffset(within);
}

void ScrollView::setScrollEnabled(bool enabled)
{
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

void ScrollView::setCanCancelContentTouches(bool can)
{
    canCancelContentTouches_ = can;
    pan_->setCancelsTouchesInView(can);
}

QPointF ScrollView::minimumContentOffset() const
{
    return QPointF(-contentInset_.left, -contentInset_.top);
}

QPointF ScrollView::maximumContentOffset() const
{
    const QSizeF size = bounds().size();
    const QPointF min = minimumContentOffset();
    // The maximum is held at or above the minimum, as std::clamp in clampedOffset requires.
    // Content 1000 high in a view of 480 with a bottom inset of 44 gives 564. Content 100 high
    // with a top inset of 20 would give -380, so the minimum of -20 is used and the content rests
    // at its top.
    return QPointF(std::max(min.x(), contentSize_.width() + contentInset_.right - size.width()),
                   std::max(min.y(), contentSize_.height() + contentInset_.bottom - size.height()));
}

QPointF ScrollView::clampedOffset(const QPointF& offset) const
{
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    return QPointF(std::clamp(offset.x(), min.x(), max.x()), std::clamp(offset.y(), min.y(), max.y()));
}

bool ScrollView::canScrollHorizontally() const
{
    return alwaysBounceHorizontal_ || maximumContentOffset().x() > minimumContentOffset().x();
}

bool ScrollView::canScrollVertically() const
{
    return alwaysBounceVertical_ || maximumContentOffset().y() > minimumContentOffset().y();
}

void ScrollView::setContentOffset(const QPointF& offset)
{
    const QRectF b = bounds();
    // An equal offset ends here without a delegate call, so a delegate that sets the same offset
    // again from scrollViewDidScroll does not loop. The offset is not clamped: callers that must
    // stay in range pass it through clampedOffset first.
    if (b.topLeft() == offset)
        return;
    setBounds(QRectF(offset, b.size()));
    contentOffsetDidChange();
}

void ScrollView::scrollByUser(const QPointF& delta)
{
    QPointer<ScrollView> self(this);
    // The earlier value is put back rather than false, so a nested call leaves the outer one still
    // marked as wheeling. The delegate may destroy the view during the move, hence the check
    // before writing the member.
    const bool wasWheeling = std::exchange(wheeling_, true);
    setContentOffset(clampedOffset(contentOffset() + delta));
    if (self)
        wheeling_ = wasWheeling;
}

void ScrollView::contentOffsetDidChange()
{
    setNeedsLayout();
    if (auto d = scrollDelegate_.lock())
        d->scrollViewDidScroll(this);
}

void ScrollView::stopScrollAnimation()
{
    if (scrollAnimation_) {
        const quint64 id = scrollAnimation_;
        // The id is cleared before the cancel, so that if cancelling calls back into this view, a
        // second stop finds nothing left to cancel.
        scrollAnimation_ = 0;
        Animator::shared().cancelCustom(id);
    }
}

void ScrollView::setContentOffsetAnimated(const QPointF& offset, bool animated)
{
    stopScrollAnimation();
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    const QPointF from = contentOffset();
    QPointer<ScrollView> self(this);
    scrollAnimation_ = Animator::shared().runCustom(
        kScrollAnimationDuration, AnimationCurve::EaseInOut,
        [self, from, offset](double t) {
            // Each step is worked out from the starting offset, not from the last one, so rounding
            // does not build up. Going from 0 to 200, a t of 0.25 gives 50.
            if (self)
                self->setContentOffset(from + (offset - from) * t);
        },
        [self](bool finished) {
            if (!self)
                return;
            self->scrollAnimation_ = 0;
            // An animation that was cut short reports no end to the delegate; the non-animated
            // path above reports none either.
            if (finished)
                if (auto d = self->scrollDelegate_.lock())
                    d->scrollViewDidEndScrollingAnimation(self);
        });
}

void ScrollView::scrollRectToVisibleAnimated(const QRectF& rect, bool animated)
{
    const QRectF visible(contentOffset(), bounds().size());
    QPointF offset = contentOffset();
    // Each axis moves by the least that shows the rectangle, and not at all if it already shows.
    // With 0 to 480 visible, a rectangle from 500 to 560 gives the offset 560 - 480 = 80. One
    // larger than the view cannot fit, so its leading edge is lined up instead.
    if (rect.width() <= visible.width()) {
        if (rect.left() < visible.left())
            offset.setX(rect.left());
        else if (rect.right() > visible.right())
            offset.setX(rect.right() - visible.width());
    } else {
        offset.setX(rect.left());
    }
    if (rect.height() <= visible.height()) {
        if (rect.top() < visible.top())
            offset.setY(rect.top());
        else if (rect.bottom() > visible.bottom())
            offset.setY(rect.bottom() - visible.height());
    } else {
        offset.setY(rect.top());
    }
    setContentOffsetAnimated(clampedOffset(offset), animated);
}

void ScrollView::scrollToTop()
{
    if (!scrollsToTop_)
        return;
    auto d = scrollDelegate_.lock();
    if (d && !d->scrollViewShouldScrollToTop(this))
        return;
    QPointF target = contentOffset();
    // Only the vertical part changes. The top is the minimum offset, not 0: with a top inset of 20
    // the target is -20.
    target.setY(minimumContentOffset().y());
    QPointer<ScrollView> self(this);
    setContentOffsetAnimated(target, true);
    if (self)
        if (auto d2 = scrollDelegate_.lock())
            d2->scrollViewDidScrollToTop(this);
}

void ScrollView::handlePan()
{
    auto d = scrollDelegate_.lock();
    switch (pan_->state()) {
    case GestureRecognizer::State::Began: {
        stopScrollAnimation();
        tracking_ = true;
        dragging_ = true;
        decelerating_ = false;
        dragStartOffset_ = contentOffset();
        const QPointF t = pan_->translationInView(this);
        // The axis is chosen once from the first movement and kept for the whole drag. The case
        // then falls through, so that first movement already shifts the content.
        lockedAxis_ = directionalLock_ ? (std::abs(t.x()) > std::abs(t.y()) ? 1 : 2) : 0;
        if (d)
            d->scrollViewWillBeginDragging(this);
        [[fallthrough]];
    }
    case GestureRecognizer::State::Changed: {
        const QPointF t = pan_->translationInView(this);
        // The offset is taken from where the drag began, using the total translation. Adding to
        // the current offset would apply the halving at the edge again on every move.
        QPointF offset = dragStartOffset_ - t;
        if (!canScrollHorizontally() || lockedAxis_ == 2)
            offset.setX(dragStartOffset_.x());
        if (!canScrollVertically() || lockedAxis_ == 1)
            offset.setY(dragStartOffset_.y());
        const QPointF clamped = clampedOffset(offset);
        // With a maximum of 520, a finger that asks for 620 gets 520 + 100 * 0.5 = 570. Inside the
        // range the difference is zero and the offset follows the finger exactly.
        if (bounces_)
            offset = clamped + (offset - clamped) * 0.5; // the edge gives way at half speed
        else
            offset = clamped;
        setContentOffset(offset);
        break;
    }
    case GestureRecognizer::State::Ended:
        tracking_ = false;
        settle(pan_->velocityInView(this));
        break;
    case GestureRecognizer::State::Cancelled:
        tracking_ = false;
        // A cancelled drag settles without speed, so it still returns from past the edge, snaps to
        // a page when paging, and tells the delegate that dragging ended.
        settle(QPointF());
        break;
    default:
        break;
    }
}

void ScrollView::settle(const QPointF& velocity)
{
    QPointF target;
    const QPointF offset = contentOffset();
    if (pagingEnabled_) {
        const QSizeF page = bounds().size();
        auto pageTarget = [&](qreal current, qreal start, qreal v, qreal size, qreal min, qreal max) {
            if (size <= 0)
                return current;
            // A flick turns one page from where the drag started, however far the finger went.
            // With pages of 320 and a start at 320, a velocity of -300 leads to page 2, at 640. A
            // slower release goes to the nearest page: 400 / 320 rounds to 1, so back to 320.
            qreal index = std::round(start / size);
            if (v < -kPageFlickVelocity)
                index += 1;
            else if (v > kPageFlickVelocity)
                index -= 1;
            else
                index = std::round(current / size);
            return std::clamp(index * size, min, max);
        };
        const QPointF min = minimumContentOffset(), max = maximumContentOffset();
        target = QPointF(pageTarget(offset.x(), dragStartOffset_.x(), velocity.x(), page.width(), min.x(), max.x()),
                         pageTarget(offset.y(), dragStartOffset_.y(), velocity.y(), page.height(), min.y(), max.y()));
    } else {
        // The content moves against the finger's velocity sign: a release at -1000 gives a glide
        // of -350, so the target lies 350 further on, cut off at the content's end. An offset past
        // the edge is brought back by the same clamp.
        QPointF glide(velocity.x() * kGlideFactor, velocity.y() * kGlideFactor);
        if (!canScrollHorizontally())
            glide.setX(0);
        if (!canScrollVertically())
            glide.setY(0);
        target = clampedOffset(offset - glide);
    }
    dragging_ = false;
    auto d = scrollDelegate_.lock();
    // When the offset already rests on its target no animation starts, and the delegate hears only
    // that the drag ended.
    const bool decelerate = target != offset;
    QPointer<ScrollView> self(this);
    if (d)
        d->scrollViewDidEndDraggingWillDecelerate(this, decelerate);
    if (!self || !decelerate)
        return;
    decelerating_ = true;
    if (auto d2 = scrollDelegate_.lock())
        d2->scrollViewWillBeginDecelerating(this);
    if (!self)
        return;
    // A delegate call just above may have started an animation of its own. It is ended before its
    // id is overwritten, or two animations would move the offset at once.
    stopScrollAnimation();
    const QPointF from = offset;
    scrollAnimation_ = Animator::shared().runCustom(
        kGlideDuration, AnimationCurve::EaseOut,
        [self, from, target](double t) {
            if (self)
                self->setContentOffset(from + (target - from) * t);
        },
        [self](bool) {
            if (!self)
                return;
            self->scrollAnimation_ = 0;
            self->decelerating_ = false;
            if (auto d3 = self->scrollDelegate_.lock())
                d3->scrollViewDidEndDecelerating(self);
        });
}

View* ScrollView::zoomingView() const
{
    auto d = scrollDelegate_.lock();
    return d ? d->viewForZoomingInScrollView(const_cast<ScrollView*>(this)) : nullptr;
}

void ScrollView::setZoomScaleAnimated(qreal scale, bool animated)
{
    // The upper limit is raised to the minimum if it lies below it, since std::clamp needs ordered
    // limits. The scale is stored even when there is no view to apply it to.
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    View* view = zoomingView();
    zoomScale_ = scale;
    if (!view)
        return;
    auto apply = [this, view, scale] {
        // The transform leaves the view's own bounds alone, so this size is unscaled however often
        // the zoom changes. A view of 200 x 100 at scale 2 gets its centre at (200, 100), the
        // middle of content sized 400 x 200.
        const QSizeF size = view->bounds().size();
        view->setTransform(QTransform::fromScale(scale, scale));
        view->setCenter(QPointF(size.width() * scale / 2, size.height() * scale / 2));
        setContentSize(QSizeF(size.width() * scale, size.height() * scale));
    };
    if (animated)
        View::animateWithDurationAnimations(kScrollAnimationDuration, apply);
    else
        apply();
    // setContentSize skips its own clamp while a finger drags, and a pan can run alongside a
    // pinch, so the offset is brought into range here as well.
    setContentOffset(clampedOffset(contentOffset()));
    if (auto d = scrollDelegate_.lock())
        d->scrollViewDidZoom(this);
}

void ScrollView::zoomToRectAnimated(const QRectF& rect, bool animated)
{
    if (rect.isEmpty())
        return;
    const QSizeF size = bounds().size();
    // Read before the zoom overwrites it. The rectangle is measured at this scale: in a view of
    // 320 x 480 at scale 1, one of 160 x 240 at (100, 50) asks for scale 2, and its corner moves
    // to (200, 100).
    const qreal current = zoomScale_;
    qreal scale = std::min(size.width() / rect.width(), size.height() / rect.height()) * current;
    // Clamped as setZoomScaleAnimated will clamp it, so the factor below matches the scale really
    // applied.
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    setZoomScaleAnimated(scale, animated);
    const qreal factor = current > 0 ? scale / current : 1;
    setContentOffsetAnimated(clampedOffset(QPointF(rect.x() * factor, rect.y() * factor)), animated);
}

void ScrollView::handlePinch()
{
    View* view = zoomingView();
    if (!view)
        return;
    auto d = scrollDelegate_.lock();
    switch (pinch_->state()) {
    case GestureRecognizer::State::Began:
        zooming_ = true;
        pinchStartScale_ = zoomScale_;
        if (d)
            d->scrollViewWillBeginZoomingWithView(this, view);
        [[fallthrough]];
    case GestureRecognizer::State::Changed:
        // The recogniser's scale is relative to the start of the pinch, so it multiplies the scale
        // saved then: 1.5 at the start and 2 from the fingers give 3, before the limits apply.
        setZoomScale(pinchStartScale_ * pinch_->scale());
        break;
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled:
        zooming_ = false;
        if (d)
            d->scrollViewDidEndZoomingWithViewAtScale(this, view, zoomScale_);
        break;
    default:
        break;
    }
}

} // namespace ui
