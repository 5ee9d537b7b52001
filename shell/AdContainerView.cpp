#include "shell/AdContainerView.h"

bool AdContainerView::pointInsideWithEvent(const QPointF& point, ui::Event* event) const
{
    if (!ui::View::pointInsideWithEvent(point, event) || subviews().empty())
        return false;
    return subviews().back()->frame().contains(point);
}
