/*
 * Paints a badge from a few stored properties and asks for a redraw when one is set. Touch events
 * do nothing but set and clear one dimmed flag, which drawRect turns into a pressed look. Font and
 * colours are read through their getters, also while drawing, because the getters fill in the
 * defaults.
 */
#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"

#include "Framework/QXFramework/QXDrawing/QXShadowPainter.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/StringDrawing.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

QXBadgeButton::QXBadgeButton(const QRectF& frame) : ui::Button(frame)
{
    // The drawing depends on the size, so a resize has to draw again and not stretch the old
    // picture.
    setContentMode(ui::ContentMode::Redraw);
    setOpaque(false);
    QPointer<QXBadgeButton> self(this);
    // Drag-enter is included so that the badge dims again when the finger comes back after leaving
    // it.
    addTargetActionForControlEvents(
        ui::Target(this), [self](ui::Control*, ui::Event*) { if (self) self->pressed(); },
        ui::ControlEvents(ui::ControlEvent::TouchDown) | ui::ControlEvent::TouchDragEnter);
    addTargetActionForControlEvents(
        ui::Target(this), [self](ui::Control*, ui::Event*) { if (self) self->tapped(); }, ui::ControlEvent::TouchUpInside);
    addTargetActionForControlEvents(
        ui::Target(this), [self](ui::Control*, ui::Event*) { if (self) self->stopHighlight(); },
        ui::ControlEvent::TouchDragExit);
}

QXBadgeButton::~QXBadgeButton() = default;

void QXBadgeButton::setText(const QString& text)
{
    // Rows set their badge's text while they draw: asking for drawing again with the same text
    // drew the row and its badge again for ever.
    if (text == text_)
        return;
    text_ = text;
    setNeedsDisplay();
}

ui::Font QXBadgeButton::textFont() const
{
    // A null font means "not set", so setting one brings the default back at the next read.
    // Invalid colours work the same way in the getters below.
    if (textFont_.isNull())
        textFont_ = ui::Font::boldSystemFontOfSize(16);
    return textFont_;
}

void QXBadgeButton::setTextFont(const ui::Font& font)
{
    textFont_ = font;
    setNeedsDisplay();
}

ui::Color QXBadgeButton::textColor() const
{
    if (!textColor_.isValid())
        textColor_ = ui::Color::whiteColor();
    return textColor_;
}

void QXBadgeButton::setTextColor(const ui::Color& color)
{
    textColor_ = color;
    setNeedsDisplay();
}

ui::Color QXBadgeButton::textShadowColor() const
{
    if (!textShadowColor_.isValid())
        textShadowColor_ = ui::Color::colorWithWhiteAlpha(0, 0.2);
    return textShadowColor_;
}

void QXBadgeButton::setTextShadowColor(const ui::Color& color)
{
    textShadowColor_ = color;
    setNeedsDisplay();
}

ui::Color QXBadgeButton::badgeColor() const
{
    if (!badgeColor_.isValid())
        badgeColor_ = ui::Color::redColor();
    return badgeColor_;
}

void QXBadgeButton::setBadgeColor(const ui::Color& color)
{
    badgeColor_ = color;
    setNeedsDisplay();
}

void QXBadgeButton::setCornerRadius(qreal radius)
{
    if (radius == cornerRadius_)
        return;
    cornerRadius_ = std::max<qreal>(0, radius);
    setNeedsDisplay();
}

void QXBadgeButton::setDimmed(bool dimmed)
{
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    setNeedsDisplay();
}

void QXBadgeButton::pressed()
{
    setDimmed(true);
}

void QXBadgeButton::stopHighlight()
{
    setDimmed(false);
}

void QXBadgeButton::tapped()
{
    QPointer<QXBadgeButton> self(this);
    // Clearing the flag at once could end a quick tap before the dimmed look was ever drawn. The
    // guard covers a button destroyed during the wait.
    fnd::dispatchAfter(fnd::Duration(100'000'001), [self] {
        if (self)
            self->setDimmed(false);
    });
}

QSizeF QXBadgeButton::sizeThatFits(const QSizeF& size) const
{
    // With a height of 19, a text 5 wide gives 17 and is raised to 19, while a text 9 wide gives
    // 21. The given width is not used.
    const qreal width = ui::sizeWithFont(text_, textFont()).width() + 12;
    return QSizeF(std::max(width, size.height()), size.height());
}

void QXBadgeButton::drawRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal w = rect.width();
    const qreal h = rect.height();
    QColor shadow(0, 0, 0, dimmed_ ? 204 : 153);
    const QSizeF shadowOffset = dimmed_ ? QSizeF(0, 0) : QSizeF(0, 1);
    const qreal blur = dimmed_ ? 1 : 3;
    // Pressing is shown by moving the body down a point while its shadow loses its offset and
    // shrinks from a blur of 3 to 1.
    if (dimmed_)
        painter->translate(0, 1);
    QPainterPath body;
    // For 19 by 19 the body is 15 by 15 at (2, 1), which leaves 3 points at the bottom for the
    // shadow.
    body.addRoundedRect(QRectF(2, 1, w - 4, h - 4), cornerRadius_, cornerRadius_);
    qxFillPathWithShadow(*painter, body, badgeColor().brush(), shadow, shadowOffset, blur);
    if (dimmed_)
        painter->fillPath(body, QColor(0, 0, 0, 51));

    const ui::Font font = textFont();
    const QSizeF textSize = ui::sizeWithFont(text_, font);
    const qreal left = std::round((w - textSize.width()) / 2);
    const qreal top = std::round((h - textSize.height()) / 2);
    textShadowColor().setFill();
    // The body's centre lies one point above the view's, hence the -1 for the text below. The
    // shadow copy goes first and one point higher, so that the text covers most of it.
    ui::drawInRectWithFontLineBreakModeAlignment(text_, QRectF(left, top - 2, textSize.width(), textSize.height()), font,
                                                 ui::LineBreakMode::TailTruncation, ui::TextAlignment::Center);
    textColor().setFill();
    ui::drawInRectWithFontLineBreakModeAlignment(text_, QRectF(left, top - 1, textSize.width(), textSize.height()), font,
                                                 ui::LineBreakMode::TailTruncation, ui::TextAlignment::Center);
    painter->restore();
}
