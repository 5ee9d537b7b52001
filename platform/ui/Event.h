#pragma once

#include "platform/ui/Responder.h"

#include <vector>

namespace ui {

class GestureRecognizer;
class View;
class Window;

// A set of touches delivered together: everything that changed at one moment.
class Event {
public:
    enum class Type { Touches, Motion, RemoteControl };

    Type type() const { return Type::Touches; }
    double timestamp() const { return timestamp_; }

    TouchSet allTouches() const { return touches_; }
    TouchSet touchesForView(const View* view) const;
    TouchSet touchesForWindow(const Window* window) const;
    TouchSet touchesForGestureRecognizer(const GestureRecognizer* recognizer) const;

private:
    friend class Application;
    friend class Window;
    TouchSet touches_;
    double timestamp_ = 0;
};

} // namespace ui
