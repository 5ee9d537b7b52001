#include "modules/emoticons/QString+QXStringFoldingCalculations.h"

#include "modules/emoticons/QXTextMeasure.h"

#include <cmath>

namespace {

// The length to cut at no later than `length` that keeps surrogate pairs whole.
qsizetype wholeCharacters(QStringView text, qsizetype length)
{
    if (length > 0 && length < text.size() && text[length - 1].isHighSurrogate() && text[length].isLowSurrogate())
        return length - 1;
    return length;
}

} // namespace

QString stringClippedToWidthWithMeasure(QStringView text, qreal width, const QXTextMeasure& measure)
{
    const auto fits = [&](qsizetype length) { return measure.widthOf(text.left(length).toString()) <= width; };
    qsizetype length = text.size();
    qsizetype tooWide = -1;
    bool fitted = false;
    while (length > 0) {
        if (fits(length)) {
            fitted = true;
            break;
        }
        tooWide = length;
        if (length == 1)
            break;
        length = qsizetype(std::ceil(length * 0.5));
    }
    if (tooWide < 0)
        return text.toString();
    if (!fitted)
        return QString();
    for (qsizetype candidate = tooWide - 1; candidate > length; --candidate) {
        if (fits(candidate))
            return text.left(wholeCharacters(text, candidate)).toString();
    }
    return text.left(wholeCharacters(text, length)).toString();
}

QString stringClippedToWidthWithFont(const QString& text, qreal width, const ui::Font& font)
{
    return stringClippedToWidthWithMeasure(text, width, QXTextMeasure(font));
}
