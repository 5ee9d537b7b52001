#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

// A new custom button (owned by the caller) with `normal` as its background in the normal
// state and `highlighted` in the highlighted state: white bold title with a soft dark shadow
// above it.
ui::Button* buttonWithImageForNormalStateAndImageForHighlightedState(const ui::Image& normal,
                                                                     const ui::Image& highlighted);
