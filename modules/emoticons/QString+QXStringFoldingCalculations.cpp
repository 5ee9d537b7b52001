#include "modules/emoticons/QString+QXStringFoldingCalculations.h"

#include "modules/emoticons/QXTextMeasure.h"

#include <algorithm>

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
                                        qreal* clippedWidth, qsizetype lengthHint)
{
    const qsizetype size = text.size();
    // Invariant: the prefix of `fitting` units fits (0 always does), that of `tooWide` does not
    // (size + 1 stands for "past the end": no bound known yet).
    qsizetype fitting = 0;
    qreal fittingWidth = 0;
    qsizetype tooWide = size + 1;
    qreal tooWideWidth = 0;
    bool bisect = false;
    qsizetype probe = std::clamp<qsizetype>(lengthHint > 0 ? lengthHint : 16, 1, std::max<qsizetype>(size, 1));
    while (tooWide - fitting > 1) {
        const qsizetype span = tooWide - fitting;
        const qreal measured = measure.widthOf(text.left(probe).toString());
        if (measured > width) {
            tooWide = probe;
            tooWideWidth = measured;
        } else {
            fitting = probe;
            fittingWidth = measured;
        }
        if (tooWide - fitting <= 1)
            break;
        // An interpolation that did not halve the bracket is followed by a bisection.
        bisect = tooWide <= size && !bisect && 2 * (tooWide - fitting) > span;
        qsizetype next;
        if (tooWide > size) {
            // Still growing: the average width so far guesses the answer, but a prefix at most
            // doubles, so the work stays proportional to the answer's length.
            const qsizetype most = std::min(size, 2 * fitting);
            // Compared as a double first: a huge width must not overflow the conversion.
            const qreal guess = fittingWidth > 0 ? qreal(fitting) * (width / fittingWidth) : qreal(most);
            next = guess >= qreal(most) ? most : std::max(fitting + 1, qsizetype(guess));
        } else if (bisect || tooWideWidth <= fittingWidth) {
            next = fitting + (tooWide - fitting) / 2;
        } else {
            const qreal share = (width - fittingWidth) / (tooWideWidth - fittingWidth);
            next = std::clamp(fitting + qsizetype(share * qreal(tooWide - fitting)), fitting + 1, tooWide - 1);
        }
        probe = next;
    }
    if (size == 0 || fitting == 0) {
        if (clippedWidth)
            *clippedWidth = 0;
        return QString();
    }
    const qsizetype whole = wholeCharacters(text, fitting);
    const QString prefix = text.left(whole).toString();
    if (clippedWidth)
        *clippedWidth = whole == fitting ? fittingWidth : measure.widthOf(prefix);
    return prefix;
}

QString stringClippedToWidthWithFont(const QString& text, qreal width, const ui::Font& font)
{
    return stringClippedToWidthWithMeasure(text, width, QXTextMeasure(font));
}
