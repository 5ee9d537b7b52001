#pragma once

#include "shell/QXRootViewControllerHeaderLayoutDelegate.h"

#include "platform/ui/Image.h"

#include <QString>

#include <memory>
#include <optional>

class QXRootViewController;

// Everything the root screen shows in its content area: a view controller that also derives
// from this. The first four are required; the rest have empty defaults, and a question answered
// with no value means the child does not answer it.
class QXRootViewControllerChild : public QXRootViewControllerHeaderLayoutDelegate {
public:
    // The child's URL (a module's current module URL).
    virtual QString moduleURL() const = 0;
    // The title and icon the collapsed header shows; a null icon leaves the bar entry's.
    virtual QString moduleActionBarTitle() const = 0;
    virtual ui::Image moduleActionBarIcon() const = 0;
    virtual void setRootViewController(const std::shared_ptr<QXRootViewController>& root) = 0;

    virtual void moduleActivated() {}
    virtual void moduleDeactivated() {}
    // True when the child handled the tap on the action bar itself.
    virtual std::optional<bool> actionBarClicked() { return std::nullopt; }
    virtual void search() {}
    virtual void back() {}
    virtual std::optional<bool> shouldShowNavigationBarOnKeyboardHide() { return std::nullopt; }
    // The URL of what the child shows now (the chats module's current chat); no value when the
    // child does not answer it.
    virtual std::optional<QString> getURL() const { return std::nullopt; }
    // The content area is about to move by `dy` and grow by `dh`.
    virtual void viewWillMoveVerticallyAndResizeBy(qreal /*dy*/, qreal /*dh*/) {}
};
