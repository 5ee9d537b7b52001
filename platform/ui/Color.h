#pragma once

#include "platform/ui/Image.h"

#include <QBrush>
#include <QColor>
#include <QList>

namespace ui {

// A colour as the views take it: a grey level or red-green-blue, with alpha, or a pattern made
// of an image. A default-made Color is "no colour" (views then draw no background).
class Color {
public:
    // Colour-space models, numbered as the phone's graphics library numbers them.
    enum class ColorSpaceModel { Unknown = -1, Monochrome = 0, RGB = 1, CMYK = 2, Lab = 3, DeviceN = 4, Indexed = 5, Pattern = 6 };

    Color() = default;
    Color(const QColor& color); // NOLINT: an RGB colour, implicitly from Qt's
    Color(Qt::GlobalColor color) : Color(QColor(color)) {}

    static Color colorWithWhiteAlpha(qreal white, qreal alpha);
    static Color colorWithRedGreenBlueAlpha(qreal red, qreal green, qreal blue, qreal alpha);
    static Color colorWithHueSaturationBrightnessAlpha(qreal hue, qreal saturation, qreal brightness, qreal alpha);
    static Color colorWithPatternImage(const Image& image);
    // 0..255 channel values, the form the screens' designs give.
    static Color rgb255(int red, int green, int blue, qreal alpha = 1.0);

    static Color blackColor();
    static Color darkGrayColor();
    static Color lightGrayColor();
    static Color whiteColor();
    static Color grayColor();
    static Color redColor();
    static Color greenColor();
    static Color blueColor();
    static Color cyanColor();
    static Color yellowColor();
    static Color magentaColor();
    static Color orangeColor();
    static Color purpleColor();
    static Color brownColor();
    static Color clearColor();
    static Color lightTextColor();
    static Color darkTextColor();
    static Color groupTableViewBackgroundColor();
    static Color viewFlipsideBackgroundColor();

    Color colorWithAlphaComponent(qreal alpha) const;

    bool isValid() const { return model_ != ColorSpaceModel::Unknown; }
    explicit operator bool() const { return isValid(); }

    ColorSpaceModel colorSpaceModel() const { return model_; }
    // The components in the colour's own space: (white, alpha) or (red, green, blue, alpha).
    QList<qreal> components() const;
    qreal alpha() const;
    const QColor& qColor() const { return color_; }
    const Image& patternImage() const { return pattern_; }
    QBrush brush() const;

    // Make this the fill and stroke (set), the fill, or the stroke colour of the current context.
    void set() const;
    void setFill() const;
    void setStroke() const;

    bool operator==(const Color& other) const;
    bool operator!=(const Color& other) const { return !(*this == other); }

private:
    QColor color_;
    Image pattern_;
    ColorSpaceModel model_ = ColorSpaceModel::Unknown;
};

} // namespace ui

Q_DECLARE_METATYPE(ui::Color)
