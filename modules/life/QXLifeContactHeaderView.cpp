/*
 * Paints a sender straight into the graphics context: the clipped avatar on the left, then a name
 * with a shadow above a hint line. The setters store their value and ask for a redraw, and
 * drawRect works everything out afresh from that stored state. Colours that nobody has set get
 * their defaults on first reading.
 */
#include "modules/life/QXLifeContactHeaderView.h"

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/StringDrawing.h"

#include <QPainterPath>

#include <cmath>

QXLifeContactHeaderView::QXLifeContactHeaderView(const QRectF& frame) : ui::View(frame)
{
    // The layout follows the view's size, so a resize has to draw again rather than stretch the
    // old picture.
    setContentMode(ui::ContentMode::Redraw);
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
}

void QXLifeContactHeaderView::setAvatar(const ui::Image& avatar)
{
    avatar_ = avatar;
    setNeedsDisplay();
}

void QXLifeContactHeaderView::setShowName(const QString& showName)
{
    showName_ = showName;
    setNeedsDisplay();
}

void QXLifeContactHeaderView::setHint(const QString& hint)
{
    hint_ = hint;
    setNeedsDisplay();
}

ui::Color QXLifeContactHeaderView::showNameColor() const
{
    // An invalid colour means not set yet. The default is kept in a mutable member, which lets the
    // getter stay const.
    if (!showNameColor_.isValid())
        showNameColor_ = ui::Color::colorWithWhiteAlpha(0.4, 1);
    return showNameColor_;
}

void QXLifeContactHeaderView::setShowNameColor(const ui::Color& color)
{
    showNameColor_ = color;
    setNeedsDisplay();
}

ui::Color QXLifeContactHeaderView::showNameShadowColor() const
{
    if (!showNameShadowColor_.isValid())
        showNameShadowColor_ = ui::Color::whiteColor();
    return showNameShadowColor_;
}

void QXLifeContactHeaderView::setShowNameShadowColor(const ui::Color& color)
{
    showNameShadowColor_ = color;
    setNeedsDisplay();
}

ui::Color QXLifeContactHeaderView::hintColor() const
{
    if (!hintColor_.isValid())
        hintColor_ = ui::Color::colorWithWhiteAlpha(0.4, 1);
    return hintColor_;
}

void QXLifeContactHeaderView::setHintColor(const ui::Color& color)
{
    hintColor_ = color;
    setNeedsDisplay();
}

qreal QXLifeContactHeaderView::textX() const
{
    // A height of 40 puts the texts at 45. drawRect computes the same offset from its rect, so
    // change both together.
    return avatar_.isNull() ? 0 : bounds().height() + 5;
}

void QXLifeContactHeaderView::drawRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    const qreal W = rect.width();
    const qreal H = rect.height();
    if (!avatar_.isNull()) {
        // The save and restore pair confines the clip to the avatar; left in force, it would cut
        // off the texts, which lie outside it.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, H, H), 5, 5);
        painter->setClipPath(clip, Qt::IntersectClip);
        avatar_.drawInRect(QRectF(0, 0, H, H));
        painter->restore();
    }
    const ui::Font nameFont = ui::Font::boldSystemFontOfSize(16);
    const ui::Font hintFont = ui::Font::systemFontOfSize(11);
    const qreal nameLine = nameFont.lineHeight();
    const qreal hintLine = hintFont.lineHeight();
    // Centres the two lines as one block: with H 40 and line heights 20 and 14, y is (40 - 34) / 2
    // = 3. Rounding keeps y a whole number.
    const qreal y = std::round((H - (nameLine + hintLine)) / 2);
    const qreal x = avatar_.isNull() ? 0 : H + 5;
    const qreal width = W - x;
    // The shadow goes first and one unit lower, so the name is painted over it.
    showNameShadowColor().setFill();
    ui::drawInRectWithFontLineBreakMode(showName_, QRectF(x, y + 1, width, nameLine), nameFont, ui::LineBreakMode::TailTruncation);
    showNameColor().setFill();
    ui::drawInRectWithFontLineBreakMode(showName_, QRectF(x, y, width, nameLine), nameFont, ui::LineBreakMode::TailTruncation);
    hintColor().setFill();
    ui::drawInRectWithFontLineBreakMode(hint_, QRectF(x, y + nameLine, width, hintLine), hintFont, ui::LineBreakMode::TailTruncation);
}
