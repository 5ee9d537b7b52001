/*
 * Passes the toolbox selection's questions and screen operations on to the application delegate.
 * Every method first locks the weak pointer, and the strong reference it gets keeps the delegate
 * alive until the call returns. Once the delegate is gone, questions answer null and operations do
 * nothing. No answer is stored, so each one is read from the delegate at the time of the call.
 */
#include "shell/QXAppDelegateToolboxHostAdapter.h"

#include "shell/QXAppDelegate.h"
#include "shell/QXModuleController.h"
#include "shell/QXRootViewController.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"

std::shared_ptr<QXContextMutable> QXAppDelegateToolboxHostAdapter::currentContext()
{
    const auto delegate = delegate_.lock();
    return delegate ? delegate->currentContext() : nullptr;
}

std::shared_ptr<QXRootViewController> QXAppDelegateToolboxHostAdapter::rootScreen()
{
    const auto delegate = delegate_.lock();
    // Null also when the delegate's root is another kind of view controller, so a living delegate
    // does not guarantee a root screen.
    return delegate ? std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController()) : nullptr;
}

std::shared_ptr<QXBaseModuleController> QXAppDelegateToolboxHostAdapter::shownModule()
{
    const auto delegate = delegate_.lock();
    if (!delegate)
        return nullptr;
    // A web application presented over everything is what the user sees.
    const auto app = delegate->toolbox()->extAppWebViewController();
    // The cast turns down a null or a controller that is no module, and the second test one that
    // exists but is not presented; either way the delegate's own module is the answer.
    if (const auto module = std::dynamic_pointer_cast<QXBaseModuleController>(app); module && module->presentingViewController())
        return module;
    return delegate->moduleController();
}

void QXAppDelegateToolboxHostAdapter::forgetShownModule()
{
    if (const auto delegate = delegate_.lock())
        delegate->forgetModuleController();
}

std::shared_ptr<QXBaseModuleController> QXAppDelegateToolboxHostAdapter::modalModule()
{
    const auto delegate = delegate_.lock();
    return delegate ? delegate->modalModuleController() : nullptr;
}

void QXAppDelegateToolboxHostAdapter::removeViewControllerAnimated(bool animated)
{
    if (const auto delegate = delegate_.lock())
        delegate->removeViewControllerAnimated(animated);
}

void QXAppDelegateToolboxHostAdapter::dismissLoginViewController()
{
    if (const auto delegate = delegate_.lock())
        delegate->dismissLoginViewController();
}

void QXAppDelegateToolboxHostAdapter::showSpinnerViewWithTextInFullScreen(const QString& text, bool fullScreen)
{
    if (const auto delegate = delegate_.lock())
        delegate->showSpinnerViewWithTextInFullScreen(text, fullScreen);
}

void QXAppDelegateToolboxHostAdapter::hideSpinnerView()
{
    if (const auto delegate = delegate_.lock())
        delegate->hideSpinnerView();
}
