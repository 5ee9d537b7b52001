/*
 * Declares a view controller that keeps a stack of other controllers in one vector of shared
 * pointers, changed by pushing, popping or replacing the whole list. The setters without an
 * animation flag forward to their animated forms with false, so each such pair has a single
 * implementation. Flags for the hidden bars sit beside the stack and can be read without touching
 * the bars.
 */
#pragma once

#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

// Named here only for pointers; code that calls into a bar must include that bar's own header.
class NavigationBar;
class Toolbar;

// A stack of screens under a navigation bar (and over an optional toolbar): pushing slides the
// new screen in from the right, popping slides it out; the bar follows with the screens'
// navigation items and its back button pops. Keeps its controllers.
class NavigationController : public ViewController {
public:
    static constexpr double transitionDuration = 0.35;

    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> rootViewController);
    ~NavigationController() override;

    // Returns a copy of the list, so a caller can loop over it while the stack changes, and
    // editing it leaves the stack alone. The controllers themselves are shared, not copied.
    std::vector<std::shared_ptr<ViewController>> viewControllers() const { return controllers_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) { setViewControllersAnimated(std::move(controllers), false); }
    void setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    std::shared_ptr<ViewController> topViewController() const;
    // The top controller, or what it presents modally.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated);
    // The result is a shared pointer: a caller that keeps it keeps that controller alive, whatever
    // the stack does next.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewControllerAnimated(const std::shared_ptr<ViewController>& controller,
                                                                              bool animated);

    NavigationBar* navigationBar();
    // Reads the flag rather than the bar, so it has an answer even while the bar pointer is null.
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden) { setNavigationBarHiddenAnimated(hidden, false); }
    void setNavigationBarHiddenAnimated(bool hidden, bool animated);
    Toolbar* toolbar();
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden) { setToolbarHiddenAnimated(hidden, false); }
    void setToolbarHiddenAnimated(bool hidden, bool animated);

    // The caller must lock the result and test it, as the delegate may be gone by then.
    std::weak_ptr<NavigationControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) override;

    // A child's toolbar items changed.
    void toolbarItemsChanged(ViewController* controller, bool animated);

protected:
    std::vector<ViewController*> childViewControllersForRotation() const override;

private:
    class BarDelegate;
    enum class Direction { Push, Pop, None };
    // `released` is taken by value, so the call holds its own references to those controllers,
    // whatever happens to the caller's list.
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    Direction direction, bool animated, std::vector<std::shared_ptr<ViewController>> released);
    QRectF contentFrame() const;
    void layoutBars();
    bool isVisible() const;
    void updateBarItems(bool animated);
    void adopt(const std::shared_ptr<ViewController>& controller);

    std::vector<std::shared_ptr<ViewController>> controllers_;
    NavigationBar* navigationBar_ = nullptr;
    Toolbar* toolbar_ = nullptr;
    // A new controller starts with its navigation bar showing and its toolbar hidden.
    bool navigationBarHidden_ = false;
    bool toolbarHidden_ = true;
    bool appeared_ = false;
    bool transitioning_ = false;
    std::shared_ptr<BarDelegate> barDelegate_;
    // Held weakly: setting a delegate does not keep it alive, so its owner must.
    std::weak_ptr<NavigationControllerDelegate> delegate_;
};

} // namespace ui
