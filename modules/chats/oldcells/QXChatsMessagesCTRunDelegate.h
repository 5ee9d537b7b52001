#pragma once

#include "platform/ui/Image.h"

// The metric of an emoticon standing inline in laid-out text: it rises 4 points less than the
// picture is high, reaches 4 points above the baseline below it (a negative descent), and is as
// wide as the picture.
class QXChatsMessagesCTRunDelegate {
public:
    explicit QXChatsMessagesCTRunDelegate(ui::Image image) : image_(std::move(image)) {}
    const ui::Image& image() const { return image_; }
    qreal ascent() const { return image_.size().height() - 4; }
    qreal descent() const { return -4; }
    qreal width() const { return image_.size().width(); }

private:
    ui::Image image_;
};
