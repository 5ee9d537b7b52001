#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

#include <QString>

#include <memory>

class QXPaddedLabel;

namespace ui {
class BarButtonItem;
}

// The navigation title of the settings screens: the title in white, bold 16-point application
// font, centred, with a black shadow below, sized to fit.
QXPaddedLabel* toskSettingsTitleView(const QString& title);
// A bar item of the application's text button (`crook` as qxBarButtonWithTitleAndCrook) sending
// `action` on touch-up-inside; `titleColor` replaces the normal title colour when valid.
std::shared_ptr<ui::BarButtonItem> toskSettingsBarButtonItem(const QString& title, int crook, ui::Target target,
                                                             ui::Control::Action action,
                                                             const ui::Color& titleColor = ui::Color());
// A colour of the active theme; `fallback` when no theme manager is reachable or it has none.
ui::Color toskSettingsThemeColor(const QString& key, const ui::Color& fallback);
