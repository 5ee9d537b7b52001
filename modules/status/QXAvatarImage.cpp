/*
 * Paints a contact's avatar with a status icon and a gift badge on top, in that order. The view's
 * setters store what to paint and ask for a redraw; drawRect later hands the stored state to the
 * shared drawing routine, which other callers can use with the contact-list layout.
 */
#include "modules/status/QXAvatarImage.h"

#include "modules/status/QXContactGift.h"

#include "accounts/QXStatusCodes.h"
#include "platform/ui/GraphicsContext.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The 40-point square at the rectangle's origin with corners of the radius, traced corner by
// corner clockwise from the left edge's top.
QPainterPath roundedClip(qreal x, qreal y)
{
    const qreal r = QXAvatarImage::kCornerRadius;
    const qreal far = QXAvatarImage::kClipSide - r;
    // Starts where the first arc begins. Negative sweeps run clockwise, and arcTo adds the
    // straight edge from one arc's end to the next one's start.
    QPainterPath path(QPointF(x, y + r));
    path.arcTo(QRectF(x, y, 2 * r, 2 * r), 180, -90);
    path.arcTo(QRectF(x + far - r, y, 2 * r, 2 * r), 90, -90);
    path.arcTo(QRectF(x + far - r, y + far - r, 2 * r, 2 * r), 0, -90);
    path.arcTo(QRectF(x, y + far - r, 2 * r, 2 * r), 270, -90);
    path.closeSubpath();
    return path;
}

} // namespace

void QXAvatarImage::drawAvatarForImage(const ui::Image& image, bool roundedCorners, const ui::Image& statusIcon,
                                       const std::shared_ptr<QXContactGift>& gift, const QRectF& rect, bool onContactsList,
                                       bool isDescription)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    const bool hasImage = !image.isNull();
    if (roundedCorners) {
        painter->save();
        painter->setClipPath(roundedClip(rect.x(), rect.y()), Qt::IntersectClip);
    }
    if (hasImage && onContactsList)
        image.drawInRect(rect);
    // Undone before the icon and badge, so the rounded clip cuts the avatar only; it must pair
    // with the save above.
    if (roundedCorners)
        painter->restore();
    if (!statusIcon.isNull()) {
        QPointF at(13, 10);
        // On the list a description puts the icon at y 6, whether or not there is an avatar;
        // without one, y is 14 beside an avatar and 10 otherwise.
        if (onContactsList)
            at = QPointF(10, isDescription ? 6 : (hasImage ? 14 : 10));
        statusIcon.drawInRect(QRectF(at, QSizeF(kIconSide, kIconSide)));
    }
    if (gift) {
        QRectF badge = gift->rectInBounds(rect);
        if (onContactsList)
            badge.moveTopLeft(badge.topLeft() + (hasImage ? QPointF(-23, 7) : QPointF(8, -6)));
        // Only the position from rectInBounds is kept; the size is always replaced.
        badge.setSize(QSizeF(kGiftSide, kGiftSide));
        const ui::Image picture = gift->image();
        if (!picture.isNull())
            picture.drawInRect(badge);
    }
}

QXAvatarImage::QXAvatarImage(const QRectF& frame, bool roundedCorners)
    : ui::View(frame), isShowingRoundCorners_(roundedCorners)
{
}

void QXAvatarImage::setAvatar(const ui::Image& avatar)
{
    avatar_ = avatar;
    setNeedsDisplay();
}

void QXAvatarImage::setGift(std::shared_ptr<QXContactGift> gift)
{
    gift_ = std::move(gift);
    setNeedsDisplay();
}

void QXAvatarImage::setStatusCode(qint32 code)
{
    statusIcon_ = ui::Image::imageNamed(QXStatusIconName(code, kIconSide, kIconSide));
    setNeedsDisplay();
}

void QXAvatarImage::drawRect(const QRectF& rect)
{
    drawAvatarForImage(avatar_, isShowingRoundCorners_, statusIcon_, gift_, rect, false, false);
}
