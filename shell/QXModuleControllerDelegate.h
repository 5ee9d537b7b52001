#pragma once

class QXModuleController;

namespace ui {
class ViewController;
}

// Optional hooks of a module's navigation delegate, asked before every push and pop of the
// module. The module is its own navigation delegate and answers neither; a subclass that
// installs itself or another object as the delegate (deriving from this) may.
class QXModuleControllerDelegate {
public:
    virtual ~QXModuleControllerDelegate() = default;
    virtual void willPushModuleViewControllerAnimated(ui::ViewController*, bool) {}
    virtual void willPopToModuleViewControllerAnimated(ui::ViewController*, bool) {}
};
