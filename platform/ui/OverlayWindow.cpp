#include "platform/ui/OverlayWindow.h"

#include "platform/ui/Application.h"

#include "platform/foundation/Dispatch.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace ui {

OverlayWindow& OverlayWindow::shared()
{
    // Lives as long as the screen; never deleted (the screen's scene goes at exit).
    static OverlayWindow* window = new OverlayWindow();
    return *window;
}

OverlayWindow::OverlayWindow()
{
    setWindowLevel(WindowLevelAlert);
    setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.4));
}

void OverlayWindow::present(View* view)
{
    purge();
    presented_.erase(std::remove(presented_.begin(), presented_.end(), view), presented_.end());
    presented_.push_back(view);
    if (view->superview() != this)
        addSubview(view);
    update();
}

void OverlayWindow::dismiss(View* view)
{
    auto it = std::find(presented_.begin(), presented_.end(), view);
    if (it == presented_.end())
        return;
    presented_.erase(it);
    view->setHidden(true);
    view->removeFromSuperview();
    dismissed_.push_back(view);
    if (dismissed_.size() == 1 && QCoreApplication::instance())
        fnd::dispatchMain([] { OverlayWindow::shared().purge(); });
    update();
}

void OverlayWindow::purge()
{
    auto dismissed = std::move(dismissed_);
    dismissed_.clear();
    for (View* view : dismissed)
        delete view;
}

void OverlayWindow::update()
{
    for (size_t i = 0; i < presented_.size(); ++i)
        presented_[i]->setHidden(i + 1 != presented_.size());
    // A web page is a native view above every window: it would hide the alert or sheet.
    if (presented_.empty() == coveringNativeViews_) {
        coveringNativeViews_ = !presented_.empty();
        if (coveringNativeViews_)
            Application::sharedApplication().beginCoveringNativeViews();
        else
            Application::sharedApplication().endCoveringNativeViews();
    }
    if (presented_.empty()) {
        setHidden(true);
    } else {
        setHidden(false);
        bringSubviewToFront(presented_.back());
    }
}

} // namespace ui
