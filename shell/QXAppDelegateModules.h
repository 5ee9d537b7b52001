#pragma once

#include <QUrl>

#include <memory>

// What the module framework asks of the application delegate: opening a module URL. The
// application delegate derives from this beside ui::ApplicationDelegate and is found through
// ui::Application::sharedApplication().delegate().
class QXAppDelegateModules {
public:
    virtual ~QXAppDelegateModules() = default;

    // Shows the module of the URL's scheme (reused, kept alive or new) and applies the URL.
    virtual void showModuleForURLAnimated(const QUrl& url, bool animated) = 0;

    // The application delegate's module opener; null while none is set.
    static std::shared_ptr<QXAppDelegateModules> current();
};
