/*
 * Names a colour's colour space and reads its red, green, blue and alpha parts from the raw
 * component list. The colour readers share one helper that treats grey colours apart, and rgbaTo
 * gathers their results. Ask canProvideRGBAComponents first: for other models the readers return
 * whatever component stands at that place.
 */
#include "Framework/QXFramework/QXCategories/UIColor+QXRGBAComponents.h"

#include <QList>

// The enumerator's number is the key that colorSpaceStringForModel switches on, so the two must
// stay in step.
int colorSpaceModel(const ui::Color& color)
{
    return static_cast<int>(color.colorSpaceModel());
}

QString colorSpaceStringForModel(int model)
{
    switch (model) {
    case -1:
        return QStringLiteral("kCGColorSpaceModelUnknown");
    case 0:
        return QStringLiteral("kCGColorSpaceModelMonochrome");
    case 1:
        return QStringLiteral("kCGColorSpaceModelRGB");
    case 2:
        return QStringLiteral("kCGColorSpaceModelCMYK");
    case 3:
        return QStringLiteral("kCGColorSpaceModelLab");
    case 4:
        return QStringLiteral("kCGColorSpaceModelDeviceN");
    case 5:
        return QStringLiteral("kCGColorSpaceModelIndexed");
    case 6:
        return QStringLiteral("kCGColorSpaceModelPattern");
    default:
        return QStringLiteral("Not a valid color space");
    }
}

QString colorSpaceString(const ui::Color& color)
{
    return colorSpaceStringForModel(colorSpaceModel(color));
}

bool canProvideRGBAComponents(const ui::Color& color)
{
    const ui::Color::ColorSpaceModel model = color.colorSpaceModel();
    return model == ui::Color::ColorSpaceModel::Monochrome || model == ui::Color::ColorSpaceModel::RGB;
}

namespace {

qreal rgbaComponent(const ui::Color& color, qsizetype index)
{
    const QList<qreal> components = color.components();
    if (components.isEmpty())
        return 0;
    // A grey colour has one brightness before its alpha, used for all three parts: components 0.5
    // and 1 give red, green and blue 0.5. Going by index would return the alpha as green.
    if (color.colorSpaceModel() == ui::Color::ColorSpaceModel::Monochrome)
        return components.first();
    return index < components.size() ? components[index] : 0;
}

} // namespace

qreal red(const ui::Color& color)
{
    return rgbaComponent(color, 0);
}

qreal green(const ui::Color& color)
{
    return rgbaComponent(color, 1);
}

qreal blue(const ui::Color& color)
{
    return rgbaComponent(color, 2);
}

qreal alpha(const ui::Color& color)
{
    // Alpha is read as the last component, which suits both the grey and the RGB layout; no
    // components give 0.
    const QList<qreal> components = color.components();
    return components.isEmpty() ? 0 : components.last();
}

// The array arrives as a plain pointer, so the compiler does not check its size: the caller must
// provide room for four values.
void rgbaTo(const ui::Color& color, qreal rgba[4])
{
    rgba[0] = red(color);
    rgba[1] = green(color);
    rgba[2] = blue(color);
    rgba[3] = alpha(color);
}
