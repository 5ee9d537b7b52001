#pragma once

#include <QImage>
#include <QRect>

namespace qxtest {

// How light `area` of the picture is drawn on average, 0 black to 255 white (0 for an area
// outside the picture); a whole picture when no area is given.
double meanGray(const QImage& picture, const QRect& area = QRect());

} // namespace qxtest
