/*
 * Finds the module opener by locking the application's delegate and casting it sideways; null when
 * either step fails.
 */
#include "shell/QXAppDelegateModules.h"

#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

std::shared_ptr<QXAppDelegateModules> QXAppDelegateModules::current()
{
    return std::dynamic_pointer_cast<QXAppDelegateModules>(ui::Application::sharedApplication().delegate().lock());
}
