#include "shell/AdContainerView.h"

bool AdContainerView::pointInsideWithEvent(const QPointF& point, ui::Event* event) const
{
    if (!ui::View::pointInsideWithEvent(point, event) || subviews().empty())
        return false;
    ui::View* ad = subviews().back();
    if (!ad->frame().contains(point))
        return false;
    // The ad may let a point through (a see-through part of its picture).
    return ad->hitTestWithEvent(ad->convertPointFromView(point, this), event) != nullptr;
}
