/*
 * Averages the gray values of the pixels in an area.
 */
#include "tests/support/PictureLightness.h"

namespace qxtest {

double meanGray(const QImage& picture, const QRect& area)
{
    // In a picture 10 wide, an area from x 8 to 11 counts columns 8 and 9 only.
    const QRect pixels = area.isNull() ? picture.rect() : area.intersected(picture.rect());
    if (pixels.isEmpty())
        return 0;
    qint64 sum = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            sum += qGray(picture.pixel(x, y));
    return double(sum) / (qint64(pixels.width()) * pixels.height());
}

} // namespace qxtest
