/*
 * Draws a row of segments and lets a touch select one of them. The segments and the selected index
 * are the shared state: inserting and removing adjust the index so that it stays on the same
 * segment. Geometry is not stored but worked out by rectForSegmentAtIndex from the current bounds,
 * and both drawing and hit testing use it, so what is seen and what is touched agree. Only touches
 * send ValueChanged; changes made in code just ask for a redraw.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/Touch.h"

#include <QPainterPath>

namespace ui {

SegmentedControl::SegmentedControl(const QStringList& titles)
{
    setOpaque(false);
    for (const QString& title : titles)
        segments_.push_back(Segment{title, Image(), 0, true});
    // The segments must be in place first, as the initial size is measured from them.
    setFrame(QRectF(QPointF(0, 0), sizeThatFits(QSizeF())));
}

SegmentedControl::SegmentedControl(const std::vector<Image>& images)
{
    setOpaque(false);
    for (const Image& image : images)
        segments_.push_back(Segment{QString(), image, 0, true});
    setFrame(QRectF(QPointF(0, 0), sizeThatFits(QSizeF())));
}

// The height depends on the style alone; sizeThatFits and setSegmentedControlStyle both take it
// from here.
qreal SegmentedControl::defaultHeight() const
{
    switch (style_) {
    case SegmentedControlStyle::Bar:
        return 30;
    case SegmentedControlStyle::Bezeled:
        return 40;
    default:
        return 44;
    }
}

// Ignores the offered size and adds up the natural widths. A set width comes first, then an image,
// then the title, the last two with 20 of padding: a set width of 80, an image 30 wide and a title
// 40 wide give 80 + 50 + 60 = 190. With no segments the width is still 1.
QSizeF SegmentedControl::sizeThatFits(const QSizeF&) const
{
    qreal width = 0;
    const Font font = Font::boldSystemFontOfSize(style_ == SegmentedControlStyle::Bar ? 12 : 13);
    for (const Segment& s : segments_) {
        if (s.width > 0)
            width += s.width;
        else if (s.image)
            width += s.image.size().width() + 20;
        else
            width += sizeWithFont(s.title, font).width() + 20;
    }
    return QSizeF(std::max<qreal>(width, 1), defaultHeight());
}

void SegmentedControl::setSelectedSegmentIndex(qsizetype index)
{
    // An index outside the segments clears the selection instead of being clamped to the nearest
    // one.
    if (index < SegmentedControlNoSegment || index >= numberOfSegments())
        index = SegmentedControlNoSegment;
    if (index == selected_)
        return;
    selected_ = index;
    setNeedsDisplay();
}

void SegmentedControl::setSegmentedControlStyle(SegmentedControlStyle style)
{
    style_ = style;
    // A new style changes the height at once but keeps the position and width, so a width chosen
    // by the caller survives.
    const QRectF f = frame();
    setFrame(QRectF(f.topLeft(), QSizeF(f.width(), defaultHeight())));
    setNeedsDisplay();
}

void SegmentedControl::setTintColor(const Color& color)
{
    tint_ = color;
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithTitleAtIndexAnimated(const QString& title, qsizetype index, bool)
{
    // An index out of range is brought to the nearest end: with three segments, 9 becomes 3 and
    // appends.
    index = std::clamp<qsizetype>(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{title, Image(), 0, true});
    // The selected segment has moved one place right if the new one went in at or before it:
    // inserting at 1 while 2 is selected makes it 3.
    if (selected_ >= index)
        ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithImageAtIndexAnimated(const Image& image, qsizetype index, bool)
{
    index = std::clamp<qsizetype>(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{QString(), image, 0, true});
    if (selected_ >= index)
        ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndexAnimated(qsizetype index, bool)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment leaves none selected; removing an earlier one shifts the index
    // down, so 2 becomes 1 when segment 0 goes. Later removals don't affect it.
    if (selected_ == index)
        selected_ = SegmentedControlNoSegment;
    else if (selected_ > index)
        --selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments()
{
    segments_.clear();
    selected_ = SegmentedControlNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitleForSegmentAtIndex(const QString& title, qsizetype index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    segments_[size_t(index)].title = title;
    // A segment shows either a title or an image. The image has to be cleared here, because
    // measuring and drawing both prefer it to the title.
    segments_[size_t(index)].image = Image();
    setNeedsDisplay();
}

QString SegmentedControl::titleForSegmentAtIndex(qsizetype index) const
{
    return index >= 0 && index < numberOfSegments() ? segments_[size_t(index)].title : QString();
}

void SegmentedControl::setImageForSegmentAtIndex(const Image& image, qsizetype index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    segments_[size_t(index)].image = image;
    segments_[size_t(index)].title.clear();
    setNeedsDisplay();
}

Image SegmentedControl::imageForSegmentAtIndex(qsizetype index) const
{
    return index >= 0 && index < numberOfSegments() ? segments_[size_t(index)].image : Image();
}

void SegmentedControl::setWidthForSegmentAtIndex(qreal width, qsizetype index)
{
    if (index >= 0 && index < numberOfSegments()) {
        // Zero stands for an automatic width, so a negative value also returns the segment to
        // sharing the free space.
        segments_[size_t(index)].width = std::max<qreal>(0, width);
        setNeedsDisplay();
    }
}

qreal SegmentedControl::widthForSegmentAtIndex(qsizetype index) const
{
    return index >= 0 && index < numberOfSegments() ? segments_[size_t(index)].width : 0;
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool enabled, qsizetype index)
{
    if (index >= 0 && index < numberOfSegments()) {
        segments_[size_t(index)].enabled = enabled;
        setNeedsDisplay();
    }
}

bool SegmentedControl::isEnabledForSegmentAtIndex(qsizetype index) const
{
    return index >= 0 && index < numberOfSegments() && segments_[size_t(index)].enabled;
}

QRectF SegmentedControl::rectForSegmentAtIndex(qsizetype index) const
{
    const QRectF b = bounds();
    const qsizetype n = numberOfSegments();
    if (index < 0 || index >= n)
        return QRectF();
    // Segments with a width keep it; the others share the rest equally.
    qreal fixed = 0;
    int flexible = 0;
    for (const Segment& s : segments_) {
        if (s.width > 0)
            fixed += s.width;
        else
            ++flexible;
    }
    // In bounds 320 wide, one segment set to 100 and two automatic ones get 100, 110 and 110. If
    // the set widths use up all the room the share is 0, not negative, and the automatic segments
    // shrink to nothing.
    const qreal share = flexible > 0 ? std::max<qreal>(0, b.width() - fixed) / flexible : 0;
    // Walks from the left, adding widths until the wanted segment: in that example index 2 starts
    // at 100 + 110 = 210.
    qreal x = b.x();
    for (qsizetype i = 0; i < n; ++i) {
        const qreal w = segments_[size_t(i)].width > 0 ? segments_[size_t(i)].width : share;
        if (i == index)
            return QRectF(x, b.y(), w, b.height());
        x += w;
    }
    return QRectF();
}

// QRectF::contains counts the edges as inside, so a point exactly on the line between two segments
// goes to the left one.
qsizetype SegmentedControl::segmentAtPoint(const QPointF& point) const
{
    for (qsizetype i = 0; i < numberOfSegments(); ++i)
        if (rectForSegmentAtIndex(i).contains(point))
            return i;
    return SegmentedControlNoSegment;
}

bool SegmentedControl::beginTrackingWithTouchWithEvent(Touch* touch, Event* event)
{
    const qsizetype index = segmentAtPoint(touch->locationInView(this));
    // A touch that misses the segments or lands on a disabled one is refused, leaving the
    // selection as it was.
    if (index == SegmentedControlNoSegment || !segments_[size_t(index)].enabled)
        return false;
    // Touching the selected segment again sends nothing, except in a momentary control, where each
    // press counts. The index is stored before the event goes out, so a handler that reads it gets
    // the new value.
    if (index != selected_ || momentary_) {
        selected_ = index;
        setNeedsDisplay();
        sendActionsForControlEventsWithEvent(ControlEvent::ValueChanged, event);
    }
    return true;
}

void SegmentedControl::endTrackingWithTouchWithEvent(Touch*, Event*)
{
    // A momentary control holds its selection only while the touch lasts. Clearing it sends no
    // event, so handlers should read the index during ValueChanged.
    if (momentary_) {
        selected_ = SegmentedControlNoSegment;
        setNeedsDisplay();
    }
}

void SegmentedControl::cancelTrackingWithEvent(Event*)
{
    if (momentary_) {
        selected_ = SegmentedControlNoSegment;
        setNeedsDisplay();
    }
}

void SegmentedControl::drawRect(const QRectF&)
{
    QPainter* p = graphicsGetCurrentContext();
    if (!p)
        return;
    // The half-unit inset keeps the outline's pen, 1 wide and centred on the path, wholly inside
    // the bounds.
    const QRectF b = bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    const bool bar = style_ == SegmentedControlStyle::Bar || style_ == SegmentedControlStyle::Bezeled;
    // A valid tint colours all styles; without one, the Bar and Bezeled styles use a blue-grey and
    // the others white. The selected segment is a darker form of the tint, except in those white
    // styles, where it turns blue.
    const QColor tint = tint_.isValid() ? tint_.qColor() : (bar ? QColor(109, 132, 162) : QColor(255, 255, 255));
    const QColor selectedColor = tint_.isValid() ? tint.darker(140) : (bar ? tint.darker(140) : QColor(38, 113, 222));
    const Font font = Font::boldSystemFontOfSize(bar ? 12 : 13);
    QPainterPath outline;
    outline.addRoundedRect(b, bar ? 4 : 8, bar ? 4 : 8);
    p->save();
    // The segments are filled as plain rectangles, and this clip gives the end ones their rounded
    // corners.
    p->setClipPath(outline);
    for (qsizetype i = 0; i < numberOfSegments(); ++i) {
        const Segment& s = segments_[size_t(i)];
        const QRectF r = rectForSegmentAtIndex(i);
        const bool on = i == selected_;
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        const QColor base = on ? selectedColor : tint;
        g.setColorAt(0, base.lighter(115));
        g.setColorAt(1, base.darker(105));
        p->fillRect(r, g);
        // Each segment but the first draws the divider on its own left edge, so none appears at
        // the outer ends.
        if (i > 0)
            p->fillRect(QRectF(r.left(), r.top(), 1, r.height()), QColor(0, 0, 0, 90));
        QColor textColor = on || bar ? QColor(Qt::white) : QColor(77, 77, 77);
        if (!s.enabled || !isEnabled())
            textColor.setAlpha(110);
        if (s.image) {
            const QSizeF size = s.image.size();
            s.image.paint(*p, QRectF(r.center().x() - size.width() / 2, r.center().y() - size.height() / 2, size.width(), size.height()));
        } else {
            Color(textColor).setFill();
            const QSizeF size = sizeWithFont(s.title, font);
            // A title narrower than its segment is centred: 60 in 100 starts 20 from the left. A
            // wider one would give a negative offset, so it starts at the left edge and loses its
            // tail.
            drawAtPointForWidthWithFontLineBreakMode(s.title, QPointF(r.x() + std::max<qreal>(0, (r.width() - size.width()) / 2), r.center().y() - size.height() / 2),
                                                     r.width(), font, LineBreakMode::TailTruncation);
        }
    }
    // Dropping the clip before the outline is stroked matters, as the clip runs along the middle
    // of that line and would cut off its outer half.
    p->restore();
    p->save();
    p->setPen(QPen(QColor(0, 0, 0, 120), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(outline);
    p->restore();
}

} // namespace ui
