/*
 * Paints a row's picture, gift badge and status icon into the current graphics context, in that
 * order, so that later ones cover earlier ones. Without a context it draws nothing.
 */
#include "modules/contacts/list/QXContactRowDrawing.h"

#include "modules/status/QXContactGift.h"

#include "platform/ui/GraphicsContext.h"

#include <QPainter>
#include <QPainterPath>

void QXContactRowDrawAvatar(const ui::Image& picture, bool roundedCorners, const ui::Image& statusIcon,
                            const std::shared_ptr<QXContactGift>& gift, const QRectF& rect, bool onContactsList,
                            bool isDescription)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    const bool hasPicture = !picture.isNull();
    if (hasPicture) {
        // Saving the painter keeps the rounded clip to the picture alone; the badge reaches past
        // that edge and would be cut.
        painter->save();
        if (roundedCorners) {
            QPainterPath clip;
            clip.addRoundedRect(rect, 4, 4);
            painter->setClipPath(clip, Qt::IntersectClip);
        }
        picture.drawInRect(rect);
        painter->restore();
    }
    if (gift && !gift->image().isNull()) {
        // The badge sits over the picture's lower right corner.
        const ui::Image badge(gift->image());
        // Each side is capped on its own, so a 30 x 16 badge is drawn at 20 x 16. It ends 4 points
        // beyond the right and bottom edges.
        const QSizeF size = badge.size().boundedTo(QSizeF(20, 20));
        badge.drawInRect(QRectF(rect.right() - size.width() + 4, rect.bottom() - size.height() + 4, size.width(), size.height()));
    }
    if (statusIcon.isNull())
        return;
    QRectF iconRect(rect.x(), rect.y(), 20, 20);
    if (onContactsList) {
        // A gift counts like a picture here, even one whose image is null.
        const qreal y = isDescription ? 6 : (hasPicture || gift ? 14 : 10);
        iconRect = QRectF(10, y, 20, 20);
    }
    statusIcon.drawInRect(iconRect);
}
