#pragma once

#include "platform/ui/Image.h"

#include <QRectF>

#include <memory>

class QXContactGift;

// The avatar block of a contact row: the picture clipped to corners of radius 4 when rounded,
// the 20-point status icon and the gift badge. On the contact list the status icon stands at
// the row's left (x 10; y 6 beside a description, else 14 beside a picture, else 10).
void QXContactRowDrawAvatar(const ui::Image& picture, bool roundedCorners, const ui::Image& statusIcon,
                            const std::shared_ptr<QXContactGift>& gift, const QRectF& rect, bool onContactsList,
                            bool isDescription);
