/*
 * Passes the application delegate's toolbox, web-application and full-screen ad calls on to one
 * toolbox object, which is built on the first call that needs it and then kept. Calls that show,
 * open or close something go through toolbox() and so may build it, while appsAPI() and the list
 * refresh only look at what is already there. Closing a web application also ends the modal
 * presentation it was shown in.
 */
#include "shell/QXAppDelegate.h"

#include "accounts/QXContextMutable.h"
#include "platform/ui/ViewController.h"
#include "shell/QXAppDelegateToolboxHostAdapter.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"
#include "shell/webapps/QXAppsAPI.h"

const std::shared_ptr<QXAppDelegateToolbox>& QXAppDelegate::toolbox()
{
    if (!toolbox_) {
        // The adapter gets a weak reference, so the delegate, which owns both objects, is not kept
        // alive by them. That reference is empty until a shared_ptr owns the delegate, so the
        // first call must not come from its constructor.
        toolboxHost_ = std::make_shared<QXAppDelegateToolboxHostAdapter>(weak_from_this());
        toolbox_ = std::make_shared<QXAppDelegateToolbox>(toolboxHost_);
    }
    return toolbox_;
}

void QXAppDelegate::showToolbox()
{
    toolbox()->showToolbox();
}

void QXAppDelegate::launchCorvasi()
{
    toolbox()->launchCorvasi();
}

void QXAppDelegate::showWebAppForURLSchemeTitleIconAnimated(const QUrl& url, const QString& scheme, const QString& title,
                                                            const QUrl& icon, bool animated)
{
    toolbox()->showWebAppForURLSchemeTitleIconAnimated(url, scheme, title, icon, animated);
}

void QXAppDelegate::showWebAppForURLAnimated(const QUrl& url, bool animated)
{
    toolbox()->showWebAppForURLAnimated(url, animated);
}

void QXAppDelegate::removeExtAppController()
{
    toolbox()->removeExtAppController();
    // The screen that made the last bridge call ends its module's modal presentation.
    const auto screen = extAppWebViewController();
    // The climb ends at the outermost container, because the presentation is looked up on that one
    // and not on a screen nested in it. If the web screen is already closed, top is null and
    // nothing is dismissed.
    ui::ViewController* top = screen.get();
    while (top && top->parentViewController())
        top = top->parentViewController();
    if (ui::ViewController* presenting = top ? top->presentingViewController() : nullptr)
        presenting->dismissModalViewControllerAnimated(false);
}

bool QXAppDelegate::openURLInApp(const QUrl& url)
{
    return toolbox()->openURLInApp(url);
}

bool QXAppDelegate::openURLStringInApp(const QString& text)
{
    return toolbox()->openURLStringInApp(text);
}

void QXAppDelegate::showBigAd(const std::shared_ptr<void>& bigAd)
{
    toolbox()->showBigAd(bigAd);
}

std::shared_ptr<QXAppsAPI> QXAppDelegate::appsAPI() const
{
    // Asking does not build the toolbox, so callers must expect null.
    return toolbox_ ? toolbox_->appsAPI() : nullptr;
}

void QXAppDelegate::reloadExternalAppsList(const std::shared_ptr<QXContextMutable>& context)
{
    // A refresh for a profile no longer current finds no client of its own.
    if (const auto client = appsAPI(); client && context && context == context_)
        client->reloadMyApps();
}
