/*
 * Paints a feed row's side button from stored state. The setters store an icon, a colour or the
 * enabled flag and ask for a redraw, and drawRect then builds the picture in layers: edge lines,
 * shadow, icon, and last a veil while the base class reports the button dimmed. The enabled flag
 * also decides touch handling and the icon's strength.
 */
#include "modules/life/QXLifeAccessoryButton.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/GraphicsContext.h"

#include <QLinearGradient>
#include <QPointer>

#include <cmath>

QXLifeAccessoryButton::QXLifeAccessoryButton(const QRectF& frame) : QXLifeDimmingButton(frame, kUndimDelay)
{
    setContentMode(ui::ContentMode::Redraw);
    // Never enabled yet: no touches until the owner enables it.
    setUserInteractionEnabled(false);
}

void QXLifeAccessoryButton::setEnabled(bool enabled)
{
    // A new button already holds false, so setEnabled(false) on it returns here; that is why the
    // constructor switches touches off itself.
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    setUserInteractionEnabled(enabled);
    setNeedsDisplay();
}

void QXLifeAccessoryButton::setIcon(const ui::Image& icon)
{
    icon_ = icon;
    setNeedsDisplay();
}

ui::Color QXLifeAccessoryButton::topLineColor() const
{
    // An invalid colour means "not set": the default is filled in on first reading, and setting an
    // invalid colour brings it back.
    if (!topLineColor_.isValid())
        topLineColor_ = ui::Color::colorWithWhiteAlpha(1, 0.4);
    return topLineColor_;
}

void QXLifeAccessoryButton::setTopLineColor(const ui::Color& color)
{
    topLineColor_ = color;
    setNeedsDisplay();
}

ui::Color QXLifeAccessoryButton::bottomLineColor() const
{
    if (!bottomLineColor_.isValid())
        bottomLineColor_ = ui::Color::colorWithWhiteAlpha(180.0 / 255.0, 1);
    return bottomLineColor_;
}

void QXLifeAccessoryButton::setBottomLineColor(const ui::Color& color)
{
    bottomLineColor_ = color;
    setNeedsDisplay();
}

void QXLifeAccessoryButton::drawRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    // Sizes come from rect but drawing starts at 0,0, so the layout fits when rect is the whole
    // button.
    const qreal W = rect.width();
    const qreal H = rect.height();
    painter->fillRect(QRectF(0, 0, W, 1), topLineColor().brush());
    painter->fillRect(QRectF(0, H - 1, W, 1), bottomLineColor().brush());
    QLinearGradient shadow(QPointF(0, 0), QPointF(5, 0));
    shadow.setColorAt(0, QColor(0, 0, 0, 51));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter->fillRect(QRectF(0, 0, 5, H), shadow);
    if (!icon_.isNull()) {
        const QSizeF size = icon_.size();
        // Rounding keeps the icon's corner on whole points: a 20-wide icon in a 45-wide button
        // gives 12.5 and lands at 13.
        icon_.drawAtPointBlendModeAlpha(QPointF(std::round((W - size.width()) / 2), std::round((H - size.height()) / 2)),
                                        QPainter::CompositionMode_SourceOver, enabled_ ? 1.0 : kDisabledIconAlpha);
    }
    // Painted last so that it darkens the lines, shadow and icon alike, by about a tenth (26 of
    // 255).
    if (isDimmed())
        painter->fillRect(rect, QColor(0, 0, 0, 26));
}

