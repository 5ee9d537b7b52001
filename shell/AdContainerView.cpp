#include "shell/AdContainerView.h"

ui::View* AdContainerView::hitTestWithEvent(const QPointF& point, ui::Event* event)
{
    // The ad may let a point through too (a see-through part of its picture).
    ui::View* hit = ui::View::hitTestWithEvent(point, event);
    return hit == this ? nullptr : hit;
}
