/*
 * Paints the bubble as a filled path on a transparent view and keeps the content view, if there is
 * one, inside it. Changes of frame or radius refit the content; changes of radius or colour ask
 * for a redraw.
 */
#include "Framework/QXFramework/QXStatusText/QXCloudView.h"

#include "Framework/QXFramework/QXStatusText/QXCloudShape.h"

#include "platform/ui/GraphicsContext.h"

QXCloudView::QXCloudView(const QRectF& frame) : ui::View(frame)
{
    // Names the base method because this class's own setBackgroundColor changes the cloud's colour
    // instead; the area around the bubble must stay clear.
    ui::View::setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0));
    setOpaque(false);
    cloudColor_ = ui::Color::colorWithWhiteAlpha(0.2, 1.0);
}

void QXCloudView::setCornerRadius(qreal radius)
{
    cornerRadius_ = radius;
    // The radius is also the content's inset.
    sizeTextFieldToFit();
    setNeedsDisplay();
}

void QXCloudView::setCloudColor(const ui::Color& color)
{
    cloudColor_ = color;
    setNeedsDisplay();
}

void QXCloudView::setBackgroundColor(const ui::Color& color)
{
    setCloudColor(color);
}

void QXCloudView::setFrame(const QRectF& frame)
{
    // The base goes first, as the fitting reads the new bounds.
    ui::View::setFrame(frame);
    sizeTextFieldToFit();
}

void QXCloudView::sizeTextFieldToFit()
{
    if (ui::View* content = cloudContent())
        content->setFrame(qxcloud::contentRect(bounds(), cornerRadius_));
}

void QXCloudView::drawRect(const QRectF&)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(qxcloud::cloudPath(bounds(), cornerRadius_), cloudColor_.brush());
    painter->restore();
}
