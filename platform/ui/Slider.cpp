/*
 * Keeps a float inside a range and converts between it and a horizontal position. A touch goes
 * through trackTo, which turns its x into a fraction of the track and hands the result to setValue
 * for clamping; drawing goes the other way, from value to thumb rectangle to the two track pieces
 * that meet at the thumb's centre. Setting the value from code sends no action; the tracking
 * methods do that.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

#include <QPainterPath>

namespace ui {

namespace {
// Side of the default thumb, and also how much shorter than the bounds the track is.
constexpr qreal kThumb = 23;
}

Slider::Slider(const QRectF& frame) : Control(frame)
{
    setOpaque(false);
}

void Slider::setValueAnimated(float value, bool)
{
    // std::clamp needs its upper bound not to be below its lower one, hence the inner max: minimum
    // 5 with maximum 1 gives 5.
    value = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    if (value == value_)
        return;
    value_ = value;
    setNeedsDisplay();
}

void Slider::setMinimumValue(float value)
{
    minimum_ = value;
    // Passing the stored value through the setter again pulls it into the new range: 0.2 becomes
    // 0.5 when the minimum rises to 0.5.
    setValue(value_);
}

void Slider::setMaximumValue(float value)
{
    maximum_ = value;
    setValue(value_);
}

void Slider::setThumbImageForState(const Image& image, ControlState)
{
    thumbImage_ = image;
    setNeedsDisplay();
}

void Slider::setMinimumTrackImageForState(const Image& image, ControlState)
{
    minimumTrackImage_ = image;
    setNeedsDisplay();
}

void Slider::setMaximumTrackImageForState(const Image& image, ControlState)
{
    maximumTrackImage_ = image;
    setNeedsDisplay();
}

QSizeF Slider::sizeThatFits(const QSizeF&) const
{
    return QSizeF(bounds().width(), kThumb);
}

QRectF Slider::trackRectForBounds(const QRectF& b) const
{
    // Half a thumb is left free at each end so that the default thumb stays inside: bounds 100
    // wide give a track from 11.5 to 88.5.
    return QRectF(b.x() + kThumb / 2, b.center().y() - 4.5, std::max<qreal>(0, b.width() - kThumb), 9);
}

QRectF Slider::thumbRectForBoundsTrackRectValue(const QRectF& b, const QRectF& track, float value) const
{
    const float span = maximum_ - minimum_;
    // An empty range would divide by zero, so it puts the thumb at the left end.
    const qreal f = span > 0 ? qreal((value - minimum_) / span) : 0;
    const QSizeF size = thumbImage_ ? thumbImage_.size() : QSizeF(kThumb, kThumb);
    return QRectF(track.x() + f * track.width() - size.width() / 2, b.center().y() - size.height() / 2, size.width(),
                  size.height());
}

void Slider::trackTo(Touch* touch, Event* event, bool send)
{
    const QRectF track = trackRectForBounds(bounds());
    const qreal f = track.width() > 0 ? (touch->locationInView(this).x() - track.x()) / track.width() : 0;
    // Kept for comparison, so a finger that moves on past the end of the track sends nothing more.
    const float old = value_;
    setValue(minimum_ + float(std::clamp<qreal>(f, 0, 1)) * (maximum_ - minimum_));
    if (send && value_ != old)
        sendActionsForControlEventsWithEvent(ControlEvent::ValueChanged, event);
}

bool Slider::beginTrackingWithTouchWithEvent(Touch* touch, Event* event)
{
    // Must be saved before trackTo, which may already move the value to the touched point.
    valueAtStart_ = value_;
    trackTo(touch, event, continuous_);
    return true;
}

bool Slider::continueTrackingWithTouchWithEvent(Touch* touch, Event* event)
{
    trackTo(touch, event, continuous_);
    return true;
}

void Slider::endTrackingWithTouchWithEvent(Touch* touch, Event* event)
{
    trackTo(touch, event, continuous_);
    if (!continuous_ && value_ != valueAtStart_)
        sendActionsForControlEventsWithEvent(ControlEvent::ValueChanged, event);
}

void Slider::drawRect(const QRectF&)
{
    QPainter* p = graphicsGetCurrentContext();
    if (!p)
        return;
    const QRectF b = bounds();
    const QRectF track = trackRectForBounds(b);
    const QRectF thumb = thumbRectForBoundsTrackRectValue(b, track, value_);
    p->save();
    QRectF left = track;
    left.setRight(thumb.center().x());
    QRectF right = track;
    right.setLeft(thumb.center().x());
    // The plain bar is inset by 2 above and below, 5 high out of 9; an image gets the full height.
    if (minimumTrackImage_)
        minimumTrackImage_.paint(*p, left);
    else
        p->fillRect(left.adjusted(0, 2, 0, -2), QColor(39, 104, 219));
    if (maximumTrackImage_)
        maximumTrackImage_.paint(*p, right);
    else
        p->fillRect(right.adjusted(0, 2, 0, -2), QColor(190, 190, 190));
    if (thumbImage_) {
        thumbImage_.paint(*p, thumb);
    } else {
        QLinearGradient g(thumb.topLeft(), thumb.bottomLeft());
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(205, 205, 205));
        p->setPen(QPen(QColor(140, 140, 140), 1));
        p->setBrush(g);
        p->drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p->restore();
}

} // namespace ui
