/*
 * Builds colour values and hands them to the painter. Each factory ends in a QColor plus a
 * colour-space model, and that model, not the QColor, decides how components(), brush() and
 * equality read the value. The set methods turn it into a brush for the current graphics context,
 * and do nothing when there is none.
 */
#include "platform/ui/Color.h"

#include "platform/ui/GraphicsContext.h"

#include <QPainter>
#include <QPen>

namespace ui {

// An invalid QColor becomes "no colour" instead of an RGB value.
Color::Color(const QColor& color) : color_(color), model_(color.isValid() ? ColorSpaceModel::RGB : ColorSpaceModel::Unknown)
{
}

Color Color::colorWithWhiteAlpha(qreal white, qreal alpha)
{
    Color c(QColor::fromRgbF(float(qBound(0.0, white, 1.0)), float(qBound(0.0, white, 1.0)),
                             float(qBound(0.0, white, 1.0)), float(qBound(0.0, alpha, 1.0))));
    // The constructor has just marked the value as RGB; without this line components() would
    // return four numbers instead of white and alpha.
    c.model_ = ColorSpaceModel::Monochrome;
    return c;
}

Color Color::colorWithRedGreenBlueAlpha(qreal red, qreal green, qreal blue, qreal alpha)
{
    return Color(QColor::fromRgbF(float(qBound(0.0, red, 1.0)), float(qBound(0.0, green, 1.0)),
                                  float(qBound(0.0, blue, 1.0)), float(qBound(0.0, alpha, 1.0))));
}

Color Color::colorWithHueSaturationBrightnessAlpha(qreal hue, qreal saturation, qreal brightness, qreal alpha)
{
    const QColor hsv = QColor::fromHsvF(float(qBound(0.0, hue, 1.0)), float(qBound(0.0, saturation, 1.0)),
                                        float(qBound(0.0, brightness, 1.0)), float(qBound(0.0, alpha, 1.0)));
    // QColor's equality also compares how a colour is specified, so an unconverted HSV red would
    // differ from redColor().
    return Color(hsv.toRgb());
}

Color Color::colorWithPatternImage(const Image& image)
{
    Color c;
    c.pattern_ = image;
    // Black is opaque, so alpha() gives 1 for a pattern.
    c.color_ = QColor(Qt::black);
    c.model_ = image ? ColorSpaceModel::Pattern : ColorSpaceModel::Unknown;
    return c;
}

Color Color::rgb255(int red, int green, int blue, qreal alpha)
{
    // 51 becomes 0.2; 300 becomes about 1.18, which the called factory clamps to 1.
    return colorWithRedGreenBlueAlpha(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

Color Color::blackColor() { return colorWithWhiteAlpha(0, 1); }
Color Color::darkGrayColor() { return colorWithWhiteAlpha(1.0 / 3.0, 1); }
Color Color::lightGrayColor() { return colorWithWhiteAlpha(2.0 / 3.0, 1); }
Color Color::whiteColor() { return colorWithWhiteAlpha(1, 1); }
Color Color::grayColor() { return colorWithWhiteAlpha(0.5, 1); }
Color Color::redColor() { return colorWithRedGreenBlueAlpha(1, 0, 0, 1); }
Color Color::greenColor() { return colorWithRedGreenBlueAlpha(0, 1, 0, 1); }
Color Color::blueColor() { return colorWithRedGreenBlueAlpha(0, 0, 1, 1); }
Color Color::cyanColor() { return colorWithRedGreenBlueAlpha(0, 1, 1, 1); }
Color Color::yellowColor() { return colorWithRedGreenBlueAlpha(1, 1, 0, 1); }
Color Color::magentaColor() { return colorWithRedGreenBlueAlpha(1, 0, 1, 1); }
Color Color::orangeColor() { return colorWithRedGreenBlueAlpha(1, 0.5, 0, 1); }
Color Color::purpleColor() { return colorWithRedGreenBlueAlpha(0.5, 0, 0.5, 1); }
Color Color::brownColor() { return colorWithRedGreenBlueAlpha(0.6, 0.4, 0.2, 1); }
// Valid but fully transparent, so unlike a default-made Color it gives a solid brush, not NoBrush.
Color Color::clearColor() { return colorWithWhiteAlpha(0, 0); }
Color Color::lightTextColor() { return colorWithWhiteAlpha(1, 0.6); }
Color Color::darkTextColor() { return colorWithWhiteAlpha(0, 1); }
Color Color::groupTableViewBackgroundColor() { return rgb255(197, 204, 212); }
Color Color::viewFlipsideBackgroundColor() { return rgb255(31, 33, 36); }

Color Color::colorWithAlphaComponent(qreal alpha) const
{
    // Copying keeps the model, so a grey stays a grey with two components.
    Color c = *this;
    c.color_.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return c;
}

QList<qreal> Color::components() const
{
    switch (model_) {
    case ColorSpaceModel::Monochrome:
        // Red, green and blue are equal in a grey, so red serves as the white level.
        return {color_.redF(), color_.alphaF()};
    case ColorSpaceModel::RGB:
        return {color_.redF(), color_.greenF(), color_.blueF(), color_.alphaF()};
    case ColorSpaceModel::Pattern:
        return {color_.alphaF()};
    default:
        return {};
    }
}

qreal Color::alpha() const
{
    // An invalid QColor still reports an alpha of 1, so without the check "no colour" would pass
    // for opaque.
    return isValid() ? color_.alphaF() : 0.0;
}

QBrush Color::brush() const
{
    if (!isValid())
        return QBrush(Qt::NoBrush);
    if (model_ == ColorSpaceModel::Pattern) {
        QBrush b(pattern_.qImage());
        // Shrinks the tile from pixels to points: at scale 2, a 40-pixel image repeats every 20
        // points.
        b.setTransform(QTransform::fromScale(1.0 / pattern_.scale(), 1.0 / pattern_.scale()));
        return b;
    }
    return QBrush(color_);
}

void Color::set() const
{
    setFill();
    setStroke();
}

void Color::setFill() const
{
    if (QPainter* p = graphicsGetCurrentContext())
        p->setBrush(brush());
}

void Color::setStroke() const
{
    if (QPainter* p = graphicsGetCurrentContext()) {
        // Starting from the current pen keeps its width and style; only the brush changes.
        QPen pen = p->pen();
        pen.setBrush(brush());
        p->setPen(pen);
    }
}

bool Color::operator==(const Color& other) const
{
    // Equal looks are not enough: blackColor() is monochrome and differs from Color(Qt::black),
    // which is RGB.
    if (model_ != other.model_)
        return false;
    if (model_ == ColorSpaceModel::Pattern)
        return pattern_ == other.pattern_;
    // Two "no colour" values are equal whatever their QColor holds.
    return !isValid() || color_ == other.color_;
}

} // namespace ui
