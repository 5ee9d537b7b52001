/*
 * Switches the key between its two colour sets as a finger arrives and leaves, and paints it. The
 * touch actions end in setDimmed(), which requests a redraw on a real change; drawRect() then
 * picks the set from dimmed_.
 */
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsViewButton.h"

#include "modules/chats/emoticonkeyboard/QXEmoticonsGradient.h"

#include "platform/ui/GraphicsContext.h"

QXChatsEmoticonsViewButton::QXChatsEmoticonsViewButton(const QRectF& frame) : ui::Button(frame)
{
    // A change of size draws the key again instead of stretching the old picture, which would
    // thicken the one-unit edge lines.
    setContentMode(ui::ContentMode::Redraw);
    addTargetActionForControlEvents(ui::Target(this), [this](ui::Control* sender, ui::Event*) { turnDimOn(sender); },
                                    ui::ControlEvent::TouchDown | ui::ControlEvent::TouchDragEnter);
    addTargetActionForControlEvents(ui::Target(this), [this](ui::Control* sender, ui::Event*) { turnDimOff(sender); },
                                    ui::ControlEvent::TouchDragExit | ui::ControlEvent::TouchUpInside);
}

void QXChatsEmoticonsViewButton::setDimmed(bool value)
{
    if (dimmed_ == value)
        return;
    dimmed_ = value;
    setNeedsDisplay();
}

void QXChatsEmoticonsViewButton::turnDimOn(ui::Control*)
{
    setDimmed(true);
}

void QXChatsEmoticonsViewButton::turnDimOff(ui::Control*)
{
    setDimmed(false);
}

void QXChatsEmoticonsViewButton::drawRect(const QRectF& dirty)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    // The whole bounds, not the dirty part, so the gradient runs over the full height in a partial
    // redraw too.
    const QRectF rect = bounds();
    const Colors& colors = dimmed_ ? dimmedColors_ : normalColors_;
    painter->save();
    qxFillVerticalGradient(*painter, rect, colors.topGradient, colors.bottomGradient);
    painter->fillRect(QRectF(rect.x(), rect.y(), rect.width(), 1), colors.topLine.brush());
    painter->fillRect(QRectF(rect.x(), rect.y(), 1, rect.height()), colors.leftLine.brush());
    // QRectF's bottom() is y plus height: in a key 40 high this line covers 39 to 40.
    painter->fillRect(QRectF(rect.x(), rect.bottom() - 1, rect.width(), 1), colors.bottomLine.brush());
    painter->restore();
    // Runs last, so whatever the base class draws lies over the gradient.
    ui::Button::drawRect(dirty);
}
