#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

// The separator lines of an e-disc row: one point at the top and one at the bottom, drawn behind
// every other view of the cell.
class QXCellLinesView : public ui::View {
public:
    explicit QXCellLinesView(const QRectF& frame = QRectF());

    ui::Color topLineColor() const { return topLineColor_; }
    void setTopLineColor(const ui::Color& color);
    ui::Color bottomLineColor() const { return bottomLineColor_; }
    void setBottomLineColor(const ui::Color& color);

    void drawRect(const QRectF& rect) override;

private:
    ui::Color topLineColor_;
    ui::Color bottomLineColor_;
};
