#pragma once

#include <QtGlobal>

#include <vector>

namespace ui {
class Button;
}

// Spreads the buttons of a swipe menu over a menu of the given size: equal gaps between them
// and at both ends (inside a 5-point margin), each centred vertically and made whole. False
// (and nothing moved) without buttons.
bool qxLayoutSwipeMenuButtons(const std::vector<ui::Button*>& buttons, qreal width, qreal height);
