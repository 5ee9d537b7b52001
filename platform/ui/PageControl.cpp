/*
 * Keeps a page count, a current page and a separately drawn page, and paints them as dots. A tap
 * moves the current page by one and reports it; with deferral on, the bright dot stays behind
 * until updateCurrentPageDisplay copies the current page over. Setting the count or the page in
 * code moves both together.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

#include <QPointer>

namespace ui {

namespace {
constexpr qreal kDot = 7;
constexpr qreal kDotGap = 9;
} // namespace

PageControl::PageControl(const QRectF& frame) : Control(frame)
{
    setOpaque(false);
}

void PageControl::setNumberOfPages(qsizetype pages)
{
    pages_ = std::max<qsizetype>(0, pages);
    // Shrinking the count pulls the index back to the last page: 4 with 3 pages left becomes 2.
    // The inner max keeps the upper bound at 0 when there are no pages.
    current_ = std::clamp<qsizetype>(current_, 0, std::max<qsizetype>(0, pages_ - 1));
    displayed_ = current_;
    updateVisibility();
    setNeedsDisplay();
}

void PageControl::setCurrentPage(qsizetype page)
{
    current_ = std::clamp<qsizetype>(page, 0, std::max<qsizetype>(0, pages_ - 1));
    displayed_ = current_;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    hidesForSinglePage_ = hides;
    updateVisibility();
}

void PageControl::updateVisibility()
{
    setHidden(hidesForSinglePage_ && pages_ <= 1);
}

void PageControl::updateCurrentPageDisplay()
{
    displayed_ = current_;
    setNeedsDisplay();
}

QSizeF PageControl::sizeForNumberOfPages(qsizetype pages) const
{
    // The last dot has no gap after it, so 3 pages need 3 * 16 - 9 = 39 points.
    return QSizeF(pages > 0 ? pages * (kDot + kDotGap) - kDotGap : 0, 36);
}

QSizeF PageControl::sizeThatFits(const QSizeF&) const
{
    return sizeForNumberOfPages(pages_);
}

void PageControl::endTrackingWithTouchWithEvent(Touch* touch, Event* event)
{
    Control::endTrackingWithTouchWithEvent(touch, event);
    if (pages_ <= 1)
        return;
    const QPointF point = touch->locationInView(this);
    if (!bounds().contains(point))
        return;
    const qsizetype page = point.x() < bounds().center().x() ? current_ - 1 : current_ + 1;
    if (page < 0 || page >= pages_)
        return;
    // The new page is stored before the event goes out, so a handler reading currentPage gets it
    // even when the dots are deferred.
    current_ = page;
    if (!defers_)
        displayed_ = page;
    setNeedsDisplay();
    sendActionsForControlEventsWithEvent(ControlEvent::ValueChanged, event);
}

void PageControl::drawRect(const QRectF&)
{
    QPainter* p = graphicsGetCurrentContext();
    if (!p || pages_ == 0)
        return;
    const QSizeF size = sizeForNumberOfPages(pages_);
    const QRectF b = bounds();
    qreal x = b.x() + (b.width() - size.width()) / 2;
    const qreal y = b.y() + (b.height() - kDot) / 2;
    p->save();
    p->setPen(Qt::NoPen);
    for (qsizetype i = 0; i < pages_; ++i) {
        p->setBrush(QColor(255, 255, 255, i == displayed_ ? 255 : 77));
        p->drawEllipse(QRectF(x, y, kDot, kDot));
        x += kDot + kDotGap;
    }
    p->restore();
}

} // namespace ui
