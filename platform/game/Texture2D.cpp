/*
 * Holds a pixmap and gives its size in points; the constructor turns a scale not above zero into
 * 1, so contentSize can divide by it.
 */
#include "platform/game/Texture2D.h"

namespace game {

Texture2D::Texture2D(QPixmap pixmap, qreal scale, QString key)
    : pixmap_(std::move(pixmap)), scale_(scale > 0 ? scale : 1), key_(std::move(key))
{
}

QSizeF Texture2D::contentSize() const
{
    return QSizeF(pixmap_.width() / scale_, pixmap_.height() / scale_);
}

} // namespace game
