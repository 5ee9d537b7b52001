#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/Target.h"
#include "platform/ui/View.h"

#include <QEasingCurve>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

// Runs the view animations: collects the property changes made inside an animation, then
// moves each view's layer from the old to the new value frame by frame on the shared clock
// (60 frames a second), and reports the end of each animation. A change of a property outside
// an animation stops that property's running animation (its completion hears finished = false).
class Animator {
public:
    enum class Property { Center, Bounds, Transform, Alpha, BackgroundColor };

    struct Settings {
        double duration = 0.2;
        double delay = 0;
        AnimationCurve curve = AnimationCurve::EaseInOut;
        bool beginFromCurrentState = false;
        double repeatCount = 0;
        bool autoreverses = false;
        QString animationID;
        void* context = nullptr;
        Target delegate;
        std::function<void(bool finished)> completion;
        std::function<void(const QString&, void*)> willStart;
        std::function<void(const QString&, bool, void*)> didStop;
    };

    static Animator& shared();

    void beginTransaction(const Settings& settings);
    Settings* currentSettings(); // null outside a transaction
    void commitTransaction();

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isCapturing() const;

    // A view's property changed from `from` to `to` (model values); inside an animation the
    // change is recorded, otherwise it is shown at once.
    void propertyChanged(View* view, Property property, const QVariant& from, const QVariant& to);

    // A free-running animation (scrolling, the keyboard): `step` gets the eased progress 0..1 on
    // each frame. Instant when animations are disabled. Returns an id for cancelCustom.
    quint64 runCustom(double duration, AnimationCurve curve, std::function<void(double)> step,
                      std::function<void(bool finished)> completion);
    void cancelCustom(quint64 id);

    bool hasRunningAnimations() const { return !tracks_.empty(); }
    // Ends every running property animation of the view (not of its subviews): the view shows
    // its model values at once and the completions hear finished = false.
    void removeAllAnimations(const View* view);
    bool isAnimating(const View* view) const;
    void viewDestroyed(View* view);

    static QEasingCurve easingFor(AnimationCurve curve);
    static QVariant interpolate(Property property, const QVariant& from, const QVariant& to, double t);

private:
    struct Group;
    struct Record {
        QPointer<View> view;
        Property property;
        QVariant from;
        QVariant to;
    };
    struct Transaction {
        Settings settings;
        std::vector<Record> records;
    };
    struct Track {
        quint64 id = 0;
        QPointer<View> view;
        const View* viewKey = nullptr;
        Property property = Property::Alpha;
        QVariant from;
        QVariant to;
        fnd::Duration start{0};
        double duration = 0;
        double delay = 0;
        double repeatCount = 0;
        bool autoreverses = false;
        QEasingCurve easing;
        std::function<void(double)> custom;
        std::shared_ptr<Group> group;
    };

    static void apply(View* view, Property property, const QVariant& value);
    static QVariant presentationValue(View* view, Property property);
    void cancelTrack(const View* view, Property property);
    void finishGroupMember(const std::shared_ptr<Group>& group, bool finished, std::vector<std::shared_ptr<Group>>& done);
    static void complete(const std::shared_ptr<Group>& group);
    void ensureTicking();
    void adoptCurrentClock();
    void tick();
    fnd::Duration now() const;

    std::vector<Transaction> stack_;
    std::vector<Track> tracks_;
    bool enabled_ = true;
    quint64 nextId_ = 1;
    std::shared_ptr<fnd::Clock> clock_;
    bool tickScheduled_ = false;
    std::weak_ptr<fnd::Clock> tickClock_;
    fnd::Clock::TaskId tickTask_ = 0;
};

} // namespace ui
