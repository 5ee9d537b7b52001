#pragma once

#include "platform/ui/Image.h"

#include <QImage>
#include <QSizeF>
#include <QString>

// Loading an image file with its double-resolution variant, and the pixel operations on
// images: scaling to fit, grey, and multiplying the colour channels. Each operation makes a new
// image and leaves its argument alone; none keeps state between calls, so they run on any
// thread.

// On a system of version 4 or later with a screen of scale 2: "name@2x.ext" beside the file,
// when it exists, read with scale 2. Otherwise the file itself; a null image when it cannot be
// read.
ui::Image imageResolutionIndependentWithContentsOfFile(const QString& path);
ui::Image initWithContentsOfResolutionIndependentFile(const QString& path);

// The image drawn as large as fits into `size` (points) keeping its proportions, centred
// along the axis it does not fill; the result has exactly that size (scale 1) with transparent
// bands where the picture does not reach.
ui::Image imageByScalingProportionallyToSize(const ui::Image& image, const QSizeF& size);
// Every pixel's red, green and blue replaced by 0.3 R + 0.59 G + 0.11 B; alpha kept.
ui::Image imageInGrayscale(const ui::Image& image);
// Red, green and blue each multiplied by `factor`, truncated, at most 255; alpha kept.
ui::Image imageByMultiblyingWithRGB(const ui::Image& image, float factor);
ui::Image imageByMultiplyingWithRedGreenBlue(const ui::Image& image, float red, float green, float blue);

// The pixel buffer the pixel operations work in: the source bitmap as 4 bytes a pixel (red,
// green, blue, alpha; alpha premultiplied), rows of width × 4 bytes.
struct QXUIImageBuffer {
    float scale = 1;  // the source image's scale
    float width = 0;  // pixels
    float height = 0; // pixels
    QImage data;      // Format_RGBA8888_Premultiplied
};

// Fills the buffer from the image's bitmap. False for a null image (the buffer stays empty).
bool QXUIImageBufferInit(QXUIImageBuffer* buffer, const ui::Image& image);
// An image of the buffer's pixels with the buffer's scale (upright).
ui::Image QXUIImageBufferGetImage(const QXUIImageBuffer& buffer);

// The same pixel operations on a bare bitmap (any format in, premultiplied RGBA out).
QImage qxImageInGrayscale(const QImage& bitmap);
QImage qxImageByMultiplyingWithRedGreenBlue(const QImage& bitmap, float red, float green, float blue);
