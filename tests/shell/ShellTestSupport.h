#pragma once

#include "shell/QXAppDelegateModules.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleTableViewController.h"
#include "shell/QXModuleViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace shell_test {

// Test modules under the system's own names (these tests link no module) and a made-up one.
class LifeModule : public QXModuleController {
    QX_CLASS_NAME("QXLifeModuleController")
public:
    using QXModuleController::QXModuleController;
};

class ChatsModule : public QXModuleController {
    QX_CLASS_NAME("QXChatsModuleController")
public:
    using QXModuleController::QXModuleController;
    // A static function, so it is chosen by the class and needs no instance. Among these modules
    // only this one declares its own.
    static bool shouldStayAlive() { return true; }
};

class GameCenterModule : public QXModuleController {
    QX_CLASS_NAME("QXGameCenterModuleController")
public:
    using QXModuleController::QXModuleController;
};

class ContactsModule : public QXModuleController {
    QX_CLASS_NAME("QXContactsModuleController")
public:
    using QXModuleController::QXModuleController;
};

class ZetaModule : public QXModuleController {
    QX_CLASS_NAME("QXZetaModuleController")
public:
    using QXModuleController::QXModuleController;
};

// A screen that records each parameter delivery.
class RecordingScreen : public QXModuleViewController {
public:
    using QXModuleViewController::QXModuleViewController;
    void performActionWithParameters(const QVariantMap& parameters) override
    {
        // The base runs first, so the screen's parameters are already the new ones when the
        // delivery is recorded. An empty map is recorded too.
        QXModuleViewController::performActionWithParameters(parameters);
        deliveries.push_back(parameters);
    }
    std::vector<QVariantMap> deliveries;
};

class LifeIndex : public RecordingScreen {
    QX_CLASS_NAME("QXLifeViewControllerIndex")
public:
    using RecordingScreen::RecordingScreen;
};

class LifeEvent : public RecordingScreen {
    QX_CLASS_NAME("QXLifeViewControllerEvent")
public:
    using RecordingScreen::RecordingScreen;
};

class ChatsChat : public RecordingScreen {
    QX_CLASS_NAME("QXChatsViewControllerChat")
public:
    using RecordingScreen::RecordingScreen;
};

class ChatsIndex : public RecordingScreen {
    QX_CLASS_NAME("QXChatsViewControllerIndex")
public:
    using RecordingScreen::RecordingScreen;
};

class ZetaIndex : public RecordingScreen {
    QX_CLASS_NAME("QXZetaViewControllerIndex")
public:
    using RecordingScreen::RecordingScreen;
};

class ZetaList : public QXModuleTableViewController {
    QX_CLASS_NAME("QXZetaViewControllerList")
public:
    // Fixes the table style so that the context is the only argument, as with the other screens.
    explicit ZetaList(std::shared_ptr<QXContextMutable> context)
        : QXModuleTableViewController(std::move(context), ui::TableViewStyle::Plain)
    {
    }
};

// Registers the test modules and screens once per process (the registry is never emptied).
inline void registerTestModules()
{
    // A static local is initialised only once, even with several threads, so calling this from
    // each test's set-up does not register anything twice.
    static const bool registered = [] {
        QXModuleController::registerModuleController<LifeModule>();
        QXModuleController::registerModuleController<ChatsModule>();
        QXModuleController::registerModuleController<GameCenterModule>();
        QXModuleController::registerModuleController<ZetaModule>();
        QXModuleController::registerModuleController<ContactsModule>();
        QXModuleViewController::registerModuleViewController<LifeIndex>();
        QXModuleViewController::registerModuleViewController<LifeEvent>();
        QXModuleViewController::registerModuleViewController<ChatsChat>();
        QXModuleViewController::registerModuleViewController<ChatsIndex>();
        QXModuleViewController::registerModuleViewController<ZetaIndex>();
        QXModuleViewController::registerModuleViewController<ZetaList>();
        return true;
    }();
    (void)registered;
}

// The application delegate as far as module opening goes: records what it is asked to show.
class RecordingAppDelegate : public ui::ApplicationDelegate, public QXAppDelegateModules {
public:
    // Opens nothing: the request is only noted, in order, with its animation flag.
    void showModuleForURLAnimated(const QUrl& url, bool animated) override { shown.push_back({url, animated}); }
    struct Shown {
        QUrl url;
        bool animated;
    };
    std::vector<Shown> shown;
};

// Installs a recording application delegate and a recording URL opener for one test.
class AppDelegateScope {
public:
    AppDelegateScope()
    {
        auto& application = ui::Application::sharedApplication();
        // Remembered before it is replaced, so the destructor can put it back. The reference is
        // weak and does not keep the former delegate alive.
        previous_ = application.delegate();
        application.setDelegate(delegate);
        // The opener holds a pointer to this scope, so the destructor has to remove it before the
        // list goes away. Returning true reports the link as opened.
        application.setURLOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~AppDelegateScope()
    {
        auto& application = ui::Application::sharedApplication();
        application.setDelegate(previous_);
        application.setURLOpener(nullptr);
    }
    // A copy would restore the delegate a second time, while the opener would still write to the
    // first scope.
    AppDelegateScope(const AppDelegateScope&) = delete;
    AppDelegateScope& operator=(const AppDelegateScope&) = delete;

    // Built before the constructor's body runs, so it is ready when the body installs it.
    std::shared_ptr<RecordingAppDelegate> delegate = std::make_shared<RecordingAppDelegate>();
    std::vector<QUrl> opened;

private:
    std::weak_ptr<ui::ApplicationDelegate> previous_;
};

} // namespace shell_test
