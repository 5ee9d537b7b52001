/*
 * Loads images from files and derives new ones by redrawing or by rewriting pixels. The scaling
 * operation draws into a temporary graphics context, while the grey and multiplying ones run
 * through a QXUIImageBuffer: fill it from the image, replace its bitmap, turn it back into an
 * image. The bitmap functions do the per-pixel work on a premultiplied RGBA copy, which fixes the
 * byte order they index.
 */
#include "Framework/QXFramework/QXCategories/UIImage+Extras.h"

#include "platform/ui/Device.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVersionNumber>

#include <algorithm>
#include <cstdint>

namespace {

// A file that cannot be opened gives the same empty bytes as an empty file.
QByteArray extrasReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A channel times a factor as the pixel operations store it: computed as a float, 255 when
// above, else its whole part (products are truncated; a negative factor gives 0).
std::uint8_t extrasScaledChannel(std::uint8_t channel, float factor)
{
    // For example 200 × 1.5 = 300 is stored as 255, and 101 × 0.5 = 50.5 as 50.
    const float product = float(channel) * factor;
    if (product > 255.0f)
        return 255;
    // Written as a negated test so that a NaN product also ends here; converting NaN to an integer
    // is undefined.
    if (!(product > 0.0f))
        return 0;
    return static_cast<std::uint8_t>(product);
}

// A bitmap already in this format comes back sharing its pixels with the argument. The callers'
// non-const scanLine() detaches it before the first write, which keeps the source unchanged.
QImage extrasPremultipliedRGBA(const QImage& bitmap)
{
    return bitmap.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

} // namespace

ui::Image imageResolutionIndependentWithContentsOfFile(const QString& path)
{
    const QVersionNumber system = QVersionNumber::fromString(ui::Device::currentDevice().systemVersion());
    if (system.majorVersion() >= 4 && ui::Screen::mainScreen().scale() == 2.0) {
        const QFileInfo info(path);
        const QString doublePath = info.dir().filePath(
            QStringLiteral("%1@2x.%2").arg(info.completeBaseName(), info.suffix()));
        if (QFileInfo::exists(doublePath)) {
            const QByteArray data = extrasReadFile(doublePath);
            ui::Image image = ui::Image::imageWithDataScale(data, 2.0);
            // A variant that exists but yields no image falls through to the plain file.
            if (!image.isNull())
                return image;
        }
    }
    return ui::Image::imageWithData(extrasReadFile(path));
}

ui::Image initWithContentsOfResolutionIndependentFile(const QString& path)
{
    return imageResolutionIndependentWithContentsOfFile(path);
}

ui::Image imageByScalingProportionallyToSize(const ui::Image& image, const QSizeF& size)
{
    if (image.isNull())
        return {};
    const QSizeF own = image.size();
    QRectF target(QPointF(0, 0), size);
    // Equal sizes need no fitting, and an empty image would divide by zero; both keep the full
    // target rectangle.
    if (own != size && own.width() > 0 && own.height() > 0) {
        const qreal fw = size.width() / own.width();
        const qreal fh = size.height() / own.height();
        // The smaller factor makes both sides fit. A 200 × 100 image into 100 × 100 has factors
        // 0.5 and 1, is drawn 100 × 50 and starts at y = 25.
        const qreal f = std::min(fw, fh);
        const QSizeF drawn(own.width() * f, own.height() * f);
        QPointF origin(0, 0);
        if (fw < fh)
            origin.setY((size.height() - drawn.height()) / 2);
        else if (fw > fh)
            origin.setX((size.width() - drawn.width()) / 2);
        target = QRectF(origin, drawn);
    }
    // Not opaque, so uncovered bands stay transparent. The result must be fetched before the
    // context is ended.
    ui::graphicsBeginImageContextWithOptions(size, false, 1.0);
    image.drawInRect(target);
    ui::Image result = ui::graphicsGetImageFromCurrentImageContext();
    ui::graphicsEndImageContext();
    return result;
}

bool QXUIImageBufferInit(QXUIImageBuffer* buffer, const ui::Image& image)
{
    if (!buffer)
        return false;
    *buffer = QXUIImageBuffer();
    // The buffer has been reset by now, so a failure leaves no pixels from an earlier use.
    if (image.isNull() || image.qImage().isNull())
        return false;
    buffer->data = extrasPremultipliedRGBA(image.qImage());
    buffer->width = float(buffer->data.width());
    buffer->height = float(buffer->data.height());
    buffer->scale = image.scale() > 0 ? float(image.scale()) : 1.0f;
    return !buffer->data.isNull();
}

ui::Image QXUIImageBufferGetImage(const QXUIImageBuffer& buffer)
{
    if (buffer.data.isNull())
        return {};
    // The deep copy keeps the image's pixels separate from the buffer's.
    return ui::Image(buffer.data.copy(), buffer.scale == 1.0f ? 1.0 : qreal(buffer.scale), ui::Image::Orientation::Up);
}

QImage qxImageInGrayscale(const QImage& bitmap)
{
    QImage pixels = extrasPremultipliedRGBA(bitmap);
    for (int y = 0; y < pixels.height(); ++y) {
        std::uint8_t* p = pixels.scanLine(y);
        for (int x = 0; x < pixels.width(); ++x, p += 4) {
            // The weights add up to 1, so grey never exceeds the largest channel and stays valid
            // premultiplied data. (100, 200, 50) gives 30 + 118 + 5.5 = 153.5, stored as 153.
            const double luma = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
            // Rounding to float first absorbs the tiny error of the double sum; a value a hair
            // below 255 would otherwise truncate to 254.
            const float y32 = float(luma);
            const std::uint8_t grey = y32 > 255.0f ? 255 : static_cast<std::uint8_t>(y32);
            p[0] = p[1] = p[2] = grey;
        }
    }
    return pixels;
}

QImage qxImageByMultiplyingWithRedGreenBlue(const QImage& bitmap, float red, float green, float blue)
{
    QImage pixels = extrasPremultipliedRGBA(bitmap);
    for (int y = 0; y < pixels.height(); ++y) {
        std::uint8_t* p = pixels.scanLine(y);
        for (int x = 0; x < pixels.width(); ++x, p += 4) {
            // The fourth byte, alpha, is left as it is.
            p[0] = extrasScaledChannel(p[0], red);
            p[1] = extrasScaledChannel(p[1], green);
            p[2] = extrasScaledChannel(p[2], blue);
        }
    }
    return pixels;
}

ui::Image imageInGrayscale(const ui::Image& image)
{
    QXUIImageBuffer buffer;
    // A null image, or one without a bitmap, gives a null image back.
    if (!QXUIImageBufferInit(&buffer, image))
        return {};
    buffer.data = qxImageInGrayscale(buffer.data);
    return QXUIImageBufferGetImage(buffer);
}

ui::Image imageByMultiplyingWithRedGreenBlue(const ui::Image& image, float red, float green, float blue)
{
    QXUIImageBuffer buffer;
    if (!QXUIImageBufferInit(&buffer, image))
        return {};
    buffer.data = qxImageByMultiplyingWithRedGreenBlue(buffer.data, red, green, blue);
    return QXUIImageBufferGetImage(buffer);
}

ui::Image imageByMultiblyingWithRGB(const ui::Image& image, float factor)
{
    return imageByMultiplyingWithRedGreenBlue(image, factor, factor, factor);
}
