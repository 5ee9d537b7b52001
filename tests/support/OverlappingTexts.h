#pragma once

namespace ui {
class View;
}

namespace qxtest {

// The most texts the view's own labels draw over one another at this moment: labels with a
// text that show (an animation's present opacity counts, not the one it heads for), counted
// where their frames share most of a line. 0 when the view is not in a window.
int textsOverOneAnother(const ui::View* view);

} // namespace qxtest
