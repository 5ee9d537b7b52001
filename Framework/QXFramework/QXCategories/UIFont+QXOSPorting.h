#pragma once

#include "platform/ui/Font.h"

// The height of one line of the font: its leading on systems before 4.0, its line height on
// later ones, so text measured on either comes out the same.
qreal qxLineHeight(const ui::Font& font);
