#pragma once

#include "platform/ui/Image.h"

// A picture redrawn, aspect kept, so that its longer side equals `side` points (at the main
// screen's scale, transparent around it). A picture already side by side comes back unchanged,
// and so does a smaller one when scaling up is not allowed.
ui::Image resizeImageToFillSquare(const ui::Image& image, qreal side, bool allowScaleUp);
