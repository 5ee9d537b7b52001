/*
 * Keeps each window registered with the main screen from construction to destruction and tracks
 * the one key window in a file-wide pointer. A root controller's view is swapped in with its
 * appearance callbacks around the change. Touches go to gesture recognisers first, then to views
 * grouped by phase. Point conversions between windows go through screen coordinates as the common
 * space.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

namespace ui {

namespace {
Window* gKeyWindow = nullptr;
}

Window::Window(const QRectF& frame) : View(frame)
{
    setHidden(true);
    Screen::mainScreen().addWindow(this);
}

Window::~Window()
{
    // Clears the shared pointer without calling resignKeyWindow, so keyWindow() returns null until
    // another window is made key.
    if (gKeyWindow == this)
        gKeyWindow = nullptr;
    Screen::mainScreen().removeWindow(this);
}

void Window::makeKeyAndVisible()
{
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow()
{
    if (gKeyWindow == this)
        return;
    // The old window is still key while it resigns, and the new one is already key inside
    // becomeKeyWindow.
    if (gKeyWindow)
        gKeyWindow->resignKeyWindow();
    gKeyWindow = this;
    becomeKeyWindow();
}

bool Window::isKeyWindow() const
{
    return gKeyWindow == this;
}

Window* Window::keyWindow()
{
    return gKeyWindow;
}

void Window::setWindowLevel(qreal level)
{
    windowLevel_ = level;
    Screen::mainScreen().restackWindows();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == rootViewController_)
        return;
    // Moving the old controller out leaves rootViewController() null during its disappearance
    // callbacks, while this local keeps it alive until the function returns.
    auto old = std::move(rootViewController_);
    if (old && old->isViewLoaded()) {
        old->viewWillDisappear(false);
        old->view()->removeFromSuperview();
        old->viewDidDisappear(false);
    }
    rootViewController_ = std::move(controller);
    if (!rootViewController_)
        return;
    View* view = rootViewController_->view();
    // The frame is set before viewWillAppear, so that callback already finds the view placed.
    view->setFrame(convertRectFromView(Screen::mainScreen().applicationFrame(), nullptr));
    rootViewController_->viewWillAppear(false);
    addSubview(view);
    rootViewController_->viewDidAppear(false);
}

Screen* Window::screen() const
{
    return &Screen::mainScreen();
}

void Window::sendEvent(Event* event)
{
    const TouchSet touches = event->touchesForWindow(this);
    if (touches.empty())
        return;
    GestureRecognizer::deliverTouches(touches, event);

    // Each phase goes to each view in one call, as a set of that view's touches.
    const Touch::Phase phases[] = {Touch::Phase::Began, Touch::Phase::Moved, Touch::Phase::Ended, Touch::Phase::Cancelled};
    for (Touch::Phase phase : phases) {
        // Rebuilt for each phase, in order of each view's first touch. With two moved touches on
        // one view and one on another, the first view gets one call with two touches, the second a
        // call with one.
        std::vector<std::pair<QPointer<View>, TouchSet>> byView;
        for (Touch* touch : touches) {
            if (touch->phase() != phase || !touch->deliveredToView_ || !touch->view())
                continue;
            auto it = std::find_if(byView.begin(), byView.end(), [&](const auto& e) { return e.first == touch->view(); });
            if (it == byView.end())
                byView.push_back({QPointer<View>(touch->view()), TouchSet{touch}});
            else
                it->second.push_back(touch);
        }
        for (auto& [view, set] : byView) {
            // An earlier handler may have deleted this view; the QPointer is then null and its
            // touches are dropped.
            if (!view)
                continue;
            switch (phase) {
            case Touch::Phase::Began:
                view->touchesBeganWithEvent(set, event);
                break;
            case Touch::Phase::Moved:
                view->touchesMovedWithEvent(set, event);
                break;
            case Touch::Phase::Ended:
                view->touchesEndedWithEvent(set, event);
                break;
            case Touch::Phase::Cancelled:
                view->touchesCancelledWithEvent(set, event);
                break;
            default:
                break;
            }
        }
    }
}

QPointF Window::convertPointToWindow(const QPointF& point, const Window* window) const
{
    const QPointF screen = convertPointToScreen(point);
    // A null window means screen coordinates.
    return window ? window->convertPointFromScreen(screen) : screen;
}

QPointF Window::convertPointFromWindow(const QPointF& point, const Window* window) const
{
    const QPointF screen = window ? window->convertPointToScreen(point) : point;
    return convertPointFromScreen(screen);
}

QPointF Window::convertPointFromScreen(const QPointF& point) const
{
    // For a window merely offset by (0, 20), screen point (10, 50) becomes (10, 30). Qt inverts a
    // singular transform to the identity, so a window scaled to zero gets the point back
    // unchanged.
    return localToSuperview().inverted().map(point);
}

QPointF Window::convertPointToScreen(const QPointF& point) const
{
    return localToSuperview().map(point);
}

Responder* Window::nextResponder() const
{
    return &Application::sharedApplication();
}

} // namespace ui
