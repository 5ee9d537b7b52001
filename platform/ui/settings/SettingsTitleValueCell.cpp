#include "platform/ui/settings/SettingsTitleValueCell.h"

#include "platform/ui/Label.h"

namespace ui {

SettingsTitleValueCell::SettingsTitleValueCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Value1, reuseIdentifier)
{
    textLabel()->setFont(Font::boldSystemFontOfSize(16));
    textLabel()->setAdjustsFontSizeToFitWidth(true);
    textLabel()->setMinimumFontSize(11);
    detailTextLabel()->setFont(Font::systemFontOfSize(16));
}

} // namespace ui
