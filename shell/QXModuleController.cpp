/*
 * Drives a module's navigation stack from URLs and turns the stack back into a URL. setURLAnimated
 * keeps the screens that match the URL's leading components, makes the others through the
 * registry, and hands each its parameters. saveState stores url() in the module's model, and an
 * URL without components brings that state back. The push and pop methods tell the module delegate
 * before they let the base class change the stack. finishInitialization must run before state can
 * be saved or restored, since it finds the model.
 */
#include "shell/QXModuleController.h"

#include "shell/QXModuleURL.h"
#include "shell/QXModuleViewController.h"

#include "accounts/QXProfile.h"
#include "accounts/QXRootDataManager.h"
#include "accounts/catalog/QXModuleModel.h"
#include "accounts/catalog/QXModulesArrayModel.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>
#include <typeinfo>

QXModuleController::QXModuleController(std::shared_ptr<QXContextMutable> context)
    : QXBaseModuleController(std::move(context))
{
}

QXModuleController::~QXModuleController() = default;

// Kept apart from the constructor because it needs the shared pointer to the object and the scheme
// from the virtual className(), which a base constructor could not get from the derived class. The
// module becomes its own navigation delegate. Without a context or root data model_ stays null,
// and state is neither saved nor read.
void QXModuleController::finishInitialization(const std::shared_ptr<QXModuleController>& self)
{
    setDelegate(std::static_pointer_cast<ui::NavigationControllerDelegate>(self));
    if (!context())
        return;
    if (const auto rootData = context()->rootDataManager(); rootData && rootData->modules())
        model_ = rootData->modules()->moduleForScheme(urlScheme());
}

// ---- Module URLs ----

void QXModuleController::setURLAnimated(const QUrl& given, bool animated)
{
    QUrl url = given;
    QStringList components = QXModuleURL::pathComponents(url);
    // An URL such as "qx-chats:" names no screen and so asks for the saved state.
    const bool restored = components.isEmpty();
    if (restored) {
        url = stateURL();
        components = QXModuleURL::pathComponents(url);
        // A state saved by another build may name screens this one does not have: the module
        // comes back at the deepest screen it still has.
        const auto unknown = std::find_if(components.cbegin(), components.cend(), [this](const QString& component) {
            return !moduleViewControllerClassForURLPathComponent(component).has_value();
        });
        // Everything from the first unknown component on goes, even known ones after it: index,
        // old, chat becomes index alone if "old" has no screen.
        components.erase(unknown, components.cend());
    }
    // Reached with no saved state or when its first screen is unknown. The URL is replaced as
    // well, so parameters of the dropped state do not reach the index screen.
    if (components.isEmpty()) {
        url = QUrl(urlScheme() + QStringLiteral(":/index"));
        components = {QStringLiteral("index")};
    }
    const QHash<QString, QVariantMap> routed = QXModuleURL::routedParameters(components, QXModuleURL::parameters(url));

    const auto stack = viewControllers();
    qsizetype matched = 0;
    // Counts how many screens from the bottom up already agree with the URL and gives those their
    // new parameters in place. With index and chat on the stack, a URL for index and event matches
    // 1.
    while (matched < components.size() && matched < qsizetype(stack.size())) {
        auto* screen = dynamic_cast<QXModuleViewController*>(stack[matched].get());
        if (!screen || screen->urlPathComponent() != components.at(matched))
            break;
        screen->performActionWithParameters(routed.value(components.at(matched)));
        ++matched;
    }

    // Every screen still to come is made before the stack changes, so a URL naming a component
    // without a screen leaves the stack as it was.
    std::vector<std::shared_ptr<QXModuleViewController>> fresh;
    for (qsizetype i = matched; i < components.size(); ++i) {
        const auto screenClass = moduleViewControllerClassForURLPathComponent(components.at(i));
        std::shared_ptr<QXModuleViewController> screen = screenClass ? makeScreen(*screenClass) : nullptr;
        if (!screen) {
            qCWarning(lcQX) << "module" << urlScheme() << "has no screen for the component" << components.at(i);
            return;
        }
        fresh.push_back(std::move(screen));
    }

    qsizetype next = 0;
    if (matched == 0 && !stack.empty()) {
        // Nothing on the stack matches the URL: the URL's screens replace it.
        const auto first = fresh.front();
        // With no match there is a new screen for every component, and there is at least one
        // component, so fresh is not empty. This step is animated just when no pushes follow it.
        setViewControllersAnimated({first}, fresh.size() == 1 && animated);
        first->performActionWithParameters(routed.value(components.at(0)));
        next = 1;
    } else if (matched < qsizetype(stack.size())) {
        // An empty stack fails the test above and a full one without a match went the first way,
        // so matched is at least 1 here. Stack index, chat, event with a URL for index pops back
        // to position 0.
        popToViewControllerAnimated(stack[matched - 1], true);
    } else {
        // The whole stack matched, or there was none, so nothing is popped or replaced here; the
        // delegate is told of the top screen by hand, which may be null.
        tellDelegateWillAndDidShow(topViewController().get());
    }
    for (qsizetype i = next; i < qsizetype(fresh.size()); ++i) {
        const bool last = i + 1 == qsizetype(fresh.size());
        pushViewControllerAnimated(fresh[i], last && animated);
        // fresh starts at the first unmatched component, hence the offset: with matched 1,
        // fresh[0] belongs to components 1. Parameters arrive after the push, when the screen is
        // on the stack.
        fresh[i]->performActionWithParameters(routed.value(components.at(matched + i)));
    }
    // Not reached when a component has no screen. The flag is also true when a restore ended at
    // the index screen.
    didApplyURL(restored);
}

std::shared_ptr<QXModuleViewController> QXModuleController::makeScreen(const QXModuleViewControllerClass& screenClass) const
{
    return screenClass.make ? screenClass.make(context()) : nullptr;
}

// The reverse of setURLAnimated: lists the screens from bottom to top with their parameters.
// Screens that are not module screens have no component and are left out.
QUrl QXModuleController::url() const
{
    std::vector<QXModuleURL::Screen> screens;
    for (const auto& controller : viewControllers())
        if (const auto* screen = dynamic_cast<const QXModuleViewController*>(controller.get()))
            screens.emplace_back(screen->urlPathComponent(), screen->parameters());
    return QUrl(QXModuleURL::urlText(urlScheme(), screens));
}

bool QXModuleController::canHandleURL(const QUrl& url) const
{
    if (url.scheme().compare(urlScheme(), Qt::CaseInsensitive) != 0)
        return false;
    const QStringList components = QXModuleURL::pathComponents(url);
    // An URL without components passes, since all_of is true for an empty list; setURLAnimated
    // then restores the saved state.
    return std::all_of(components.cbegin(), components.cend(), [this](const QString& component) {
        return moduleViewControllerClassForURLPathComponent(component).has_value();
    });
}

// ---- State ----

void QXModuleController::saveState()
{
    if (!model_ || !context() || !context()->profile() || leavesStateAsItWas())
        return;
    model_->setStateURLWithProfileSwitchCntr(url(), context()->profile()->switchCntr());
}

QUrl QXModuleController::stateURL() const
{
    // The empty URL has no components, which leads setURLAnimated to the index screen.
    if (!model_ || !context() || !context()->profile())
        return {};
    return model_->stateURLWithProfileSwitchCntr(context()->profile()->switchCntr());
}

std::shared_ptr<QXContextMutable::ModuleContext> QXModuleController::moduleContext() const
{
    return context() ? context()->contextForModuleScheme(urlScheme()) : nullptr;
}

void QXModuleController::setLoginInProgress(bool inProgress)
{
    // Repeated values are ignored, so each start of the indicator is matched by one stop.
    if (inProgress == loginInProgress_)
        return;
    loginInProgress_ = inProgress;
    if (inProgress)
        startActivityIndicator();
    else
        stopActivityIndicator();
}

// ---- Navigation ----

std::shared_ptr<QXModuleControllerDelegate> QXModuleController::moduleControllerDelegate() const
{
    // Null when the delegate is gone or is a plain navigation delegate, so callers check before
    // telling it anything.
    return std::dynamic_pointer_cast<QXModuleControllerDelegate>(delegate().lock());
}

// Unless forceSame is set, a screen of the same class is replaced rather than stacked twice. With
// list, chat, info on the stack, pushing another chat pops back to list and leaves list, chat.
void QXModuleController::pushViewControllerAnimatedForceSame(std::shared_ptr<ui::ViewController> controller, bool animated,
                                                             bool forceSame)
{
    if (!controller)
        return;
    const auto moduleDelegate = moduleControllerDelegate();
    if (!forceSame) {
        const auto stack = viewControllers();
        const ui::ViewController& pushed = *controller;
        const auto same = std::find_if(stack.begin(), stack.end(), [&](const std::shared_ptr<ui::ViewController>& screen) {
            const ui::ViewController& shown = *screen;
            // typeid on references compares the actual classes, so a subclass of the pushed
            // screen's class does not count as the same.
            return typeid(shown) == typeid(pushed);
        });
        // An empty stack comes here too, as find_if then returns an end equal to begin; the new
        // screen becomes the first one.
        if (same == stack.begin()) {
            // The bottom screen cannot be popped: the new screen takes the whole stack's place.
            if (moduleDelegate)
                moduleDelegate->willPushModuleViewControllerAnimated(controller.get(), animated);
            setViewControllersAnimated({controller}, animated);
            return;
        }
        // The base's pop is named explicitly to bypass the override below, so the delegate hears
        // of the push alone and not of this intermediate step.
        if (same != stack.end())
            ui::NavigationController::popToViewControllerAnimated(*(same - 1), false);
    }
    if (moduleDelegate)
        moduleDelegate->willPushModuleViewControllerAnimated(controller.get(), animated);
    ui::NavigationController::pushViewControllerAnimated(std::move(controller), animated);
}

std::shared_ptr<ui::ViewController> QXModuleController::popViewControllerAnimated(bool animated)
{
    const auto stack = viewControllers();
    // A single screen is not popped, so nobody hears of it.
    if (stack.size() < 2)
        return nullptr;
    // Told before the pop, while the screen about to be uncovered is still second from the top.
    if (const auto moduleDelegate = moduleControllerDelegate())
        moduleDelegate->willPopToModuleViewControllerAnimated(stack[stack.size() - 2].get(), animated);
    return ui::NavigationController::popViewControllerAnimated(animated);
}

std::vector<std::shared_ptr<ui::ViewController>> QXModuleController::popToRootViewControllerAnimated(bool animated)
{
    const auto stack = viewControllers();
    if (stack.empty())
        return {};
    // Unlike a single pop, this tells the delegate even when the root is the one screen there.
    if (const auto moduleDelegate = moduleControllerDelegate())
        moduleDelegate->willPopToModuleViewControllerAnimated(stack.front().get(), animated);
    return ui::NavigationController::popToRootViewControllerAnimated(animated);
}

std::vector<std::shared_ptr<ui::ViewController>> QXModuleController::popToViewControllerAnimated(
    const std::shared_ptr<ui::ViewController>& controller, bool animated)
{
    if (const auto moduleDelegate = moduleControllerDelegate())
        moduleDelegate->willPopToModuleViewControllerAnimated(controller.get(), animated);
    return ui::NavigationController::popToViewControllerAnimated(controller, animated);
}

void QXModuleController::tellDelegateWillAndDidShow(ui::ViewController* controller)
{
    if (const auto navigationDelegate = delegate().lock()) {
        navigationDelegate->navigationControllerWillShowViewControllerAnimated(this, controller, false);
        navigationDelegate->navigationControllerDidShowViewControllerAnimated(this, controller, false);
    }
}

void QXModuleController::navigationControllerDidShowViewControllerAnimated(ui::NavigationController*, ui::ViewController* shown,
                                                                           bool)
{
    // shared_from_this needs the screen to be owned by a shared pointer. The null that
    // moduleDeactivated passes clears the remembered screen.
    previousViewController_ = shown ? shown->shared_from_this() : nullptr;
}

void QXModuleController::moduleDeactivated()
{
    // Called on the module itself rather than through delegate(), so its own handling runs even if
    // another delegate was set.
    navigationControllerWillShowViewControllerAnimated(this, nullptr, false);
    navigationControllerDidShowViewControllerAnimated(this, nullptr, false);
}

std::shared_ptr<QXModuleViewController> QXModuleController::topQXViewController() const
{
    return std::dynamic_pointer_cast<QXModuleViewController>(topViewController());
}

int QXModuleController::toolbarType() const
{
    const auto top = topQXViewController();
    // An empty stack or a top screen that is not a module screen gives type 0.
    return top ? top->toolbarType() : 0;
}

std::shared_ptr<ui::NavigationItem> QXModuleController::topNavigationItem() const
{
    const auto top = topViewController();
    return top ? top->navigationItem() : nullptr;
}

void QXModuleController::viewDidLoad()
{
    QXBaseModuleController::viewDidLoad();
    navigationBar()->setTintColor(ui::Color::colorWithWhiteAlpha(0.1, 1.0));
}

void QXModuleController::viewWillDisappear(bool animated)
{
    QXBaseModuleController::viewWillDisappear(animated);
    // The stack still holds its screens at this point, so url() describes what the user is
    // leaving.
    saveState();
}

bool QXModuleController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    const auto top = topViewController();
    // The top screen decides; the base class answers just for an empty stack.
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation) : QXBaseModuleController::shouldAutorotateToInterfaceOrientation(orientation);
}
