#include "platform/ui/Switch.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

#include <QPainterPath>

namespace ui {

Switch::Switch(const QRectF& frame) : Control(QRectF(frame.topLeft(), QSizeF(94, 27)))
{
    setOpaque(false);
}

void Switch::setFrame(const QRectF& frame)
{
    // The switch keeps its size, as the phone's does.
    Control::setFrame(QRectF(frame.topLeft(), QSizeF(94, 27)));
}

void Switch::setOnAnimated(bool on, bool)
{
    if (on == on_)
        return;
    on_ = on;
    setNeedsDisplay();
}

void Switch::endTrackingWithTouchWithEvent(Touch* touch, Event* event)
{
    Control::endTrackingWithTouchWithEvent(touch, event);
    if (!isPointInsideForTracking(touch->locationInView(this)))
        return;
    setOnAnimated(!on_, true);
    sendActionsForControlEventsWithEvent(ControlEvent::ValueChanged, event);
}

void Switch::drawRect(const QRectF&)
{
    QPainter* p = graphicsGetCurrentContext();
    if (!p)
        return;
    const Appearance& appearance = Appearance::current();
    const QRectF b = bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath track;
    track.addRoundedRect(b, 5, 5);
    p->save();
    p->fillPath(track, (on_ ? appearance.accent : appearance.controlFace).qColor());
    p->setPen(QPen(appearance.controlBorder.qColor(), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(track);
    const qreal knob = 40;
    const QRectF k(on_ ? b.right() - knob : b.left(), b.top(), knob, b.height());
    QPainterPath knobPath;
    knobPath.addRoundedRect(k, 5, 5);
    QLinearGradient g(k.topLeft(), k.bottomLeft());
    g.setColorAt(0, appearance.knobTop.qColor());
    g.setColorAt(1, appearance.knobBottom.qColor());
    p->fillPath(knobPath, g);
    p->setBrush(Qt::NoBrush);
    p->drawPath(knobPath);
    // A switch that takes no taps is veiled in the colour of the row it stands on, as a button
    // that is off is faded.
    if (!isEnabled()) {
        QPainterPath whole; // the track with its outline
        whole.addRoundedRect(bounds(), 5.5, 5.5);
        QColor veil = appearance.groupedCellFill.qColor();
        veil.setAlpha(175);
        p->fillPath(whole, veil);
    }
    p->restore();
}

} // namespace ui
