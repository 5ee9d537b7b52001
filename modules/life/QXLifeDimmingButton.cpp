/*
 * Drives the dimmed flag from touch events: pressing or dragging back in dims at once, dragging
 * out lightens at once, and a tap lightens after the delay given to the constructor. A subclass
 * can hold off both ways of lightening through keepsPressedLook.
 */
#include "modules/life/QXLifeDimmingButton.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"

#include <QPointer>

QXLifeDimmingButton::QXLifeDimmingButton(const QRectF& frame, double undimDelay)
    : ui::Button(frame), undimDelay_(undimDelay)
{
    addTargetActionForControlEvents(ui::Target(this), [this](ui::Control* sender, ui::Event*) { pressed(sender); },
                                    ui::ControlEvent::TouchDown | ui::ControlEvent::TouchDragEnter);
    addTargetActionForControlEvents(ui::Target(this), [this](ui::Control* sender, ui::Event*) { tapped(sender); },
                                    ui::ControlEvent::TouchUpInside);
    addTargetActionForControlEvents(ui::Target(this), [this](ui::Control* sender, ui::Event*) { stopHighlight(sender); },
                                    ui::ControlEvent::TouchDragExit);
}

void QXLifeDimmingButton::setDimmed(bool dimmed)
{
    if (dimmed_ == dimmed)
        return;
    dimmed_ = dimmed;
    setNeedsDisplay();
}

void QXLifeDimmingButton::pressed(ui::Control*)
{
    setDimmed(true);
}

void QXLifeDimmingButton::tapped(ui::Control*)
{
    // The button may be destroyed before the delay ends; the guard is then null and nothing
    // happens.
    QPointer<QXLifeDimmingButton> guard(this);
    fnd::dispatchAfter(fnd::seconds(undimDelay_), [guard] {
        // The look is asked for when the delay ends, so a button disabled by its own tap stays
        // dimmed.
        if (guard && !guard->keepsPressedLook())
            guard->setDimmed(false);
    });
}

void QXLifeDimmingButton::stopHighlight(ui::Control*)
{
    if (!keepsPressedLook())
        setDimmed(false);
}
