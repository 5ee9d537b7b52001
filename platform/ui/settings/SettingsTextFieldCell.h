#pragma once

#include "platform/ui/TableViewCell.h"

namespace ui {

class TextField;

// The row of a text setting: its title at the left and the field taking the rest of the row;
// the cell carries the setting's key for the field's actions.
class SettingsTextFieldCell : public TableViewCell {
public:
    explicit SettingsTextFieldCell(const QString& reuseIdentifier);

    Label* label() { return textLabel(); }
    TextField* textField() const { return textField_; }
    QString key() const { return key_; }
    void setKey(const QString& key) { key_ = key; }

    void layoutSubviews() override;

private:
    TextField* textField_ = nullptr;
    QString key_;
};

} // namespace ui
