#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

// A user's picture drawn scaled into the view with its corners rounded (radius 4.5).
class QXAvatarImageView : public ui::View {
public:
    static constexpr qreal kCornerRadius = 4.5;

    explicit QXAvatarImageView(const QRectF& frame = QRectF());

    ui::Image image() const { return image_; }
    void setImage(const ui::Image& image);
    void drawRect(const QRectF& rect) override;

private:
    ui::Image image_;
};
