/*
 * Measures a line's advance and rounds it up to whole points: 12.1 becomes 13, empty text 0.
 */
#include "modules/emoticons/QXTextMeasure.h"

#include <cmath>

QXTextMeasure::QXTextMeasure(const ui::Font& font)
    : font_(font), metrics_(font.qFont()), lineHeight_(font.lineHeight())
{
}

qreal QXTextMeasure::widthOf(const QString& text) const
{
    return text.isEmpty() ? 0 : std::ceil(metrics_.horizontalAdvance(text));
}
