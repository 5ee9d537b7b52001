#pragma once

#include "platform/ui/Button.h"

#include <QString>

// A text button for navigation bars (owned by the caller): bold 12-point title, light grey,
// white while pressed, 44 points high and as wide as the title plus 10. `crook` adds thin dark
// separator lines: 1 at its left, 2 at its right, 3 on both sides; any other value none. A
// button at the left end of a bar takes 2, one at the right end 1, so the line faces the title.
ui::Button* qxBarButtonWithTitleAndCrook(const QString& title, int crook);

// The room the bars leave between such a button's frame and its separator line, and between
// the button and the bar's edge.
inline constexpr qreal kQXBarButtonGap = 5;
