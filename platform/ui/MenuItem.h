#pragma once

#include <QString>

namespace ui {

// A custom entry of the copy menu: its title and the action sent up the responder chain from
// the first responder.
struct MenuItem {
    QString title;
    QString action;
};

} // namespace ui
