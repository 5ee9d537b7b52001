/*
 * Keeps a stack of view controllers and shows the top one between a navigation bar and a toolbar.
 * Pushes, pops and replacements first change the stack, then refresh the bars from it, and then
 * hand the old and new top to transition, which swaps their views, sends the appearance calls and
 * tells the delegate. Before the view is loaded only the stack and flags change, and loadView
 * builds the screen from them later. Removed controllers lose their parent at the end of the
 * transition, provided that it is still this controller.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationBarDelegate.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <algorithm>

namespace ui {

// The back button of the bar pops a screen of this controller.
class NavigationController::BarDelegate : public NavigationBarDelegate {
public:
    explicit BarDelegate(NavigationController* owner) : owner_(owner) {}
    bool navigationBarShouldPopItem(NavigationBar*, NavigationItem*) override
    {
        if (owner_ && !owner_->transitioning_)
            owner_->popViewControllerAnimated(true);
        // Always refuses the bar's own pop, because the controller's pop already sets the bar's
        // items. Agreeing during a transition would let the bar drop an item while its screen
        // stays in the stack.
        return false;
    }
    // Cleared by the controller's destructor, since a bar handling a tap holds a strong reference
    // that can keep this object alive a little longer than its owner.
    NavigationController* owner_;
};

NavigationController::NavigationController() : barDelegate_(std::make_shared<BarDelegate>(this)) {}

NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController) : NavigationController()
{
    if (rootViewController) {
        adopt(rootViewController);
        controllers_.push_back(std::move(rootViewController));
    }
}

// The controllers are shared and may live on, so their link back is cleared, except for those that
// have another parent by now.
NavigationController::~NavigationController()
{
    barDelegate_->owner_ = nullptr;
    for (const auto& controller : controllers_)
        if (controller->parent_ == this)
            controller->setParentViewController(nullptr);
}

void NavigationController::adopt(const std::shared_ptr<ViewController>& controller)
{
    controller->setParentViewController(this);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return controllers_.empty() ? nullptr : controllers_.back();
}

// A modal screen of this controller comes before one of the top controller, and both come before
// the top controller itself.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (auto modal = modalViewController())
        return modal;
    if (top && top->modalViewController())
        return top->modalViewController();
    return top;
}

NavigationBar* NavigationController::navigationBar()
{
    // Called for its effect: it loads the view if needed, and loadView creates the bars.
    view();
    return navigationBar_;
}

Toolbar* NavigationController::toolbar()
{
    view();
    return toolbar_;
}

void NavigationController::loadView()
{
    const QRectF frame = Screen::mainScreen().applicationFrame();
    auto* container = new View(frame);
    container->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    container->setBackgroundColor(Color::whiteColor());
    navigationBar_ = new NavigationBar(QRectF(0, 0, frame.width(), 44));
    navigationBar_->setDelegate(barDelegate_);
    toolbar_ = new Toolbar(QRectF(0, frame.height() - 44, frame.width(), 44));
    toolbar_->setHidden(true);
    container->addSubview(navigationBar_);
    container->addSubview(toolbar_);
    // Must come before layoutBars and contentFrame: without a loaded view the first does nothing
    // and the second returns the screen's application frame.
    setView(container);
    layoutBars();
    updateBarItems(false);
    if (auto top = topViewController()) {
        View* topView = top->view();
        topView->setFrame(contentFrame());
        topView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        container->insertSubviewBelowSubview(topView, navigationBar_);
    }
}

// The area left for the top screen. In a 320 by 460 container with only the navigation bar shown
// it starts at 44 and is 416 high; with the toolbar too it is 372 high.
QRectF NavigationController::contentFrame() const
{
    if (!isViewLoaded())
        return Screen::mainScreen().applicationFrame();
    View* container = const_cast<NavigationController*>(this)->view();
    const QRectF b = container->bounds();
    const qreal top = navigationBarHidden_ ? 0 : navigationBar_->frame().height();
    const bool toolbarShown = !toolbarHidden_ && !(topViewController() && topViewController()->hidesBottomBarWhenPushed());
    const qreal bottom = toolbarShown ? toolbar_->frame().height() : 0;
    return QRectF(b.x(), b.y() + top, b.width(), b.height() - top - bottom);
}

void NavigationController::layoutBars()
{
    if (!isViewLoaded())
        return;
    const QRectF b = view()->bounds();
    navigationBar_->setFrame(QRectF(b.x(), b.y(), b.width(), 44));
    navigationBar_->setHidden(navigationBarHidden_);
    // The same condition as in contentFrame. The two must agree, or the content would lie under
    // the toolbar or leave a gap in its place. The top controller can hide the toolbar even when
    // toolbarHidden_ is false.
    const bool toolbarShown = !toolbarHidden_ && !(topViewController() && topViewController()->hidesBottomBarWhenPushed());
    toolbar_->setFrame(QRectF(b.x(), b.bottom() - 44, b.width(), 44));
    toolbar_->setHidden(!toolbarShown);
}

void NavigationController::updateBarItems(bool animated)
{
    // Both bars are created together in loadView, which calls this itself, so one check covers
    // both.
    if (!navigationBar_)
        return;
    std::vector<std::shared_ptr<NavigationItem>> items;
    // One item for each controller, in stack order, so the bar finds the back button's title in
    // the item just below the top.
    for (const auto& controller : controllers_)
        items.push_back(controller->navigationItem());
    navigationBar_->setItemsAnimated(std::move(items), animated);
    auto top = topViewController();
    toolbar_->setItemsAnimated(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>>{}, animated);
}

void NavigationController::toolbarItemsChanged(ViewController* controller, bool animated)
{
    // Changes of a covered controller are skipped here; updateBarItems reads its items when it
    // comes to the top.
    if (toolbar_ && topViewController().get() == controller)
        toolbar_->setItemsAnimated(controller->toolbarItems(), animated);
}

bool NavigationController::isVisible() const
{
    return appeared_;
}

// Expects the stack to be changed already, because the layout and the frame depend on the new top
// controller. Either end may be null, and released lists the controllers that have left the stack.
void NavigationController::transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                                      Direction direction, bool animated, std::vector<std::shared_ptr<ViewController>> released)
{
    // With no view there is nothing to swap and no calls to send; loadView will show whatever is
    // on top by then.
    if (!isViewLoaded()) {
        for (const auto& r : released)
            if (r->parent_ == this)
                r->setParentViewController(nullptr);
        return;
    }
    View* container = view();
    layoutBars();
    const bool visible = isVisible();
    auto d = delegate_.lock();
    if (d && to)
        d->navigationControllerWillShowViewControllerAnimated(this, to.get(), animated);
    const QRectF frame = contentFrame();
    View* toView = to ? to->view() : nullptr;
    // A view that was never loaded is not loaded just to be taken out.
    View* fromView = from && from != to && from->isViewLoaded() ? from->view() : nullptr;
    if (visible) {
        if (to && to != from)
            to->viewWillAppear(animated);
        if (from && from != to)
            from->viewWillDisappear(animated);
    }
    if (toView) {
        toView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        toView->setFrame(frame);
        container->insertSubviewBelowSubview(toView, navigationBar_);
    }
    std::weak_ptr<ViewController> selfWeak = weak_from_this();
    // An expired pointer here means the controller is not held by a shared_ptr, which finish could
    // not tell from a destroyed one. Only a controller that was tracked and is now gone makes
    // finish stop.
    const bool tracked = !selfWeak.expired();
    QPointer<View> fromViewGuard(fromView);
    // Holds strong references to both ends and to the released controllers, so a popped screen
    // lives until its slide is over.
    auto finish = [this, selfWeak, tracked, from, to, fromViewGuard, frame, visible, animated, released](bool) {
        if (tracked && selfWeak.expired())
            return;
        // The screen left is taken out, unless it is on top again by now (a pop in the middle
        // of the push that covered it): the screen on top stays drawn.
        if (fromViewGuard && from && from != to && from != topViewController() && fromViewGuard->superview() == view()) {
            fromViewGuard->removeFromSuperview();
            // Undoes the sideways shift of the slide, so the view is in place if it is shown
            // again.
            fromViewGuard->setFrame(frame);
        }
        if (visible) {
            if (from && from != to)
                from->viewDidDisappear(animated);
            if (to && to != from)
                to->viewDidAppear(animated);
        }
        // Done after viewDidDisappear, so a leaving screen can still reach its parent in that
        // call.
        for (const auto& r : released)
            if (r->parent_ == this)
                r->setParentViewController(nullptr);
        // Cleared before the delegate is told, so the back button works again by then.
        transitioning_ = false;
        if (auto delegate = delegate_.lock(); delegate && to)
            delegate->navigationControllerDidShowViewControllerAnimated(this, to.get(), animated);
    };
    // The slide needs a visible controller and two views; otherwise the same finish runs
    // immediately.
    if (animated && visible && fromView && toView && direction != Direction::None) {
        const qreal width = frame.width();
        const qreal sign = direction == Direction::Push ? 1 : -1;
        // For a width of 320, a push brings the new view in from +320 and sends the old one to
        // -320; a pop brings it from -320 and sends the old one to +320.
        toView->setFrame(frame.translated(sign * width, 0));
        // A popped screen slides off above the one it uncovers.
        if (direction == Direction::Pop)
            container->insertSubviewAboveSubview(fromView, toView);
        // Holds back only the bar's back button; pushes and pops made by code are still accepted.
        transitioning_ = true;
        View::animateWithDurationAnimationsCompletion(transitionDuration, [&] {
            toView->setFrame(frame);
            fromView->setFrame(frame.translated(-sign * width, 0));
        }, finish);
    } else {
        finish(true);
    }
}

void NavigationController::pushViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated)
{
    // A controller can be in the stack only once; null or a repeated push is ignored.
    if (!controller || std::find(controllers_.begin(), controllers_.end(), controller) != controllers_.end())
        return;
    auto from = topViewController();
    adopt(controller);
    controllers_.push_back(controller);
    updateBarItems(animated);
    transition(from, controller, Direction::Push, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    // The root controller stays: with one controller or none, nothing is popped and null is
    // returned.
    if (controllers_.size() <= 1)
        return nullptr;
    auto popped = controllers_.back();
    controllers_.pop_back();
    updateBarItems(animated);
    transition(popped, topViewController(), Direction::Pop, animated, {popped});
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (controllers_.size() <= 1)
        return {};
    return popToViewControllerAnimated(controllers_.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewControllerAnimated(
    const std::shared_ptr<ViewController>& controller, bool animated)
{
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    // A controller that is not in the stack, or is already on top, pops nothing.
    if (it == controllers_.end() || it + 1 == controllers_.end())
        return {};
    // For a stack A, B, C, D and target B this holds C and D, lowest first. Only D slides out and
    // gets the disappearance calls; C is just released.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, controllers_.end());
    auto from = controllers_.back();
    controllers_.erase(it + 1, controllers_.end());
    updateBarItems(animated);
    transition(from, controller, Direction::Pop, animated, popped);
    return popped;
}

void NavigationController::setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> released;
    for (const auto& old : controllers_)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end())
            released.push_back(old);
    // Worked out before the old stack is overwritten. A new top that was already in the stack
    // counts as going back: A, B, C replaced by A, B is a pop, while A replaced by A, D is a push.
    const bool wasListed = !controllers.empty()
                           && std::find(controllers_.begin(), controllers_.end(), controllers.back()) != controllers_.end();
    controllers_ = std::move(controllers);
    for (const auto& c : controllers_)
        adopt(c);
    updateBarItems(animated);
    auto to = topViewController();
    // With the same top there is nothing to swap, so the released controllers are detached here
    // instead of in finish.
    if (to != from)
        transition(from, to, wasListed ? Direction::Pop : Direction::Push, animated, released);
    else
        for (const auto& r : released)
            if (r->parent_ == this)
                r->setParentViewController(nullptr);
}

void NavigationController::setNavigationBarHiddenAnimated(bool hidden, bool animated)
{
    if (hidden == navigationBarHidden_)
        return;
    navigationBarHidden_ = hidden;
    // The flag is enough for now; loadView lays the bars out from it.
    if (!isViewLoaded())
        return;
    // Bars and content change in one step, so when animated they move together.
    auto apply = [this] {
        layoutBars();
        if (auto top = topViewController(); top && top->isViewLoaded())
            top->view()->setFrame(contentFrame());
    };
    if (animated)
        View::animateWithDurationAnimations(0.3, apply);
    else
        apply();
}

void NavigationController::setToolbarHiddenAnimated(bool hidden, bool animated)
{
    if (hidden == toolbarHidden_)
        return;
    // Showing the toolbar this way does not override a top controller that hides it; layoutBars
    // still checks for that.
    toolbarHidden_ = hidden;
    if (!isViewLoaded())
        return;
    auto apply = [this] {
        layoutBars();
        if (auto top = topViewController(); top && top->isViewLoaded())
            top->view()->setFrame(contentFrame());
    };
    if (animated)
        View::animateWithDurationAnimations(0.3, apply);
    else
        apply();
}

void NavigationController::viewWillAppear(bool animated)
{
    // From here until viewDidDisappear, transition sends appearance calls and may animate.
    appeared_ = true;
    auto top = topViewController();
    if (auto d = delegate_.lock(); d && top)
        d->navigationControllerWillShowViewControllerAnimated(this, top.get(), animated);
    if (top)
        top->viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated)
{
    if (auto top = topViewController())
        top->viewDidAppear(animated);
    // The top is looked up again, as viewDidAppear may have changed the stack.
    if (auto d = delegate_.lock(); d && topViewController())
        d->navigationControllerDidShowViewControllerAnimated(this, topViewController().get(), animated);
}

void NavigationController::viewWillDisappear(bool animated)
{
    if (auto top = topViewController())
        top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated)
{
    appeared_ = false;
    if (auto top = topViewController())
        top->viewDidDisappear(animated);
}

// The top controller decides alone; an empty stack falls back to the base class.
bool NavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation)
{
    auto top = topViewController();
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation)
               : ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

// Covered controllers are left out, so only the top one is listed for rotation.
std::vector<ViewController*> NavigationController::childViewControllersForRotation() const
{
    if (auto top = topViewController())
        return {top.get()};
    return {};
}

} // namespace ui
