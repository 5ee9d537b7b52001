/*
 * Sets the fonts of a title-and-value row and fits the title again at each layout, after the base
 * class's own, because the fit reads the width the title then has.
 */
#include "platform/ui/settings/SettingsTitleValueCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/settings/SettingsTitleFitting.h"

namespace ui {

SettingsTitleValueCell::SettingsTitleValueCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Value1, reuseIdentifier)
{
    textLabel()->setFont(Font::boldSystemFontOfSize(16));
    detailTextLabel()->setFont(Font::systemFontOfSize(16));
}

void SettingsTitleValueCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    fitSettingsTitle(*textLabel(), Font::boldSystemFontOfSize(16));
}

} // namespace ui
