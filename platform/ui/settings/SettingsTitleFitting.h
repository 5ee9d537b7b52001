#pragma once

#include "platform/ui/Font.h"

namespace ui {

class Label;

// A setting's title in the room its row leaves it: in `font` on one line when it fits, made
// smaller down to kSettingsTitleSmallestSize when that is enough, else on two lines at that
// size. Titles never shrink below it, where they could no longer be read.
inline constexpr qreal kSettingsTitleSmallestSize = 13;
void fitSettingsTitle(Label& label, const Font& font);

} // namespace ui
