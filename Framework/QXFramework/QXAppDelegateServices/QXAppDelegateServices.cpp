/*
 * Looks up the application delegate and casts it to the services interface; a delegate that is
 * gone or doesn't implement it gives null, which sharedThemeManager passes on.
 */
#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"

#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

std::shared_ptr<QXAppDelegateServices> QXAppDelegateServices::current()
{
    return std::dynamic_pointer_cast<QXAppDelegateServices>(ui::Application::sharedApplication().delegate().lock());
}

std::shared_ptr<QXThemeManager> QXAppDelegateServices::sharedThemeManager()
{
    const std::shared_ptr<QXAppDelegateServices> services = current();
    return services ? services->themeManager() : nullptr;
}
