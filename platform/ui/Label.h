#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/View.h"

namespace ui {

// A read-only text: one line or several, with font, colour, shadow, alignment, truncation and
// shrinking to fit. The text is centred vertically in the bounds. A label is opaque white and
// takes no touches unless told otherwise.
class Label : public View {
public:
    explicit Label(const QRectF& frame = QRectF());

    QString text() const { return text_; }
    void setText(const QString& text);
    Font font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    Color highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(const Color& color);
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& color);
    QSizeF shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(const QSizeF& offset);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    int numberOfLines() const { return numberOfLines_; } // 0: as many as fit
    void setNumberOfLines(int lines);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    qreal minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(qreal size);
    BaselineAdjustment baselineAdjustment() const { return baselineAdjustment_; }
    void setBaselineAdjustment(BaselineAdjustment adjustment) { baselineAdjustment_ = adjustment; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // The font actually used on one line after shrinking to the width.
    Font fittedFont() const;

    virtual QRectF textRectForBoundsLimitedToNumberOfLines(const QRectF& bounds, int numberOfLines) const;
    virtual void drawTextInRect(const QRectF& rect);
    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

private:
    QString text_;
    Font font_ = Font::systemFontOfSize(17);
    Color textColor_ = Color::blackColor();
    Color highlightedTextColor_;
    Color shadowColor_;
    QSizeF shadowOffset_{0, -1};
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreakMode_ = LineBreakMode::TailTruncation;
    int numberOfLines_ = 1;
    bool adjustsFontSizeToFitWidth_ = false;
    qreal minimumFontSize_ = 0;
    BaselineAdjustment baselineAdjustment_ = BaselineAdjustment::AlignBaselines;
    bool enabled_ = true;
    bool highlighted_ = false;
};

} // namespace ui
