#pragma once

#include "shell/toolbox/QXAppDelegateToolboxHost.h"

#include <memory>

class QXAppDelegate;

// Answers the toolbox selection's questions from the application delegate: its current
// context, root screen, shown and modal module, and its screen operations. Holds the delegate
// weakly, since the delegate holds the selection that holds this.
class QXAppDelegateToolboxHostAdapter : public QXAppDelegateToolboxHost {
public:
    explicit QXAppDelegateToolboxHostAdapter(std::weak_ptr<QXAppDelegate> delegate) : delegate_(std::move(delegate)) {}

    std::shared_ptr<QXContextMutable> currentContext() override;
    std::shared_ptr<QXRootViewController> rootScreen() override;
    std::shared_ptr<QXBaseModuleController> shownModule() override;
    void forgetShownModule() override;
    std::shared_ptr<QXBaseModuleController> modalModule() override;
    void removeViewControllerAnimated(bool animated) override;
    void dismissLoginViewController() override;
    void showSpinnerViewWithTextInFullScreen(const QString& text, bool fullScreen) override;
    void hideSpinnerView() override;

private:
    std::weak_ptr<QXAppDelegate> delegate_;
};
