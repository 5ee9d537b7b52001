#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

// A 40-point avatar with rounded corners and the 20-point status icon over its top-left
// corner.
class QXContactStatusAvatarView : public ui::View {
public:
    // Status 1 and the default avatar picture.
    explicit QXContactStatusAvatarView(const QRectF& frame = QRectF());

    ui::Image avatar() const { return avatar_; }
    void setAvatar(const ui::Image& avatar);
    ui::Image statusIcon() const { return statusIcon_; }
    void setStatusCode(qint32 code);
    qreal width() const { return width_; }
    qreal height() const { return height_; }

    void drawRect(const QRectF& rect) override;

private:
    ui::Image avatar_;
    ui::Image statusIcon_;
    qreal width_ = 40;
    qreal height_ = 40;
};
