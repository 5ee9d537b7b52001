/*
 * Draws a reposted event's name in bold with its message wrapped below, straight into the view
 * without subviews. heightForWidthWithShowNameMessageBody() is the measuring side, used by
 * sizeThatFits() here and by the post view before a header exists; drawRect() is the painting
 * side. Both take their fonts from the two static font methods, which keeps the measured height in
 * line with what is painted.
 */
#include "modules/life/QXLifeRepostHeaderView.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/StringDrawing.h"

#include <algorithm>

// Both text colours start as black, while the shadow colour is not set here; drawRect() paints a
// shadow only if that colour is valid.
QXLifeRepostHeaderView::QXLifeRepostHeaderView(const QRectF& frame) : ui::View(frame)
{
    showNameColor_ = ui::Color::blackColor();
    messageColor_ = ui::Color::blackColor();
    setContentMode(ui::ContentMode::Redraw);
}

ui::Font QXLifeRepostHeaderView::defaultShowNameFont()
{
    return ui::Font::boldSystemFontOfSize(14);
}

ui::Font QXLifeRepostHeaderView::defaultBodyFont()
{
    return ui::Font::systemFontOfSize(12);
}

// An empty part adds nothing, so two empty strings give 0. With a name line of 17 and a body
// wrapping to 30 the result is 47; without the name it is 30.
qreal QXLifeRepostHeaderView::heightForWidthWithShowNameMessageBody(qreal width, const QString& showName, const QString& body)
{
    qreal height = showName.isEmpty() ? 0 : defaultShowNameFont().lineHeight();
    if (!body.isEmpty())
        height += ui::sizeWithFontConstrainedToSizeLineBreakMode(body, defaultBodyFont(), QSizeF(width, 1e6),
                                                                 ui::LineBreakMode::WordWrap)
                      .height();
    return height;
}

// Asks for a repaint only. The new text can change what sizeThatFits() returns, but the frame is
// set by whoever lays this view out.
void QXLifeRepostHeaderView::setShowName(const QString& showName)
{
    showName_ = showName;
    setNeedsDisplay();
}

void QXLifeRepostHeaderView::setMessage(const QString& message)
{
    message_ = message;
    setNeedsDisplay();
}

void QXLifeRepostHeaderView::setShowNameColor(const ui::Color& color)
{
    showNameColor_ = color;
    setNeedsDisplay();
}

void QXLifeRepostHeaderView::setShowNameShadowColor(const ui::Color& color)
{
    showNameShadowColor_ = color;
    setNeedsDisplay();
}

void QXLifeRepostHeaderView::setMessageColor(const ui::Color& color)
{
    messageColor_ = color;
    setNeedsDisplay();
}

QSizeF QXLifeRepostHeaderView::sizeThatFits(const QSizeF& size) const
{
    return QSizeF(size.width(), heightForWidthWithShowNameMessageBody(size.width(), showName_, message_));
}

void QXLifeRepostHeaderView::drawRect(const QRectF& rect)
{
    if (!ui::graphicsGetCurrentContext())
        return;
    const qreal W = rect.width();
    const ui::Font nameFont = defaultShowNameFont();
    QSizeF name = ui::sizeWithFont(showName_, nameFont);
    name.setWidth(std::min(name.width(), W));
    // Forces the height to 0 whatever measuring an empty string gives, so that a message without a
    // name starts at the very top.
    if (showName_.isEmpty())
        name = QSizeF(0, 0);
    if (!showName_.isEmpty()) {
        // Painted first and 1 lower, so the name itself covers all but the edge of it.
        if (showNameShadowColor_.isValid()) {
            showNameShadowColor_.setFill();
            ui::drawInRectWithFontLineBreakMode(showName_, QRectF(0, 1, W, name.height()), nameFont,
                                                ui::LineBreakMode::TailTruncation);
        }
        showNameColor_.setFill();
        ui::drawInRectWithFontLineBreakMode(showName_, QRectF(0, 0, W, name.height()), nameFont,
                                            ui::LineBreakMode::TailTruncation);
    }
    if (!message_.isEmpty()) {
        // Measured with the same font, width and wrapping as in the height method, so the message
        // gets the room that was reserved for it.
        const QSizeF body = ui::sizeWithFontConstrainedToSizeLineBreakMode(message_, defaultBodyFont(), QSizeF(W, 1e6),
                                                                           ui::LineBreakMode::WordWrap);
        messageColor_.setFill();
        ui::drawInRectWithFontLineBreakMode(message_, QRectF(QPointF(0, name.height()), body), defaultBodyFont(),
                                            ui::LineBreakMode::TailTruncation);
    }
}
