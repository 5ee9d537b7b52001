/*
 * Picks out of an event's touches those that belong to a given view, window or gesture recognizer.
 * Each query filters `touches_` by pointer identity and keeps its order.
 */
#include "platform/ui/Event.h"

#include "platform/ui/Touch.h"

namespace ui {

TouchSet Event::touchesForView(const View* view) const
{
    TouchSet result;
    for (Touch* touch : touches_)
        if (touch->view() == view)
            result.push_back(touch);
    return result;
}

TouchSet Event::touchesForWindow(const Window* window) const
{
    TouchSet result;
    for (Touch* touch : touches_)
        if (touch->window() == window)
            result.push_back(touch);
    return result;
}

TouchSet Event::touchesForGestureRecognizer(const GestureRecognizer* recognizer) const
{
    TouchSet result;
    // Recognizers are held weakly; one already destroyed locks to null and matches no live
    // recognizer.
    for (Touch* touch : touches_)
        for (const auto& weak : touch->gestureRecognizers())
            if (weak.lock().get() == recognizer)
                result.push_back(touch);
    return result;
}

} // namespace ui
