#pragma once

#include <memory>

class QXThemeManager;

// What the views of the kit reach through the application's delegate. The shell's
// application delegate derives from this (beside ui::ApplicationDelegate) and is found
// through ui::Application::sharedApplication().delegate().
class QXAppDelegateServices {
public:
    virtual ~QXAppDelegateServices() = default;

    // The application's single theme manager, made on first use and kept for the
    // application's lifetime.
    virtual std::shared_ptr<QXThemeManager> themeManager() = 0;

    // The application delegate's services; null while the delegate is not set or offers none.
    static std::shared_ptr<QXAppDelegateServices> current();
    // The delegate's theme manager, or null when there is no delegate with services.
    static std::shared_ptr<QXThemeManager> sharedThemeManager();
};
