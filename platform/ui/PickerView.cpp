/*
 * Shows columns of rows and turns touches into row selections. The data source supplies the
 * counts, cached in wheels_ by the reload methods; the delegate supplies titles and widths, asked
 * for whenever they are needed. One touch at a time is followed: its start fixes the wheel, its
 * end works out the new row, stores it and tells the delegate. Both partners are held weakly and
 * locked per use, so a vanished data source gives no wheels at the next full reload, and a
 * vanished delegate gives empty titles and equal widths.
 */
#include "platform/ui/PickerView.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/Touch.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr qreal kPickerMargin = 9;
constexpr qreal kPickerTapSlop = 6;
} // namespace

PickerView::PickerView(const QRectF& frame) : View(frame)
{
    setBackgroundColor(Color::rgb255(40, 42, 50));
}

PickerView::~PickerView() = default;

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    reloadAllComponents();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate)
{
    delegate_ = std::move(delegate);
    // Counts come from the data source, so a new delegate needs a redraw but no reload.
    setNeedsDisplay();
}

void PickerView::setShowsSelectionIndicator(bool shows)
{
    showsSelectionIndicator_ = shows;
    setNeedsDisplay();
}

qsizetype PickerView::numberOfComponents() const
{
    return qsizetype(wheels_.size());
}

qsizetype PickerView::numberOfRowsInComponent(qsizetype component) const
{
    return component >= 0 && component < numberOfComponents() ? wheels_[size_t(component)].rows : 0;
}

void PickerView::reloadWheel(qsizetype component)
{
    auto source = dataSource_.lock();
    Wheel& wheel = wheels_[size_t(component)];
    wheel.rows = source ? std::max<qsizetype>(0, source->pickerViewNumberOfRowsInComponent(this, component)) : 0;
    // A wheel with rows keeps a valid selection: a new one goes from -1 to row 0, and a selection
    // of 7 in a wheel cut to 5 rows becomes 4. Without rows it is -1.
    if (wheel.rows == 0)
        wheel.selected = -1;
    else
        wheel.selected = std::clamp<qsizetype>(wheel.selected, 0, wheel.rows - 1);
}

void PickerView::reloadAllComponents()
{
    auto source = dataSource_.lock();
    const qsizetype count = source ? std::max<qsizetype>(0, source->numberOfComponentsInPickerView(this)) : 0;
    // Wheels that remain after the resize keep their selected row, which reloadWheel then fits to
    // the new row count.
    wheels_.resize(size_t(count));
    for (qsizetype c = 0; c < count; ++c)
        reloadWheel(c);
    setNeedsDisplay();
}

void PickerView::reloadComponent(qsizetype component)
{
    if (component < 0 || component >= numberOfComponents())
        return;
    reloadWheel(component);
    setNeedsDisplay();
}

void PickerView::selectRowInComponentAnimated(qsizetype row, qsizetype component, bool)
{
    if (component < 0 || component >= numberOfComponents())
        return;
    Wheel& wheel = wheels_[size_t(component)];
    if (wheel.rows == 0)
        return;
    wheel.selected = std::clamp<qsizetype>(row, 0, wheel.rows - 1);
    setNeedsDisplay();
}

qsizetype PickerView::selectedRowInComponent(qsizetype component) const
{
    return component >= 0 && component < numberOfComponents() ? wheels_[size_t(component)].selected : -1;
}

QString PickerView::titleForRowForComponent(qsizetype row, qsizetype component) const
{
    auto delegate = delegate_.lock();
    return delegate ? delegate->pickerViewTitleForRowForComponent(const_cast<PickerView*>(this), row, component)
                    : QString();
}

QRectF PickerView::rectForComponent(qsizetype component) const
{
    const qsizetype count = numberOfComponents();
    if (component < 0 || component >= count)
        return {};
    const QRectF b = bounds();
    const qreal available = b.width() - 2 * kPickerMargin;
    // Here -1 means no fixed width. Without a delegate the entries stay at -1, so each wheel takes
    // the share.
    std::vector<qreal> widths(size_t(count), -1);
    qreal fixed = 0;
    qsizetype flexible = 0;
    if (auto delegate = delegate_.lock()) {
        for (qsizetype c = 0; c < count; ++c) {
            widths[size_t(c)] = delegate->pickerViewWidthForComponent(const_cast<PickerView*>(this), c);
            if (widths[size_t(c)] >= 0)
                fixed += widths[size_t(c)];
            else
                ++flexible;
        }
    } else {
        flexible = count;
    }
    // With a width of 320, 302 points are left between the margins; if one of two wheels asks for
    // 100, the other gets 202. Fixed widths beyond the space leave the flexible wheels 0, not a
    // negative width.
    const qreal share = flexible ? std::max<qreal>(0, available - fixed) / qreal(flexible) : 0;
    qreal x = b.x() + kPickerMargin;
    for (qsizetype c = 0; c < component; ++c)
        x += widths[size_t(c)] >= 0 ? widths[size_t(c)] : share;
    const qreal w = widths[size_t(component)] >= 0 ? widths[size_t(component)] : share;
    return QRectF(x, b.y(), w, b.height());
}

QRectF PickerView::selectionBandRect() const
{
    const QRectF b = bounds();
    // At the default height of 216 the band runs from y 86 to 130.
    return QRectF(b.x(), b.center().y() - kRowHeight / 2, b.width(), kRowHeight);
}

qsizetype PickerView::componentAtPoint(const QPointF& point) const
{
    for (qsizetype c = 0; c < numberOfComponents(); ++c)
        if (rectForComponent(c).contains(point))
            return c;
    return -1;
}

void PickerView::touchesBeganWithEvent(const TouchSet& touches, Event*)
{
    // Later fingers are ignored until the followed touch ends or is cancelled.
    if (touch_ || touches.empty())
        return;
    touch_ = touches.front();
    dragStart_ = touch_->locationInView(this);
    // A touch outside the wheels gives -1, and its end then changes nothing.
    dragComponent_ = componentAtPoint(dragStart_);
    dragOffset_ = 0;
}

void PickerView::touchesMovedWithEvent(const TouchSet& touches, Event*)
{
    if (!touch_ || std::find(touches.begin(), touches.end(), touch_) == touches.end())
        return;
    dragOffset_ = touch_->locationInView(this).y() - dragStart_.y();
}

void PickerView::touchesEndedWithEvent(const TouchSet& touches, Event*)
{
    if (!touch_ || std::find(touches.begin(), touches.end(), touch_) == touches.end())
        return;
    const QPointF end = touch_->locationInView(this);
    // The drag state is cleared before the early returns and the delegate call, so the next touch
    // starts afresh whichever way this one ends.
    touch_ = nullptr;
    const qsizetype component = dragComponent_;
    dragComponent_ = -1;
    dragOffset_ = 0;
    if (component < 0 || wheels_[size_t(component)].rows == 0)
        return;
    Wheel& wheel = wheels_[size_t(component)];
    const qreal moved = end.y() - dragStart_.y();
    qsizetype row = wheel.selected;
    // Only vertical travel decides between tap and drag. With a height of 216 a tap at y 160 is 52
    // below the centre, 52 / 44 rounds to 1, and the next row is chosen. A drag of -100 gives -2,
    // so the row rises by 2; a drag of 20 rounds to 0 and leaves it.
    if (std::abs(moved) < kPickerTapSlop)
        row += qsizetype(std::lround((end.y() - bounds().center().y()) / kRowHeight)); // a tap on a row
    else
        row -= qsizetype(std::lround(moved / kRowHeight)); // dragging up brings later rows in
    row = std::clamp<qsizetype>(row, 0, wheel.rows - 1);
    setNeedsDisplay();
    if (row == wheel.selected)
        return;
    // The selection is stored first so the delegate can read it back. The call comes last because
    // a delegate may reload the wheels, which can leave the wheel reference dangling.
    wheel.selected = row;
    if (auto delegate = delegate_.lock())
        delegate->pickerViewDidSelectRowInComponent(this, row, component);
}

void PickerView::touchesCancelledWithEvent(const TouchSet& touches, Event*)
{
    if (touch_ && std::find(touches.begin(), touches.end(), touch_) != touches.end()) {
        touch_ = nullptr;
        dragComponent_ = -1;
        dragOffset_ = 0;
        setNeedsDisplay();
    }
}

void PickerView::drawRect(const QRectF&)
{
    QPainter* p = graphicsGetCurrentContext();
    if (!p)
        return;
    const QRectF b = bounds();
    const QRectF band = selectionBandRect();
    const Font font = Font::boldSystemFontOfSize(20);
    p->save();
    for (qsizetype c = 0; c < numberOfComponents(); ++c) {
        const QRectF wheelRect = rectForComponent(c).adjusted(1, 0, -1, 0);
        QLinearGradient face(wheelRect.topLeft(), wheelRect.bottomLeft());
        face.setColorAt(0, QColor(170, 170, 176));
        face.setColorAt(0.15, QColor(246, 246, 248));
        face.setColorAt(0.85, QColor(246, 246, 248));
        face.setColorAt(1, QColor(170, 170, 176));
        p->fillRect(wheelRect, face);
        const Wheel& wheel = wheels_[size_t(c)];
        if (wheel.rows == 0)
            continue;
        const qreal offset = c == dragComponent_ ? dragOffset_ : 0;
        p->save();
        p->setClipRect(wheelRect);
        // A height of 216 covers 2.45 rows each side of the centre, rounded up to 3; two more rows
        // leave room for a shift.
        const qsizetype reach = qsizetype(std::ceil(b.height() / kRowHeight / 2)) + 2;
        for (qsizetype row = wheel.selected - reach; row <= wheel.selected + reach; ++row) {
            if (row < 0 || row >= wheel.rows)
                continue;
            const QRectF rowRect(wheelRect.x() + 8, band.y() + qreal(row - wheel.selected) * kRowHeight + offset,
                                 wheelRect.width() - 16, kRowHeight);
            const QString title = titleForRowForComponent(row, c);
            const QSizeF size = sizeWithFont(title, font);
            Color::colorWithWhiteAlpha(0.1, 1).setFill();
            drawAtPointForWidthWithFontLineBreakMode(title,
                                                     QPointF(rowRect.x(), rowRect.center().y() - size.height() / 2),
                                                     rowRect.width(), font, LineBreakMode::TailTruncation);
        }
        // Drops this wheel's clip, which would otherwise cut off the next wheel's face, filled
        // before that wheel sets its own clip.
        p->restore();
    }
    if (showsSelectionIndicator_) {
        // Painted after the rows and partly transparent, so the selected titles show through.
        p->fillRect(band, QColor(120, 140, 200, 70));
        p->fillRect(QRectF(band.x(), band.y(), band.width(), 1), QColor(90, 100, 130, 180));
        p->fillRect(QRectF(band.x(), band.bottom() - 1, band.width(), 1), QColor(90, 100, 130, 180));
    }
    p->restore();
}

QSizeF PickerView::sizeThatFits(const QSizeF& size) const
{
    return QSizeF(size.width() > 0 ? size.width() : 320, kDefaultHeight);
}

} // namespace ui
