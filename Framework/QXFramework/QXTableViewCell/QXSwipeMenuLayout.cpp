/*
 * Places the buttons left to right by their centres, from a running x.
 */
#include "Framework/QXFramework/QXTableViewCell/QXSwipeMenuLayout.h"

#include "platform/ui/Button.h"
#include "platform/ui/Geometry.h"

bool qxLayoutSwipeMenuButtons(const std::vector<ui::Button*>& buttons, qreal width, qreal height)
{
    if (buttons.empty())
        return false;
    qreal sum = 0;
    for (const ui::Button* button : buttons)
        sum += button->frame().width();
    // For width 320 and three 40-wide buttons, (320 - 120 - 10) / 4 gives 47.5, so the first
    // starts at 52.5. Buttons too wide for the menu make the gap negative and overlap.
    const qreal gap = (width - sum - 10) / qreal(buttons.size() + 1);
    qreal x = 5 + gap;
    for (ui::Button* button : buttons) {
        // Read before rounding can alter the frame, so x advances by the width counted in the sum.
        const qreal w = button->frame().width();
        button->setCenter(QPointF(x + w / 2, height / 2));
        button->setFrame(ui::rectIntegral(button->frame()));
        x += w + gap;
    }
    return true;
}
