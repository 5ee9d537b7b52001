#pragma once

#include <memory>

namespace ui {

class NavigationController;
class ViewController;

// Told before and after a navigation controller shows a new top screen.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewControllerAnimated(NavigationController*, ViewController*, bool) {}
    virtual void navigationControllerDidShowViewControllerAnimated(NavigationController*, ViewController*, bool) {}
};

} // namespace ui
