#pragma once

#include "platform/ui/TableViewCell.h"

namespace ui {

class ImageView;
class Slider;

// The row of a number setting: a slider across the row between optional images for its
// minimum and maximum; the cell carries the setting's key for the slider's actions.
class SettingsSliderCell : public TableViewCell {
public:
    explicit SettingsSliderCell(const QString& reuseIdentifier);

    Slider* slider() const { return slider_; }
    ImageView* minimumValueImageView() const { return minimumImage_; }
    ImageView* maximumValueImageView() const { return maximumImage_; }
    QString key() const { return key_; }
    void setKey(const QString& key) { key_ = key; }

    void layoutSubviews() override;

private:
    Slider* slider_ = nullptr;
    ImageView* minimumImage_ = nullptr;
    ImageView* maximumImage_ = nullptr;
    QString key_;
};

} // namespace ui
