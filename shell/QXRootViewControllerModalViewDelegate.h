#pragma once

namespace ui {
class ViewController;
}

// How a screen presented from the root screen (the archive) asks to be closed.
class QXRootViewControllerModalViewDelegate {
public:
    virtual ~QXRootViewControllerModalViewDelegate() = default;
    virtual void dismissModalViewControllerAnimated(ui::ViewController* /*controller*/, bool /*animated*/) {}
};
