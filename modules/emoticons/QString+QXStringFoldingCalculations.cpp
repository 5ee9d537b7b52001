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

QString stringClippedToWidthWithMeasure(QStringView text, qreal width, const QXTextMeasure& measure,
                                        qreal* clippedWidth)
{
    qreal lastFitting = 0;
    const auto fits = [&](qsizetype length) {
        const qreal measured = measure.widthOf(text.left(length).toString());
        if (measured > width)
            return false;
        lastFitting = measured;
        return true;
    };
    const auto result = [&](qsizetype length) {
        const qsizetype whole = wholeCharacters(text, length);
        const QString prefix = text.left(whole).toString();
        if (clippedWidth)
            *clippedWidth = whole == length ? lastFitting : measure.widthOf(prefix);
        return prefix;
    };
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
        return result(text.size());
    if (!fitted) {
        if (clippedWidth)
            *clippedWidth = 0;
        return QString();
    }
    const qreal shortestFitting = lastFitting;
    for (qsizetype candidate = tooWide - 1; candidate > length; --candidate) {
        if (fits(candidate))
            return result(candidate);
    }
    lastFitting = shortestFitting;
    return result(length);
}

QString stringClippedToWidthWithFont(const QString& text, qreal width, const ui::Font& font)
{
    return stringClippedToWidthWithMeasure(text, width, QXTextMeasure(font));
}
