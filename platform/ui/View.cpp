/*
 * Keeps a tree of views in step with a parallel tree of graphics items, where the order of
 * subviews_ gives the stacking. Geometry setters store the final value at once and hand old and
 * new to the Animator, so the fields tell where a view is going and the layer where it is seen.
 * Changes on the screen outside user input are noted before a view leaves its place and after it
 * arrives, which feeds the times hasSettled reads. Layout requests mark the path to the root and
 * are gathered into one later pass.
 */
#include "platform/ui/View.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/AimedPress.h"
#include "platform/ui/Animator.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QGraphicsScene>

#include <algorithm>
#include <optional>
#include <utility>

namespace ui {

namespace {

const QString kFrameKey = QStringLiteral("frame");

// One axis of an autoresizing mask: the superview grew (or shrank) by newTotal - oldTotal,
// shared among the flexible parts (margin before, size, margin after) in proportion to their
// present lengths, or equally when those are all zero.
void resizeAxis(qreal pos, qreal size, qreal oldTotal, qreal newTotal, bool flexBefore, bool flexSize, bool flexAfter,
                qreal& outPos, qreal& outSize)
{
    // Example: pos 20, size 60, total 100 growing to 150, with the margin before and the size
    // flexible. The sum is 20 + 60 = 80 and the delta 50, so the margin gains 12.5 and the size
    // 37.5. The result is 32.5 and 97.5, and the margin after stays 20.
    outPos = pos;
    outSize = size;
    const qreal delta = newTotal - oldTotal;
    const int count = int(flexBefore) + int(flexSize) + int(flexAfter);
    if (delta == 0 || count == 0)
        return;
    const qreal before = pos;
    const qreal after = oldTotal - pos - size;
    const qreal sum = (flexBefore ? before : 0) + (flexSize ? size : 0) + (flexAfter ? after : 0);
    auto share = [&](bool flexible, qreal length) -> qreal {
        if (!flexible)
            return 0;
        // A negative sum, from a view that overhangs its superview, takes the equal shares too.
        return sum > 0 ? delta * length / sum : delta / count;
    };
    outPos = pos + share(flexBefore, before);
    outSize = size + share(flexSize, size);
}

} // namespace

View::View(const QRectF& frame) : layer_(new Layer(this))
{
    // A negative size is turned round over the same area: (10, 0, -4, 6) becomes (6, 0, 4, 6).
    const QRectF f = frame.isValid() || frame.isNull() ? frame : frame.normalized();
    bounds_ = QRectF(QPointF(0, 0), f.size());
    center_ = f.center();
    // Set straight on the layer rather than through setGeometry, so building a view starts no
    // animation, notice or layout.
    layer_->setBounds(bounds_);
    layer_->setPosition(center_);
}

View::~View()
{
    // What it held goes from the screen as if taken out (its own item is no longer known).
    if (superview_ && !superview_->destroying_)
        noteLeaving();
    // Set before the subviews are deleted: they check it above, so only the top of a dying subtree
    // is noted as leaving.
    destroying_ = true;
    Animator::shared().viewDestroyed(this);
    // Recognizers are shared and may outlive the view, so their pointer back to it is cleared
    // before the references are dropped.
    for (auto& recognizer : recognizers_)
        recognizer->view_ = nullptr;
    recognizers_.clear();
    // Each subview's destructor erases it from this list, which is what ends the loop.
    while (!subviews_.empty())
        delete subviews_.back();
    if (superview_) {
        // Deleting a view takes it out of its superview without the usual notices.
        auto& siblings = superview_->subviews_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    superview_ = nullptr;
    if (viewController_)
        viewController_->viewDestroyed(this);
    // Comes after the subviews, because a graphics item deletes its child items: with the layer
    // gone first, the subviews would delete theirs a second time.
    delete layer_;
    layer_ = nullptr;
}

// Geometry ---------------------------------------------------------------------------------

QRectF View::frame() const
{
    // Under a transform the frame is the box around the transformed bounds: a 100 by 50 view
    // turned by 90 degrees has a frame of 50 by 100 about the same centre.
    if (transform_.isIdentity())
        return QRectF(center_.x() - bounds_.width() / 2, center_.y() - bounds_.height() / 2, bounds_.width(),
                      bounds_.height());
    return localToSuperview().mapRect(bounds_);
}

void View::setFrame(const QRectF& frame)
{
    // The origin of the bounds is kept, so content scrolled inside the view stays scrolled when
    // the frame changes.
    setGeometry(frame.center(), QRectF(bounds_.topLeft(), frame.size()), true);
}

void View::setBounds(const QRectF& bounds)
{
    setGeometry(center_, bounds, true);
}

void View::setCenter(const QPointF& center)
{
    setGeometry(center, bounds_, true);
}

void View::setTransform(const QTransform& transform)
{
    if (transform == transform_)
        return;
    // Read once, so that the will and did calls stay paired even if an observer is added in
    // between.
    const bool announce = frameObserved_;
    if (announce)
        willChangeValueForKey(kFrameKey);
    noteLeaving();
    const QTransform old = transform_;
    transform_ = transform;
    // The layer is not touched here: the animator gets both ends, while the field already holds
    // the final value.
    Animator::shared().propertyChanged(this, Animator::Property::Transform, QVariant::fromValue(old),
                                       QVariant::fromValue(transform_));
    noteShownOrMoved();
    if (announce)
        didChangeValueForKey(kFrameKey);
}

void View::setGeometry(const QPointF& center, const QRectF& bounds, bool announce)
{
    const QPointF oldCenter = center_;
    const QRectF oldBounds = bounds_;
    if (oldCenter == center && oldBounds == bounds)
        return;
    // Growing or shrinking from where it stands moves nothing under the pointer; a new place,
    // or content scrolled, does.
    const QPointF oldOrigin = oldCenter - QPointF(oldBounds.width(), oldBounds.height()) / 2;
    // Example: centre (50, 50) with size 100 by 100 and centre (60, 50) with size 120 by 100 both
    // have their origin at (0, 0), so the view has grown but not moved.
    const QPointF origin = center - QPointF(bounds.width(), bounds.height()) / 2;
    const bool moves = oldOrigin != origin || oldBounds.topLeft() != bounds.topLeft();
    // Has to run before the fields change, while the view still stands at its old place.
    if (moves)
        noteLeaving();
    const bool announceFrame = announce && frameObserved_;
    if (announceFrame)
        willChangeValueForKey(kFrameKey);
    center_ = center;
    bounds_ = bounds;
    auto& animator = Animator::shared();
    if (oldCenter != center)
        animator.propertyChanged(this, Animator::Property::Center, oldCenter, center);
    if (oldBounds != bounds)
        animator.propertyChanged(this, Animator::Property::Bounds, oldBounds, bounds);
    if (moves)
        noteShownOrMoved();
    // Only a change of size reaches the subviews and asks for layout; moving the view or scrolling
    // its bounds does neither.
    if (oldBounds.size() != bounds.size()) {
        if (autoresizesSubviews_)
            resizeSubviewsWithOldSize(oldBounds.size());
        setNeedsLayout();
    }
    if (announceFrame)
        didChangeValueForKey(kFrameKey);
}

void View::resizeSubviewsWithOldSize(const QSizeF& oldSize)
{
    // Works on a copy, since observers told of a frame change may alter the list during the loop.
    const auto subviews = subviews_;
    for (View* view : subviews)
        view->resizeWithOldSuperviewSize(oldSize);
}

void View::resizeWithOldSuperviewSize(const QSizeF& oldSize)
{
    if (autoresizingMask_ == None || !superview_)
        return;
    // The superview's bounds hold the new size by now, which is why the old one has to be passed
    // in.
    const QSizeF newSize = superview_->bounds_.size();
    const QRectF f = frame();
    qreal x, w, y, h;
    resizeAxis(f.x(), f.width(), oldSize.width(), newSize.width(), autoresizingMask_ & FlexibleLeftMargin,
               autoresizingMask_ & FlexibleWidth, autoresizingMask_ & FlexibleRightMargin, x, w);
    resizeAxis(f.y(), f.height(), oldSize.height(), newSize.height(), autoresizingMask_ & FlexibleTopMargin,
               autoresizingMask_ & FlexibleHeight, autoresizingMask_ & FlexibleBottomMargin, y, h);
    setFrame(QRectF(x, y, w, h));
}

QTransform View::localToSuperview() const
{
    const QPointF c = bounds_.center();
    // The left factor applies first: the centre of the bounds goes to zero, the transform acts
    // about it, then the result moves to center_. With bounds of 100 by 50, centre (200, 100) and
    // a scale of 2, the corner (0, 0) goes to (-50, -25), then (-100, -50), then (100, 50).
    return QTransform::fromTranslate(-c.x(), -c.y()) * transform_ * QTransform::fromTranslate(center_.x(), center_.y());
}

QTransform View::localToRoot() const
{
    QTransform t;
    // The root's own step is included, so matrices of two views in one tree end in the same space
    // and can be combined.
    for (const View* v = this; v; v = v->superview_)
        t = t * v->localToSuperview();
    return t;
}

QTransform View::shownToRoot() const
{
    QTransform t;
    for (const View* v = this; v; v = v->superview_)
        t = t * v->shownToSuperview();
    return t;
}

const View* View::coordinateRoot() const
{
    if (Window* w = window())
        return w;
    const View* v = this;
    while (v->superview_)
        v = v->superview_;
    return v;
}

QPointF View::convertPointToView(const QPointF& point, const View* view) const
{
    const View* target = view ? view : coordinateRoot();
    const QPointF root = localToRoot().map(point);
    // The point goes up to the root and down again by the inverse, so both views must be in one
    // tree. If the target's matrix cannot be inverted (a scale of zero), Qt returns the identity
    // and the root point comes back as it is.
    return target->localToRoot().inverted().map(root);
}

QPointF View::convertPointFromView(const QPointF& point, const View* view) const
{
    const View* source = view ? view : coordinateRoot();
    return source->convertPointToView(point, this);
}

QPointF View::convertShownPointFromView(const QPointF& point, const View* view) const
{
    const View* source = view ? view : coordinateRoot();
    // The twin of convertPointFromView that goes by what is drawn now: during an animation it
    // agrees with hitTestWithEvent, while the other already answers for the end position.
    return shownToRoot().inverted().map(source->shownToRoot().map(point));
}

QRectF View::convertRectToView(const QRectF& rect, const View* view) const
{
    const View* target = view ? view : coordinateRoot();
    // Joined into one matrix before mapping, because mapRect returns a bounding box and boxing
    // twice would enlarge a rotated rect.
    const QTransform t = localToRoot() * target->localToRoot().inverted();
    return t.mapRect(rect);
}

QRectF View::convertRectFromView(const QRectF& rect, const View* view) const
{
    const View* source = view ? view : coordinateRoot();
    return source->convertRectToView(rect, this);
}

// The tree -----------------------------------------------------------------------------------

bool View::isHiddenOrHasHiddenAncestor() const
{
    for (const View* view = this; view; view = view->superview())
        if (view->isHidden())
            return true;
    return false;
}

Window* View::window() const
{
    const View* v = this;
    while (v->superview_)
        v = v->superview_;
    // A window is its own window; a tree whose top is some other view gives null.
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

void View::addSubview(View* view)
{
    attach(view, qsizetype(subviews_.size()));
}

bool View::replaceOwnedSubview(View*& slot, View* view, bool atBack)
{
    // Without this check, setting the same view again would delete it and then add the dead
    // pointer.
    if (view == slot)
        return false;
    // The destructor also takes the old view out of its superview's list, so no removal is needed
    // first.
    delete slot;
    slot = view;
    if (view) {
        if (atBack)
            insertSubviewAtIndex(view, 0);
        else
            addSubview(view);
    }
    return true;
}

void View::insertSubviewAtIndex(View* view, qsizetype index)
{
    attach(view, index);
}

void View::insertSubviewAboveSubview(View* view, View* sibling)
{
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // With a sibling that is not in this list the view goes to the front;
    // insertSubviewBelowSubview puts it at the back instead.
    if (it == subviews_.end()) {
        addSubview(view);
        return;
    }
    attach(view, qsizetype(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelowSubview(View* view, View* sibling)
{
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) {
        insertSubviewAtIndex(view, 0);
        return;
    }
    attach(view, qsizetype(it - subviews_.begin()));
}

void View::bringSubviewToFront(View* view)
{
    // Only reorders: a view from elsewhere is ignored rather than adopted.
    if (view && view->superview_ == this)
        attach(view, qsizetype(subviews_.size()));
}

void View::sendSubviewToBack(View* view)
{
    if (view && view->superview_ == this)
        attach(view, 0);
}

void View::exchangeSubviewAtIndexWithSubviewAtIndex(qsizetype index1, qsizetype index2)
{
    const auto n = qsizetype(subviews_.size());
    if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n || index1 == index2)
        return;
    std::swap(subviews_[size_t(index1)], subviews_[size_t(index2)]);
    restack();
}

// `index` is a place in the list as it is now: the view goes before the subview found there
// (a view already in the list is taken out first).
void View::attach(View* view, qsizetype index)
{
    // Refuses this view and its ancestors, which would close a loop in the superview chain and
    // keep the walks up to the root from ending.
    if (!view || view == this || isDescendantOfView(view))
        return;
    index = std::clamp<qsizetype>(index, 0, qsizetype(subviews_.size()));
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        const auto current = qsizetype(it - subviews_.begin());
        subviews_.erase(it);
        // The removal shifts later places down by one. In A, B, C, moving A to place 3 leaves B, C
        // and turns the index into 2, which gives B, C, A.
        if (current < index)
            --index;
        index = std::clamp<qsizetype>(index, 0, qsizetype(subviews_.size()));
        subviews_.insert(subviews_.begin() + index, view);
        restack();
        // A new place among the same siblings sends no superview or window notices.
        return;
    }
    // Both windows are read before the links change, since window() finds its answer by walking
    // the superviews.
    Window* oldWindow = view->window();
    Window* newWindow = window();
    View* oldSuperview = view->superview_;
    if (oldSuperview)
        view->noteLeaving();
    // The will hooks run while the view is still linked to its old superview, the did hooks once
    // it is linked to the new one.
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow)
        view->notifyWindowChange(oldWindow, newWindow, true);
    if (oldSuperview) {
        oldSuperview->willRemoveSubview(view);
        auto& siblings = oldSuperview->subviews_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
    }
    subviews_.insert(subviews_.begin() + index, view);
    view->superview_ = this;
    view->layer_->setParentItem(layer_);
    restack();
    // Must follow setParentItem, which brings the layer into the new parent's scene: a layer
    // without a scene is not counted as shown.
    view->noteShownOrMoved();
    view->didMoveToSuperview();
    if (oldWindow != newWindow)
        view->notifyWindowChange(oldWindow, newWindow, false);
    didAddSubview(view);
    view->setNeedsLayout();
}

void View::removeFromSuperview()
{
    // Nothing is deleted here: the superview no longer deletes the view from now on, so the caller
    // has to keep or delete it.
    View* superview = superview_;
    if (!superview)
        return;
    // Has to come before the layer leaves its scene, or noteLeaving would return at once.
    noteLeaving();
    Window* oldWindow = window();
    superview->willRemoveSubview(this);
    if (oldWindow)
        notifyWindowChange(oldWindow, nullptr, true);
    willMoveToSuperview(nullptr);
    auto& siblings = superview->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    superview_ = nullptr;
    layer_->setParentItem(nullptr);
    // Losing its parent leaves a graphics item in the scene as a top-level one, still drawn, so it
    // is taken out as well.
    if (QGraphicsScene* scene = layer_->scene())
        scene->removeItem(layer_);
    didMoveToSuperview();
    if (oldWindow)
        notifyWindowChange(oldWindow, nullptr, false);
}

void View::restack()
{
    // Z values follow the list, so the last subview is drawn in front, and hitTestWithEvent asks
    // from the end of the list to match.
    for (size_t i = 0; i < subviews_.size(); ++i)
        subviews_[i]->layer_->setZValue(qreal(i));
}

void View::notifyWindowChange(Window* oldWindow, Window* newWindow, bool before)
{
    Q_UNUSED(oldWindow);
    if (before) {
        willMoveToWindow(newWindow);
    } else {
        didMoveToWindow();
        // Checked for each view on the way down, so focus is given up wherever in the departing
        // subtree it sits.
        if (!newWindow && isFirstResponder())
            resignFirstResponder();
    }
    const auto subviews = subviews_;
    for (View* view : subviews)
        view->notifyWindowChange(oldWindow, newWindow, before);
}

bool View::isDescendantOfView(const View* view) const
{
    for (const View* v = this; v; v = v->superview_)
        if (v == view)
            return true;
    return false;
}

View* View::viewWithTag(int tag)
{
    if (tag_ == tag)
        return this;
    // Depth first: a match deep in the first subview comes before the second subview itself.
    for (View* view : subviews_)
        if (View* found = view->viewWithTag(tag))
            return found;
    return nullptr;
}

void View::didAddSubview(View*) {}
void View::willRemoveSubview(View*) {}
void View::willMoveToSuperview(View*) {}
void View::didMoveToSuperview() {}
void View::willMoveToWindow(Window*) {}
void View::didMoveToWindow() {}

// Layout -------------------------------------------------------------------------------------

void View::setNeedsLayout()
{
    needsLayout_ = true;
    // The marks let layoutIfNeeded, called at the top, find its way down to this view past
    // ancestors that need no layout of their own.
    for (View* v = superview_; v; v = v->superview_)
        v->descendantNeedsLayout_ = true;
    scheduleLayoutFlush();
}

void View::scheduleLayoutFlush()
{
    static bool scheduled = false;
    // A layout asked for while the user's input is handled lays out the answer to it.
    static bool asked = false;
    // Without an application there is no event loop to run the flush; the marks stay until
    // layoutIfNeeded is called directly.
    if (!QCoreApplication::instance())
        return;
    // Noted before the early return, so an input that comes after the flush was scheduled still
    // claims it.
    asked = asked || UserInput::isBeingHandled();
    if (scheduled)
        return;
    scheduled = true;
    fnd::dispatchMain([] {
        // Cleared before the layout runs, so a request made during it schedules another flush
        // instead of being lost.
        scheduled = false;
        std::optional<UserInput::Scope> input;
        if (std::exchange(asked, false))
            input.emplace();
        Screen::mainScreen().layoutWindowsIfNeeded();
    });
}

// Settling --------------------------------------------------------------------------------------

void View::noteShownOrMoved()
{
    // Only what is on the screen can surprise: views laid out off it (a table's spare cells)
    // count once they come.
    if (UserInput::isBeingHandled() || !layer_ || !layer_->scene())
        return;
    settleAnew();
}

void View::settleAnew(double lasting)
{
    // Inside an animation the change ends when the animation does; a repeating one is taken at
    // its first round.
    Animator& animator = Animator::shared();
    // Example: a delay of 0.1 and a duration of 0.3 make the change last 0.4 seconds, and with the
    // aiming moment of 0.4 added the view settles 0.8 seconds from now.
    if (animator.isCapturing())
        if (const Animator::Settings* settings = animator.currentSettings())
            lasting = std::max(lasting, settings->delay + settings->duration);
    // The start is renewed only once the earlier change has settled, so overlapping changes count
    // as one unsettled stretch.
    if (UserInput::hasPassed(settles_))
        unsettledSince_ = UserInput::now();
    // Takes the later moment, so a short change cannot cut short the wait for a longer one.
    settles_ = UserInput::later(settles_, UserInput::settledMomentAfter(lasting));
}

void View::noteLeaving() const
{
    if (UserInput::isBeingHandled() || !layer_ || !layer_->scene())
        return;
    AimedPress::noteLeaving(this);
}

void View::forgetSettling()
{
    // An empty moment has clock 0, which hasPassed takes as passed.
    settles_ = {};
}

bool View::hasSettledItself() const
{
    return UserInput::hasPassed(settles_);
}

bool View::hasSettled() const
{
    // One unsettled ancestor is enough: what sits in a panel that has just slid in is as new to
    // the user as the panel.
    for (const View* view = this; view; view = view->superview_)
        if (!UserInput::hasPassed(view->settles_))
            return false;
    return true;
}

void View::layoutIfNeeded()
{
    if (!needsLayout_ && !descendantNeedsLayout_)
        return;
    // layoutSubviews may delete this very view, so the guard is checked before members are used
    // again.
    QPointer<View> self(this);
    // Both flags are cleared before the work they stand for, so a request made during layout
    // survives for the next pass.
    descendantNeedsLayout_ = false;
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
        if (!self)
            return;
    }
    const auto subviews = subviews_;
    for (View* view : subviews) {
        QPointer<View> child(view);
        // Skips a subview that an earlier sibling's layout took out or moved to another superview.
        if (child && child->superview_ == this)
            child->layoutIfNeeded();
        if (!self)
            return;
    }
}

void View::layoutSubviews() {}

QSizeF View::sizeThatFits(const QSizeF&) const
{
    // The base answer is the present size, so sizeToFit changes nothing until a view supplies its
    // own measure.
    return bounds_.size();
}

void View::sizeToFit()
{
    const QRectF f = frame();
    setFrame(QRectF(f.topLeft(), sizeThatFits(bounds_.size())));
}

// Appearance ---------------------------------------------------------------------------------

void View::setBackgroundColor(const Color& color)
{
    const Color old = backgroundColor_;
    backgroundColor_ = color;
    Animator::shared().propertyChanged(this, Animator::Property::BackgroundColor, QVariant::fromValue(old),
                                       QVariant::fromValue(color));
}

void View::setAlpha(qreal alpha)
{
    alpha = qBound<qreal>(0, alpha, 1);
    if (alpha == alpha_)
        return;
    // At 0.01 or less a view counts as gone. Fading from 0.5 to 0 notes a leaving, 0 to 1 an
    // arrival, and 0.5 to 1 neither.
    if (alpha_ > 0.01 && alpha <= 0.01)
        noteLeaving();
    const qreal old = alpha_;
    alpha_ = alpha;
    Animator::shared().propertyChanged(this, Animator::Property::Alpha, old, alpha);
    if (old <= 0.01 && alpha > 0.01)
        noteShownOrMoved();
}

void View::setHidden(bool hidden)
{
    if (hidden == hidden_)
        return;
    // Noted while the layer is still visible; the arrival below waits until it is visible again.
    if (hidden)
        noteLeaving();
    hidden_ = hidden;
    layer_->setVisible(!hidden);
    if (!hidden)
        noteShownOrMoved();
    if (hidden) {
        if (Responder* responder = Responder::currentFirstResponder()) {
            auto* view = dynamic_cast<View*>(responder);
            // A view counts as its own descendant here, so hiding the focused view itself also
            // ends its focus.
            if (view && view->isDescendantOfView(this))
                view->resignFirstResponder();
        }
    }
}

bool View::clipsToBounds() const
{
    return layer_->masksToBounds();
}

void View::setClipsToBounds(bool clips)
{
    layer_->setMasksToBounds(clips);
}

void View::setContentMode(ContentMode mode)
{
    contentMode_ = mode;
    setNeedsDisplay();
}

void View::drawRect(const QRectF&) {}

void View::setNeedsDisplay()
{
    layer_->update();
}

void View::setNeedsDisplayInRect(const QRectF& rect)
{
    layer_->update(rect);
}

// Touches ------------------------------------------------------------------------------------

View* View::hitTestWithEvent(const QPointF& point, Event* event)
{
    // Refusing here refuses the whole subtree, since subviews are asked only further down.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01)
        return nullptr;
    // Subviews that reach beyond these bounds get no touches there, even when they are drawn
    // unclipped.
    if (!pointInsideWithEvent(point, event))
        return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* view = *it;
        const QPointF local = view->shownToSuperview().inverted().map(point);
        if (View* hit = view->hitTestWithEvent(local, event))
            return hit;
    }
    return this;
}

QTransform View::shownToSuperview() const
{
    // A view in flight takes the touches where it is seen, not where it is going: a banner
    // sliding in must not catch a press on what is still shown in its way.
    if (!Animator::shared().isAnimating(this))
        return localToSuperview();
    // The same three steps as localToSuperview, but with the layer's present values in place of
    // the fields.
    const QPointF c = layer_->bounds().center();
    const QPointF position = layer_->position();
    return QTransform::fromTranslate(-c.x(), -c.y()) * layer_->affineTransform()
           * QTransform::fromTranslate(position.x(), position.y());
}

bool View::pointInsideWithEvent(const QPointF& point, Event*) const
{
    // The right and bottom edges are left out, so of two views side by side, from 0 to 100 and
    // from 100 to 200, only the second takes x = 100.
    return point.x() >= bounds_.left() && point.x() < bounds_.right() && point.y() >= bounds_.top()
           && point.y() < bounds_.bottom();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    // A recognizer serves one view at a time. The shared pointer held here keeps it alive while
    // its former view lets go.
    if (recognizer->view_ && recognizer->view_ != this)
        recognizer->view_->removeGestureRecognizer(recognizer.get());
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end())
        return;
    // Set before the push, since the move leaves `recognizer` empty.
    recognizer->view_ = this;
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer)
{
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [recognizer](const auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end())
        return;
    (*it)->view_ = nullptr;
    // This may drop the last reference, so the pointer back to the view is cleared first.
    recognizers_.erase(it);
}

bool View::endEditing(bool force)
{
    auto* view = dynamic_cast<View*>(Responder::currentFirstResponder());
    // True means that no editing is left inside this view, so focus held elsewhere, or by nothing,
    // counts as success.
    if (!view || !view->isDescendantOfView(this))
        return true;
    if (view->resignFirstResponder())
        return true;
    // The qualified call skips the view's own override, which has just said no.
    if (force) {
        // A responder that refuses still loses the keyboard when forced.
        view->Responder::resignFirstResponder();
        return true;
    }
    return false;
}

Responder* View::nextResponder() const
{
    if (viewController_)
        return viewController_;
    return superview_;
}

QVariant View::valueForKey(const QString& key) const
{
    if (key == kFrameKey)
        return frame();
    if (key == QStringLiteral("bounds"))
        return bounds_;
    if (key == QStringLiteral("center"))
        return center_;
    if (key == QStringLiteral("alpha"))
        return alpha_;
    if (key == QStringLiteral("hidden"))
        return hidden_;
    if (key == QStringLiteral("tag"))
        return tag_;
    return fnd::Observable::valueForKey(key);
}

void View::didAddObserverForKey(const QString& key, fnd::ObservingOptions options)
{
    // Until this is set, the geometry setters skip the notices for the frame key altogether.
    if (key == kFrameKey)
        frameObserved_ = true;
    fnd::Observable::didAddObserverForKey(key, options);
}

} // namespace ui
