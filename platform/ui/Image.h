#pragma once

#include "platform/ui/Geometry.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <memory>

namespace ui {

// A bitmap with its scale (pixels per point) and, for stretchable images, the caps that keep
// their size when the image is drawn larger. Images are shared values compared by identity:
// two handles are equal when they hold the very same image, as the phone compares them.
class Image {
public:
    enum class Orientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

    Image() = default; // no image
    explicit Image(const QImage& bitmap, qreal scale = 1.0, Orientation orientation = Orientation::Up);

    // Loads "name" (".png" assumed when it has no extension) from the image folders, preferring
    // the "@2x" file on a screen of scale 2; cached by name.
    static Image imageNamed(const QString& name);
    // The file itself, or its "@2x" sibling on a screen of scale 2 when that exists.
    static Image imageWithContentsOfFile(const QString& path);
    static Image imageWithData(const QByteArray& data);
    static Image imageWithDataScale(const QByteArray& data, qreal scale);
    static Image imageWithCGImageScaleOrientation(const QImage& bitmap, qreal scale, Orientation orientation);

    // Folders searched by imageNamed, first match wins. By default: the resource folder
    // ":/images" and "<application dir>/resources/images".
    static void setSearchPaths(const QStringList& folders);
    static void addSearchPath(const QString& folder);
    static QStringList searchPaths();
    // Drops the name cache (a memory warning does this).
    static void clearCache();

    bool isNull() const { return !d_; }
    explicit operator bool() const { return !isNull(); }

    // Size in points (pixels divided by the scale).
    QSizeF size() const;
    qreal scale() const;
    Orientation imageOrientation() const;
    const QImage& qImage() const; // the bitmap in pixels (the CGImage)
    // The name imageNamed found it by (kept by stretchable copies); empty for other images.
    QString name() const;

    // Caps of a stretchable image: the 1-point column right of the left cap and the 1-point
    // row below the top cap stretch; a cap of 0 stretches the whole image along that axis.
    qreal leftCapWidth() const;
    qreal topCapHeight() const;
    EdgeInsets capInsets() const;
    Image stretchableImageWithLeftCapWidthTopCapHeight(qreal leftCapWidth, qreal topCapHeight) const;
    Image resizableImageWithCapInsets(const EdgeInsets& insets) const;

    // Drawing into the current graphics context.
    void drawAtPoint(const QPointF& point) const;
    void drawAtPointBlendModeAlpha(const QPointF& point, QPainter::CompositionMode mode, qreal alpha) const;
    void drawInRect(const QRectF& rect) const;
    void drawInRectBlendModeAlpha(const QRectF& rect, QPainter::CompositionMode mode, qreal alpha) const;
    void drawAsPatternInRect(const QRectF& rect) const;

    // The same into a given painter (views and the renderer use this).
    void paint(QPainter& painter, const QRectF& rect) const;

    bool operator==(const Image& other) const { return d_ == other.d_; }
    bool operator!=(const Image& other) const { return d_ != other.d_; }

private:
    struct Data;
    explicit Image(std::shared_ptr<const Data> data) : d_(std::move(data)) {}
    std::shared_ptr<const Data> d_;
};

} // namespace ui
