#pragma once

#include "platform/ui/Color.h"

#include <QString>

// The components of a colour, for the drawing code that hands colours to gradients and
// shadows. The component operations are meant for colours that canProvideRGBAComponents.

// The model of the colour's colour space, numbered as the graphics library numbers it (-1 for
// no colour).
int colorSpaceModel(const ui::Color& color);
// "kCGColorSpaceModelRGB" and the like; "Not a valid color space" for an unknown number.
QString colorSpaceString(const ui::Color& color);
QString colorSpaceStringForModel(int model);
// Monochrome and RGB colours only.
bool canProvideRGBAComponents(const ui::Color& color);

// The first component; the second (green) and third (blue) fall back to the first for a
// monochrome colour; alpha is the last component.
qreal red(const ui::Color& color);
qreal green(const ui::Color& color);
qreal blue(const ui::Color& color);
qreal alpha(const ui::Color& color);
// Fills red, green, blue and alpha; a monochrome colour (white w, alpha a) gives (w, w, w, a).
void rgbaTo(const ui::Color& color, qreal rgba[4]);
