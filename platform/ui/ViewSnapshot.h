#pragma once

#include "platform/ui/Image.h"

#include <QImage>

namespace ui {

class View;

// The view and its subviews as they look now, drawn into a bitmap of its bounds at `scale`
// pixels per point (transparent where nothing is drawn).
QImage renderViewIntoBitmap(View* view, qreal scale);
// The same at the main screen's scale, as an image of the view's size in points: what a
// screen shows in a view's place while the view itself changes underneath.
Image snapshotOfView(View* view);

} // namespace ui
