/*
 * Draws one centred line of grey text: either the used and total space of the disc, or a note that
 * the folder is empty. The setters store a value and ask for a redraw; drawRect then picks the
 * text by mode and lays it out over the whole bounds, whatever part it was asked to redraw.
 */
#include "modules/edisc/QXEdiscUsedSpaceView.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/Color.h"
#include "platform/ui/StringDrawing.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

ui::Color textGrey()
{
    return ui::Color::colorWithWhiteAlpha(0.4, 1.0);
}

// The top-left corner of a line of `size` centred in `rect`, on whole points.
QPointF centredOrigin(const QRectF& rect, const QSizeF& size)
{
    // Only the size of `rect` counts, so the point suits a rect whose origin is zero. A 200 by 17
    // line in 320 by 100 lands at x 60 and y 42, since 41.5 rounds away from zero.
    return QPointF(std::round(rect.width() / 2 - size.width() / 2), std::round(rect.height() / 2 - size.height() / 2));
}

} // namespace

QXEdiscUsedSpaceView::QXEdiscUsedSpaceView(const QRectF& frame)
    : ui::View(frame)
    , normalFont_(ui::Font::systemFontOfSize(14))
    , boldFont_(ui::Font::boldSystemFontOfSize(14))
{
}

void QXEdiscUsedSpaceView::setUsedSpaceString(const QString& text)
{
    usedSpaceString_ = text;
    setNeedsDisplay();
}

void QXEdiscUsedSpaceView::setTotalSpaceString(const QString& text)
{
    totalSpaceString_ = text;
    setNeedsDisplay();
}

void QXEdiscUsedSpaceView::setMode(int mode)
{
    mode_ = mode;
    setNeedsDisplay();
}

void QXEdiscUsedSpaceView::drawRect(const QRectF& rect)
{
    ui::View::drawRect(rect);
    if (mode_ == QuotaMode)
        drawQuotaRect(bounds());
    else if (mode_ == EmptyFolderMode)
        drawEmptyFolderRect(bounds());
}

void QXEdiscUsedSpaceView::drawQuotaRect(const QRectF& rect)
{
    // Until both strings are set there is no sentence to show, so the line stays blank.
    if (usedSpaceString_.isEmpty() || totalSpaceString_.isEmpty())
        return;
    const QList<std::pair<QString, ui::Font>> pieces{
        {fnd::localizedString(QStringLiteral("Używasz")) + QLatin1Char(' '), normalFont_},
        {usedSpaceString_, boldFont_},
        {QStringLiteral(" %1 ").arg(fnd::localizedString(QStringLiteral("z"))), normalFont_},
        {totalSpaceString_, boldFont_},
        {QStringLiteral(" %1.").arg(fnd::localizedString(QStringLiteral("dostępnych"))), normalFont_},
    };
    // The sentence mixes two fonts, so its pieces are measured first and centred as one line.
    qreal width = 0;
    for (const auto& [text, font] : pieces)
        width += ui::sizeWithFont(text, font).width();
    const qreal height = std::max(normalFont_.lineHeight(), boldFont_.lineHeight());
    QPointF at = centredOrigin(rect, QSizeF(width, height));
    textGrey().set();
    // Each piece moves the pen by its own drawn width, so the list order is the reading order.
    for (const auto& [text, font] : pieces)
        at.rx() += ui::drawAtPointWithFont(text, at, font).width();
}

void QXEdiscUsedSpaceView::drawEmptyFolderRect(const QRectF& rect)
{
    const QString text = fnd::localizedString(QStringLiteral("Ten folder jest pusty."));
    const QSizeF size = ui::sizeWithFont(text, normalFont_);
    textGrey().set();
    ui::drawAtPointWithFont(text, centredOrigin(rect, QSizeF(size.width(), normalFont_.lineHeight())), normalFont_);
}
