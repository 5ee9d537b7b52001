/*
 * Turns the reports of a pinch recogniser into at most one action call per pinch. Each report
 * passes its scale and end state through didPinch() to didPinchWithScaleEnded(), which compares
 * them with the two thresholds, and didRecognizePinchGesture() uses messageSent_ to hold back
 * repeats until the pinch ends.
 */
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"

#include "platform/ui/PinchGestureRecognizer.h"

QXTableViewWithPinchRecognition::QXTableViewWithPinchRecognition(const QRectF& frame, ui::TableViewStyle style)
    : ui::TableView(frame, style)
{
    setMultipleTouchEnabled(true);
    setCanCancelContentTouches(false);
    QPointer<QXTableViewWithPinchRecognition> self(this);
    pinch_ = std::make_shared<ui::PinchGestureRecognizer>(ui::Target(this), [self](ui::GestureRecognizer* recognizer) {
        if (self)
            self->didPinch(static_cast<ui::PinchGestureRecognizer*>(recognizer));
    });
    addGestureRecognizer(pinch_);
}

QXTableViewWithPinchRecognition::~QXTableViewWithPinchRecognition() = default;

void QXTableViewWithPinchRecognition::setTargetForPinchGestureAction(ui::Target target, Action action)
{
    gestureTarget_ = std::move(target);
    gestureActionMethod_ = std::move(action);
}

void QXTableViewWithPinchRecognition::didPinch(ui::PinchGestureRecognizer* recognizer)
{
    didPinchWithScaleEnded(recognizer->scale(), recognizer->state() == ui::GestureRecognizer::State::Ended);
}

void QXTableViewWithPinchRecognition::didPinchWithScaleEnded(qreal scale, bool ended)
{
    // A scale of 0.65 sends nothing while the fingers move but sends when they lift; 0.5 sends at
    // once.
    if (scale <= kPinchScale || (ended && scale <= kEndedPinchScale))
        didRecognizePinchGesture();
    // Cleared only after the check above, so the final report of a pinch that has already sent
    // does not send again.
    if (ended)
        messageSent_ = false;
}

void QXTableViewWithPinchRecognition::didRecognizePinchGesture()
{
    if (messageSent_)
        return;
    messageSent_ = true;
    // The action is skipped when none was set or its target is gone, but the pinch still counts as
    // sent.
    if (gestureActionMethod_ && gestureTarget_.isAlive())
        gestureActionMethod_(this);
}

void QXTableViewWithPinchRecognition::touchesBeganWithEvent(const ui::TouchSet&, ui::Event*)
{
    // The beginning of a touch stays here: the table and the responders behind it never see
    // it, so a pinch's first finger does not start a row's tap.
}
