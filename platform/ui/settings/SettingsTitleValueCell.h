#pragma once

#include "platform/ui/TableViewCell.h"

namespace ui {

// The row of a setting shown by its title with its value at the right (multiple choice,
// read-only values, child panes, links).
class SettingsTitleValueCell : public TableViewCell {
public:
    explicit SettingsTitleValueCell(const QString& reuseIdentifier);
    // The title fitted to the room the value leaves it (fitSettingsTitle).
    void layoutSubviews() override;
};

} // namespace ui
