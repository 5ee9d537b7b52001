/*
 * Turns property changes into motion over time. Between beginTransaction and commitTransaction
 * propertyChanged only records changes; the commit makes each record a track, and the tracks of
 * one commit share a Group that counts them and holds their callbacks. While there are tracks,
 * tick() runs about every frame on the held clock, works out each value from the time elapsed and
 * writes it to the view's layer; runCustom feeds the same loop with a function instead of a view.
 * Callbacks may start or stop animations, so ended groups are gathered in a local list and
 * completed only after the walk over tracks_ is over.
 */
#include "platform/ui/Animator.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Layer.h"
#include "platform/ui/UserInput.h"

#include <QCoreApplication>

#include <cmath>

namespace ui {

// What the tracks of one commit share. remaining is the number still running, finished turns false
// once one of them is cut short, started makes willStart run once, and lostView silences the
// callbacks after a view of the group was destroyed.
struct Animator::Group {
    Settings settings;
    int remaining = 0;
    bool finished = true;
    bool started = false;
    bool lostView = false;
};

namespace {

// A sixtieth of a second. It sets only how often values are refreshed: they follow from elapsed
// time, so a late tick skips ahead and does not lengthen the animation.
constexpr fnd::Duration kFrameInterval = std::chrono::nanoseconds(16'666'667);

double toSeconds(fnd::Duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A transform as scale, then rotation, then translation, which is the order recompose applies.
// Shear has no place in it.
struct Decomposed {
    qreal tx = 0, ty = 0, sx = 1, sy = 1, angle = 0;
};

// The first matrix row is where the x axis goes: its length is the horizontal scale and its
// direction the angle. For a scale of 2 by 3 that gives sx = 2, angle = 0 and sy = 6 / 2 = 3.
Decomposed decompose(const QTransform& t)
{
    Decomposed d;
    d.tx = t.dx();
    d.ty = t.dy();
    d.sx = std::sqrt(t.m11() * t.m11() + t.m12() * t.m12());
    d.angle = std::atan2(t.m12(), t.m11());
    // The determinant over sx keeps the sign, so a mirrored transform gets a negative sy. With sx
    // = 0 that division is impossible and the length of the second row is used.
    d.sy = d.sx != 0 ? (t.m11() * t.m22() - t.m12() * t.m21()) / d.sx : std::sqrt(t.m21() * t.m21() + t.m22() * t.m22());
    return d;
}

// Qt applies the left factor first. The translation has to come last, or tx and ty would
// themselves be scaled and turned.
QTransform recompose(const Decomposed& d)
{
    QTransform t;
    t.scale(d.sx, d.sy);
    QTransform r;
    r.rotateRadians(d.angle);
    return t * r * QTransform::fromTranslate(d.tx, d.ty);
}

qreal lerp(qreal a, qreal b, double t)
{
    return a + (b - a) * t;
}

} // namespace

Animator& Animator::shared()
{
    static Animator animator;
    return animator;
}

QEasingCurve Animator::easingFor(AnimationCurve curve)
{
    // The cubic Bézier timing functions of the phone's animation engine.
    QEasingCurve easing(QEasingCurve::BezierSpline);
    switch (curve) {
    case AnimationCurve::Linear:
        return QEasingCurve(QEasingCurve::Linear);
    case AnimationCurve::EaseIn:
        // The points are the two control points and the end; the curve starts at (0, 0). A control
        // point on the x axis makes the start slow.
        easing.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
        break;
    case AnimationCurve::EaseOut:
        easing.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        break;
    case AnimationCurve::EaseInOut:
        easing.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        break;
    }
    return easing;
}

QVariant Animator::interpolate(Property property, const QVariant& from, const QVariant& to, double t)
{
    switch (property) {
    case Property::Center: {
        const QPointF a = from.toPointF(), b = to.toPointF();
        return QPointF(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t));
    }
    case Property::Bounds: {
        const QRectF a = from.toRectF(), b = to.toRectF();
        return QRectF(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.width(), b.width(), t),
                      lerp(a.height(), b.height(), t));
    }
    case Property::Alpha:
        return lerp(from.toDouble(), to.toDouble(), t);
    // Mixing the parts instead of the matrix elements keeps the size during a turn: halfway from 0
    // to 90 degrees this gives 45 degrees at scale 1, while averaged matrices would shrink the
    // view to about 0.71.
    case Property::Transform: {
        const Decomposed a = decompose(from.value<QTransform>()), b = decompose(to.value<QTransform>());
        Decomposed d;
        d.tx = lerp(a.tx, b.tx, t);
        d.ty = lerp(a.ty, b.ty, t);
        d.sx = lerp(a.sx, b.sx, t);
        d.sy = lerp(a.sy, b.sy, t);
        qreal delta = b.angle - a.angle;
        d.angle = a.angle + delta * t;
        return QVariant::fromValue(recompose(d));
    }
    case Property::BackgroundColor: {
        Color a = from.value<Color>(), b = to.value<Color>();
        if (!a.isValid() && !b.isValid())
            return to;
        // A missing colour stands for the other one fully transparent, so only the alpha changes
        // and the fade does not pass through a foreign colour.
        if (!a.isValid())
            a = b.colorWithAlphaComponent(0);
        if (!b.isValid())
            b = a.colorWithAlphaComponent(0);
        // Patterns cannot be mixed by channel: the old background stays until the end and is then
        // replaced.
        if (a.colorSpaceModel() == Color::ColorSpaceModel::Pattern || b.colorSpaceModel() == Color::ColorSpaceModel::Pattern)
            return t < 1 ? from : to;
        const QColor ca = a.qColor(), cb = b.qColor();
        return QVariant::fromValue(Color::colorWithRedGreenBlueAlpha(
            lerp(ca.redF(), cb.redF(), t), lerp(ca.greenF(), cb.greenF(), t), lerp(ca.blueF(), cb.blueF(), t),
            lerp(ca.alphaF(), cb.alphaF(), t)));
    }
    }
    return to;
}

// Writes the value straight to the layer. A null view is skipped, since records and tracks hold
// views by QPointer and may outlive them.
void Animator::apply(View* view, Property property, const QVariant& value)
{
    Layer* layer = view ? view->layer() : nullptr;
    if (!layer)
        return;
    switch (property) {
    case Property::Center:
        layer->setPosition(value.toPointF());
        break;
    case Property::Bounds:
        layer->setBounds(value.toRectF());
        break;
    case Property::Transform:
        layer->setAffineTransform(value.value<QTransform>());
        break;
    case Property::Alpha:
        layer->setOpacity(value.toDouble());
        break;
    case Property::BackgroundColor:
        layer->setBackgroundColor(value.value<Color>());
        break;
    }
}

// Tracks write each step to the layer, so in the middle of an animation this is the value on
// screen. Unlike apply, it needs a view that is not null.
QVariant Animator::presentationValue(View* view, Property property)
{
    Layer* layer = view->layer();
    switch (property) {
    case Property::Center:
        return layer->position();
    case Property::Bounds:
        return layer->bounds();
    case Property::Transform:
        return QVariant::fromValue(layer->affineTransform());
    case Property::Alpha:
        return layer->opacity();
    case Property::BackgroundColor:
        return QVariant::fromValue(layer->backgroundColor());
    }
    return {};
}

// Transactions nest: changes go to the innermost open one, and each begin needs its own commit.
// Nothing moves before the commit.
void Animator::beginTransaction(const Settings& settings)
{
    Transaction transaction;
    transaction.settings = settings;
    stack_.push_back(std::move(transaction));
}

// The pointer leads into the innermost transaction, or is null when none is open. It must not be
// used after that transaction is committed.
Animator::Settings* Animator::currentSettings()
{
    return stack_.empty() ? nullptr : &stack_.back().settings;
}

bool Animator::isCapturing() const
{
    return enabled_ && !stack_.empty();
}

void Animator::propertyChanged(View* view, Property property, const QVariant& from, const QVariant& to)
{
    if (isCapturing()) {
        auto& records = stack_.back().records;
        for (auto& record : records) {
            // Several changes of one property in a block become one motion from the first start to
            // the last target: alpha 1 to 0.5 and then 0.5 to 0 is recorded as 1 to 0.
            if (record.view == view && record.property == property) {
                record.to = to;
                return;
            }
        }
        records.push_back(Record{QPointer<View>(view), property, from, to});
        return;
    }
    // A track left running would overwrite the new value on its next tick. Cancelling it can run
    // its group's callbacks, and these come before the value is applied.
    cancelTrack(view, property);
    apply(view, property, to);
}

fnd::Duration Animator::now() const
{
    return clock_ ? clock_->monotonic() : fnd::Clock::shared()->monotonic();
}

void Animator::adoptCurrentClock()
{
    // Running animations belong to the clock they started on; a new shared clock (a test's)
    // ends them first so that nothing waits on a clock nobody advances.
    if (!clock_ || clock_ == fnd::Clock::shared())
        return;
    // The tracks are taken out first, so that custom steps called below can change tracks_ without
    // disturbing this loop. A moved-from container has no promised content, hence the clear.
    auto tracks = std::move(tracks_);
    tracks_.clear();
    std::vector<std::shared_ptr<Group>> done;
    for (auto& track : tracks) {
        if (track.custom)
            track.custom(1.0);
        else
            apply(track.view, track.property, track.to);
        finishGroupMember(track.group, true, done);
    }
    // Let go before the callbacks run, so an animation they start takes the new shared clock. The
    // pending tick belonged to the old clock and no longer counts.
    clock_.reset();
    tickScheduled_ = false;
    for (auto& g : done)
        complete(g);
}

void Animator::commitTransaction()
{
    if (stack_.empty())
        return;
    // Taken off the stack before anything else runs, so changes made by callbacks are not recorded
    // into it.
    Transaction transaction = std::move(stack_.back());
    stack_.pop_back();
    auto group = std::make_shared<Group>();
    group->settings = transaction.settings;
    // The end of a motion the user started is still the answer to the user.
    group->settings.completion = UserInput::carriedOn(std::move(group->settings.completion));
    const Settings& s = group->settings;

    if (!enabled_) {
        complete(group);
        return;
    }
    adoptCurrentClock();
    // With nothing to animate the targets are set at once. A duration of zero with a delay does
    // not come here: it becomes a track, and tick() sets its target when the delay is over.
    if (transaction.records.empty() || (s.duration <= 0 && s.delay <= 0)) {
        for (auto& record : transaction.records) {
            cancelTrack(record.view, record.property);
            apply(record.view, record.property, record.to);
        }
        // With a Qt application the callbacks go through the main queue, otherwise they run right
        // here.
        if (QCoreApplication::instance())
            fnd::dispatchMain([group] { complete(group); });
        else
            complete(group);
        return;
    }
    if (!clock_)
        clock_ = fnd::Clock::shared();
    // One start time for all records keeps the tracks of a commit in step.
    const fnd::Duration start = now();
    std::vector<std::shared_ptr<Group>> done;
    for (auto& record : transaction.records) {
        View* view = record.view;
        if (!view)
            continue;
        for (auto it = tracks_.begin(); it != tracks_.end(); ++it) {
            // A property of a view has at most one track, so the new one replaces the old and the
            // search can stop. The old group counts as not finished. Its pointer is copied first
            // because erase destroys the track that holds it.
            if (!it->custom && it->viewKey == view && it->property == record.property) {
                auto old = it->group;
                tracks_.erase(it);
                finishGroupMember(old, false, done);
                break;
            }
        }
        Track track;
        track.id = nextId_++;
        track.view = view;
        track.viewKey = view;
        track.property = record.property;
        // From the current state the motion goes on where the layer is now, for example at alpha
        // 0.5 in the middle of a fade; otherwise it starts from the recorded value.
        track.from = s.beginFromCurrentState ? presentationValue(view, record.property) : record.from;
        track.to = record.to;
        track.start = start;
        track.duration = s.duration;
        track.delay = s.delay;
        track.repeatCount = s.repeatCount;
        track.autoreverses = s.autoreverses;
        track.easing = easingFor(s.curve);
        track.group = group;
        // Shows the starting value at once, so it is what the user sees during a delay and before
        // the first tick.
        apply(view, record.property, track.from);
        ++group->remaining;
        tracks_.push_back(std::move(track));
    }
    for (auto& g : done)
        complete(g);
    if (group->remaining == 0) {
        complete(group);
        return;
    }
    ensureTicking();
}

// Calls step with eased progress on each tick and with 1.0 at the end. When animations are off or
// the duration is not positive, step and completion run before the return, and the result is 0,
// which cancelCustom ignores.
quint64 Animator::runCustom(double duration, AnimationCurve curve, std::function<void(double)> step,
                            std::function<void(bool finished)> completion)
{
    if (!enabled_ || duration <= 0) {
        if (step)
            step(1.0);
        if (completion)
            completion(true);
        return 0;
    }
    adoptCurrentClock();
    if (!clock_)
        clock_ = fnd::Clock::shared();
    auto group = std::make_shared<Group>();
    group->settings.completion = UserInput::carriedOn(std::move(completion));
    group->remaining = 1;
    Track track;
    track.id = nextId_++;
    track.start = now();
    track.duration = duration;
    track.easing = easingFor(curve);
    track.custom = step ? UserInput::carriedOn(std::move(step)) : [](double) {};
    track.group = group;
    const quint64 id = track.id;
    tracks_.push_back(std::move(track));
    ensureTicking();
    return id;
}

// Ends the animation where it is: step gets no last call with 1.0, and the completion hears false.
// An id whose animation has already ended is not found and nothing happens.
void Animator::cancelCustom(quint64 id)
{
    if (id == 0)
        return;
    std::vector<std::shared_ptr<Group>> done;
    for (auto it = tracks_.begin(); it != tracks_.end(); ++it) {
        if (it->id == id) {
            auto group = it->group;
            tracks_.erase(it);
            finishGroupMember(group, false, done);
            break;
        }
    }
    for (auto& g : done)
        complete(g);
}

// Counts tracks still waiting out their delay as well. Custom animations belong to no view and are
// left out.
bool Animator::isAnimating(const View* view) const
{
    return std::any_of(tracks_.begin(), tracks_.end(), [view](const Track& t) { return !t.custom && t.viewKey == view; });
}

// Sets each property to its target at once, yet reports the groups as not finished. cancelTrack
// differs: it leaves the value where the last step put it.
void Animator::removeAllAnimations(const View* view)
{
    std::vector<std::shared_ptr<Group>> done;
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (it->custom || it->viewKey != view) {
            ++it;
            continue;
        }
        Track track = std::move(*it);
        it = tracks_.erase(it);
        if (track.view)
            apply(track.view, track.property, track.to);
        finishGroupMember(track.group, false, done);
    }
    for (auto& g : done)
        complete(g);
}

void Animator::cancelTrack(const View* view, Property property)
{
    std::vector<std::shared_ptr<Group>> done;
    for (auto it = tracks_.begin(); it != tracks_.end(); ++it) {
        if (!it->custom && it->viewKey == view && it->property == property) {
            auto group = it->group;
            tracks_.erase(it);
            finishGroupMember(group, false, done);
            break;
        }
    }
    for (auto& g : done)
        complete(g);
}

// Drops the view from the open transactions too, so a later commit makes no track for it.
void Animator::viewDestroyed(View* view)
{
    for (auto& transaction : stack_) {
        auto& records = transaction.records;
        records.erase(std::remove_if(records.begin(), records.end(), [view](const Record& r) { return r.view == view; }),
                      records.end());
    }
    std::vector<std::shared_ptr<Group>> done;
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (!it->custom && it->viewKey == view) {
            auto group = it->group;
            // Set before finishGroupMember, which then never lists the group as done. Tracks of
            // other views in the group still run to their targets.
            group->lostView = true;
            it = tracks_.erase(it);
            finishGroupMember(group, false, done);
        } else {
            ++it;
        }
    }
    // A completion that captured the destroyed view would touch freed memory: groups that
    // lost a view end without their completion.
}

// Has to be called exactly once for each track taken out of tracks_, or the group's count never
// reaches zero and its callbacks never come. It only lists the group; the caller completes it once
// it is done with tracks_. If one of three tracks is cancelled, the group completes after the
// third ends, with finished false.
void Animator::finishGroupMember(const std::shared_ptr<Group>& group, bool finished, std::vector<std::shared_ptr<Group>>& done)
{
    if (!finished)
        group->finished = false;
    if (--group->remaining == 0 && !group->lostView)
        done.push_back(group);
}

void Animator::complete(const std::shared_ptr<Group>& group)
{
    const Settings& s = group->settings;
    // A group that ends before a tick got past its delay has not announced its start, so that is
    // made up for here and a live delegate hears a start before each stop.
    if (!group->started && s.willStart && s.delegate.isAlive())
        s.willStart(s.animationID, s.context);
    if (s.completion)
        s.completion(group->finished);
    if (s.didStop && s.delegate.isAlive())
        s.didStop(s.animationID, group->finished, s.context);
}

// Keeps at most one tick pending on the held clock. Each tick asks for the next one, and the loop
// stops by itself when tracks_ is empty.
void Animator::ensureTicking()
{
    if (tracks_.empty())
        return;
    if (!clock_)
        clock_ = fnd::Clock::shared();
    // A tick waiting on a clock that is no longer ours (a finished test's) will never come.
    if (tickScheduled_ && tickClock_.lock() == clock_)
        return;
    tickClock_ = clock_;
    tickScheduled_ = true;
    tickTask_ = clock_->schedule(kFrameInterval, [this] { tick(); });
}

void Animator::tick()
{
    // Cleared first, so an animation started by a step can schedule the next tick; the call at the
    // end then finds it pending and adds no second one.
    tickScheduled_ = false;
    const fnd::Duration t = now();
    std::vector<std::shared_ptr<Group>> done;
    // Steps may start or stop animations: walk a snapshot of ids.
    std::vector<quint64> ids;
    ids.reserve(tracks_.size());
    for (const auto& track : tracks_)
        ids.push_back(track.id);
    for (quint64 id : ids) {
        // Looked up again by id each time, because the steps before may have moved or removed
        // tracks. Tracks added during this tick wait for the next.
        auto it = std::find_if(tracks_.begin(), tracks_.end(), [id](const Track& tr) { return tr.id == id; });
        if (it == tracks_.end())
            continue;
        if (!it->custom && !it->view) {
            auto group = it->group;
            tracks_.erase(it);
            finishGroupMember(group, false, done);
            continue;
        }
        const double local = toSeconds(t - it->start) - it->delay;
        // Still in the delay: 0.2 seconds after the start with a delay of 0.5, local is -0.3.
        if (local < 0)
            continue;
        auto group = it->group;
        if (!group->started) {
            group->started = true;
            const Settings& s = group->settings;
            if (s.willStart && s.delegate.isAlive())
                s.willStart(s.animationID, s.context);
            // The callback may have changed tracks_, which makes the old iterator unusable.
            it = std::find_if(tracks_.begin(), tracks_.end(), [id](const Track& tr) { return tr.id == id; });
            if (it == tracks_.end())
                continue;
        }
        // A count of zero or less means one run. Each run back of an autoreversing track counts as
        // a cycle of its own.
        const double cycles = it->repeatCount > 0 ? it->repeatCount : 1;
        const double total = it->duration * cycles;
        if (local >= total || it->duration <= 0) {
            // Taken out before the last step, which may itself start or cancel animations. The
            // exact target is set here, since a tick seldom falls right on the end.
            Track finished = std::move(*it);
            tracks_.erase(it);
            if (finished.custom)
                finished.custom(1.0);
            else
                apply(finished.view, finished.property, finished.to);
            finishGroupMember(finished.group, true, done);
            continue;
        }
        const double p = local / it->duration;
        const double whole = std::floor(p);
        double fraction = p - whole;
        // Odd cycles run backwards: with a duration of 0.2 and local at 0.25, p is 1.25, whole is
        // 1 and the fraction 0.25 becomes 0.75.
        if (it->autoreverses && (static_cast<long long>(whole) % 2) == 1)
            fraction = 1 - fraction;
        const double eased = it->easing.valueForProgress(fraction);
        if (it->custom) {
            // Called through a copy, because a step may cancel its own animation and so destroy
            // the function stored in the track.
            auto step = it->custom;
            step(eased);
        } else {
            apply(it->view, it->property, interpolate(it->property, it->from, it->to, eased));
        }
    }
    for (auto& g : done)
        complete(g);
    // When idle the clock is let go, so the next animation starts on whatever clock is shared
    // then.
    if (tracks_.empty())
        clock_.reset();
    else
        ensureTicking();
}

} // namespace ui
