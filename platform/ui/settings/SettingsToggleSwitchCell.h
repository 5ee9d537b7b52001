#pragma once

#include "platform/ui/TableViewCell.h"

namespace ui {

class Switch;

// The row of an on/off setting: its title and a switch at the right; the cell carries the
// setting's key for the switch's actions.
class SettingsToggleSwitchCell : public TableViewCell {
public:
    explicit SettingsToggleSwitchCell(const QString& reuseIdentifier);

    Label* label() { return textLabel(); }
    Switch* toggle() const { return toggle_; }
    QString key() const { return key_; }
    void setKey(const QString& key) { key_ = key; }
    // The title fitted to the room the switch leaves it (fitSettingsTitle).
    void layoutSubviews() override;

private:
    Switch* toggle_ = nullptr;
    QString key_;
};

} // namespace ui
