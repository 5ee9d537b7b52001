/*
 * Builds a title row with a switch as its accessory view and fits the title after each base
 * layout.
 */
#include "platform/ui/settings/SettingsToggleSwitchCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/settings/SettingsTitleFitting.h"
#include "platform/ui/Switch.h"

namespace ui {

SettingsToggleSwitchCell::SettingsToggleSwitchCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    textLabel()->setFont(Font::boldSystemFontOfSize(16));
    toggle_ = new Switch();
    toggle_->sizeToFit();
    setAccessoryView(toggle_);
    setSelectionStyle(TableViewCellSelectionStyle::None);
}

void SettingsToggleSwitchCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // The full font is given afresh, since the label's own may be the reduced one from an earlier
    // layout.
    fitSettingsTitle(*textLabel(), Font::boldSystemFontOfSize(16));
}

} // namespace ui
