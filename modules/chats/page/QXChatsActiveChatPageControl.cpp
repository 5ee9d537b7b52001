/*
 * Keeps a colour and a radius for each page in two parallel lists and paints them as a centred row
 * of dots. Index k means the same page in both lists, so every change has to touch both, and each
 * then asks for a redraw. drawRect takes its positions from dotCenters, which also decides whether
 * anything is drawn.
 */
#include "modules/chats/page/QXChatsActiveChatPageControl.h"

#include "platform/ui/GraphicsContext.h"

#include <QPainter>

QXChatsActiveChatPageControl::QXChatsActiveChatPageControl(const QRectF& frame) : ui::Control(frame)
{
    // Room for eight pages up front, not a limit; the lists grow beyond it.
    pagesWithColors_.reserve(8);
    pagesWithSizes_.reserve(8);
    setOpaque(false);
    setBackgroundColor(ui::Color::clearColor());
    // The dot positions depend on the bounds, so a resize has to redraw the dots rather than
    // stretch them.
    setContentMode(ui::ContentMode::Redraw);
}

void QXChatsActiveChatPageControl::appendPageWithColorSize(const ui::Color& color, qreal size)
{
    insertPageWithColorSize(pagesWithColors_.size(), color, size);
}

void QXChatsActiveChatPageControl::insertPageWithColorSize(qsizetype page, const ui::Color& color, qreal size)
{
    // An index out of range is moved to the nearest end here, so -3 inserts at the front, whereas
    // changing or removing such a page does nothing.
    page = std::clamp<qsizetype>(page, 0, pagesWithColors_.size());
    pagesWithColors_.insert(page, color);
    pagesWithSizes_.insert(page, size);
    setNeedsDisplay();
}

void QXChatsActiveChatPageControl::setColorSizeForPage(const ui::Color& color, qreal size, qsizetype page)
{
    if (page < 0 || page >= pagesWithColors_.size())
        return;
    pagesWithColors_[page] = color;
    pagesWithSizes_[page] = size;
    setNeedsDisplay();
}

void QXChatsActiveChatPageControl::removePage(qsizetype page)
{
    if (page < 0 || page >= pagesWithColors_.size())
        return;
    pagesWithColors_.removeAt(page);
    pagesWithSizes_.removeAt(page);
    setNeedsDisplay();
}

void QXChatsActiveChatPageControl::removeAllPages()
{
    pagesWithColors_.clear();
    pagesWithSizes_.clear();
    setNeedsDisplay();
}

QList<QPointF> QXChatsActiveChatPageControl::dotCenters() const
{
    const qsizetype pages = pagesWithColors_.size();
    if (pages == 0 || (pages == 1 && hidesForSinglePage_))
        return {};
    const QRectF area = bounds();
    // The gaps, one fewer than the pages, are centred: three pages in a width of 320 start at (320
    // - 32) / 2 = 144, then 160 and 176.
    const qreal first = (area.width() - kDotSpacing * qreal(pages - 1)) / 2;
    QList<QPointF> centers;
    for (qsizetype k = 0; k < pages; ++k)
        centers << QPointF(first + kDotSpacing * qreal(k), area.height() / 2);
    return centers;
}

void QXChatsActiveChatPageControl::drawRect(const QRectF&)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    const QList<QPointF> centers = dotCenters();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::black, 0));
    // Runs over the centres, not the pages, so a hidden single page draws nothing.
    for (qsizetype k = 0; k < centers.size(); ++k) {
        // The stored size is a radius: 3 gives a dot 6 across.
        const qreal radius = pagesWithSizes_.at(k);
        painter->setBrush(pagesWithColors_.at(k).brush());
        painter->drawEllipse(centers.at(k), radius, radius);
    }
    painter->restore();
}
