/*
 * Paints an image stretched over the view's bounds inside a rounded clip path. Setting an equal
 * image is ignored, which saves a redraw.
 */
#include "Framework/QXFramework/QXAvatarView/QXAvatarImageView.h"

#include "Framework/QXFramework/QXDrawing/QXPathArcs.h"

#include "platform/ui/GraphicsContext.h"

QXAvatarImageView::QXAvatarImageView(const QRectF& frame) : ui::View(frame)
{
}

void QXAvatarImageView::setImage(const ui::Image& image)
{
    if (image == image_)
        return;
    image_ = image;
    setNeedsDisplay();
}

void QXAvatarImageView::drawRect(const QRectF&)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter || image_.isNull())
        return;
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    const qreal r = kCornerRadius;
    QPainterPath clip;
    // The arcs run clockwise from the left edge, one per corner. In a view 40 wide, the second is
    // centred at x = 40 - 4.5 = 35.5.
    clip.moveTo(0, r);
    qxPathAddArc(clip, {r, r}, r, M_PI, 3 * M_PI / 2, false);
    qxPathAddArc(clip, {w - r, r}, r, 3 * M_PI / 2, 2 * M_PI, false);
    qxPathAddArc(clip, {w - r, h - r}, r, 0, M_PI / 2, false);
    qxPathAddArc(clip, {r, h - r}, r, M_PI / 2, M_PI, false);
    clip.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Intersecting keeps any clip already set on the shared painter, and the save and restore
    // around it stop this one from affecting later drawing.
    painter->setClipPath(clip, Qt::IntersectClip);
    image_.paint(*painter, QRectF(0, 0, w, h));
    painter->restore();
}
