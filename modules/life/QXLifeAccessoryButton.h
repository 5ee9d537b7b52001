#pragma once

#include "modules/life/QXLifeDimmingButton.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

// The button at the right edge of a feed row that opens the post's actions: a centred icon
// over a soft shadow along its left edge, with a line along its top and bottom. Its enabled
// flag is its own and starts off; a disabled button draws its icon faintly and takes no touches.
class QXLifeAccessoryButton : public QXLifeDimmingButton {
public:
    static constexpr double kUndimDelay = 0.1;
    static constexpr qreal kDisabledIconAlpha = 0.2;

    explicit QXLifeAccessoryButton(const QRectF& frame = QRectF());

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) override;
    const ui::Image& icon() const { return icon_; }
    void setIcon(const ui::Image& icon);
    ui::Color topLineColor() const;
    void setTopLineColor(const ui::Color& color);
    ui::Color bottomLineColor() const;
    void setBottomLineColor(const ui::Color& color);

    void drawRect(const QRectF& rect) override;


private:
    bool enabled_ = false;
    ui::Image icon_;
    mutable ui::Color topLineColor_;
    mutable ui::Color bottomLineColor_;
};
