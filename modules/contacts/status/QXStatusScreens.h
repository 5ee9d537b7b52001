#pragma once

#include <memory>

class QXContextMutable;
namespace ui {
class ViewController;
}

// The own-status screen in its navigation controller (bar tint rgb(30, 30, 37), clipped),
// presented modally over `presenter`; null without a context.
std::shared_ptr<ui::ViewController> qxPresentMyStatus(const std::shared_ptr<QXContextMutable>& context, ui::ViewController* presenter);
// The status sheet for the context, shown.
void qxShowStatusSheet(const std::shared_ptr<QXContextMutable>& context);
// The contacts module's own-status strip opens the two through these.
void registerStatusScreens();
