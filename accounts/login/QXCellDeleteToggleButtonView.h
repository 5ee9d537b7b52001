#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
} // namespace ui

// The round delete toggle at the left of a profile row in edit mode: a shadow, the button
// with its content turned a quarter while closed, and a gloss above that takes no touches.
class QXCellDeleteToggleButtonView : public ui::View {
public:
    explicit QXCellDeleteToggleButtonView(const QRectF& frame = QRectF());

    ui::Button* button() const { return button_; }
    // 0 turns the button a quarter (closed); any other value shows it untransformed (open).
    void setState(int state);
    int state() const { return state_; }
    void addTargetActionForControlEvents(ui::Target target, ui::Control::Action action, ui::ControlEvents events);

private:
    ui::Button* button_ = nullptr;
    int state_ = 0;
};
