#pragma once

namespace ui {

// The look of navigation bars, toolbars and search bars.
enum class BarStyle { Default = 0, Black = 1, BlackOpaque = 1, BlackTranslucent = 2 };

} // namespace ui
