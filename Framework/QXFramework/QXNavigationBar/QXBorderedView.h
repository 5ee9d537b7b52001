#pragma once

#include "platform/ui/View.h"

// A rounded shape filled with one colour and outlined with another, the outline kept inside
// the view's rectangle for whole-number widths.
class QXBorderedView : public ui::View {
public:
    explicit QXBorderedView(const QRectF& frame = QRectF());

    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);  // negative: 0
    qreal borderWidth() const { return borderWidth_; }
    void setBorderWidth(qreal width);    // negative: 0
    // Defaults made on first read: the platform's red border on its blue fill.
    ui::Color borderColor() const;
    void setBorderColor(const ui::Color& color);
    ui::Color fillColor() const;
    void setFillColor(const ui::Color& color);

    // The rounded rectangle filled and stroked within `rect`.
    static QRectF shapeRectForBorderWidth(const QRectF& rect, qreal borderWidth);
    void drawRect(const QRectF& rect) override;

private:
    qreal cornerRadius_ = 4;
    qreal borderWidth_ = 1;
    mutable ui::Color borderColor_;
    mutable ui::Color fillColor_;
};
