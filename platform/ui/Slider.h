/*
 * Declares the slider's value, range and images, together with the geometry that touch handling
 * and drawing share. setValue forwards to setValueAnimated, so clamping and the redraw request sit
 * in one place. Both directions use trackRectForBounds, which keeps the drawn thumb in line with
 * the finger.
 */
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace ui {

// A value between a minimum and a maximum set by dragging the thumb along a track; sends
// value changed while dragging (continuous) or when released.
class Slider : public Control {
public:
    explicit Slider(const QRectF& frame = QRectF());

    float value() const { return value_; }
    void setValue(float value) { setValueAnimated(value, false); }
    void setValueAnimated(float value, bool animated);
    float minimumValue() const { return minimum_; }
    void setMinimumValue(float value);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float value);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }
    void setThumbImageForState(const Image& image, ControlState state);
    void setMinimumTrackImageForState(const Image& image, ControlState state);
    void setMaximumTrackImageForState(const Image& image, ControlState state);
    Image currentThumbImage() const { return thumbImage_; }

    QRectF trackRectForBounds(const QRectF& bounds) const;
    // The value is passed in, so a position can be worked out for one that is not set; the range
    // is still the slider's own.
    QRectF thumbRectForBoundsTrackRectValue(const QRectF& bounds, const QRectF& track, float value) const;

    bool beginTrackingWithTouchWithEvent(Touch* touch, Event* event) override;
    bool continueTrackingWithTouchWithEvent(Touch* touch, Event* event) override;
    void endTrackingWithTouchWithEvent(Touch* touch, Event* event) override;
    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

private:
    // With `send` false the value moves silently, as it does during a drag that is not continuous.
    void trackTo(Touch* touch, Event* event, bool send);

    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    bool continuous_ = true;
    // The value when the touch began; on release it tells whether a drag that is not continuous
    // changed anything.
    float valueAtStart_ = 0;
    Image thumbImage_;
    Image minimumTrackImage_;
    Image maximumTrackImage_;
};

} // namespace ui
