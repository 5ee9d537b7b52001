#include "platform/ui/Screen.h"

#include "platform/ui/AimedPress.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

#include "platform/foundation/Dispatch.h"

#include <QGraphicsScene>
#include <QGraphicsView>

#include <algorithm>

namespace ui {

Screen& Screen::mainScreen()
{
    static Screen screen;
    return screen;
}

Screen::Screen() : scene_(std::make_unique<QGraphicsScene>())
{
    scene_->setSceneRect(bounds());
    scene_->setBackgroundBrush(Qt::black);
    scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
}

QRectF Screen::applicationFrame() const
{
    const Application& app = Application::sharedApplication();
    if (app.isStatusBarHidden())
        return bounds();
    return bounds().adjusted(0, Application::statusBarHeight(), 0, 0);
}

void Screen::setScale(qreal scale)
{
    scale_ = scale >= 2 ? 2.0 : 1.0;
}

std::vector<Window*> Screen::windows() const
{
    return windows_;
}

Window* Screen::windowForTouchAtPoint(const QPointF& point) const
{
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        Window* window = *it;
        if (window->isHidden())
            continue;
        if (window->hitTestWithEvent(window->convertPointFromScreen(point), nullptr))
            return window;
    }
    return nullptr;
}

void Screen::layoutWindowsIfNeeded()
{
    const auto windows = windows_;
    for (Window* window : windows)
        if (std::find(windows_.begin(), windows_.end(), window) != windows_.end())
            window->layoutIfNeeded();
    AimedPress::noteLaidOut();
}

void Screen::drawThen(std::function<void()> work)
{
    layoutWindowsIfNeeded();
    // Views paint on a later turn of their own, after posted work: a frame is drawn here at
    // once instead (a view that is not on screen skips it).
    for (QGraphicsView* view : scene_->views())
        if (view->isVisible())
            view->viewport()->repaint();
    fnd::dispatchMain(std::move(work));
}

void Screen::addWindow(Window* window)
{
    // Called from the window's constructor, before the window is whole: adding its layer to the
    // scene calls back into the views (the input method's questions), which may look through
    // the screen's windows. It is listed only once its layer is in.
    scene_->addItem(window->layer());
    windows_.push_back(window);
    restackWindows();
}

void Screen::removeWindow(Window* window)
{
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    if (window->layer() && window->layer()->scene() == scene_.get())
        scene_->removeItem(window->layer());
}

void Screen::restackWindows()
{
    std::stable_sort(windows_.begin(), windows_.end(),
                     [](const Window* a, const Window* b) { return a->windowLevel() < b->windowLevel(); });
    for (size_t i = 0; i < windows_.size(); ++i)
        windows_[i]->layer()->setZValue(qreal(i));
}

} // namespace ui
