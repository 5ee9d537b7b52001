/*
 * Steps one level up or down the controller hierarchy. Both functions accept null and return null
 * for it, so calls can be chained, and the pointers they return are plain ones that carry no
 * ownership.
 */
#include "Framework/QXFramework/QXLicences/UIViewController+QXHierarchy.h"

#include "platform/ui/ViewController.h"

ui::ViewController* parentOrPresentingViewController(const ui::ViewController* controller)
{
    if (!controller)
        return nullptr;
    if (ui::ViewController* parent = controller->parentViewController())
        return parent;
    return controller->presentingViewController();
}

ui::ViewController* modalOrPresentedViewController(const ui::ViewController* controller)
{
    if (!controller)
        return nullptr;
    if (auto modal = controller->modalViewController())
        return modal.get();
    return controller->presentedViewController().get();
}
