/*
 * Runs the usual view layout first, then lets the root controller, held weakly, place its header
 * and content.
 */
#include "shell/QXRootView.h"

#include "shell/QXRootViewController.h"

QXRootView::QXRootView(const std::shared_ptr<QXRootViewController>& controller, const QRectF& frame)
    : ui::View(frame), controller_(controller)
{
}

void QXRootView::layoutSubviews()
{
    ui::View::layoutSubviews();
    if (const auto controller = controller_.lock())
        controller->layout(false);
}
