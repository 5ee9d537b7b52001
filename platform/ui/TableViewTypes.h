/*
 * Shared constants that name the looks, scroll positions, animations and editing states of tables
 * and cells.
 */
#pragma once

namespace ui {

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
// None is 5 here, not 0, so a zero value means Fade; Automatic stands apart from the run 0 to 6.
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

// The states a cell moves between while its table edits (bits of willTransitionToState).
enum TableViewCellStateMask : unsigned {
    // The states are bits and can be combined: both together give 3.
    TableViewCellStateDefaultMask = 0,
    TableViewCellStateShowingEditControlMask = 1u << 0,
    TableViewCellStateShowingDeleteConfirmationMask = 1u << 1,
};

} // namespace ui
