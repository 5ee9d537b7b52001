#include "platform/ui/settings/SettingsToggleSwitchCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

namespace ui {

SettingsToggleSwitchCell::SettingsToggleSwitchCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    // Long titles shrink before they are cut.
    textLabel()->setFont(Font::boldSystemFontOfSize(16));
    textLabel()->setAdjustsFontSizeToFitWidth(true);
    textLabel()->setMinimumFontSize(11);
    toggle_ = new Switch();
    toggle_->sizeToFit();
    setAccessoryView(toggle_);
    setSelectionStyle(TableViewCellSelectionStyle::None);
}

} // namespace ui
