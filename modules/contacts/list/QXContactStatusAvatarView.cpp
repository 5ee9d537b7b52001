/*
 * Draws an avatar with a status icon over its corner in one pass. The setters replace a picture
 * and ask for a redraw, and drawRect() paints whatever is held by then.
 */
#include "modules/contacts/list/QXContactStatusAvatarView.h"

#include "modules/contacts/list/QXContactStatusIconView.h"

#include "platform/ui/GraphicsContext.h"

#include <QPainter>
#include <QPainterPath>

QXContactStatusAvatarView::QXContactStatusAvatarView(const QRectF& frame) : ui::View(frame)
{
    setStatusCode(1);
    setAvatar(ui::Image::imageNamed(QStringLiteral("default_avatar.png")));
}

void QXContactStatusAvatarView::setAvatar(const ui::Image& avatar)
{
    avatar_ = avatar;
    setNeedsDisplay();
}

void QXContactStatusAvatarView::setStatusCode(qint32 code)
{
    statusIcon_ = QXContactStatusIconView::iconForStatusCodeForSize(code, QSizeF(20, 20));
    setNeedsDisplay();
}

void QXContactStatusAvatarView::drawRect(const QRectF&)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    painter->save();
    // Four quarter arcs of radius 6 round the square from (2, 2) to (42, 42).
    QPainterPath clip;
    clip.addRoundedRect(QRectF(2, 2, 40, 40), 6, 6);
    painter->setClipPath(clip);
    if (!avatar_.isNull())
        avatar_.drawInRect(QRectF(2, 2, 40, 40));
    // The icon starts at (1, 1), just outside the clip square, so the clip must be lifted first or
    // the icon would lose its top and left edges.
    painter->setClipping(false);
    if (!statusIcon_.isNull())
        statusIcon_.drawInRect(QRectF(1, 1, 20, 20));
    painter->restore();
}
