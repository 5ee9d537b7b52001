#pragma once

#include "platform/ui/Color.h"

#include <QString>

namespace qxchatscells {

// The active theme's colour for `key`, through the application delegate's theme manager; clear
// while there is no delegate with one.
ui::Color themeColor(const QString& key);

} // namespace qxchatscells
