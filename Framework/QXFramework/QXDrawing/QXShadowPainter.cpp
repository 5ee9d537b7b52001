/*
 * Paints a blurred copy of a path and then the path itself on top. The shadow is rendered into an
 * off-screen image in device pixels, blurred there by repeated box averages, and drawn back with
 * the painter's transform switched off. Its strength follows the shadow colour's alpha and, for
 * solid brushes, the brush's alpha.
 */
#include "Framework/QXFramework/QXDrawing/QXShadowPainter.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One horizontal and one vertical box pass over premultiplied ARGB, three times: close to a
// Gaussian of the same reach.
void shadowBoxBlur(QImage& image, int radius)
{
    if (radius <= 0)
        return;
    const int w = image.width();
    const int h = image.height();
    // Holds the row or column as it was before the pass, since the results overwrite pixels the
    // window still has to read.
    std::vector<quint32> line(size_t(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(o))[i]
                                  : reinterpret_cast<QRgb*>(image.scanLine(i))[o];
            };
            for (int i = 0; i < inner; ++i)
                line[size_t(i)] = at(i);
            int sums[4] = {0, 0, 0, 0};
            const int window = 2 * radius + 1;
            auto add = [&](int i, int sign) {
                // Pixels outside the image count as transparent: they add nothing, yet the divisor
                // stays the full window.
                if (i < 0 || i >= inner)
                    return;
                const QRgb p = line[size_t(i)];
                sums[0] += sign * qAlpha(p);
                sums[1] += sign * qRed(p);
                sums[2] += sign * qGreen(p);
                sums[3] += sign * qBlue(p);
            };
            // Sums the window around pixel 0; from there it slides, so the cost per pixel does not
            // depend on the radius.
            for (int i = -radius; i <= radius; ++i)
                add(i, 1);
            for (int i = 0; i < inner; ++i) {
                at(i) = qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
                // With radius 2, moving from pixel 0 to 1 drops index -2 and adds index 3, keeping
                // five positions.
                add(i - radius, -1);
                add(i + radius + 1, 1);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

} // namespace

void qxFillPathWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& brush, const QColor& shadowColor,
                          const QSizeF& offset, qreal blur)
{
    // A shadow is cast by what is painted: a clear fill casts none, a see-through one a
    // fainter one.
    QColor cast = shadowColor;
    if (brush.style() == Qt::NoBrush)
        cast.setAlpha(0);
    else if (brush.style() == Qt::SolidPattern)
        cast.setAlphaF(cast.alphaF() * brush.color().alphaF());
    // Gradient and texture brushes reach this point with the shadow colour's own alpha; a solid
    // brush at 0.5 turns a shadow of 0.5 into 0.25.
    if (cast.alpha() > 0) {
        const QTransform world = painter.worldTransform();
        // Converts points to device pixels: a uniform scale of 2 has determinant 4 and gives 2.
        // The lower bound keeps the scale above zero for a collapsed transform.
        const qreal scale = std::max<qreal>(1e-3, std::sqrt(std::abs(world.determinant())));
        const QPainterPath shadowPath = path.translated(offset.width(), offset.height());
        const int reach = int(std::ceil(blur * scale / 2));
        const QRectF device = world.map(shadowPath).boundingRect().adjusted(-reach - 1, -reach - 1, reach + 1, reach + 1);
        const QRect pixels = device.toAlignedRect();
        // A side of 4096 pixels or more skips the shadow, which bounds the image's memory; the
        // fill is still painted.
        if (pixels.width() > 0 && pixels.height() > 0 && pixels.width() < 4096 && pixels.height() < 4096) {
            QImage shadow(pixels.size(), QImage::Format_ARGB32_Premultiplied);
            shadow.fill(Qt::transparent);
            {
                // The inner scope ends this painter before the blur touches the image's pixels.
                QPainter p(&shadow);
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(-pixels.topLeft());
                // Combining applies the world transform first and then the shift that brings the
                // shadow's top left corner to the image's origin.
                p.setTransform(world, true);
                p.fillPath(shadowPath, cast);
            }
            // A reach of 6 gives radius 3 for each pass; a reach of 0 gives 0, leaving the copy
            // sharp.
            shadowBoxBlur(shadow, reach / 3 + (reach > 0 ? 1 : 0));
            painter.save();
            // The image is already in device pixels, so the world transform must not apply twice.
            painter.resetTransform();
            painter.drawImage(pixels.topLeft(), shadow);
            painter.restore();
        }
    }
    painter.fillPath(path, brush);
}
