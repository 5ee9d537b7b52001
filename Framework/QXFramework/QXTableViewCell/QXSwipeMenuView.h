#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/Target.h"
#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace ui {
class Button;
}

// A free-standing row of image buttons, spread over its width like a swipe menu's. Buttons
// start disabled; their owner enables those that apply.
class QXSwipeMenuView : public ui::View {
public:
    using ButtonAction = std::function<void(ui::Button* button)>;

    explicit QXSwipeMenuView(const QRectF& frame = QRectF());

    // Replaces the buttons: one per image, numbered from 0 by their tags; a touch-up inside sends
    // `action` with the button (not once `target` is gone).
    void setButtonsWithImagesTargetAndAction(const std::vector<ui::Image>& images, ui::Target target, ButtonAction action);
    const std::vector<ui::Button*>& buttons() const { return buttons_; }
    // An index at or beyond the number of buttons is ignored (and answers false).
    void setButtonAtIndexEnabled(qsizetype index, bool enabled);
    bool isButtonAtIndexEnabled(qsizetype index) const;

    void layoutSubviews() override;

private:
    std::vector<ui::Button*> buttons_;
};
