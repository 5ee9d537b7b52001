#pragma once

#include "platform/ui/Control.h"

namespace ui {

// An on/off switch (94 x 27); a tap flips it and sends value changed.
class Switch : public Control {
public:
    explicit Switch(const QRectF& frame = QRectF());

    bool isOn() const { return on_; }
    void setOn(bool on) { setOnAnimated(on, false); }
    void setOnAnimated(bool on, bool animated);

    void setFrame(const QRectF& frame) override;
    void endTrackingWithTouchWithEvent(Touch* touch, Event* event) override;
    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF&) const override { return QSizeF(94, 27); }

private:
    bool on_ = false;
};

} // namespace ui
