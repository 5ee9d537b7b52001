#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <QRectF>

#include <memory>

class QXContactGift;

// A user's avatar with its status icon and gift badge. The drawing routine is what the contact
// list's rows paint their avatar block with; the view draws with it too.
class QXAvatarImage : public ui::View {
public:
    // The side of the square the rounded corners clip to, whatever the rectangle.
    static constexpr qreal kClipSide = 40;
    static constexpr qreal kCornerRadius = 4;
    static constexpr qreal kIconSide = 20;
    static constexpr qreal kGiftSide = 15;

    // Draws into the current graphics context. The status icon stands at fixed points of the
    // context, not of the rectangle: on the contact list at x 10 (y 6 beside a description, 14
    // beside a picture, else 10), elsewhere at (13, 10). The picture is drawn only on the list.
    static void drawAvatarForImage(const ui::Image& image, bool roundedCorners, const ui::Image& statusIcon,
                                   const std::shared_ptr<QXContactGift>& gift, const QRectF& rect, bool onContactsList,
                                   bool isDescription);

    QXAvatarImage(const QRectF& frame, bool roundedCorners);

    const ui::Image& avatar() const { return avatar_; }
    void setAvatar(const ui::Image& avatar);
    const std::shared_ptr<QXContactGift>& gift() const { return gift_; }
    void setGift(std::shared_ptr<QXContactGift> gift);
    // The 20-point icon of the code.
    void setStatusCode(qint32 code);
    const ui::Image& statusIcon() const { return statusIcon_; }
    void setStatusIcon(const ui::Image& icon) { statusIcon_ = icon; }
    qint64 uin() const { return uin_; }
    void setUin(qint64 uin) { uin_ = uin; }
    bool isShowingRoundCorners() const { return isShowingRoundCorners_; }

    void drawRect(const QRectF& rect) override;

private:
    ui::Image avatar_;
    ui::Image statusIcon_;
    std::shared_ptr<QXContactGift> gift_;
    qint64 uin_ = 0;
    bool isShowingStatus_ = true;
    bool isShowingGift_ = true;
    bool isShowingRoundCorners_ = false;
};
