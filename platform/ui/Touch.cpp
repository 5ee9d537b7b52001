/*
 * Maps a touch's stored window points into a view through the places where views are shown now, so
 * the result follows a view that is still moving.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

View* Touch::view() const
{
    return view_;
}

Window* Touch::window() const
{
    return window_;
}

QPointF Touch::locationInView(const View* view) const
{
    if (!view || !window_)
        return point_;
    return view->convertShownPointFromView(point_, window_);
}

QPointF Touch::previousLocationInView(const View* view) const
{
    if (!view || !window_)
        return previous_;
    return view->convertShownPointFromView(previous_, window_);
}

} // namespace ui
