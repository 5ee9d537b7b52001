#pragma once

#include <QString>

#include <memory>

class QXBaseModuleController;
class QXContextMutable;
class QXRootViewController;

namespace ui {
class ViewController;
}

// What the toolbox selection needs of the application delegate: the current profile context,
// the root screen, the shown and the modal module, and its own screen operations.
class QXAppDelegateToolboxHost {
public:
    virtual ~QXAppDelegateToolboxHost() = default;
    virtual std::shared_ptr<QXContextMutable> currentContext() = 0;
    virtual std::shared_ptr<QXRootViewController> rootScreen() = 0;
    // The module in the content area (none while the toolbox holds it).
    virtual std::shared_ptr<QXBaseModuleController> shownModule() = 0;
    // The toolbox now holds the shown module: the delegate lets go of it.
    virtual void forgetShownModule() = 0;
    // The modal module, when one is up.
    virtual std::shared_ptr<QXBaseModuleController> modalModule() = 0;
    // removeViewControllerAnimated:
    virtual void removeViewControllerAnimated(bool animated) = 0;
    // Only when the login screen is up.
    virtual void dismissLoginViewController() = 0;
    virtual void showSpinnerViewWithTextInFullScreen(const QString& text, bool fullScreen) = 0;
    virtual void hideSpinnerView() = 0;
};

// A screen that shows a web application inside itself (the chat screen).
class QXExtAppPresenter {
public:
    virtual ~QXExtAppPresenter() = default;
    // showExtAppViewController:
    virtual void showExtAppViewController(const std::shared_ptr<ui::ViewController>& controller) = 0;
    // closeExtAppViewControllerAndGotoRecent: the web app's badge was touched.
    virtual void closeExtAppViewControllerAndGotoRecent() {}
};
