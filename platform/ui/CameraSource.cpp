/*
 * Keeps one process-wide camera, which setShared() replaces and shared() hands out with shared
 * ownership, and encodes pictures as JPEG bytes, empty on failure.
 */
#include "platform/ui/CameraSource.h"

#include <QBuffer>

#include <algorithm>

namespace ui {

namespace {

std::shared_ptr<CameraSource>& sharedCamera()
{
    // Built on first use, so static initialisers elsewhere can already call setShared().
    static std::shared_ptr<CameraSource> camera;
    return camera;
}

} // namespace

void CameraSource::setShared(std::shared_ptr<CameraSource> source)
{
    sharedCamera() = std::move(source);
}

std::shared_ptr<CameraSource> CameraSource::shared()
{
    return sharedCamera();
}

QByteArray imageJPEGRepresentation(const Image& image, qreal compressionQuality)
{
    if (image.isNull())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: what is transparent becomes white rather than undefined black.
    QImage opaque(image.qImage().size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        // The block ends the painter before save() reads the image.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image.qImage());
    }
    // 0.85 becomes 85; 1.7 is clamped to 100.
    if (!opaque.save(&buffer, "JPG", qRound(std::clamp<qreal>(compressionQuality, 0, 1) * 100)))
        return {};
    return data;
}

} // namespace ui
