#pragma once

#include <QPixmap>
#include <QSizeF>
#include <QString>

#include <memory>

namespace game {

// A decoded image that sprites draw from, with its scale: an image of the "-hd" set has two
// pixels a point, so it shows at the same point size as its plain sibling.
class Texture2D {
public:
    Texture2D(QPixmap pixmap, qreal scale, QString key);

    const QPixmap& pixmap() const { return pixmap_; }
    qreal scale() const { return scale_; }
    QSizeF contentSize() const; // in points
    QString key() const { return key_; }

private:
    QPixmap pixmap_;
    qreal scale_;
    QString key_;
};

} // namespace game
