/*
 * Manages the life of a screen's view and the chain of screens presented over one another. The
 * view is made on the first call of view() and deleted by the controller only while it has no
 * superview. Presenting links two controllers through modal_ (owning) and presenting_ (a plain
 * back pointer), adds the new view to the window, and hides the presenter's view once the new one
 * is in place; dismissing undoes this in reverse. Both end in a finish closure that may run after
 * an animation, so it checks again what is still alive and still linked. Rotation, editing state
 * and toolbar items are handled here too.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

// Holds plain pointers and owns nothing: the constructor adds a controller, the destructor takes
// it out.
std::vector<ViewController*>& liveControllers()
{
    static std::vector<ViewController*> controllers;
    return controllers;
}

// Seconds, for both the slide or fade in and the way out.
constexpr double kModalDuration = 0.3;

} // namespace

ViewController::ViewController()
{
    liveControllers().push_back(this);
}

ViewController::~ViewController()
{
    auto& live = liveControllers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The presented controller may outlive this one if someone else holds it, so its back pointer
    // is cleared.
    if (modal_)
        modal_->presenting_ = nullptr;
    if (view_) {
        // Both links are cut before the delete, so neither side can reach the other while it is
        // being destroyed. A view that still has a superview is left to that superview.
        View* view = view_;
        view_ = nullptr;
        view->viewController_ = nullptr;
        if (!view->superview())
            delete view;
    }
}

View* ViewController::view()
{
    if (!view_ && !loadingView_) {
        // While loadView runs, a nested call of view() returns null (or the view set so far)
        // instead of loading again. The flag is dropped before viewDidLoad, which can call view()
        // freely because view_ is set by then.
        loadingView_ = true;
        loadView();
        if (!view_)
            setView(new View(Screen::mainScreen().applicationFrame()));
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

// Takes over `view` and deletes the old one unless a superview holds it. Setting the same view
// again must return early, or the view would be deleted and then kept.
void ViewController::setView(View* view)
{
    if (view == view_)
        return;
    if (view_) {
        View* old = view_;
        view_ = nullptr;
        old->viewController_ = nullptr;
        if (!old->superview())
            delete old;
    }
    view_ = view;
    if (view_) {
        // A view has one controller: the previous one loses it and will load a new view when next
        // asked.
        if (view_->viewController_ && view_->viewController_ != this)
            view_->viewController_->view_ = nullptr;
        view_->viewController_ = this;
    }
}

void ViewController::loadView()
{
    auto* view = new View(Screen::mainScreen().applicationFrame());
    view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    setView(view);
}

void ViewController::viewDestroyed(View* view)
{
    // A view already replaced or let go no longer matches and changes nothing.
    if (view_ == view)
        view_ = nullptr;
}

void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}

void ViewController::didReceiveMemoryWarning()
{
    // A view inside another is kept even when off screen, since its superview owns it.
    if (view_ && !view_->window() && !view_->superview())
        releaseView();
}

// Needs a loaded view. By the time viewDidUnload runs, isViewLoaded() is false, and the next
// view() loads afresh.
void ViewController::releaseView()
{
    View* view = view_;
    view_ = nullptr;
    view->viewController_ = nullptr;
    delete view;
    viewDidUnload();
}

void ViewController::sendMemoryWarningToAll()
{
    // Works on a copy, because a handler may create or destroy controllers and so change the list.
    // Each pointer is looked up in the current list before use, which skips those destroyed
    // earlier in the pass.
    const auto controllers = liveControllers();
    for (ViewController* controller : controllers) {
        const auto& live = liveControllers();
        if (std::find(live.begin(), live.end(), controller) != live.end())
            controller->didReceiveMemoryWarning();
    }
}

void ViewController::setTitle(const QString& title)
{
    title_ = title;
    if (navigationItem_)
        navigationItem_->setTitle(title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem()
{
    if (!navigationItem_)
        navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

NavigationController* ViewController::navigationController() const
{
    // The search starts at the parent, so a navigation controller does not find itself.
    for (ViewController* c = parent_; c; c = c->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(c))
            return nav;
    return nullptr;
}

Responder* ViewController::nextResponder() const
{
    // Goes past the controller's own view to that view's superview; without a loaded view the
    // chain ends here, and none is loaded for it.
    return view_ ? view_->superview() : nullptr;
}

// Modal presentation -------------------------------------------------------------------------

void ViewController::presentModalViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated)
{
    presentViewControllerAnimatedCompletion(std::move(controller), animated, nullptr);
}

void ViewController::dismissModalViewControllerAnimated(bool animated)
{
    dismissViewControllerAnimatedCompletion(animated, nullptr);
}

void ViewController::presentViewControllerAnimatedCompletion(std::shared_ptr<ViewController> controller, bool animated,
                                                             std::function<void()> completion)
{
    // A refused request does not run the completion.
    if (!controller || controller->presenting_ || controller.get() == this)
        return;
    // The root of the containment presents, on top of whatever it already presents.
    ViewController* presenter = this;
    while (presenter->parent_)
        presenter = presenter->parent_;
    // What is being dismissed is going away with everything it presents: a controller shown in
    // the meantime (a login ad arriving while the login screen slides out) goes on the one that
    // stays, or it would be dropped with the screen and leave its view behind, dead to touches.
    while (presenter->dismissing_ && presenter->presenting_)
        presenter = presenter->presenting_;
    // Climbs to the topmost screen that stays: if A presents B and B presents C, a request to A
    // lands on C. If C is being dismissed, it lands on B and takes C's place in modal_, while C's
    // own finish closure keeps C alive.
    while (presenter->modal_ && !presenter->modal_->dismissing_)
        presenter = presenter->modal_.get();
    // Linked before finishPresentation, whose finish closure compares modal_ with the presented
    // controller.
    presenter->modal_ = controller;
    controller->presenting_ = presenter;
    presenter->finishPresentation(controller, animated, std::move(completion));
}

QRectF ViewController::presentationFrame() const
{
    return wantsFullScreenLayout_ ? Screen::mainScreen().bounds() : Screen::mainScreen().applicationFrame();
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& presented, bool animated,
                                        std::function<void()> completion)
{
    View* presenterView = view();
    Window* window = presenterView ? presenterView->window() : nullptr;
    View* view = presented->view();
    // With the presenter off any window the link stands, but nothing is shown and no appearance
    // hooks are called.
    if (!window) {
        if (completion)
            completion();
        return;
    }
    const QRectF frame = presented->presentationFrame();
    const ModalTransitionStyle style = presented->modalTransitionStyle();
    QRectF start = frame;
    // Starts just below the screen: on a screen 480 high, a frame with top 20 and height 460
    // starts at top 480 and slides up 460. Every style but CrossDissolve slides.
    if (animated && style != ModalTransitionStyle::CrossDissolve)
        start.moveTop(Screen::mainScreen().bounds().height());
    presented->viewWillAppear(animated);
    viewWillDisappear(animated);
    view->setFrame(start);
    if (animated && style == ModalTransitionStyle::CrossDissolve)
        view->setAlpha(0);
    window->addSubview(view);
    std::weak_ptr<ViewController> presenterWeak = weak_from_this();
    // weak_from_this() is also empty for a controller no shared_ptr holds. This flag tells that
    // case from one that has died since, so only the latter stops the closure.
    const bool presenterTracked = !presenterWeak.expired();
    std::weak_ptr<ViewController> presentedWeak = presented;
    ViewController* self = this;
    auto finish = [self, presenterWeak, presenterTracked, presentedWeak, animated, completion](bool) {
        if (presenterTracked && presenterWeak.expired())
            return;
        auto shown = presentedWeak.lock();
        // A screen dismissed before its presentation ended (its slide in cut short by its slide
        // out) covers nothing: the screen under it stays drawn, for the dismissal to uncover.
        if (!shown || self->modal_ != shown || shown->dismissing_)
            return;
        if (self->view_)
            self->view_->setHidden(true);
        self->viewDidDisappear(animated);
        shown->viewDidAppear(animated);
        if (completion)
            completion();
    };
    if (animated) {
        // The animation block borrows locals by reference and must run before this call returns;
        // finish may run later, so it holds copies.
        View::animateWithDurationAnimationsCompletion(kModalDuration, [&] {
            view->setFrame(frame);
            view->setAlpha(1);
        }, finish);
    } else {
        view->setFrame(frame);
        finish(true);
    }
}

// A controller that presents something dismisses that; one that presents nothing but was presented
// goes itself. If R presents M and M presents N, M's call removes only N, while R's call removes N
// and then M.
void ViewController::dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion)
{
    // The controller that presents is asked; a presented controller (or a child of one) asks
    // the one that presented it.
    ViewController* presenter = this;
    while (!presenter->modal_ && !presenter->presenting_ && presenter->parent_)
        presenter = presenter->parent_;
    if (!presenter->modal_) {
        if (!presenter->presenting_) {
            if (completion)
                completion();
            return;
        }
        presenter = presenter->presenting_;
    }
    // This reference, copied into finish, keeps the controller alive after modal_ lets go of it.
    std::shared_ptr<ViewController> presented = presenter->modal_;
    // Whatever is stacked higher goes first, without animation, so it is finished before this
    // screen starts to leave.
    if (presented->modal_)
        presented->dismissViewControllerAnimatedCompletion(false, nullptr);
    // Reads view_ rather than view(), so that no view is loaded just to be dismissed.
    View* view = presented->view_;
    // Set before the hooks, so that a controller presented from one of them goes on the presenter
    // that stays.
    presented->dismissing_ = true;
    presented->viewWillDisappear(animated);
    // Shown before the animation, so it is already drawn as the leaving screen uncovers it.
    if (presenter->view_)
        presenter->view_->setHidden(false);
    presenter->viewWillAppear(animated);
    std::weak_ptr<ViewController> presenterWeak = presenter->weak_from_this();
    const bool presenterTracked = !presenterWeak.expired();
    auto finish = [presenter, presenterWeak, presenterTracked, presented, animated, completion](bool) {
        // Off its superview, the view belongs to its controller again and is deleted with it.
        if (presented->view_)
            presented->view_->removeFromSuperview();
        presented->viewDidDisappear(animated);
        presented->presenting_ = nullptr;
        presented->dismissing_ = false;
        // With the presenter gone there is nothing to uncover, but the completion still runs.
        if (presenterTracked && presenterWeak.expired()) {
            if (completion)
                completion();
            return;
        }
        // modal_ may already name a newer controller, which must stay.
        if (presenter->modal_ == presented)
            presenter->modal_.reset();
        // A screen presented while this one slid out covers the presenter now; with none, the
        // presenter is what the window shows, drawn, whatever ended in between.
        if (!presenter->modal_) {
            if (presenter->view_)
                presenter->view_->setHidden(false);
            presenter->viewDidAppear(animated);
        }
        if (completion)
            completion();
    };
    if (animated && view && view->window()) {
        const ModalTransitionStyle style = presented->modalTransitionStyle();
        View::animateWithDurationAnimationsCompletion(kModalDuration, [&] {
            if (style == ModalTransitionStyle::CrossDissolve) {
                view->setAlpha(0);
            } else {
                QRectF f = view->frame();
                f.moveTop(Screen::mainScreen().bounds().height());
                view->setFrame(f);
            }
        }, finish);
    } else {
        finish(true);
    }
}

// Rotation -----------------------------------------------------------------------------------

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation)
{
    return orientation == InterfaceOrientation::Portrait;
}

bool ViewController::rotateToInterfaceOrientation(InterfaceOrientation orientation, double duration)
{
    // A refusal here also stops the turn for children and the presented controller; when it goes
    // on, each of them decides for itself.
    if (orientation == orientation_ || !shouldAutorotateToInterfaceOrientation(orientation))
        return false;
    const InterfaceOrientation old = orientation_;
    willRotateToInterfaceOrientationDuration(orientation, duration);
    // Changed between the first two hooks: interfaceOrientation() gives the old value in
    // willRotate and the new one in willAnimateRotation. didRotate comes last, after children and
    // the presented controller have turned.
    orientation_ = orientation;
    Application::sharedApplication().setStatusBarOrientationAnimated(orientation, duration > 0);
    willAnimateRotationToInterfaceOrientationDuration(orientation, duration);
    for (ViewController* child : childViewControllersForRotation())
        child->rotateToInterfaceOrientation(orientation, duration);
    if (modal_)
        modal_->rotateToInterfaceOrientation(orientation, duration);
    didRotateFromInterfaceOrientation(old);
    return true;
}

// Editing and bars ---------------------------------------------------------------------------

void ViewController::setEditingAnimated(bool editing, bool)
{
    editing_ = editing;
    // A button not yet made needs no update: editButtonItem() picks its title and style from
    // editing_.
    if (editButtonItem_) {
        editButtonItem_->setTitle(editing ? QStringLiteral("Gotowe") : QStringLiteral("Edytuj"));
        editButtonItem_->setStyle(editing ? BarButtonItem::Style::Done : BarButtonItem::Style::Bordered);
    }
}

std::shared_ptr<BarButtonItem> ViewController::editButtonItem()
{
    if (!editButtonItem_) {
        // The controller owns the button and the button owns this handler, so a shared_ptr
        // captured here would keep all of them alive for good.
        std::weak_ptr<ViewController> weak = weak_from_this();
        ViewController* self = this;
        const bool tracked = !weak.expired();
        editButtonItem_ = std::make_shared<BarButtonItem>(
            editing_ ? QStringLiteral("Gotowe") : QStringLiteral("Edytuj"),
            editing_ ? BarButtonItem::Style::Done : BarButtonItem::Style::Bordered, Target(),
            [weak, self, tracked](BarButtonItem*) {
                if (tracked && weak.expired())
                    return;
                // Goes through the virtual setter, so a subclass's override also runs on a tap.
                self->setEditingAnimated(!self->isEditing(), true);
            });
    }
    return editButtonItem_;
}

void ViewController::setToolbarItemsAnimated(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated)
{
    // Stored first, so the navigation controller finds the new items when told; outside one they
    // are simply kept.
    toolbarItems_ = std::move(items);
    if (NavigationController* nav = navigationController())
        nav->toolbarItemsChanged(this, animated);
}

} // namespace ui
