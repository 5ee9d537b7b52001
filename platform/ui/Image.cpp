/*
 * Loads, caches and draws pictures. Images share a constant Data block, so giving one caps or a
 * name copies the block and leaves other holders untouched. File and byte input goes through
 * decodeBitmap, and named pictures are looked up folder by folder and cached under a mutex.
 * Drawing ends in paint, whole or in nine slices, except for pattern fills, which use a brush.
 * Failed loading gives a null Image, whose accessors return defaults.
 */
#include "platform/ui/Image.h"

#include "platform/foundation/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageDataCheck.h"
#include "platform/ui/Screen.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <mutex>

namespace ui {

// The bitmap is measured in pixels, the caps in points, and scale is pixels per point. caps is
// what paint uses; leftCap and topCap only answer the accessors.
struct Image::Data {
    QImage bitmap;
    qreal scale = 1.0;
    Orientation orientation = Orientation::Up;
    EdgeInsets caps;
    qreal leftCap = 0;
    qreal topCap = 0;
    QString name; // set by imageNamed only
};

namespace {

QStringList& imageSearchPaths()
{
    // Built on the first call. The folder beside the program is included only if the application
    // object exists by then, as applicationDirPath needs it.
    static QStringList paths = [] {
        QStringList list{QStringLiteral(":/images")};
        if (QCoreApplication::instance())
            list << QCoreApplication::applicationDirPath() + QStringLiteral("/resources/images");
        return list;
    }();
    return paths;
}

QHash<QString, Image>& imageCache()
{
    static QHash<QString, Image> cache;
    return cache;
}

// Named images are also asked for on worker threads (emoticon pictures are cut there).
std::mutex& imageCacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

// "name@2x.ext" beside "name.ext".
QString doubleResolutionPath(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    const QString file = suffix.isEmpty() ? base + QStringLiteral("@2x") : base + QStringLiteral("@2x.") + suffix;
    const QString dir = info.path();
    return dir.isEmpty() || dir == QStringLiteral(".") ? file : dir + QLatin1Char('/') + file;
}

// Null, with the reason logged, for bytes refused before decoding (see ImageDataCheck.h).
QImage decodeBitmap(const QByteArray& data)
{
    if (const QString refusal = imageDataRefusal(data); !refusal.isEmpty()) {
        qCWarning(lcQXUI) << "picture not decoded:" << refusal;
        return {};
    }
    // A PNG (every picture of the application's own) goes straight to Qt's own decoder: asked
    // to find the format, the reader loads every image plugin to ask each whether the bytes
    // are its format, at the first screen's first picture.
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    if (data.startsWith(pngSignature)) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        // Naming the format is not enough, since detection is on by default.
        reader.setAutoDetectImageFormat(false);
        return reader.read();
    }
    // Other formats are detected from the bytes. A failure leaves the bitmap null, which the Image
    // constructor turns into a null Image.
    QImage bitmap;
    bitmap.loadFromData(data);
    return bitmap;
}

// Files in the image folders and the caches hold pictures that came from elsewhere too.
Image loadFile(const QString& path, qreal scale)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Image();
    return Image(decodeBitmap(file.readAll()), scale);
}

} // namespace

Image::Image(const QImage& bitmap, qreal scale, Orientation orientation)
{
    if (bitmap.isNull())
        return;
    auto data = std::make_shared<Data>();
    // Pixels are kept in one format, converted only when they differ.
    data->bitmap = bitmap.format() == QImage::Format_ARGB32_Premultiplied
                       ? bitmap
                       : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A scale of 0 or less becomes 1, so size() can divide by it.
    data->scale = scale > 0 ? scale : 1.0;
    data->orientation = orientation;
    d_ = std::move(data);
}

Image Image::imageNamed(const QString& name)
{
    if (name.isEmpty())
        return Image();
    {
        // The lock is not held during the disk search. Two threads may therefore load the same
        // name, and the later insert replaces the earlier one.
        std::lock_guard lock(imageCacheMutex());
        const auto cached = imageCache().constFind(name);
        if (cached != imageCache().constEnd())
            return *cached;
    }
    const QString file = QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".png") : name;
    const bool wantsDouble = Screen::mainScreen().scale() >= 2.0;
    Image found;
    // Folder order outranks resolution: a plain picture in the first folder wins over an "@2x" one
    // in the second. A file that exists but does not decode lets the search go on.
    for (const QString& folder : imageSearchPaths()) {
        const QString path = folder + QLatin1Char('/') + file;
        if (wantsDouble) {
            const QString twice = doubleResolutionPath(path);
            if (QFileInfo::exists(twice)) {
                found = loadFile(twice, 2.0);
                if (found)
                    break;
            }
        }
        if (QFileInfo::exists(path)) {
            found = loadFile(path, 1.0);
            if (found)
                break;
        }
    }
    if (found) {
        // The loaded Data is constant, so the name goes into a copy; the pixels stay shared, as
        // QImage copies on write.
        auto named = std::make_shared<Data>(*found.d_);
        named->name = name;
        found = Image(std::shared_ptr<const Data>(std::move(named)));
        std::lock_guard lock(imageCacheMutex());
        // Keyed by the name as asked for, so "icon" and "icon.png" take two entries. Failures are
        // not stored and search the folders again next time.
        imageCache().insert(name, found);
    }
    return found;
}

Image Image::imageWithContentsOfFile(const QString& path)
{
    if (Screen::mainScreen().scale() == 2.0) {
        const QString twice = doubleResolutionPath(path);
        if (QFileInfo::exists(twice)) {
            Image image = loadFile(twice, 2.0);
            if (image)
                return image;
        }
    }
    // A path that names the "@2x" file itself is read at scale 2, so 200 pixels measure 100
    // points.
    return loadFile(path, QFileInfo(path).completeBaseName().endsWith(QStringLiteral("@2x")) ? 2.0 : 1.0);
}

Image Image::imageWithData(const QByteArray& data)
{
    return imageWithDataScale(data, 1.0);
}

Image Image::imageWithDataScale(const QByteArray& data, qreal scale)
{
    return Image(decodeBitmap(data), scale);
}

Image Image::imageWithCGImageScaleOrientation(const QImage& bitmap, qreal scale, Orientation orientation)
{
    return Image(bitmap, scale, orientation);
}

void Image::setSearchPaths(const QStringList& folders)
{
    imageSearchPaths() = folders;
    // Otherwise pictures found in the former folders would still be returned.
    clearCache();
}

void Image::addSearchPath(const QString& folder)
{
    // The new folder comes last and misses are not cached, so cached entries remain valid without
    // clearing.
    if (!imageSearchPaths().contains(folder))
        imageSearchPaths().append(folder);
}

QStringList Image::searchPaths()
{
    return imageSearchPaths();
}

void Image::clearCache()
{
    std::lock_guard lock(imageCacheMutex());
    imageCache().clear();
}

QSizeF Image::size() const
{
    if (!d_)
        return QSizeF(0, 0);
    return QSizeF(d_->bitmap.width() / d_->scale, d_->bitmap.height() / d_->scale);
}

qreal Image::scale() const
{
    return d_ ? d_->scale : 1.0;
}

Image::Orientation Image::imageOrientation() const
{
    return d_ ? d_->orientation : Orientation::Up;
}

const QImage& Image::qImage() const
{
    // A null image needs an object that outlives the call, because a reference is returned.
    static const QImage none;
    return d_ ? d_->bitmap : none;
}

QString Image::name() const
{
    return d_ ? d_->name : QString();
}

qreal Image::leftCapWidth() const
{
    return d_ ? d_->leftCap : 0;
}

qreal Image::topCapHeight() const
{
    return d_ ? d_->topCap : 0;
}

EdgeInsets Image::capInsets() const
{
    return d_ ? d_->caps : EdgeInsets{};
}

// Leaves a one-point strip to stretch between the caps. A cap of 10 on a width of 21 gives left 10
// and right 21 - 10 - 1 = 10; a cap of 30 is cut to 21 with right 0. A cap of 0 or less sets no
// caps on that axis, which then stretches whole.
Image Image::stretchableImageWithLeftCapWidthTopCapHeight(qreal leftCapWidth, qreal topCapHeight) const
{
    if (!d_)
        return Image();
    const QSizeF s = size();
    EdgeInsets caps;
    if (leftCapWidth > 0) {
        caps.left = std::min(leftCapWidth, s.width());
        caps.right = std::max<qreal>(0, s.width() - caps.left - 1);
    }
    if (topCapHeight > 0) {
        caps.top = std::min(topCapHeight, s.height());
        caps.bottom = std::max<qreal>(0, s.height() - caps.top - 1);
    }
    auto data = std::make_shared<Data>(*d_);
    data->caps = caps;
    // Keeps the requested value, not the one cut to the picture's size.
    data->leftCap = leftCapWidth > 0 ? leftCapWidth : 0;
    data->topCap = topCapHeight > 0 ? topCapHeight : 0;
    return Image(std::shared_ptr<const Data>(std::move(data)));
}

Image Image::resizableImageWithCapInsets(const EdgeInsets& insets) const
{
    if (!d_)
        return Image();
    auto data = std::make_shared<Data>(*d_);
    // Taken as given, without fitting them to the picture; paint skips slices that come out empty.
    data->caps = insets;
    data->leftCap = insets.left;
    data->topCap = insets.top;
    return Image(std::shared_ptr<const Data>(std::move(data)));
}

void Image::paint(QPainter& painter, const QRectF& rect) const
{
    if (!d_ || rect.isEmpty())
        return;
    const QImage& bitmap = d_->bitmap;
    const EdgeInsets& caps = d_->caps;
    const bool capped = caps.left > 0 || caps.right > 0 || caps.top > 0 || caps.bottom > 0;
    if (!capped) {
        painter.drawImage(rect, bitmap, QRectF(0, 0, bitmap.width(), bitmap.height()));
        return;
    }
    // Nine slices: corners keep their size, edges stretch along one axis, the middle along both.
    const qreal s = d_->scale;
    // Source cuts are in pixels, target cuts in points. Caps of 10 at scale 2 on a bitmap 42
    // pixels wide cut it at 0, 20, 22 and 42.
    const qreal sx[4] = {0, caps.left * s, bitmap.width() - caps.right * s, qreal(bitmap.width())};
    const qreal sy[4] = {0, caps.top * s, bitmap.height() - caps.bottom * s, qreal(bitmap.height())};
    qreal left = caps.left, right = caps.right, top = caps.top, bottom = caps.bottom;
    // Caps that do not fit shrink in proportion: 10 and 10 in a width of 15 give a factor of 0.75,
    // so 7.5 each and no middle.
    if (left + right > rect.width() && left + right > 0) {
        const qreal f = rect.width() / (left + right);
        left *= f;
        right *= f;
    }
    if (top + bottom > rect.height() && top + bottom > 0) {
        const qreal f = rect.height() / (top + bottom);
        top *= f;
        bottom *= f;
    }
    const qreal tx[4] = {rect.left(), rect.left() + left, rect.right() - right, rect.right()};
    const qreal ty[4] = {rect.top(), rect.top() + top, rect.bottom() - bottom, rect.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF source(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            const QRectF target(tx[col], ty[row], tx[col + 1] - tx[col], ty[row + 1] - ty[row]);
            // A cap of 0 makes an empty slice, and caps that overlap in the bitmap make a negative
            // one.
            if (source.width() <= 0 || source.height() <= 0 || target.width() <= 0 || target.height() <= 0)
                continue;
            painter.drawImage(target, bitmap, source);
        }
    }
}

void Image::drawAtPoint(const QPointF& point) const
{
    drawInRect(QRectF(point, size()));
}

void Image::drawAtPointBlendModeAlpha(const QPointF& point, QPainter::CompositionMode mode, qreal alpha) const
{
    drawInRectBlendModeAlpha(QRectF(point, size()), mode, alpha);
}

void Image::drawInRect(const QRectF& rect) const
{
    if (QPainter* painter = graphicsGetCurrentContext())
        paint(*painter, rect);
}

void Image::drawInRectBlendModeAlpha(const QRectF& rect, QPainter::CompositionMode mode, qreal alpha) const
{
    QPainter* painter = graphicsGetCurrentContext();
    if (!painter)
        return;
    // Saved and restored so the mode and opacity do not leak into the caller's later drawing.
    painter->save();
    painter->setCompositionMode(mode);
    // Multiplies what is already set: an opacity of 0.5 with alpha 0.5 draws at 0.25.
    painter->setOpacity(painter->opacity() * alpha);
    paint(*painter, rect);
    painter->restore();
}

void Image::drawAsPatternInRect(const QRectF& rect) const
{
    QPainter* painter = graphicsGetCurrentContext();
    if (!painter || !d_)
        return;
    painter->save();
    QBrush brush(d_->bitmap);
    // A brush tiles one bitmap pixel per unit, so a 40-pixel tile at scale 2 is shrunk to 20
    // points. Tiles are aligned to the painter's brush origin, not to `rect`, and caps play no
    // part.
    QTransform t = QTransform::fromScale(1.0 / d_->scale, 1.0 / d_->scale);
    brush.setTransform(t);
    painter->fillRect(rect, brush);
    painter->restore();
}

} // namespace ui
