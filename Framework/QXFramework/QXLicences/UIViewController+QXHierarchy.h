#pragma once

namespace ui {
class ViewController;
}

// The controller above `controller`: its parent when it has one, else the controller that
// presented it; null with neither.
ui::ViewController* parentOrPresentingViewController(const ui::ViewController* controller);
// The controller `controller` presents modally, or null.
ui::ViewController* modalOrPresentedViewController(const ui::ViewController* controller);
