/*
 * Measures and draws plain text centred vertically in the view. The setters store a value and ask
 * for a redraw; nothing is measured until drawRect() runs. That takes the text's height from
 * textRectForBoundsLimitedToNumberOfLines() and passes a full-width band to drawTextInRect(), and
 * a subclass may override either step. Both use fittedFont(), so the height measured belongs to
 * the font drawn.
 */
#include "platform/ui/Label.h"

#include "platform/ui/GraphicsContext.h"

namespace ui {

Label::Label(const QRectF& frame) : View(frame)
{
    setBackgroundColor(Color::whiteColor());
    setUserInteractionEnabled(false);
}

void Label::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setNeedsDisplay();
}

void Label::setFont(const Font& font)
{
    // A null font puts back the 17 point system font that the field starts with.
    font_ = font.isNull() ? Font::systemFontOfSize(17) : font;
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color)
{
    textColor_ = color.isValid() ? color : Color::blackColor();
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(const Color& color)
{
    // An invalid colour is kept as it is: drawTextInRect() then uses the normal text colour while
    // highlighted.
    highlightedTextColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowColor(const Color& color)
{
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(const QSizeF& offset)
{
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // A negative count becomes 0, which means no limit.
    numberOfLines_ = std::max(0, lines);
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    adjustsFontSizeToFitWidth_ = adjusts;
    setNeedsDisplay();
}

void Label::setMinimumFontSize(qreal size)
{
    minimumFontSize_ = size;
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled)
{
    enabled_ = enabled;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

// Shrinking applies to a single line only; with several lines the text wraps instead and keeps the
// font as set.
Font Label::fittedFont() const
{
    if (!adjustsFontSizeToFitWidth_ || numberOfLines_ != 1 || text_.isEmpty())
        return font_;
    qreal actual = font_.pointSize();
    // The size settled on comes back through actual. The lower bound is at least 1 point, even
    // with the default minimum of 0.
    sizeWithFontMinFontSizeActualFontSizeForWidthLineBreakMode(text_, font_, std::max<qreal>(1, minimumFontSize_), &actual,
                                                               bounds().width(), lineBreakMode_);
    return font_.fontWithSize(actual);
}

QRectF Label::textRectForBoundsLimitedToNumberOfLines(const QRectF& bounds, int numberOfLines) const
{
    if (text_.isEmpty())
        return QRectF(bounds.topLeft(), QSizeF(0, 0));
    const Font font = fittedFont();
    QSizeF size;
    if (numberOfLines == 1) {
        size = sizeWithFontForWidthLineBreakMode(text_, font, bounds.width(), lineBreakMode_);
    } else {
        // With a line height of 20, three lines in bounds 100 high give a limit of 60, and in
        // bounds 50 high a limit of 50. Bounds lower than one line still get one line's height to
        // measure in.
        const qreal limit = numberOfLines > 0 ? std::min(bounds.height(), numberOfLines * font.lineHeight()) : bounds.height();
        size = sizeWithFontConstrainedToSizeLineBreakMode(text_, font, QSizeF(bounds.width(), std::max(limit, font.lineHeight())),
                                                          lineBreakMode_);
    }
    return QRectF(bounds.topLeft(), size);
}

void Label::drawTextInRect(const QRectF& rect)
{
    if (text_.isEmpty())
        return;
    const Font font = fittedFont();
    Color color = highlighted_ && highlightedTextColor_.isValid() ? highlightedTextColor_ : textColor_;
    // Disabled text fades in proportion to its own alpha: 1 becomes 0.44, 0.5 becomes 0.22.
    if (!enabled_)
        color = color.colorWithAlphaComponent(color.alpha() * 0.44);
    auto draw = [&](const QRectF& area) {
        if (numberOfLines_ == 1) {
            qreal x = area.x();
            const qreal width = sizeWithFontForWidthLineBreakMode(text_, font, area.width(), lineBreakMode_).width();
            if (alignment_ == TextAlignment::Center)
                x += (area.width() - width) / 2;
            else if (alignment_ == TextAlignment::Right)
                x += area.width() - width;
            drawAtPointForWidthWithFontLineBreakMode(text_, QPointF(x, area.y()), area.width() - (x - area.x()), font,
                                                     lineBreakMode_);
        } else {
            drawInRectWithFontLineBreakModeAlignment(text_, area, font, lineBreakMode_, alignment_);
        }
    };
    // The shadow goes first so that the text covers it. The fill colour is set before each draw,
    // as the lambda sets none.
    if (shadowColor_.isValid() && shadowColor_.alpha() > 0 && !highlighted_) {
        shadowColor_.setFill();
        draw(rect.translated(shadowOffset_.width(), shadowOffset_.height()));
    }
    color.setFill();
    draw(rect);
}

void Label::drawRect(const QRectF&)
{
    const QRectF b = bounds();
    QRectF text = textRectForBoundsLimitedToNumberOfLines(b, numberOfLines_);
    // Text 20 high in bounds 40 high starts 10 down. The band keeps the full width because
    // drawTextInRect() does the horizontal alignment itself.
    const qreal top = b.y() + (b.height() - text.height()) / 2;
    drawTextInRect(QRectF(b.x(), top, b.width(), text.height()));
}

QSizeF Label::sizeThatFits(const QSizeF& size) const
{
    if (text_.isEmpty())
        return QSizeF(0, 0);
    // One line reports its natural width in the unshrunk font, whatever width is offered.
    if (numberOfLines_ == 1)
        return sizeWithFont(text_, font_);
    // 1e7 stands for no limit, both for an unlimited number of lines and for a width of zero or
    // less.
    const qreal height = numberOfLines_ > 0 ? numberOfLines_ * font_.lineHeight() : 1e7;
    const qreal width = size.width() > 0 ? size.width() : 1e7;
    return sizeWithFontConstrainedToSizeLineBreakMode(text_, font_, QSizeF(width, height), lineBreakMode_);
}

} // namespace ui
