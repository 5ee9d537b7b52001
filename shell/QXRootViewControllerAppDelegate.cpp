/*
 * Looks for the root screen's services on the running application's delegate; null when that
 * delegate is gone or of another type.
 */
#include "shell/QXRootViewControllerAppDelegate.h"

#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

std::shared_ptr<QXRootViewControllerAppDelegate> QXRootViewControllerAppDelegate::current()
{
    return std::dynamic_pointer_cast<QXRootViewControllerAppDelegate>(ui::Application::sharedApplication().delegate().lock());
}
