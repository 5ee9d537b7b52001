#pragma once

namespace ui {
class TableView;
}

// Moves out every open swipe menu among the table's visible rows; menus showing their hint
// stay where they are. Lists call it when the user starts dragging and when they scroll to the
// top.
void hideAllSwipeMenusAnimated(ui::TableView* tableView, bool animated);
