#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

// A one-point line along the top and one along the bottom edge, for rows that draw their own
// separators. Style 1 puts the grey line on top and the white one below; any other the reverse.
class QXCrookView : public ui::View {
public:
    explicit QXCrookView(const QRectF& frame = QRectF());
    QXCrookView(const QRectF& frame, int style);
    QXCrookView(const QRectF& frame, const ui::Color& topLineColor, const ui::Color& bottomLineColor);

    void setStyle(int style);
    const ui::Color& topLineColor() const { return topLineColor_; }
    void setTopLineColor(const ui::Color& color);
    const ui::Color& bottomLineColor() const { return bottomLineColor_; }
    void setBottomLineColor(const ui::Color& color);

    void drawRect(const QRectF& rect) override;

private:
    ui::Color topLineColor_;
    ui::Color bottomLineColor_;
};
