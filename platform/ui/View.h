#pragma once

#include "platform/foundation/Observable.h"
#include "platform/ui/Color.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Target.h"
#include "platform/ui/UserInput.h"

#include <QFlags>
#include <QObject>
#include <QRectF>
#include <QTransform>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class Event;
class GestureRecognizer;
class Layer;
class ViewController;
class Window;

enum class ContentMode {
    ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
    TopLeft, TopRight, BottomLeft, BottomRight
};

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

enum class AnimationOption : unsigned {
    LayoutSubviews = 1u << 0,
    AllowUserInteraction = 1u << 1,
    BeginFromCurrentState = 1u << 2,
    Repeat = 1u << 3,
    Autoreverse = 1u << 4,
    OverrideInheritedDuration = 1u << 5,
    OverrideInheritedCurve = 1u << 6,
    CurveEaseInOut = 0u << 16,
    CurveEaseIn = 1u << 16,
    CurveEaseOut = 2u << 16,
    CurveLinear = 3u << 16,
};
Q_DECLARE_FLAGS(AnimationOptions, AnimationOption)

// A rectangular area of the screen that draws itself and takes touches, arranged in a tree.
// Geometry is in points, floating-point. A view owns its subviews (deleting a view deletes
// them); a view taken out of its superview with removeFromSuperview belongs to the caller.
// Views are used on the main thread only.
class View : public QObject, public Responder, public fnd::Observable {
public:
    enum AutoresizingFlag {
        None = 0,
        FlexibleLeftMargin = 1 << 0,
        FlexibleWidth = 1 << 1,
        FlexibleRightMargin = 1 << 2,
        FlexibleTopMargin = 1 << 3,
        FlexibleHeight = 1 << 4,
        FlexibleBottomMargin = 1 << 5,
    };
    Q_DECLARE_FLAGS(Autoresizing, AutoresizingFlag)

    explicit View(const QRectF& frame = QRectF());
    ~View() override;

    // Geometry. The frame is the view's rectangle in its superview; the bounds its own
    // coordinate space (the origin scrolls the content); the centre places it; the transform
    // turns, scales and shifts it about its centre.
    QRectF frame() const;
    virtual void setFrame(const QRectF& frame);
    QRectF bounds() const { return bounds_; }
    virtual void setBounds(const QRectF& bounds);
    QPointF center() const { return center_; }
    virtual void setCenter(const QPointF& center);
    QTransform transform() const { return transform_; }
    virtual void setTransform(const QTransform& transform);

    // The tree.
    View* superview() const { return superview_; }
    const std::vector<View*>& subviews() const { return subviews_; }
    Window* window() const;
    // Virtual so that a view can host its content in an inner view of its own.
    virtual void addSubview(View* view);
    void insertSubviewAtIndex(View* view, qsizetype index);
    void insertSubviewAboveSubview(View* view, View* sibling);
    void insertSubviewBelowSubview(View* view, View* sibling);
    virtual void bringSubviewToFront(View* view);
    virtual void sendSubviewToBack(View* view);
    void exchangeSubviewAtIndexWithSubviewAtIndex(qsizetype index1, qsizetype index2);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;
    View* viewWithTag(int tag);

    virtual void didAddSubview(View* subview);
    virtual void willRemoveSubview(View* subview);
    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(Window* newWindow);
    virtual void didMoveToWindow();

    // Layout.
    Autoresizing autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(Autoresizing mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews();
    virtual QSizeF sizeThatFits(const QSizeF& size) const;
    void sizeToFit();

    // Appearance.
    Color backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const Color& color);
    qreal alpha() const { return alpha_; }
    virtual void setAlpha(qreal alpha);
    bool isHidden() const { return hidden_; }
    // This view or one that holds it is hidden (a screen covered by a presented one is).
    bool isHiddenOrHasHiddenAncestor() const;
    virtual void setHidden(bool hidden);
    bool isOpaque() const { return opaque_; }
    virtual void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    ContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(ContentMode mode);
    qreal contentScaleFactor() const { return contentScaleFactor_; }
    void setContentScaleFactor(qreal factor) { contentScaleFactor_ = factor; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    Layer* layer() const { return layer_; }

    // Touch handling.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    virtual void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    virtual void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }

    // Drawing: drawRect draws the view's content into the current graphics context
    // (graphicsGetCurrentContext) in bounds coordinates; setNeedsDisplay asks for it again.
    virtual void drawRect(const QRectF& rect);
    virtual void setNeedsDisplay();
    virtual void setNeedsDisplayInRect(const QRectF& rect);
    // Where drawRect paints, in bounds coordinates: the bounds, unless the view draws beyond them
    // (a picture larger than its view). The window repaints all of it when the view changes.
    virtual QRectF drawnRect() const { return bounds(); }

    // Hit testing, in the view's bounds coordinates.
    virtual View* hitTestWithEvent(const QPointF& point, Event* event);
    virtual bool pointInsideWithEvent(const QPointF& point, Event* event) const;
    // A view that comes onto the screen or moves on it by itself (outside the handling of the
    // user's own input: a timer, an answer from the network) may not be where the user aimed:
    // until a moment after it has come to rest (UserInput::kSettleSeconds) a press on it or on
    // anything inside it is judged by what the user saw there (AimedPress). True when this view
    // and every view around it have settled.
    bool hasSettled() const;
    // The same for this view alone, and when its change still unsettled began.
    bool hasSettledItself() const;
    UserInput::Moment unsettledSince() const { return unsettledSince_; }
    // Counts the view as come by itself now (shown again where it stood, it surprises as much),
    // its change going on `lasting` seconds more (or as long as the animation it is made in).
    void settleAnew(double lasting = 0);
    // What a press on this view acts on, as the user tells it apart (a row by what it shows, a
    // button by its action); empty for a view that only draws or is a part of such an item.
    virtual QString shownItem() const { return {}; }

    // Conversion between views (null: the window's coordinates).
    QPointF convertPointToView(const QPointF& point, const View* view) const;
    QPointF convertPointFromView(const QPointF& point, const View* view) const;
    QRectF convertRectToView(const QRectF& rect, const View* view) const;
    QRectF convertRectFromView(const QRectF& rect, const View* view) const;
    // The same for points as they are seen now: a view in flight (or inside one) is measured
    // where it is shown, not where it is going. Touches are measured so, as they are hit so.
    QPointF convertShownPointFromView(const QPointF& point, const View* view) const;

    // Gesture recognisers attached to this view (the view keeps them).
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers() const { return recognizers_; }

    // Resigns the first responder when it is this view or one inside it.
    bool endEditing(bool force);

    Responder* nextResponder() const override;
    // The view controller whose view this is, if any.
    ViewController* viewController() const { return viewController_; }

    // The name view dumps print (TestDriver::dumpViewTree): the dynamic class's own name
    // without its namespaces ("Label", "QXModuleMainView"). Classes may answer another.
    virtual QString className() const;

    // Key-value coding: "frame", "bounds", "center", "alpha", "hidden", "tag".
    QVariant valueForKey(const QString& key) const override;

    // Animations (see View+Animation.cpp). Changes of frame, bounds, centre, transform, alpha
    // and background colour made inside an animation are animated on the shared clock; with
    // animations disabled (the tests' switch) they take effect at once and completions run
    // immediately with finished = true.
    static void animateWithDurationAnimations(double duration, const std::function<void()>& animations);
    static void animateWithDurationAnimationsCompletion(double duration, const std::function<void()>& animations,
                                                        std::function<void(bool finished)> completion);
    static void animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay, AnimationOptions options,
                                                                    const std::function<void()>& animations,
                                                                    std::function<void(bool finished)> completion);
    static void beginAnimationsContext(const QString& animationID, void* context);
    static void commitAnimations();
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationRepeatCount(double repeatCount);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
    // The animation delegate is only watched; the stop and start handlers are not called once
    // it is gone.
    static void setAnimationDelegate(const Target& delegate);
    static void setAnimationWillStartSelector(std::function<void(const QString& animationID, void* context)> selector);
    static void setAnimationDidStopSelector(
        std::function<void(const QString& animationID, bool finished, void* context)> selector);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

protected:
    // For subviews a view keeps in a member (backgrounds, accessories, header views): deletes
    // the one in `slot`, keeps `view` there and adds it on top (or at the back). False when
    // `view` is already there.
    bool replaceOwnedSubview(View*& slot, View* view, bool atBack = false);

    void didAddObserverForKey(const QString& key, fnd::ObservingOptions options) override;
    // Applies the autoresizing masks of the subviews after the bounds size changed.
    virtual void resizeSubviewsWithOldSize(const QSizeF& oldSize);
    // Counts the view as never come by itself: for a frame that only holds what it shows, each
    // view inside keeping its own moment.
    void forgetSettling();

private:
    friend class ViewController;
    friend class Window;
    friend class Animator;

    void setGeometry(const QPointF& center, const QRectF& bounds, bool announce);
    void resizeWithOldSuperviewSize(const QSizeF& oldSize);
    void attach(View* view, qsizetype index);
    void detach(View* view);
    void restack();
    void notifyWindowChange(Window* oldWindow, Window* newWindow, bool before);
    QTransform localToSuperview() const;
    QTransform shownToSuperview() const; // where the view is seen (in flight: its layer)
    QTransform localToRoot() const;
    QTransform shownToRoot() const;
    const View* coordinateRoot() const;
    static void scheduleLayoutFlush();
    void noteShownOrMoved();
    // What the view shows is about to go from where it is seen (it moves, goes or is hidden).
    void noteLeaving() const;

    Layer* layer_;
    View* superview_ = nullptr;
    std::vector<View*> subviews_;
    QRectF bounds_;
    QPointF center_;
    QTransform transform_;
    Color backgroundColor_;
    qreal alpha_ = 1.0;
    bool hidden_ = false;
    bool opaque_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    qreal contentScaleFactor_ = 1.0;
    int tag_ = 0;
    Autoresizing autoresizingMask_ = None;
    bool autoresizesSubviews_ = true;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool needsLayout_ = true;
    bool descendantNeedsLayout_ = false;
    bool frameObserved_ = false;
    bool destroying_ = false;
    ViewController* viewController_ = nullptr;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    UserInput::Moment settles_;
    UserInput::Moment unsettledSince_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(View::Autoresizing)

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::AnimationOptions)
